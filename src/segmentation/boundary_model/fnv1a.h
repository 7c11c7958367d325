#pragma once

// 64-bit FNV-1a, the hash of the linear cut score's tags and of the boundary model's
// feature cache keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlane::boundary_model {

inline constexpr uint64_t kFnv1aBasis = 0xcbf29ce484222325ULL;

// Continues hash h over the bytes.
inline uint64_t fnv1a(const void* data, size_t size, uint64_t h = kFnv1aBasis) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

inline uint64_t fnv1a(std::string_view bytes, uint64_t h = kFnv1aBasis) { return fnv1a(bytes.data(), bytes.size(), h); }

}  // namespace vorlane::boundary_model
