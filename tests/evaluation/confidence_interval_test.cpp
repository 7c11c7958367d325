/*
 * Covers bootstrap intervals for an error rate and for the paired difference of two rates,
 * together with the random generator behind them and their JSON form. A seed fixes the draws, so
 * equal input must give equal intervals. Input that allows no resampling yields an interval
 * without bounds and with 0 iterations, not an error.
 */
#include "evaluation/confidence_interval.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlane::EvalMetrics {
namespace {

// Builds a new generator on each call, so the sequence depends on nothing but the seed and the
// range.
std::vector<std::uint64_t> draws(std::uint64_t seed, int count, std::uint64_t n) {
  XorShift64Star generator(seed);
  std::vector<std::uint64_t> out;
  for (int k = 0; k < count; ++k) out.push_back(generator.index(n));
  return out;
}

TEST(Generator, KnownSequences) {
  EXPECT_EQ(draws(1, 3, 10), std::vector<std::uint64_t>({5, 7, 3}));
  EXPECT_EQ(draws(20260803, 5, 10), std::vector<std::uint64_t>({7, 8, 5, 0, 3}));
  // An xorshift state of zero would stay zero for ever, so seed 0 has to be replaced; it behaves
  // like this constant.
  EXPECT_EQ(draws(0, 50, 1000), draws(0x9E3779B97F4A7C15ull, 50, 1000));
}

TEST(BootstrapCER, SmallInputs) {
  EXPECT_EQ(bootstrapCER({}, 2000, 1), ConfidenceInterval{});

  // A single case has a rate but nothing to resample, hence no bounds. A case with 0 reference
  // characters is dropped before counting, so {5, 0} leaves the result unchanged.
  const ConfidenceInterval one = bootstrapCER({{3, 100}}, 2000, 1);
  EXPECT_DOUBLE_EQ(*one.point, 0.03);
  EXPECT_FALSE(one.low);
  EXPECT_FALSE(one.high);
  EXPECT_EQ(one.sampleCount, 1);
  EXPECT_EQ(one.iterations, 0);
  EXPECT_EQ(bootstrapCER({{5, 0}, {3, 100}}, 2000, 1), one);

  const ConfidenceInterval noIterations = bootstrapCER({{3, 100}, {5, 50}}, 0, 1);
  // The rate is pooled, (3 + 5) / (100 + 50), and not the mean of 0.03 and 0.1. A negative number
  // of iterations acts like 0.
  EXPECT_DOUBLE_EQ(*noIterations.point, 8.0 / 150);
  EXPECT_FALSE(noIterations.low);
  EXPECT_EQ(noIterations.iterations, 0);
  EXPECT_EQ(bootstrapCER({{3, 100}, {5, 50}}, -5, 1), noIterations);
}

TEST(BootstrapCER, Intervals) {
  // All three cases have the rate 0.1, so whatever is drawn, the pooled rate and thus both bounds
  // are 0.1.
  const ConfidenceInterval equal = bootstrapCER({{10, 100}, {20, 200}, {5, 50}}, 500, 20260803);
  EXPECT_DOUBLE_EQ(*equal.point, 0.1);
  EXPECT_DOUBLE_EQ(*equal.low, 0.1);
  EXPECT_DOUBLE_EQ(*equal.high, 0.1);
  EXPECT_EQ(equal.iterations, 500);
  EXPECT_EQ(equal.sampleCount, 3);

  const std::vector<BootstrapCase> cases = {{1, 100}, {30, 100}, {5, 80}, {12, 120}, {0, 60}};
  const ConfidenceInterval a = bootstrapCER(cases, 2000, 20260803);
  EXPECT_EQ(a, bootstrapCER(cases, 2000, 20260803));
  EXPECT_EQ(a, bootstrapCER(cases, 2000, 20260803));
  EXPECT_LT(*a.low, *a.point);
  EXPECT_GT(*a.high, *a.point);
  EXPECT_EQ(bootstrapCER(cases, 200, 0), bootstrapCER(cases, 200, 0x9E3779B97F4A7C15ull));
  // Only the point is compared: it is a ratio of sums and ignores order, whereas the draws pick
  // cases by index.
  std::vector<BootstrapCase> reversed(cases.rbegin(), cases.rend());
  EXPECT_EQ(bootstrapCER(reversed, 2000, 20260803).point, a.point);
}

TEST(BootstrapPairedDelta, Cases) {
  // Lists of unequal length cannot be paired and give the empty interval.
  EXPECT_EQ(bootstrapPairedDelta({{1, 10}, {1, 10}, {1, 10}}, {{1, 10}, {1, 10}, {1, 10}, {1, 10}}, 100, 1),
            ConfidenceInterval{});
  EXPECT_EQ(bootstrapPairedDelta({}, {}, 100, 1), ConfidenceInterval{});

  // With no reference characters in the baseline there is no rate to subtract; the number of pairs
  // is still reported.
  const ConfidenceInterval zeroBaseline = bootstrapPairedDelta({{1, 0}, {2, 0}}, {{1, 10}, {1, 10}}, 100, 1);
  EXPECT_EQ(zeroBaseline, (ConfidenceInterval{std::nullopt, std::nullopt, std::nullopt, 2, 0}));

  const std::vector<BootstrapCase> base = {{10, 100}, {4, 50}, {30, 200}, {0, 40}};
  const ConfidenceInterval same = bootstrapPairedDelta(base, base, 300, 7);
  EXPECT_EQ(same, (ConfidenceInterval{0.0, 0.0, 0.0, 4, 300}));

  // The difference is the second rate minus the first, so fewer errors make it negative.
  const std::vector<BootstrapCase> better = {{5, 100}, {2, 50}, {20, 200}, {0, 40}};
  const ConfidenceInterval delta = bootstrapPairedDelta(base, better, 2000, 20260803);
  EXPECT_LT(*delta.point, 0);
  EXPECT_LT(*delta.high, 0);
  EXPECT_LE(*delta.low, *delta.high);
  EXPECT_EQ(delta, bootstrapPairedDelta(base, better, 2000, 20260803));

  // One pair: every resample repeats it.
  const ConfidenceInterval single = bootstrapPairedDelta({{10, 100}}, {{5, 100}}, 50, 1);
  EXPECT_DOUBLE_EQ(*single.point, -0.05);
  EXPECT_DOUBLE_EQ(*single.low, -0.05);
  EXPECT_DOUBLE_EQ(*single.high, -0.05);
  EXPECT_EQ(single.iterations, 50);

  // A pair without reference characters stays in the draws; a resample of
  // only such pairs records nothing.
  const ConfidenceInterval sparse = bootstrapPairedDelta({{0, 0}, {1, 10}}, {{0, 0}, {2, 10}}, 400, 3);
  // The point is 2/10 minus 1/10. Two draws from two pairs hit the empty one both times in a
  // quarter of the resamples, so roughly 300 of 400 count.
  EXPECT_DOUBLE_EQ(*sparse.point, 0.1);
  EXPECT_LT(sparse.iterations, 400);
  EXPECT_GT(sparse.iterations, 0);
}

TEST(ConfidenceIntervalJSON, KeysAndOptionals) {
  const ConfidenceInterval c{0.1, 0.05, 0.2, 10, 2000};
  nlohmann::ordered_json j = c;
  EXPECT_EQ(j.dump(), R"({"point":0.1,"low":0.05,"high":0.2,"sampleCount":10,"iterations":2000})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<ConfidenceInterval>(), c);
  // Absent values are left out when writing, and null is read as absent, but the two counts are
  // required: the last input lacks iterations and must throw.
  j = ConfidenceInterval{};
  EXPECT_EQ(j.dump(), R"({"sampleCount":0,"iterations":0})");
  EXPECT_EQ(nlohmann::json::parse(R"({"point":null,"sampleCount":0,"iterations":0})").get<ConfidenceInterval>(),
            ConfidenceInterval{});
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"point":0.1,"sampleCount":1})").get<ConfidenceInterval>());
}

}  // namespace
}  // namespace vorlane::EvalMetrics
