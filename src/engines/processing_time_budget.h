#pragma once

#include "engines/processing_time_clock.h"

#include <memory>

namespace vorlane {

// A deadline on a ProcessingTimeClock: the limit counts processing time from the
// moment the budget was made, so time spent paused does not count against it.
class ProcessingTimeBudget {
 public:
  struct Check {
    bool exceeded = false;
    double spent = 0;
  };

  // A negative (or not-a-number) limit counts as 0: the budget is spent at once.
  ProcessingTimeBudget(std::shared_ptr<ProcessingTimeClock> clock, double limit);

  Check check() const;

  const std::shared_ptr<ProcessingTimeClock>& clock() const { return clock_; }
  double started() const { return started_; }
  double limit() const { return limit_; }

 private:
  const std::shared_ptr<ProcessingTimeClock> clock_;
  const double started_;
  const double limit_;
};

}  // namespace vorlane
