/*
 * Loads the style controls from QML into a window, drives them with synthetic mouse events and
 * checks the result by reading properties back or comparing a grab with a reference picture. Each
 * scene exposes its controls as aliases on the root, which is how the tests find them. Between an
 * event and its check the tests advance the view, so that popups and deferred work can catch up.
 * The skin lives in a shared controller, so it is set before a scene loads and reset after each
 * test.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Positions and texts here are part of the reference pictures, and the tests compute click points
// from the controls' sizes, so moving or relabelling one means new pictures. The handler only
// counts and records a choice; it leaves the title alone, so the label keeps its size after one.
constexpr auto kControlsScene = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Controls
Rectangle {
    color: Skin.pageBackground
    property alias menu: menu
    property alias slider: slider
    property alias modeSwitch: modeSwitch
    property alias swatch: swatch
    property int choices: 0
    property string lastChoice
    GreenSelectionMenu {
        id: menu
        x: 10; y: 10
        title: "黑体"
        options: ["黑体", "宋体", "楷体"]
        maximumWidth: 200
        onSelected: option => { choices += 1; lastChoice = option }
    }
    SegmentedLevelSlider { id: slider; x: 10; y: 50; width: 200; from: 0; to: 10; step: 1; value: 5 }
    StyleModeSwitch { id: modeSwitch; x: 10; y: 96 }
    ReviewChipButtonStyle { x: 170; y: 96; text: "底部"; selected: true }
    ReviewChipButtonStyle { x: 240; y: 96; text: "顶部" }
    PersonalStyleButtonStyle { x: 10; y: 140; text: "保存为我的样式" }
    PersonalStyleButtonStyle { x: 150; y: 140; text: "已保存"; enabled: false }
    StableSubtitleColorPicker { id: swatch; x: 250; y: 143; effectLabel: "荧光"; selection: "#ff6b57"; effectEnabled: true }
    StableSubtitleColorPicker { x: 290; y: 143; effectLabel: "背景"; selection: "#3d8ee0" }
}
)";

class StyleControlsView : public ::testing::Test {
 protected:
  // The controller is shared by the whole process, so a test that ends in forest would otherwise
  // colour the next one.
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }
};

// Mouse events are sent in window coordinates, so the item's own centre is mapped to the scene
// first.
QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

}  // namespace

TEST_F(StyleControlsView, EveryControlPerSkinAndTheOpenMenu) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    // A new view for each skin means the menu opened in the first round cannot appear in the
    // second round's closed picture.
    test::ViewFixture view(QSize(340, 190));
    QQuickItem* root = view.loadQml(kControlsScene);
    ASSERT_NE(root, nullptr);
    view.advance(std::chrono::milliseconds(20));
    const QString prefix = u"ui/controls/references/"_s;
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"controls_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.002}));

    auto* menu = root->property("menu").value<QQuickItem*>();
    // The closed picture has to be taken before this click, since the menu stays open for the rest
    // of the round.
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(menu));
    view.advance(std::chrono::milliseconds(200));  // the hovered glass settled
    ASSERT_TRUE(menu->property("opened").toBool());
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"menu_open_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.002}));
  }
}

// The swatch sits near the bottom of a small scene, which leaves the room above it for the
// presets.
TEST_F(StyleControlsView, PresetPopoverPerSkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(240, 210));
    QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Controls
Rectangle {
    color: Skin.pageBackground
    property alias swatch: swatch
    StableSubtitleColorPicker { id: swatch; x: 106; y: 168; effectLabel: "荧光"; selection: "#ff6b57" }
}
)");
    ASSERT_NE(root, nullptr);
    auto* swatch = root->property("swatch").value<QQuickItem*>();
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(swatch));
    // The pointer leaves, so no preset shows its tooltip.
    QTest::mouseMove(&view.window(), QPoint(2, 205));
    view.advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(swatch->property("showsPalette").toBool());
    // The scene does not enable the effect, so it is the opening click that turned it on.
    EXPECT_TRUE(swatch->property("effectEnabled").toBool());
    EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/controls/references/presets_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.002}));
  }
}

TEST_F(StyleControlsView, MenuChoiceClosesThenCallsOnceAndOutsideCallsNothing) {
  test::ViewFixture view(QSize(340, 190));
  QQuickItem* root = view.loadQml(kControlsScene);
  ASSERT_NE(root, nullptr);
  auto* menu = root->property("menu").value<QQuickItem*>();
  // Taken once and used for both openings; it stays valid because a choice does not change the
  // title.
  const QPoint label = centreOf(menu);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, label);
  view.advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(menu->property("opened").toBool());
  view.grab();  // the rows laid out
  // The second row ("宋体"): 40 high rows from 4 below the label.
  const QPoint second = menu->mapToScene(QPointF(40, menu->height() + 4 + 40 + 20)).toPoint();
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);  // not a double click
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, second);
  // The menu is closed straight after the click, before the choice is waited for, which fixes the
  // order the test is named after.
  EXPECT_FALSE(menu->property("opened").toBool());
  // The choice follows at the main loop's next turn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->property("choices").toInt() > 0; }, 2000));
  // Gives a repeated delivery time to arrive, so that the exact count below would catch it.
  view.advance(std::chrono::milliseconds(20));
  // The choice comes on a later turn of the loop; a loaded machine may need a few.
  EXPECT_TRUE(QTest::qWaitFor([&] { return root->property("choices").toInt() >= 1; }, 5000));
  EXPECT_EQ(root->property("choices").toInt(), 1);
  EXPECT_EQ(root->property("lastChoice").toString(), u"宋体"_s);

  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, label);
  view.advance(std::chrono::milliseconds(50));
  ASSERT_TRUE(menu->property("opened").toBool());
  // The bottom right corner lies outside the label and the open list. The press there has to close
  // the menu and leave the count at 1.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(330, 180));
  view.advance(std::chrono::milliseconds(50));
  EXPECT_FALSE(menu->property("opened").toBool());
  EXPECT_EQ(root->property("choices").toInt(), 1);
}

TEST_F(StyleControlsView, SliderDragSwitchSwipeAndPresets) {
  test::ViewFixture view(QSize(340, 190));
  QQuickItem* root = view.loadQml(kControlsScene);
  ASSERT_NE(root, nullptr);
  auto* slider = root->property("slider").value<QQuickItem*>();
  // A press without movement already sets the value. The point stands for about 4.7 and the slider
  // starts at 5, so reading 5 shows that the value snapped to a whole step.
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(0.47 * 200, 19)).toPoint());
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(0.47 * 200, 19)).toPoint());
  EXPECT_EQ(slider->property("value").toDouble(), 5);
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(20, 19)).toPoint());
  // The drag ends left of the slider, and even of the window, yet the slider keeps following it
  // and stops at 0. The value is read before the release, so it changes during the drag and not at
  // its end.
  QTest::mouseMove(&view.window(), slider->mapToScene(QPointF(-40, 19)).toPoint());
  EXPECT_EQ(slider->property("value").toDouble(), 0);
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(-40, 19)).toPoint());

  auto* modeSwitch = root->property("modeSwitch").value<QQuickItem*>();
  // An inset of 2, the first segment's 72 and half of the second give 110, the middle of the
  // custom segment.
  const QPoint custom = modeSwitch->mapToScene(QPointF(2 + 72 + 36, 18)).toPoint();
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, custom);
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(modeSwitch->property("selection").toString(), u"custom"_s);

  auto* swatch = root->property("swatch").value<QQuickItem*>();
  // This swatch starts with its effect on, so the click has only the palette to open.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(swatch));
  view.advance(std::chrono::milliseconds(50));
  EXPECT_TRUE(swatch->property("showsPalette").toBool());
}
