#pragma once

// printf's "%.Nf" without the C library's locale: "." as the decimal point,
// no grouping, and the same rounding of the exact binary value (1.25 gives
// 1.2), which QString::number does not share.

#include <QString>

#include <charconv>
#include <cmath>

namespace vorlane::EvalMetrics {

inline QString fixedText(double value, int digits) {
  if (!std::isfinite(value)) return QString::number(value);
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
  if (result.ec != std::errc()) return QString::number(value, 'f', digits);
  return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace vorlane::EvalMetrics
