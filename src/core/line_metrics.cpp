/*
 * Derives a preferred and a longest line length from frame width and font size by clamped
 * arithmetic.
 */
#include "core/line_metrics.h"

#include <algorithm>
#include <cstdint>

namespace vorlane {

LineMetrics::Budget LineMetrics::charBudget(int width, int zhSize) {
  const double divisor = zhSize < 2 ? 1.0 : static_cast<double>(zhSize);
  const double raw = static_cast<double>(width) * 0.86 / divisor;

  // Truncation toward zero, as the static_casts do.
  std::int64_t hardMax = std::min<std::int64_t>(static_cast<std::int64_t>(raw), readingMax);
  if (hardMax < 7) hardMax = 6;

  // Width 1080 at size 60 gives raw 15.48, hence hardMax 15 and target 12 (from 12.45).
  std::int64_t target = static_cast<std::int64_t>(static_cast<double>(hardMax) * 0.83);
  if (target < 6) target = 5;
  target = std::min<std::int64_t>(target, 20);

  return {static_cast<int>(target), static_cast<int>(hardMax)};
}

}  // namespace vorlane
