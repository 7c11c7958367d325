/*
 * Checks a timeline seek slider at two levels: the static functions that turn positions and values
 * into times, fractions and text, and the QML item, loaded into a window and driven by mouse or
 * accessibility actions. Both levels rest on the same geometry, an inset of 8 points at either end
 * of the track. The slider reports through seek and editingChanged, and nothing here writes a
 * reported time back into value. The view tests share one global skin, which the fixture resets
 * around each of them.
 */
#include "ui/timeline/workbench_seek_slider.h"

#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

const QUrl kSlider(u"qrc:/qt/qml/Vorlane/Timeline/WorkbenchSeekSlider.qml"_s);

TEST(WorkbenchSeekSlider, PointerPositionsMapToTimes) {
  struct Case {
    double x, width, duration, time;
  };
  // Usable width 200 for a 216-point slider.
  for (Case c : {Case{0, 216, 100, 0}, Case{8, 216, 100, 0}, Case{108, 216, 100, 50}, Case{208, 216, 100, 100},
                 Case{400, 216, 100, 100}, Case{-30, 216, 100, 0},
                 // Below 17 points the usable width is 1: one point past the inset is the end.
                 Case{9, 12, 40, 40}, Case{8.5, 16, 40, 20}}) {
    EXPECT_DOUBLE_EQ(WorkbenchSeekSlider::seekTime(c.x, c.width, c.duration), c.time)
        << "x " << c.x << " width " << c.width;
  }
  // The usable width is the width less both insets and at least 1, so it can be divided by: 16.9
  // leaves 0.9 and is raised to 1, 18 leaves 2.
  EXPECT_EQ(WorkbenchSeekSlider::usableWidth(16.9), 1);
  EXPECT_EQ(WorkbenchSeekSlider::usableWidth(17), 1);
  EXPECT_EQ(WorkbenchSeekSlider::usableWidth(18), 2);
}

// A zero or NaN duration and a NaN value give 0, not the infinity or NaN of a bare division; 150 /
// 100 stops at 1.
TEST(WorkbenchSeekSlider, TheFractionStaysWithinTheTrack) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value, duration, fraction;
  };
  for (Case c : {Case{50, 100, 0.5}, Case{150, 100, 1}, Case{-3, 100, 0}, Case{5, 0, 0}, Case{nan, 100, 0},
                 Case{5, nan, 0}})
    EXPECT_EQ(WorkbenchSeekSlider::fraction(c.value, c.duration), c.fraction) << c.value << "/" << c.duration;
}

TEST(WorkbenchSeekSlider, AccessibilityReadsWholeSecondsAndStepsOne) {
  EXPECT_EQ(WorkbenchSeekSlider::accessibilityValue(75.9), u"75 秒"_s);
  EXPECT_EQ(WorkbenchSeekSlider::accessibilityValue(0), u"0 秒"_s);
  // The step starts from the exact value, not from the 75 that is read out, so 75.9 becomes 76.9.
  // Near an end it is cut short: 99.5 + 1 stops at 100.
  EXPECT_EQ(WorkbenchSeekSlider::adjusted(75.9, 1, 100), 76.9);
  EXPECT_EQ(WorkbenchSeekSlider::adjusted(75.9, -1, 100), 74.9);
  EXPECT_EQ(WorkbenchSeekSlider::adjusted(99.5, 1, 100), 100);
  EXPECT_EQ(WorkbenchSeekSlider::adjusted(0.5, -1, 100), 0);
}

class SeekSliderView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    SkinController::shared().setSkin(AppSkin::business);
  }
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }
};

