#pragma once

#include <cstdint>
#include <optional>

namespace vorlane {

// How a time in units is rounded to a whole count.
enum class TimeRoundingRule {
  toNearestOrAwayFromZero,  // milliseconds, hundredths
  toNearestOrEven,          // frames
};

// value rounded by the rule, or none when it is not finite or the result does
// not fit a signed 64-bit integer.
std::optional<std::int64_t> roundedToInt64(double value, TimeRoundingRule rule);

// seconds × unitsPerSecond rounded by the rule, or none when the time is
// negative or not finite, or the count does not fit a signed 64-bit integer.
// unitsPerSecond is positive and finite.
std::optional<std::int64_t> roundedTimeUnits(double seconds, double unitsPerSecond, TimeRoundingRule rule);

}  // namespace vorlane
