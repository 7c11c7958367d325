/*
 * Tests the character style panel: first the pure function that picks its position, then its life
 * in a window when a QML host presents and dismisses it. The host passes on whether the panel is
 * wanted; the panel shows on the scheduler's next turn and hides only after a delay, unless it is
 * in use. While shown it watches key and mouse presses and asks to be closed, and the scene
 * answers by clearing isPresented. Tests therefore change the state, step the scheduler by hand,
 * and only then check.
 */
#include "ui/editor/char_style_panel.h"
#include "ui/workbench/workbench_test_support.h"

#include "support/view/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Beside the text, the panel ends 4 inside the text's right edge and is centred on the anchor: x =
// 700 - 280 - 4 = 416, y = 120 - 60 = 60. If that would cover the anchor, as with one ending at
// 440, it goes 12 left of the anchor and 10 below: (388, 140). The result is then kept 8 inside
// the area, so y = 660 becomes 700 - 120 - 8 = 572 and x = -10 becomes 8. Without an anchor the
// same 12 and 10 are taken from the pointer.
TEST(CharStylePanelPlacement, BesideTheTextBelowTheSelectionOrAtThePointer) {
  const QRectF area(0, 0, 1000, 700);
  const QSizeF size(280, 120);
  const QRectF text(100, 100, 600, 42);
  const QPointF pointer(300, 300);
  struct Case {
    const char* name;
    QRectF anchor;
    QRectF text;
    QPointF expected;
  };
  const Case cases[] = {
      {"at the right end, centred", QRectF(150, 110, 40, 20), text, QPointF(416, 60)},
      {"near the right end: below", QRectF(400, 110, 40, 20), text, QPointF(388, 140)},
      {"narrow text: below", QRectF(150, 110, 40, 20), QRectF(100, 100, 300, 42), QPointF(138, 140)},
      {"kept 8 above the bottom", QRectF(400, 630, 40, 20), QRectF(100, 620, 600, 42), QPointF(388, 572)},
      {"kept 8 from the left", QRectF(2, 630, 40, 20), QRectF(0, 620, 300, 42), QPointF(8, 572)},
      {"no anchor: the pointer", QRectF(), QRectF(100, 100, 300, 42), QPointF(288, 310)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharStylePanel::placement(c.anchor, c.text, size, area, pointer), c.expected) << c.name;
}

class CharStylePanelView : public test::WorkbenchTest {
 protected:
  void SetUp() override {
    test::WorkbenchTest::SetUp();
    session().setItems({test::line(u"你好世界"_s, 0, 2)});
    open();
    fixture_ = std::make_unique<test::ViewFixture>(QSize(800, 500));
    // The scene plays the owner: it counts each close request and drops isPresented itself. The
    // content's 280 by 120 is the size the geometry checks rely on, and the editor counts the
    // Escape presses that get past the panel.
    root_ = fixture_->loadQml(R"(
import QtQuick
import QtQuick.Controls
import Vorlane.Editor
Item {
    property alias host: host
    property alias editor: editor
    property alias button: button
    property int escapes: 0
    property int closes: 0
    TextEdit { id: editor; x: 20; y: 200; width: 400; height: 40; text: "你好世界"; focus: true
               Keys.onEscapePressed: parent.escapes += 1 }
    Button { id: button; x: 20; y: 400; width: 100; height: 40; text: "按钮" }
    CharStylePanelHost { id: host; onCloseRequested: { parent.closes += 1; isPresented = false } }
    Component { id: content; Rectangle { implicitWidth: 280; implicitHeight: 120 } }
    Component.onCompleted: host.content = content
}
)");
    host_ = root_->property("host").value<CharStylePanelHost*>();
    host_->setProperty("workbench", QVariant::fromValue(&view()));
    panel_ = host_->panel();
    ASSERT_NE(panel_, nullptr);
    // Replaces the real pointer and colour dialog with fields of the fixture, so a test decides
    // when the panel counts as in use. The anchor and text rectangle match the editor in the
    // scene.
    panel_->pointer = [this] { return pointer_; };
    panel_->colorDialogActive = [this] { return colorDialog_; };
    panel_->anchor = QRectF(40, 205, 30, 20);
    panel_->textRect = QRectF(20, 200, 400, 40);
    panel_->ownerWindow = &fixture_->window();
    fixture_->window().requestActivate();
    // Key events and focus need an active window, and activation arrives asynchronously.
    QTest::qWaitForWindowActive(&fixture_->window());
  }
  void TearDown() override {
    // The host holds the workbench's view, so the window and its items go before the base class
    // takes the workbench down.
    fixture_.reset();
    test::WorkbenchTest::TearDown();
  }
  // Showing is queued, so the scheduler has to run before the window is given time to draw.
  void present() {
    host_->setIsPresented(true);
    scheduler_.runUntilIdle();
    fixture_->advance(300ms);
  }
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, centre.toPoint());
    // A close request may be queued by the press, so it is delivered before the caller counts.
    scheduler_.runUntilIdle();
  }
  QQuickItem* item(const char* name) { return root_->property(name).value<QQuickItem*>(); }
  int closes() { return root_->property("closes").toInt(); }

  // Owns the window and the QML tree; root_ and host_ point into that tree and are dead once this
  // is reset.
  std::unique_ptr<test::ViewFixture> fixture_;
  QQuickItem* root_ = nullptr;
  CharStylePanelHost* host_ = nullptr;
  CharStylePanel* panel_ = nullptr;
  // Outside both the panel and the text, so by default the pointer does not hold the panel open.
  QPointF pointer_{700, 450};
  bool colorDialog_ = false;
};

