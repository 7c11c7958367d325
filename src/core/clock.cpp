/*
 * Supplies the shared clock that reads real time, in UTC for dates.
 */
#include "core/clock.h"

namespace vorlane {
namespace {

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  std::chrono::milliseconds monotonic() const override {
    // The epoch is arbitrary; only differences between readings mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace vorlane
