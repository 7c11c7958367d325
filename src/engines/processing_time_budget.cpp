/*
 * Measures time spent as the clock's reading now minus its reading at construction.
 */
#include "engines/processing_time_budget.h"

namespace vorlane {

// started_ reads through clock_, since clock is already moved from.
ProcessingTimeBudget::ProcessingTimeBudget(std::shared_ptr<ProcessingTimeClock> clock, double limit)
    : clock_(std::move(clock)), started_(clock_->elapsed()), limit_(limit >= 0 ? limit : 0) {}

ProcessingTimeBudget::Check ProcessingTimeBudget::check() const {
  const double spent = clock_->elapsed() - started_;
  return {spent >= limit_, spent};
}

}  // namespace vorlane
