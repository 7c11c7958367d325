#pragma once

#include "core/clock.h"
#include "core/scheduler.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane {

// A clock that moves only when told.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC))
      : start_(std::move(start)) {}

  QDateTime now() const override { return start_.addMSecs(elapsed_.count()); }
  std::chrono::milliseconds monotonic() const override { return elapsed_; }
  void advance(std::chrono::milliseconds by) { elapsed_ += std::max(by, std::chrono::milliseconds(0)); }

 private:
  QDateTime start_;
  std::chrono::milliseconds elapsed_{0};
};

// A scheduler that tests step: nothing runs until the test turns the loop or
// moves the clock. Tasks due at the same time run in the order given.
class ManualScheduler final : public Scheduler {
 public:
  ManualClock& clock() override { return clock_; }

  // One turn of the loop: runs the tasks due now that were queued before the
  // call (tasks they queue wait for the next turn). Returns how many ran.
  int runNextTurn();
  // Moves the clock by `by`, running every task that falls due on the way at
  // its own time, each followed by the turns it queued.
  int advance(std::chrono::milliseconds by);
  // Turns the loop until nothing is due now.
  int runUntilIdle();

  // Tasks waiting, due now or later (cancelled ones included until their time).
  int pendingCount() const { return static_cast<int>(queue_.size()); }
  // Time until the earliest waiting task, if any.
  std::optional<std::chrono::milliseconds> nextDueIn() const;

 protected:
  void enqueue(std::chrono::milliseconds delay, Task task) override;

 private:
  struct Entry {
    std::chrono::milliseconds due;
    std::uint64_t order;
    Task task;
  };
  ManualClock clock_;
  std::vector<Entry> queue_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace vorlane
