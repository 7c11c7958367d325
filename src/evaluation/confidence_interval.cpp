/*
 * Estimates how far a pooled error rate, or the difference of two such rates, could move if the
 * samples had been drawn differently. Both estimators first compute the point value from the
 * summed counts, then redraw as many cases as they were given to work with, with replacement, once
 * per iteration. The resampled statistics end in setBounds, which turns them into the interval.
 * Input that allows no estimate yields empty optionals instead of an error.
 */
#include "evaluation/confidence_interval.h"

#include "evaluation/record_json.h"
#include "evaluation/timing_score.h"

namespace vorlane::EvalMetrics {

namespace {

using namespace record_json;

// The callers check that characters is positive before calling.
double rate(std::int64_t errors, std::int64_t characters) {
  return static_cast<double>(errors) / static_cast<double>(characters);
}

void setBounds(ConfidenceInterval& c, const std::vector<double>& values) {
  c.low = percentile(values, 0.025);
  c.high = percentile(values, 0.975);
  // Counts the values obtained, which can be fewer than the iterations requested.
  c.iterations = static_cast<int>(values.size());
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ConfidenceInterval& c) {
  j = ordered_json::object();
  putOptionalNumber(j, "point", c.point);
  putOptionalNumber(j, "low", c.low);
  putOptionalNumber(j, "high", c.high);
  j["sampleCount"] = c.sampleCount;
  j["iterations"] = c.iterations;
}

void from_json(const nlohmann::json& j, ConfidenceInterval& c) {
  using namespace json_coding;
  requireObject(j);
  c.point = optionalNumber(j, "point");
  c.low = optionalNumber(j, "low");
  c.high = optionalNumber(j, "high");
  c.sampleCount = requireInt(j, "sampleCount");
  c.iterations = requireInt(j, "iterations");
}

ConfidenceInterval bootstrapCER(const std::vector<BootstrapCase>& cases, int iterations, std::uint64_t seed) {
  std::vector<BootstrapCase> kept;
  for (const BootstrapCase& c : cases) {
    // A dropped case takes its errors with it: errors/characters of 1/10, 3/30 and 2/0 give a
    // point of 4/40 = 0.1 and a sampleCount of 2.
    if (c.referenceCharacters > 0) kept.push_back(c);
  }
  ConfidenceInterval result;
  const std::size_t n = kept.size();
  if (n == 0) return result;
  std::int64_t errors = 0;
  std::int64_t characters = 0;
  for (const BootstrapCase& c : kept) {
    errors += c.errors;
    characters += c.referenceCharacters;
  }
  result.point = rate(errors, characters);
  result.sampleCount = static_cast<int>(n);
  // Every resample of a single case would repeat it, so low and high stay empty and iterations
  // stays 0.
  if (n == 1) return result;

  XorShift64Star generator(seed);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(std::max(iterations, 0)));
  for (int round = 0; round < iterations; ++round) {
    std::int64_t e = 0;
    std::int64_t r = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const BootstrapCase& c = kept[generator.index(n)];
      e += c.errors;
      r += c.referenceCharacters;
    }
    if (r > 0) values.push_back(rate(e, r));
  }
  setBounds(result, values);
  return result;
}

ConfidenceInterval bootstrapPairedDelta(const std::vector<BootstrapCase>& baseline,
                                        const std::vector<BootstrapCase>& candidate, int iterations,
                                        std::uint64_t seed) {
  ConfidenceInterval result;
  const std::size_t n = baseline.size();
  // Lists of unequal length can't be paired and give the same empty result as no cases.
  if (n == 0 || candidate.size() != n) return result;
  result.sampleCount = static_cast<int>(n);
  std::int64_t baseErrors = 0, baseCharacters = 0, candErrors = 0, candCharacters = 0;
  for (std::size_t k = 0; k < n; ++k) {
    baseErrors += baseline[k].errors;
    baseCharacters += baseline[k].referenceCharacters;
    candErrors += candidate[k].errors;
    candCharacters += candidate[k].referenceCharacters;
  }
  if (baseCharacters <= 0 || candCharacters <= 0) return result;
  // Negative when the candidate does better: 6/100 against 10/100 gives -0.04.
  result.point = rate(candErrors, candCharacters) - rate(baseErrors, baseCharacters);

  XorShift64Star generator(seed);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(std::max(iterations, 0)));
  for (int round = 0; round < iterations; ++round) {
    std::int64_t be = 0, br = 0, ce = 0, cr = 0;
    for (std::size_t k = 0; k < n; ++k) {
      // One index serves both lists, which keeps each sample's two results together.
      const std::size_t i = generator.index(n);
      be += baseline[i].errors;
      br += baseline[i].referenceCharacters;
      ce += candidate[i].errors;
      cr += candidate[i].referenceCharacters;
    }
    // Cases without reference characters stay in the lists here, so a resample may consist of them
    // alone; it is skipped to avoid dividing by zero.
    if (br > 0 && cr > 0) values.push_back(rate(ce, cr) - rate(be, br));
  }
  setBounds(result, values);
  return result;
}

}  // namespace vorlane::EvalMetrics
