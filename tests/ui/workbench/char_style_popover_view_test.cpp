/*
 * Checks the popover that styles a range of characters in a subtitle draft, and the colour row it
 * is built from. The popover is given a real workbench, a draft id and a character range; clicks
 * on its controls must then appear as style spans on that draft. The colour row is tested alone in
 * a small QML scene that records what it emits, including colours sent by the shared colour panel.
 * Both are also compared with reference pictures, and the skin they use is global.
 */
#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/controls/subtitle_color_picker.h"

#include <QColorDialog>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using FontColor = FCPXMLGenerator::FontColor;

namespace {

// The alias exposes the popover to C++, which sets the workbench, draft and range after loading.
constexpr auto kPopoverScene = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Editor
Rectangle {
    color: Skin.pageBackground
    property alias popover: popover
    CharStylePopover { id: popover; x: 10; y: 10 }
}
)";

// The scene plays the row's owner. It writes isOn back to the row but only records a colour in
// `edited`, so a test must set `selection` itself. `onEdits` counts requests to switch on.
constexpr auto kRowScene = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Editor
Rectangle {
    color: Skin.pageBackground
    property alias plain: plain
    property alias switched: switched
    property color edited
    property int onEdits: 0
    CharStyleColorRow { id: plain; x: 10; y: 10; title: "颜色"; selection: Qt.rgba(0.99, 0.99, 0.99, 1) }
    CharStyleColorRow {
        id: switched; x: 10; y: 90; title: "描边"; hasSwitch: true; isOn: false; selection: "white"
        onSelectionEdited: color => edited = color
        onIsOnEdited: on => { if (on) onEdits += 1; isOn = on }
    }
}
)";

QPoint centreOf(QQuickItem* item) { return test::sceneCentre(item); }

QQuickItem* child(QQuickItem* root, const char* name) { return test::findItem(root, QString::fromLatin1(name)); }

// The skin is put back before the base class tears down its own state.
class CharStylePopoverView : public test::WorkbenchTest {
 protected:
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::WorkbenchTest::TearDown();
  }
};

TEST_F(CharStylePopoverView, ButtonsSwatchesAndSwitchesReachTheSetters) {
  FCPXMLGenerator::Style style;
  style.zhSize = 48;
  session().setStyle(style);
  SubtitleItem item = test::line(u"一二三四五六"_s, 0, 2);
  // The coloured span covers two characters from offset 1, while the popover gets three from the
  // same offset, so the edits start from a range whose style is mixed.
  item.charStyles = {CharStyleSpan(1, 2, std::nullopt, FontColor{1, 0.42, 0.34, 1})};
  session().setItems({item});
  auto& workbench = open();
  const QUuid id = workbench.drafts()[0].id();

  // Pictures come first, while the draft still has only its initial span; the clicks further down
  // change it.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(300, 300));
    QQuickItem* root = view.loadQml(kPopoverScene);
    ASSERT_NE(root, nullptr);
    auto* popover = root->property("popover").value<QQuickItem*>();
    popover->setProperty("workbench", QVariant::fromValue(static_cast<QObject*>(&workbench)));
    popover->setProperty("draftId", id.toString(QUuid::WithoutBraces));
    popover->setProperty("offset", 1);
    popover->setProperty("length", 3);
    view.advance(20ms);
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"ui/workbench/references/char_style_popover_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.003}));
  }

  SkinController::shared().setSkin(AppSkin::business);
  test::ViewFixture view(QSize(300, 300));
  QQuickItem* root = view.loadQml(kPopoverScene);
  auto* popover = root->property("popover").value<QQuickItem*>();
  popover->setProperty("workbench", QVariant::fromValue(static_cast<QObject*>(&workbench)));
  popover->setProperty("draftId", id.toString(QUuid::WithoutBraces));
  popover->setProperty("offset", 1);
  popover->setProperty("length", 3);
  view.advance(20ms);
  // Reads the draft anew on each call, so every check sees the result of the click before it.
  const auto spans = [&] { return workbench.drafts()[0].charStyles(); };

  // One press goes from 48 to 50. The span stores the factor 50 / 48 against the style's size, not
  // the size itself, while the label shows the resulting 50.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(popover, "plusButton")));
  ASSERT_FALSE(spans().empty());
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 50.0 / 48);
  EXPECT_EQ(child(popover, "sizeLabel")->property("text").toString(), u"字号 50"_s);
  // Back at 48 the factor would be 1, and it is removed instead of stored, so the characters
  // follow the style's size again.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(popover, "minusButton")));
  EXPECT_FALSE(spans()[0].sizeScale.has_value());

  // The stroke switch, then a swatch of the glow row (which turns it on first).
  QQuickItem* strokeRow = child(popover, "strokeRow");
  // Switching the stroke on without choosing a colour gives black.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(strokeRow, "switch")));
  EXPECT_EQ(spans()[0].strokeColor, FontColor::black);
  QQuickItem* colorRow = child(popover, "colorRow");
  // White now covers the whole range, replacing the colour the first two characters had. With
  // colour, size and stroke equal throughout, one span of length 3 from offset 1 is expected.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(colorRow, "swatch_0")));
  EXPECT_EQ(spans()[0].color, FontColor::white);
  EXPECT_EQ(spans()[0].offset, 1);
  EXPECT_EQ(spans()[0].length, 3);

  // Restoring removes the spans altogether, the initial one included, rather than leaving empty
  // ones.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(popover, "restoreButton")));
  EXPECT_TRUE(spans().empty());
}

