#pragma once

#include "core/clock.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace vorlane {

// A task handed to a Scheduler; cancelling it (or destroying its context
// object) means it never runs. Copies share the one task.
class ScheduledTask {
 public:
  ScheduledTask() = default;
  void cancel();
  // True until the task has run, was cancelled or was dropped with its context.
  bool pending() const;

 private:
  friend class Scheduler;
  struct State {
    bool done = false;
  };
  explicit ScheduledTask(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The one way models and views defer work: "at the next turn of the main
// loop" and "after a delay", with the clock those delays are measured by.
// The program uses `main()`; tests inject a ManualScheduler and step it, so
// nothing sleeps. A task with a context object is dropped when the context
// is destroyed first (a view that went away).
class Scheduler {
 public:
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;

  ScheduledTask nextTurn(Task task, const QObject* context = nullptr);
  ScheduledTask after(std::chrono::milliseconds delay, Task task, const QObject* context = nullptr);

  virtual Clock& clock() = 0;

  // The application's main loop with the system clock. Tasks run on the main
  // thread; `nextTurn` may be called from any thread, `after` from the main
  // thread.
  static Scheduler& main();

 protected:
  // Runs `task` once, at the next turn or after `delay`; called with a task
  // that already checks cancellation and its context.
  virtual void enqueue(std::chrono::milliseconds delay, Task task) = 0;
};

}  // namespace vorlane
