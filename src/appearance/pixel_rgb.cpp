/*
 * Checks a pixel position against its row and the buffer, then returns three consecutive bytes as
 * unscaled doubles.
 */
#include "appearance/pixel_rgb.h"

#include <limits>

namespace vorlane {

std::optional<std::array<double, 3>> pixelRGB(long long x, long long y, long long width,
                                              std::span<const std::uint8_t> bytes) {
  if (x < 0 || y < 0 || width <= 0 || x >= width) return std::nullopt;
  constexpr long long limit = std::numeric_limits<long long>::max() / 4;
  if (y > (limit - x) / width) return std::nullopt;
  const long long offset = (y * width + x) * 4;
  // Blue, at offset + 2, is the last byte read, so a buffer that ends before the pixel's alpha
  // still yields a colour.
  if (offset + 2 >= static_cast<long long>(bytes.size())) return std::nullopt;
  const auto at = [&](long long i) { return static_cast<double>(bytes[static_cast<std::size_t>(i)]); };
  return std::array<double, 3>{at(offset), at(offset + 1), at(offset + 2)};
}

}  // namespace vorlane