TEST_F(CharStylePopoverView, ColourRowsRingTheirSwatchOnlyWhileOn) {
  test::ViewFixture view(QSize(240, 170));
  QQuickItem* root = view.loadQml(kRowScene);
  ASSERT_NE(root, nullptr);
  view.advance(20ms);
  auto* plain = root->property("plain").value<QQuickItem*>();
  auto* switched = root->property("switched").value<QQuickItem*>();

  // No switch: an opaque chip and white ringed for (0.99, 0.99, 0.99).
  EXPECT_FALSE(child(plain, "switch")->isVisible());
  EXPECT_DOUBLE_EQ(child(plain, "chip")->opacity(), 1.0);
  // The ring is taken to be the second child item of a swatch, so this depends on the order of the
  // swatch's children; with fewer than two the answer is false.
  const auto ringVisible = [](QQuickItem* swatch) {
    const QList<QQuickItem*> parts = swatch->childItems();
    return parts.size() > 1 && parts[1]->isVisible();
  };
  // The row's 0.99 per channel is not exactly white, so the match has to allow a small difference.
  EXPECT_TRUE(ringVisible(child(plain, "swatch_0")));
  EXPECT_FALSE(ringVisible(child(plain, "swatch_1")));

  // Off: a faded chip and no ring though white matches.
  EXPECT_DOUBLE_EQ(child(switched, "chip")->opacity(), 0.4);
  EXPECT_FALSE(ringVisible(child(switched, "swatch_0")));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/workbench/references/char_style_color_rows_off.png"_s,
                                     {.channel = 4, .fraction = 0.003}));

  // One click on a swatch turns the row on and selects the colour.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(switched, "swatch_4")));
  EXPECT_EQ(root->property("onEdits").toInt(), 1);
  EXPECT_TRUE(switched->property("isOn").toBool());
  EXPECT_EQ(root->property("edited").value<QColor>(), subtitleColorPresets()[4].color);
  // Stands in for the owner taking over the colour; until then the row still has white as its
  // selection.
  switched->setProperty("selection", subtitleColorPresets()[4].color);
  view.advance(20ms);
  EXPECT_DOUBLE_EQ(child(switched, "chip")->opacity(), 1.0);
  EXPECT_TRUE(ringVisible(child(switched, "swatch_4")));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/workbench/references/char_style_color_rows_on.png"_s,
                                     {.channel = 4, .fraction = 0.003}));

  // The palette button opens the panel, whose colours become selections.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(child(switched, "paletteButton")));
  // Emits the shared target's signal directly, as if a colour had been picked. It reaches this row
  // because its palette button was clicked just before.
  SubtitleColorPanelTarget::shared().colorChanged(QColor(10, 20, 30));
  EXPECT_EQ(root->property("edited").value<QColor>(), QColor(10, 20, 30));
  // The panel is shared by the whole process and would otherwise stay open for later tests.
  SubtitleColorPanelTarget::shared().panel().hide();
}

}  // namespace
