#pragma once

// Bootstrap confidence intervals of a pooled character error rate and of the
// paired difference between two configurations. Reproducible: the draws come
// from a seeded xorshift64* generator that runs on across the resamples of
// one call.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

struct ConfidenceInterval {
  std::optional<double> point;  // the statistic on the cases as given
  std::optional<double> low;    // 2.5th percentile of the resampled statistics
  std::optional<double> high;   // 97.5th percentile
  int sampleCount = 0;
  int iterations = 0;  // resamples that produced a value

  bool operator==(const ConfidenceInterval&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ConfidenceInterval& c);
void from_json(const nlohmann::json& j, ConfidenceInterval& c);

// The character errors of one sample and the reference characters they were
// counted against.
struct BootstrapCase {
  std::int64_t errors = 0;
  std::int64_t referenceCharacters = 0;
};

// xorshift64* with the shifts 12, 25, 27 and the multiplier
// 0x2545F4914F6CDD1D; a zero seed, which would never change, is replaced.
class XorShift64Star {
 public:
  explicit XorShift64Star(std::uint64_t seed) : state_(seed == 0 ? 0x9E3779B97F4A7C15ull : seed) {}

  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // An index below n (n > 0).
  std::uint64_t index(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

// Σ errors / Σ reference characters over the cases with reference
// characters, with its interval from `iterations` resamples (none for one
// case). A negative iteration count counts as 0.
ConfidenceInterval bootstrapCER(const std::vector<BootstrapCase>& cases, int iterations, std::uint64_t seed);

// Candidate pooled rate minus baseline pooled rate; the k-th cases of both
// lists belong to one sample and are drawn together.
ConfidenceInterval bootstrapPairedDelta(const std::vector<BootstrapCase>& baseline,
                                        const std::vector<BootstrapCase>& candidate, int iterations,
                                        std::uint64_t seed);

}  // namespace vorlane::EvalMetrics
