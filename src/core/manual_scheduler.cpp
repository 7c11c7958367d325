/*
 * Keeps queued tasks with their due time on a manual clock and runs them when told to. runNextTurn
 * does the running; runUntilIdle repeats it, and advance alternates it with steps of the clock.
 */
#include "core/manual_scheduler.h"

#include <algorithm>

namespace vorlane {

void ManualScheduler::enqueue(std::chrono::milliseconds delay, Task task) {
  queue_.push_back(Entry{clock_.monotonic() + delay, nextOrder_++, std::move(task)});
}

int ManualScheduler::runNextTurn() {
  const auto now = clock_.monotonic();
  const std::uint64_t limit = nextOrder_;
  std::vector<Entry> due;
  auto split = std::stable_partition(queue_.begin(), queue_.end(),
                                     [&](const Entry& e) { return !(e.due <= now && e.order < limit); });
  // Due tasks leave queue_ before any of them runs, because a task may enqueue another and so
  // reallocate the queue.
  std::move(split, queue_.end(), std::back_inserter(due));
  queue_.erase(split, queue_.end());
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Entry& entry : due) entry.task();
  return static_cast<int>(due.size());
}

int ManualScheduler::runUntilIdle() {
  int total = 0;
  while (int ran = runNextTurn()) total += ran;
  return total;
}

std::optional<std::chrono::milliseconds> ManualScheduler::nextDueIn() const {
  if (queue_.empty()) return std::nullopt;
  const auto earliest =
      std::min_element(queue_.begin(), queue_.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
  return std::max(earliest->due - clock_.monotonic(), std::chrono::milliseconds(0));
}

// The clock stops at each due time on the way. With advance(100), a task due at 30 that queues
// another with delay 50 sees that one run at 80, within the same call.
int ManualScheduler::advance(std::chrono::milliseconds by) {
  const auto target = clock_.monotonic() + std::max(by, std::chrono::milliseconds(0));
  int total = runUntilIdle();
  while (true) {
    auto wait = nextDueIn();
    if (!wait || clock_.monotonic() + *wait > target) break;
    clock_.advance(*wait);
    total += runUntilIdle();
  }
  clock_.advance(target - clock_.monotonic());
  return total + runUntilIdle();
}

}  // namespace vorlane
