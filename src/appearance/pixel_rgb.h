#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlane {

// Red, green and blue (0…255) of pixel (x, y) in rows of `width` RGBA pixels
// stored without padding; alpha is not read. Nothing for a pixel outside the
// buffer (or an offset that would overflow).
std::optional<std::array<double, 3>> pixelRGB(long long x, long long y, long long width,
                                              std::span<const std::uint8_t> bytes);

}  // namespace vorlane
