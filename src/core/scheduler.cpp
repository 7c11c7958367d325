/*
 * Wraps each task in a closure that shares one done flag with the handle given back, so cancelling
 * and running settle the same state, and posts it to the Qt application object.
 */
#include "core/scheduler.h"

#include "platform/threads/thread_hand_off.h"

#include <QCoreApplication>
#include <QTimer>

namespace vorlane {

void ScheduledTask::cancel() {
  if (state_) state_->done = true;
}

bool ScheduledTask::pending() const { return state_ && !state_->done; }

ScheduledTask Scheduler::nextTurn(Task task, const QObject* context) {
  return after(std::chrono::milliseconds(0), std::move(task), context);
}

ScheduledTask Scheduler::after(std::chrono::milliseconds delay, Task task, const QObject* context) {
  auto state = std::make_shared<ScheduledTask::State>();
  // A null guard alone can't tell a destroyed context from one never given, so this is noted
  // before the task waits.
  const bool guarded = context != nullptr;
  QPointer<const QObject> guard(context);
  enqueue(std::max(delay, std::chrono::milliseconds(0)), [state, guarded, guard, task = std::move(task)] {
    if (state->done) return;
    // Set before the context check and the call, so a dropped task stops being pending and a
    // running one already sees pending() as false.
    state->done = true;
    if (guarded && guard.isNull()) return;
    task();
  });
  return ScheduledTask(state);
}

namespace {

class MainLoopScheduler final : public Scheduler {
 public:
  Clock& clock() override { return Clock::system(); }

 protected:
  void enqueue(std::chrono::milliseconds delay, Task task) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;  // no main loop: nothing will ever turn
    if (delay.count() == 0) {
      QMetaObject::invokeMethod(app, handOff::marked(std::move(task)), Qt::QueuedConnection);
    } else {
      QTimer::singleShot(delay, Qt::PreciseTimer, app, handOff::marked(std::move(task)));
    }
  }
};

}  // namespace

Scheduler& Scheduler::main() {
  static MainLoopScheduler scheduler;
  return scheduler;
}

}  // namespace vorlane
