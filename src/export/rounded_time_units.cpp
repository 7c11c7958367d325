#include "export/rounded_time_units.h"

#include <cmath>
#include <cstdint>

namespace vorlane {

namespace {

// 2^63: the first double that no longer fits an int64. Every double below it
// converts exactly, so the comparison must come before any cast.
constexpr double kInt64Limit = 9223372036854775808.0;

double roundHalfToEven(double x) {
  const double down = std::floor(x);
  const double fraction = x - down;
  if (fraction < 0.5) return down;
  if (fraction > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace

std::optional<std::int64_t> roundedToInt64(double value, TimeRoundingRule rule) {
  if (!std::isfinite(value)) return std::nullopt;
  const double magnitude = std::abs(value);
  const double rounded =
      rule == TimeRoundingRule::toNearestOrAwayFromZero ? std::round(magnitude) : roundHalfToEven(magnitude);
  if (value < 0) {
    if (!(rounded <= kInt64Limit)) return std::nullopt;  // -2^63 still fits
    return rounded == kInt64Limit ? INT64_MIN : -static_cast<std::int64_t>(rounded);
  }
  if (!(rounded < kInt64Limit)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> roundedTimeUnits(double seconds, double unitsPerSecond, TimeRoundingRule rule) {
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  const double product = seconds * unitsPerSecond;
  if (!(product >= 0)) return std::nullopt;
  return roundedToInt64(product, rule);
}

}  // namespace vorlane
