/*
 * Sums finished running spans in accumulated_ and measures the open one from changedAt_, counting
 * a span as zero if the time source went back.
 */
#include "engines/processing_time_clock.h"

#include "platform/process/process_info.h"

#include <algorithm>

namespace vorlane {

ProcessingTimeClock::ProcessingTimeClock() : ProcessingTimeClock(&ProcessInfo::systemUptime) {}

ProcessingTimeClock::ProcessingTimeClock(Now now) : now_(std::move(now)), changedAt_(now_()) {}

double ProcessingTimeClock::elapsed() const {
  std::lock_guard lock(lock_);
  return accumulated_ + (paused_ ? 0.0 : std::max(now_() - changedAt_, 0.0));
}

void ProcessingTimeClock::pause() {
  std::lock_guard lock(lock_);
  if (paused_) return;
  const double t = now_();
  accumulated_ += std::max(t - changedAt_, 0.0);
  changedAt_ = t;
  paused_ = true;
}

void ProcessingTimeClock::resume() {
  std::lock_guard lock(lock_);
  if (!paused_) return;
  // Restarting the span drops the pause: running 10 to 15, then from 20, reads 7 at 22.
  changedAt_ = now_();
  paused_ = false;
}

}  // namespace vorlane
