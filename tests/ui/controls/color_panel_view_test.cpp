#include "support/view/view_test.h"
#include "ui/controls/subtitle_color_picker.h"

#include <QColorDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// The panel keeps eight bits a channel.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
         std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

}  // namespace

// The real panel: a colour set in it reaches only the control that opened it last.
TEST(SubtitleColorPanel, ReportsToTheLatestOpenerInSRGB) {
  test::ensureViewApplication();
  SubtitleColorPickerModel first, second;
  first.openColorPanel();
  QColorDialog& panel = SubtitleColorPanelTarget::shared().panel();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(panel.isModal());
  EXPECT_TRUE(panel.testOption(QColorDialog::ShowAlphaChannel));
  const QColor hsv = QColor::fromHsvF(0.3f, 0.6f, 0.7f);
  panel.setCurrentColor(hsv);
  EXPECT_TRUE(near(first.selection(), hsv.toRgb()));
  EXPECT_EQ(first.selection().spec(), QColor::Rgb);
  EXPECT_TRUE(first.effectEnabled());

  second.setSelection(Qt::red);
  second.openColorPanel();
  EXPECT_EQ(panel.currentColor(), QColor(Qt::red));
  EXPECT_TRUE(near(first.selection(), hsv.toRgb()));  // the colour set for the second opener went only there
  panel.setCurrentColor(Qt::blue);
  EXPECT_EQ(second.selection(), QColor(Qt::blue));
  EXPECT_TRUE(near(first.selection(), hsv.toRgb()));
  panel.hide();
}
