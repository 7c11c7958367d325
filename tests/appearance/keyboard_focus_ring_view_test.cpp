// The keyboard focus ring under X: it stands around the control Tab moved
// the focus to (never a pointer's), follows it, goes with a press, brings a
// control below a scrolled panel's edge into view, is cut where the panel
// cuts, and is drawn in each skin's accent; and Tab in a text field that
// would take it as text moves on instead.

#include "appearance/keyboard_focus_ring.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kPanel = R"(
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    Column {
        x: 20; y: 20; spacing: 12
        Button { objectName: "first"; text: "第一" }
        RoundButton { objectName: "round"; text: "+"; width: 32; height: 32 }
        TextEdit { objectName: "edit"; width: 120; height: 24; text: "字幕"; activeFocusOnTab: true }
    }
    Flickable {
        objectName: "panel"
        x: 200; y: 20; width: 160; height: 120; clip: true
        contentHeight: 400
        Column {
            spacing: 200
            Button { objectName: "top"; text: "上面" }
            Button { objectName: "below"; text: "下面" }
        }
    }
}
)";

class KeyboardFocusRingView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    SkinController::shared().setSkin(AppSkin::business);
  }
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }

  QQuickItem* load(test::ViewFixture& fixture) {
    QQuickItem* root = fixture.loadQml(kPanel);
    fixture.window().requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fixture.window()));
    ring_ = &KeyboardFocusRing::of(fixture.window());
    return root;
  }
  void settle(test::ViewFixture& fixture) {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      fixture.advance(std::chrono::milliseconds(16));
      fixture.grab();
    }
  }
  void tab(test::ViewFixture& fixture, bool back = false) {
    QTest::keyClick(&fixture.window(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    settle(fixture);
  }
  QRectF sceneBox(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

  KeyboardFocusRing* ring_ = nullptr;
};

TEST(KeyboardFocusRingShape, GrowsTheBoxAndRoundsNearSquareControls) {
  using Shape = KeyboardFocusRing::Shape;
  const struct {
    QRectF box;
    Shape shape;
  } rows[] = {
      {QRectF(10, 10, 32, 32), Shape{QRectF(7, 7, 38, 38), 19}},     // a round button
      {QRectF(0, 0, 22, 24), Shape{QRectF(-3, -3, 28, 30), 14}},     // nearly square
      {QRectF(0, 0, 92, 28), Shape{QRectF(-3, -3, 98, 34), 11}},     // a field
      {QRectF(0, 0, 210, 58), Shape{QRectF(-3, -3, 216, 64), 11}},   // a large button
      {QRectF(0, 0, 40, 6), Shape{QRectF(-3, -3, 46, 12), 6}},       // a thin one
  };
  for (const auto& row : rows) {
    const Shape shape = KeyboardFocusRing::shapeAround(row.box);
    EXPECT_EQ(shape.rect, row.shape.rect) << row.box.width() << "x" << row.box.height();
    EXPECT_DOUBLE_EQ(shape.radius, row.shape.radius) << row.box.width() << "x" << row.box.height();
  }
}

TEST_F(KeyboardFocusRingView, StandsAroundWhatTabReachesAndGoesWithAPress) {
  test::ViewFixture fixture(QSize(400, 200));
  QQuickItem* root = load(fixture);
  QQuickItem* first = test::findItem(root, u"first"_s);
  QQuickItem* round = test::findItem(root, u"round"_s);

  // A click focuses without a ring.
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, sceneBox(first).center().toPoint());
  settle(fixture);
  EXPECT_EQ(ring_->shownTarget(), nullptr);

  tab(fixture);
  ASSERT_TRUE(round->hasActiveFocus());
  EXPECT_EQ(ring_->shownTarget(), round);
  EXPECT_TRUE(ring_->mapRectToScene(QRectF(0, 0, ring_->width(), ring_->height())).contains(sceneBox(round)));
  // It follows the control when it moves.
  round->setX(round->x() + 30);
  settle(fixture);
  EXPECT_TRUE(ring_->mapRectToScene(QRectF(0, 0, ring_->width(), ring_->height())).contains(sceneBox(round)));

  // The keyboard's Tab keeps the ring on what it reaches, backwards too.
  tab(fixture, true);
  EXPECT_TRUE(first->hasActiveFocus());
  EXPECT_EQ(ring_->shownTarget(), first);

  // A press anywhere puts it away.
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, QPoint(180, 190));
  settle(fixture);
  EXPECT_EQ(ring_->shownTarget(), nullptr);
}

