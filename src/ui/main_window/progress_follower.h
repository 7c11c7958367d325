#pragma once

// The processing screen's drawn progress: it moves towards the session's
// progress in small bounded steps every 33 ms (never past it, never
// animating downwards), stands still while the task is paused, and once it
// reaches the end completes the task's move to done, unless the session (or
// a cancel) got there first.

#include "core/scheduler.h"

#include <QObject>
#include <QPointer>

namespace vorlane {

class ProjectSession;

class ProgressFollower : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds tickInterval{33};
  static constexpr std::chrono::milliseconds completionWait{250};

  // Seeds the drawn progress with the session's, clamped to 0…1.
  ProgressFollower(ProjectSession& session, Scheduler& scheduler, QObject* parent = nullptr);
  // Stopping, as when the screen goes.
  ~ProgressFollower() override;

  double displayedProgress() const { return displayed_; }
  bool running() const { return running_; }

  // The first tick runs at once.
  void start();
  // Cancels the loop. During the completion wait the completion check runs
  // at once (an interrupted wait goes on), as the screen's task does.
  void stop();

  // One step of the drawn value towards `target` (both 0…1).
  static double step(double displayed, double target);

 Q_SIGNALS:
  void displayedProgressChanged();
  // The loop has ended (after completing, or stopped).
  void finished();

 private:
  void tick();
  void complete();
  void setDisplayed(double value);

  QPointer<ProjectSession> session_;
  Scheduler& scheduler_;
  double displayed_ = 0;
  bool running_ = false;
  bool completing_ = false;
  ScheduledTask next_;
};

}  // namespace vorlane
