#pragma once

// A text cursor blinks while someone works in the window and stands still
// (shown, not blinking) once nobody has typed, clicked or scrolled for a
// while, as desktops do with their blink time-out. A blink redraws the whole
// window twice a second; a window left alone on the sign-in screen, or with
// a line editor focused, would otherwise never stop drawing.
// It sets the application's cursor flash time: 0 at rest, the platform's
// own again on the next input or when a window of the application becomes
// active, and the platform's own when it goes.

#include "core/scheduler.h"

#include <QObject>

#include <chrono>

class QGuiApplication;

namespace vorlane {

class CursorBlinkRest : public QObject {
 public:
  static constexpr std::chrono::milliseconds defaultTimeout{10'000};

  CursorBlinkRest(QGuiApplication& application, Scheduler& scheduler,
                  std::chrono::milliseconds timeout = defaultTimeout);
  ~CursorBlinkRest() override;
  CursorBlinkRest(const CursorBlinkRest&) = delete;
  CursorBlinkRest& operator=(const CursorBlinkRest&) = delete;

  bool resting() const { return resting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wake();
  void restWhenDue();

  QGuiApplication& application_;
  Scheduler& scheduler_;
  std::chrono::milliseconds timeout_;
  int flashTime_;  // the platform's, restored on input
  std::chrono::milliseconds lastInput_{0};
  ScheduledTask check_;
  bool resting_ = false;
};

}  // namespace vorlane
