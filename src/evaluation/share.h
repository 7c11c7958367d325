#pragma once

#include <optional>

namespace vorlane::EvalMetrics {

// count / total as a ratio; none when there is nothing to divide by.
inline std::optional<double> share(int count, int total) {
  if (total <= 0) return std::nullopt;
  return static_cast<double>(count) / total;
}

}  // namespace vorlane::EvalMetrics
