#pragma once

#include <functional>
#include <mutex>

namespace vorlane {

// A runner's processing time: seconds of a time source that stop counting while the
// runner is paused. Thread-safe; every operation holds the clock's own lock.
class ProcessingTimeClock {
 public:
  using Now = std::function<double()>;

  // The system uptime, which does not advance while the machine sleeps.
  ProcessingTimeClock();
  // Any time source in seconds (tests drive one by hand).
  explicit ProcessingTimeClock(Now now);

  // Seconds counted so far.
  double elapsed() const;
  // Stops counting; nothing happens when already paused.
  void pause();
  // Counts again from now; nothing happens when not paused.
  void resume();

 private:
  mutable std::mutex lock_;
  const Now now_;
  double changedAt_;
  double accumulated_ = 0;
  bool paused_ = false;
};

}  // namespace vorlane