TEST_F(SeekSliderView, ADragReportsEditingAndSeeksAlongTheTrack) {
  test::ViewFixture view(QSize(216, 28));
  QQuickItem* slider = view.load(kSlider, {{u"value"_s, 0.0}, {u"duration"_s, 100.0}});
  ASSERT_NE(slider, nullptr);
  // The item is only known as a QQuickItem here, so its signals are named by string and looked up
  // at run time; a changed signature fails the counts below, not the build.
  QSignalSpy seeks(slider, SIGNAL(seek(double)));
  QSignalSpy editing(slider, SIGNAL(editingChanged(bool)));

  // x 4 lies inside the left inset and x 215 past the track's end at 208, so the press and the
  // last move also check the clamping.
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, QPoint(4, 14));
  QTest::mouseMove(&view.window(), QPoint(108, 14));
  QTest::mouseMove(&view.window(), QPoint(215, 14));
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, QPoint(215, 14));

  // The press and the two moves seek once each; the release at the last position adds nothing.
  ASSERT_EQ(seeks.count(), 3);
  EXPECT_DOUBLE_EQ(seeks[0][0].toDouble(), 0);
  EXPECT_DOUBLE_EQ(seeks[1][0].toDouble(), 50);
  EXPECT_DOUBLE_EQ(seeks[2][0].toDouble(), 100);
  // Three reports come before the release, so a listener must accept true more than once in one
  // drag.
  ASSERT_EQ(editing.count(), 4);
  EXPECT_TRUE(editing[0][0].toBool());
  EXPECT_TRUE(editing[2][0].toBool());
  EXPECT_FALSE(editing[3][0].toBool());
}

TEST_F(SeekSliderView, AValueBeyondTheDurationDrawsAtTheEnd) {
  test::ViewFixture view(QSize(216, 28));
  QQuickItem* slider = view.load(kSlider, {{u"value"_s, 250.0}, {u"duration"_s, 100.0}});
  auto* knob = slider->findChild<QQuickItem*>(u"knob"_s);
  ASSERT_NE(knob, nullptr);
  // 250 / 100 is held at 1, which puts the knob's centre at 8 + 1 * 200 = 208.
  EXPECT_EQ(knob->x() + knob->width() / 2, 208);
  // At 12 points the usable width is 1, so the centre moves to 8 + 1 = 9.
  slider->setProperty("width", 12);
  EXPECT_EQ(knob->x() + knob->width() / 2, 9);
  EXPECT_EQ(slider->implicitHeight(), 28);
  EXPECT_EQ(slider->implicitWidth(), 48);
}

TEST_F(SeekSliderView, AssistiveToolsReadSecondsAndAdjustByOne) {
  test::ViewFixture view(QSize(216, 28));
  QQuickItem* slider = view.load(kSlider, {{u"value"_s, 75.9}, {u"duration"_s, 100.0}});
  auto* element = slider->findChild<QQuickItem*>(u"accessibleSlider"_s);
  ASSERT_NE(element, nullptr);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(element);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Slider);
  EXPECT_EQ(accessible->text(QAccessible::Name), u"播放进度"_s);
  ASSERT_NE(accessible->valueInterface(), nullptr);
  // A number, as assistive tools read a slider's value; the seconds in words beside it.
  EXPECT_EQ(accessible->valueInterface()->currentValue().toDouble(), 75.0);
  EXPECT_EQ(accessible->valueInterface()->maximumValue().toDouble(), 100.0);
  EXPECT_EQ(accessible->valueInterface()->minimumValue().toDouble(), 0.0);
  EXPECT_EQ(accessible->text(QAccessible::Description), u"75 秒"_s);
  EXPECT_EQ(accessible->childCount(), 0);

  QSignalSpy seeks(slider, SIGNAL(seek(double)));
  QSignalSpy editing(slider, SIGNAL(editingChanged(bool)));
  ASSERT_NE(accessible->actionInterface(), nullptr);
  // Both steps start from 75.9, since the first seek is not written back to value: the decrease
  // gives 74.9, not 75.9.
  accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  ASSERT_EQ(seeks.count(), 2);
  EXPECT_DOUBLE_EQ(seeks[0][0].toDouble(), 76.9);
  EXPECT_DOUBLE_EQ(seeks[1][0].toDouble(), 74.9);
  // A single step is no drag, so it reports no editing.
  EXPECT_EQ(editing.count(), 0);
}

TEST_F(SeekSliderView, LooksAtNoneHalfAndAllInBothSkins) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    for (int percent : {0, 50, 100}) {
      test::ViewFixture view(QSize(160, 28));
      view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Timeline
Rectangle {
    color: Skin.panelFillColor
    property alias value: slider.value
    WorkbenchSeekSlider { id: slider; anchors.fill: parent; duration: 100 }
}
)",
                   {{u"value"_s, double(percent)}});
      const QString name = u"ui/timeline/references/seek_slider_%1_%2.png"_s.arg(skin.rawValue()).arg(percent);
      EXPECT_TRUE(test::matchesReference(view.grab(), name)) << name.toStdString();
    }
  }
}

}  // namespace