TEST_F(CharStylePanelView, ShowsOnTheNextTurnAndGrowsDownKeepingItsTop) {
  host_->setIsPresented(true);
  EXPECT_FALSE(panel_->visible());
  scheduler_.runUntilIdle();
  ASSERT_TRUE(panel_->visible());
  ASSERT_NE(panel_->popup(), nullptr);
  // Inside the right end of the text, centred on the selection.
  EXPECT_EQ(panel_->geometry(), QRectF(136, 155, 280, 120));
  EXPECT_TRUE(panel_->monitorsInstalled());

  // Growing keeps the top at 155; centring again on the selection would have moved it to 135.
  panel_->setContentSize(QSizeF(280, 160));
  EXPECT_EQ(panel_->geometry(), QRectF(136, 155, 280, 160));
  // A change of less than a pixel leaves the geometry as it was.
  panel_->setContentSize(QSizeF(280.4, 160.3));
  EXPECT_EQ(panel_->geometry(), QRectF(136, 155, 280, 160));
}

TEST_F(CharStylePanelView, EscapeClosesItAndReachesOthersOnlyOnceHidden) {
  // The editor must have the focus, or a count of 0 escapes would prove nothing.
  item("editor")->forceActiveFocus();
  present();
  QTest::keyClick(&fixture_->window(), Qt::Key_Escape);
  EXPECT_EQ(closes(), 1);
  EXPECT_EQ(root_->property("escapes").toInt(), 0);
  // Until the hide delay has run out the panel is still up with its monitors. Only after that does
  // the next Escape reach the editor, without a second close request.
  scheduler_.advance(200ms);
  EXPECT_FALSE(panel_->visible());
  EXPECT_FALSE(panel_->monitorsInstalled());
  QTest::keyClick(&fixture_->window(), Qt::Key_Escape);
  EXPECT_EQ(root_->property("escapes").toInt(), 1);
  EXPECT_EQ(closes(), 1);
}

TEST_F(CharStylePanelView, PressesInTextKeepItAndElsewhereCloseIt) {
  present();
  QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, QPoint(60, 220));  // the text, left of the panel
  scheduler_.runUntilIdle();
  EXPECT_EQ(closes(), 0);
  // A press inside the panel keeps it.
  QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, panel_->geometry().center().toPoint());
  scheduler_.runUntilIdle();
  EXPECT_EQ(closes(), 0);
  // The button is outside both the text and the panel, so this press asks for a close.
  click(item("button"));
  EXPECT_EQ(closes(), 1);
  scheduler_.advance(200ms);
  EXPECT_FALSE(panel_->visible());
}

TEST_F(CharStylePanelView, ReselectingWithinTheDelayNeverHidesIt) {
  present();
  QSignalSpy visibility(panel_, &CharStylePanel::visibleChanged);
  host_->setIsPresented(false);
  // 100 ms is still inside the hide delay and 200 ms is past it, so a hide that was not cancelled
  // would show up in the second wait. The spy also rules out a brief hide and show.
  scheduler_.advance(100ms);
  host_->setIsPresented(true);
  scheduler_.advance(200ms);
  EXPECT_TRUE(panel_->visible());
  EXPECT_EQ(visibility.count(), 0);
}

TEST_F(CharStylePanelView, InUseHidesAreIgnored) {
  present();
  const struct {
    const char* name;
    std::function<void()> use, stop;
  } uses[] = {
      {"pointer over it", [&] { pointer_ = panel_->geometry().center(); }, [&] { pointer_ = QPointF(700, 450); }},
      {"colour dialog", [&] { colorDialog_ = true; }, [&] { colorDialog_ = false; }},
      {"focus in it", [&] { panel_->setHasFocus(true); }, [&] { panel_->setHasFocus(false); }},
  };
  for (const auto& use : uses) {
    use.use();
    EXPECT_TRUE(panel_->isInUse()) << use.name;
    host_->setIsPresented(false);
    scheduler_.advance(200ms);
    EXPECT_TRUE(panel_->visible()) << use.name;
    use.stop();
    // Presents again so that the next round starts with a real change to false.
    host_->setIsPresented(true);
    scheduler_.runUntilIdle();
  }
  // With nothing using the panel the same request works, so it was the use that blocked it before.
  host_->setIsPresented(false);
  scheduler_.advance(200ms);
  EXPECT_FALSE(panel_->visible());
}

TEST_F(CharStylePanelView, AHostThatGoesLetsItHide) {
  present();
  // The panel has to outlive its host, as it is still read below and hides by itself after the
  // usual delay. host_ must not be touched from here on.
  delete host_;
  scheduler_.advance(200ms);
  EXPECT_FALSE(panel_->visible());
}

}  // namespace
