// The text cursor's rest: it blinks while someone works in the window and
// stands still once nobody has given input for the time-out, so a window
// left alone draws nothing.

#include "app/entry/cursor_blink_rest.h"

#include "core/manual_scheduler.h"
#include "support/view/view_test.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// Runs CursorBlinkRest on a manual clock and reads its effect from the application's cursor flash
// time, where 0 means a cursor that does not blink. The object under test is given the application
// and the scheduler but not this window, so it has to notice events sent to the window by way of
// the application.
class CursorBlinkRestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    window_ = std::make_unique<QWindow>();
    // A blinking platform, whatever this machine's desktop sets.
    machineFlashTime_ = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(platformFlashTime_);
  }
  // The flash time is a setting of the whole application, so the machine's own value is put back
  // for the tests that follow.
  void TearDown() override { QGuiApplication::styleHints()->setCursorFlashTime(machineFlashTime_); }

  static int flashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }
  void send(QEvent&& event) { QCoreApplication::sendEvent(window_.get(), &event); }

  const int platformFlashTime_ = 1000;
  int machineFlashTime_ = 0;
  ManualScheduler scheduler_;
  std::unique_ptr<QWindow> window_;  // a receiver only, never shown
};

// The edge is exact: at 9,999 ms the cursor still blinks, and the next millisecond completes the
// 10 s and stops it.
TEST_F(CursorBlinkRestTest, BlinksUntilTheTimeOutThenStandsStill) {
  CursorBlinkRest rest(*qGuiApp, scheduler_, 10s);
  scheduler_.advance(9'999ms);
  EXPECT_EQ(flashTime(), platformFlashTime_);
  EXPECT_FALSE(rest.resting());
  scheduler_.advance(1ms);
  EXPECT_EQ(flashTime(), 0);
  EXPECT_TRUE(rest.resting());
}

TEST_F(CursorBlinkRestTest, InputWakesItAndPutsTheRestOffByAWholeTimeOut) {
  const QPointF at(10, 10);
  // Events are built by a function because each waker is sent twice, and both times it should be a
  // fresh event.
  const struct {
    const char* name;
    std::function<std::unique_ptr<QEvent>()> make;
  } wakers[] = {
      {"key press", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); }},
      {"input method", [] { return std::make_unique<QInputMethodEvent>(QStringLiteral("ni"), QList<QInputMethodEvent::Attribute>{}); }},
      {"mouse press",
       [at] { return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier); }},
      {"wheel",
       [at] {
         return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                              Qt::NoScrollPhase, false);
       }},
      {"window activated", [] { return std::make_unique<QFocusEvent>(QEvent::FocusIn, Qt::ActiveWindowFocusReason); }},
  };
  for (const auto& waker : wakers) {
    SCOPED_TRACE(waker.name);
    // A new object for each waker, so that each one starts from a full time-out and none profits
    // from the input before it.
    CursorBlinkRest rest(*qGuiApp, scheduler_, 10s);
    scheduler_.advance(10s);
    ASSERT_TRUE(rest.resting());
    QCoreApplication::sendEvent(window_.get(), waker.make().get());
    EXPECT_FALSE(rest.resting());
    EXPECT_EQ(flashTime(), platformFlashTime_);
    // Typing on: each input counts from itself.
    scheduler_.advance(6s);
    // Counted from the first input, this one comes at 6 s. At 15 s the cursor still blinks,
    // although the first input's 10 s are over; at 16 s, 10 s after the second input, it rests.
    QCoreApplication::sendEvent(window_.get(), waker.make().get());
    scheduler_.advance(9s);
    EXPECT_FALSE(rest.resting());
    scheduler_.advance(1s);
    EXPECT_TRUE(rest.resting());
    EXPECT_EQ(flashTime(), 0);
  }
}

// Events that must not count as input. A key release is among them, so only the press wakes the
// cursor, and so is a pointer move, unlike a mouse press or a wheel turn.
TEST_F(CursorBlinkRestTest, PointerMovesAndTheProgramsOwnEventsLeaveItResting) {
  CursorBlinkRest rest(*qGuiApp, scheduler_, 10s);
  scheduler_.advance(10s);
  ASSERT_TRUE(rest.resting());
  const QPointF at(20, 20);
  send(QMouseEvent(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
  send(QHoverEvent(QEvent::HoverMove, at, at, at));
  send(QEvent(QEvent::UpdateRequest));
  send(QEvent(QEvent::Timer));
  send(QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier));
  // Focus moving inside the window is not the window coming to the front.
  QObject item;
  // The reason is what differs from the waking case above, which uses ActiveWindowFocusReason.
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(&item, &focus);
  EXPECT_TRUE(rest.resting());
  EXPECT_EQ(flashTime(), 0);
}

TEST_F(CursorBlinkRestTest, GoingGivesThePlatformsBlinkBack) {
  {
    CursorBlinkRest rest(*qGuiApp, scheduler_, 10s);
    scheduler_.advance(10s);
    ASSERT_EQ(flashTime(), 0);
  }
  EXPECT_EQ(flashTime(), platformFlashTime_);
  // Its pending check went with it.
  scheduler_.advance(30s);
  // Three time-outs have passed since the object went; a check left in the scheduler would have
  // set the flash time to 0 again.
  EXPECT_EQ(flashTime(), platformFlashTime_);
}

}  // namespace
}  // namespace vorlane