TEST_F(KeyboardFocusRingView, TabInATextThatWouldTakeItMovesTheFocusOn) {
  test::ViewFixture fixture(QSize(400, 200));
  QQuickItem* root = load(fixture);
  QQuickItem* edit = test::findItem(root, u"edit"_s);
  QQuickItem* round = test::findItem(root, u"round"_s);
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool taken;
    QQuickItem* focused;
  } rows[] = {
      {Qt::Key_Tab, Qt::NoModifier, true, test::findItem(root, u"top"_s)},
      {Qt::Key_Backtab, Qt::ShiftModifier, true, round},
      {Qt::Key_Tab, Qt::ShiftModifier, true, round},
      {Qt::Key_Tab, Qt::ControlModifier, false, edit},  // the window's own shortcut
      {Qt::Key_A, Qt::NoModifier, false, edit},
  };
  for (const auto& row : rows) {
    edit->forceActiveFocus();
    EXPECT_EQ(KeyboardFocusRing::moveFocusOnTab(*edit, row.key, row.modifiers), row.taken) << row.key;
    EXPECT_TRUE(row.focused->hasActiveFocus()) << row.key << " " << int(row.modifiers);
  }
  EXPECT_EQ(edit->property("text").toString(), u"字幕"_s);
}

TEST_F(KeyboardFocusRingView, BringsAControlIntoItsScrolledPanelAndIsCutWhereThePanelCuts) {
  test::ViewFixture fixture(QSize(400, 200));
  QQuickItem* root = load(fixture);
  QQuickItem* panel = test::findItem(root, u"panel"_s);
  QQuickItem* top = test::findItem(root, u"top"_s);
  QQuickItem* below = test::findItem(root, u"below"_s);
  top->forceActiveFocus(Qt::MouseFocusReason);
  settle(fixture);
  EXPECT_EQ(panel->property("contentY").toDouble(), 0);
  tab(fixture);
  ASSERT_TRUE(below->hasActiveFocus());
  // Scrolled so the control shows whole, with room around it.
  const QRectF shown = below->mapRectToItem(panel, QRectF(0, 0, below->width(), below->height()));
  EXPECT_GT(panel->property("contentY").toDouble(), 0);
  EXPECT_GE(shown.top(), 0);
  EXPECT_LE(shown.bottom(), panel->height());
  EXPECT_EQ(ring_->shownTarget(), below);

  // Scrolled away by the user: the ring goes with the control.
  panel->setProperty("contentY", 0);
  settle(fixture);
  EXPECT_EQ(ring_->shownTarget(), nullptr);
}

TEST_F(KeyboardFocusRingView, IsDrawnInEachSkinsAccent) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    SkinController::shared().setSkin(skin);
    test::ViewFixture fixture(QSize(180, 130));
    QQuickItem* root = load(fixture);
    test::findItem(root, u"first"_s)->forceActiveFocus(Qt::MouseFocusReason);
    settle(fixture);
    tab(fixture);
    ASSERT_NE(ring_->shownTarget(), nullptr);
    EXPECT_EQ(KeyboardFocusRing::ringColor(), skinAccentAlt(skin));
    const QString name = u"appearance/references/keyboard_focus_ring_%1.png"_s.arg(skin.rawValue());
    EXPECT_TRUE(test::matchesReference(fixture.grab(), name)) << name.toStdString();
  }
}

}  // namespace
