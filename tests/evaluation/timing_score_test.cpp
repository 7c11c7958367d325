/*
 * Checks the timing side of the evaluation: percentiles, words recognised where nobody speaks, the
 * offsets between matched subtitles, and plausibility figures that need no reference. Most cases
 * are small enough to work out by hand, and the silence score is also compared with a brute-force
 * search on random input. Several of them pass regions out of order or overlapping, since callers
 * need not sort them. Figures without a basis stay unset, which the JSON tests at the end carry
 * through to missing keys.
 */
#include "evaluation/timing_score.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

namespace vorlane::EvalMetrics {
namespace {

SubtitleItem item(const QString& text, double start, double end) { return SubtitleItem(text, start, end); }

TEST(Percentile, Examples) {
  EXPECT_EQ(percentile({}, 0.5), std::nullopt);
  EXPECT_EQ(percentile({7}, 0.9), 7);
  // The rank is share × (n - 1) with linear interpolation: 0.5 × 3 = 1.5 lies halfway between 2
  // and 3. For five values 0.9 × 4 = 3.6 gives 40 + 0.6 × 10 = 46, whatever order they come in.
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3, 4}, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(*percentile({10, 20, 30, 40, 50}, 0.9), 46);
  EXPECT_DOUBLE_EQ(*percentile({50, 10, 40, 30, 20}, 0.9), 46);
  EXPECT_DOUBLE_EQ(*percentile({4, 1, 3, 2}, 0.025), 1.075);
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3}, 1.0), 3);
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3}, 0.0), 1);
}

TEST(Percentile, NonNumbersAndOutOfRangeShares) {
  // NaN has no place in a sorted order, so it is dropped first and the median is taken from 1, 2
  // and 3. With nothing left the result is unset.
  EXPECT_DOUBLE_EQ(*percentile({3, NAN, 1, 2}, 0.5), 2);
  EXPECT_EQ(percentile({NAN}, 0.5), std::nullopt);
  // Shares are clamped to 0 through 1, and a NaN share acts as 0. Unclamped, the rank would point
  // outside the values.
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3}, 1.5), 3);
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3}, -1), 1);
  EXPECT_DOUBLE_EQ(*percentile({1, 2, 3}, NAN), 1);
}

TEST(Hallucination, WithoutRegions) {
  // Without regions every visible character counts as silent, but there is no span and no nearest
  // region, so both durations stay 0. The blank word adds no characters.
  const HallucinationScore s = scoreHallucination({{"你好", 0, 1}, {"  ", 1, 2}, {"世界", 5, 6}}, {});
  EXPECT_EQ(s.totalCharacters, 4);
  EXPECT_EQ(s.silentCharacters, 4);
  EXPECT_EQ(s.ratio, 1.0);
  EXPECT_EQ(s.silentSeconds, 0);
  EXPECT_EQ(s.worstGapSeconds, 0);

  const HallucinationScore none = scoreHallucination({{" \n", 0, 1}}, {{0, 1}});
  EXPECT_EQ(none.totalCharacters, 0);
  EXPECT_FALSE(none.ratio);
}

TEST(Hallucination, MidpointsAndGaps) {
  // A word is judged by its midpoint alone, and both ends of a region belong to it.
  const std::vector<SpeechRegion> regions = {{5, 6}, {0, 2}};  // given out of order
  const HallucinationScore s = scoreHallucination(
      {
          {"在", 1.5, 2.5},     // midpoint 2.0: on the end of (0, 2), speech
          {"开", 4.0, 6.0},     // midpoint 5.0: on the start of (5, 6), speech
          {"沉默", 2.5, 3.5},   // midpoint 3.0: silent, gap 1.0
          {"尾", 6.5, 7.9},     // midpoint 7.2: silent, gap 1.2
          {" 中 ", 0.5, 1.5},   // speech, one visible character
      },
      regions);
  EXPECT_EQ(s.totalCharacters, 6);
  // 沉默 gives two characters and 尾 one. Words are weighted by visible characters, so the ratio is 3
  // / 6 and not 2 / 5.
  EXPECT_EQ(s.silentCharacters, 3);
  EXPECT_DOUBLE_EQ(*s.ratio, 0.5);
  // The span from 0 to 6 less the 2 + 1 seconds of speech. The time after the last region is not
  // included, although 尾 lies there.
  EXPECT_DOUBLE_EQ(s.silentSeconds, 3);
  EXPECT_DOUBLE_EQ(s.worstGapSeconds, 1.2);
}

TEST(Hallucination, OverlappingRegions) {
  const HallucinationScore s = scoreHallucination({{"长", 3.4, 3.6}}, {{0, 4}, {2, 6}});
  EXPECT_EQ(s.silentSeconds, 0);  // span 6 minus summed length 8, clamped
  EXPECT_EQ(s.silentCharacters, 0);
  // A short region after a long one: the long one still covers the word.
  EXPECT_EQ(scoreHallucination({{"字", 8, 9}}, {{0, 10}, {1, 2}}).silentCharacters, 0);
}

TEST(Hallucination, SameAsCheckingEveryRegion) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> time(0, 100);
  for (int round = 0; round < 200; ++round) {
    std::vector<SpeechRegion> regions;
    for (int k = 0; k < 8; ++k) {
      // Regions last up to 10 seconds and are neither sorted nor kept apart, so overlaps and
      // nesting occur.
      const double a = time(random), b = a + time(random) / 10;
      regions.push_back({a, b});
    }
    std::vector<TimedWord> words;
    for (int k = 0; k < 20; ++k) {
      const double a = time(random);
      words.push_back({"字", a, a + 0.3});
    }
    int silent = 0;
    double worst = 0;
    for (const TimedWord& w : words) {
      const double m = (w.start + w.end) * 0.5;
      bool speech = false;
      double gap = INFINITY;
      for (const SpeechRegion& r : regions) {
        speech = speech || (r.start <= m && m <= r.end);
        // Distance to the nearest edge, or 0 inside the region. There are always eight regions, so
        // the infinite start value never remains.
        gap = std::min(gap, m < r.start ? r.start - m : m > r.end ? m - r.end : 0.0);
      }
      if (!speech) {
        ++silent;
        worst = std::max(worst, gap);
      }
    }
    const HallucinationScore s = scoreHallucination(words, regions);
    // Every word has one character, so the number of silent words equals the number of silent
    // characters.
    ASSERT_EQ(s.silentCharacters, silent);
    ASSERT_DOUBLE_EQ(s.worstGapSeconds, worst);
  }
}

TEST(Timing, IdenticalListsPairByText) {
  const std::vector<SubtitleItem> reference = {item("今天天气很好", 0, 2), item("我们出去玩吧", 2, 4),
                                               item("好的", 4, 5)};
  const std::vector<SubtitleItem> hypothesis = {item("今天天气很好", 10, 12), item("我们出去玩吧", 12.1, 14),
                                                item("好的", 14, 15.2)};
  // The hypothesis runs ten seconds late, so pairing by time would find nothing.
  const TimingScore s = scoreTiming(reference, hypothesis);
  EXPECT_EQ(s.matched, 3);
  EXPECT_EQ(s.referenceCount, 3);
  // The start offsets are 10000, 10100 and 10000 ms. The median ignores the one that strays.
  EXPECT_DOUBLE_EQ(*s.startMedianMs, 10000);
  EXPECT_DOUBLE_EQ(*s.endMedianMs, 10000);
  // A rate of 0 is set, not missing: there were pairs, but none close enough.
  EXPECT_EQ(s.hitRate150ms, 0.0);
}

TEST(Timing, PairingRules) {
  // One differing character of six pairs (1 ≤ 1.8); two of six (2 > 1.8) do not.
  EXPECT_EQ(scoreTiming({item("今天天气很好", 0, 1)}, {item("今天天汽很好", 0, 1)}).matched, 1);
  EXPECT_EQ(scoreTiming({item("今天天气很好", 0, 1)}, {item("今天添汽很好", 0, 1)}).matched, 0);
  // The best candidate is taken, the earlier one on a tie; no hypothesis pairs twice.
  const TimingScore twice = scoreTiming({item("今天天气很好", 0, 1), item("今天天气很好", 5, 6)},
                                        {item("今天天汽很好", 0.1, 1), item("今天天气很好", 0.2, 1)});
  EXPECT_EQ(twice.matched, 2);
  // The first item takes the exact text at 0.2 s although the near match comes earlier in the
  // list. The second is left with the one at 0.1 s, which is 4.9 s early, and offsets count
  // without their sign.
  EXPECT_DOUBLE_EQ(*twice.startMedianMs, (200 + 4900) / 2.0);  // exact twin first, then the other
  // Punctuation-only items never pair but count.
  const TimingScore punctuation = scoreTiming({item("……", 0, 1), item("好的", 1, 2)}, {item("……", 0, 1)});
  EXPECT_EQ(punctuation.matched, 0);
  EXPECT_EQ(punctuation.referenceCount, 2);
  EXPECT_FALSE(punctuation.startMedianMs);
  EXPECT_FALSE(punctuation.hitRate300ms);
  // A rejected best candidate stays free for later reference items.
  const TimingScore later = scoreTiming({item("完全不同的内容", 0, 1), item("好的", 3, 4)}, {item("好的", 3, 4)});
  EXPECT_EQ(later.matched, 1);
  EXPECT_EQ(scoreTiming({}, {item("好", 0, 1)}).referenceCount, 0);
  EXPECT_EQ(scoreTiming({item("好", 0, 1)}, {}).referenceCount, 1);
  // Chinese numerals and digits pair.
  EXPECT_EQ(scoreTiming({item("二〇二四年", 0, 1)}, {item("2024年", 0, 1)}).matched, 1);
}

TEST(Timing, HitRates) {
  // The two lines differ in one character of four, which would still pair, so choosing the best
  // match is what keeps them apart.
  const TimingScore s = scoreTiming({item("第一句话", 0, 1), item("第二句话", 2, 3)},
                                    {item("第一句话", 0.15, 1), item("第二句话", 2.2, 3.5)});
  // The start offsets are 150 and 200 ms, and the limit itself is a hit. Ends play no part: the
  // second is off by 500 ms, yet the 300 ms rate is 1.
  EXPECT_DOUBLE_EQ(*s.hitRate150ms, 0.5);
  EXPECT_DOUBLE_EQ(*s.hitRate300ms, 1.0);
  // End offsets of 0 and 500 ms, interpolated at 0.9.
  EXPECT_DOUBLE_EQ(*s.endP90Ms, 450);
}

TEST(Timing, LongTextsUseSeveralWords) {
  // A 100-character line (two words of the distance) with ten changes pairs.
  QString reference;
  // The characters come from a range that does not contain 好, so each replacement below costs
  // exactly one edit.
  for (int k = 0; k < 100; ++k) reference += QChar(u'一' + 0x100 + k % 50);
  QString hypothesis = reference;
  for (int k = 0; k < 10; ++k) hypothesis[k * 10] = QChar(u'好');
  EXPECT_EQ(scoreTiming({item(reference, 0, 1)}, {item(hypothesis, 0, 1)}).matched, 1);
  // Adds to the ten earlier changes. Positions 0, 30, 60 and 90 coincide, which makes 10 + 31 - 4
  // = 37 changes, more than the 30 allowed for 100 characters.
  for (int k = 0; k < 31; ++k) hypothesis[k * 3] = QChar(u'好');
  EXPECT_EQ(scoreTiming({item(reference, 0, 1)}, {item(hypothesis, 0, 1)}).matched, 0);
}

TEST(TimingSanity, Examples) {
  const TimingSanity crossing = scoreTimingSanity({item("a", 1, 5)}, {{4, 6}, {0, 2}});
  EXPECT_DOUBLE_EQ(crossing.subtitleSeconds, 4);
  EXPECT_DOUBLE_EQ(crossing.speechSeconds, 4);
  // Coverage divides total subtitle time by total speech time without asking whether they overlap,
  // so it is 1 here although half of the subtitle lies in the gap from 2 to 4.
  EXPECT_DOUBLE_EQ(*crossing.coverage, 1);
  EXPECT_DOUBLE_EQ(*crossing.outOfSpeechRatio, 0.5);
  EXPECT_DOUBLE_EQ(*crossing.gapCrossingRatio, 1);

  const TimingSanity inside = scoreTimingSanity({item("a", 0.5, 1.5), item("b", 3, 3)}, {{0, 2}, {4, 6}});
  EXPECT_DOUBLE_EQ(inside.subtitleSeconds, 1);
  EXPECT_DOUBLE_EQ(*inside.outOfSpeechRatio, 0);
  EXPECT_DOUBLE_EQ(*inside.gapCrossingRatio, 0);  // the zero-length item counts in the denominator
  // A duration of exactly zero is counted along with the negative ones.
  EXPECT_EQ(inside.negativeDurationCount, 1);

  const TimingSanity order = scoreTimingSanity({item("a", 5, 6), item("b", 1, 2), item("c", 2, 1)}, {});
  // Item b starts before a ends. Item c starts exactly where b ends, which is no overlap.
  EXPECT_EQ(order.overlapCount, 1);
  EXPECT_EQ(order.negativeDurationCount, 1);
  // Without speech there is nothing to divide by, so coverage is unset, while all subtitle time
  // counts as outside speech.
  EXPECT_FALSE(order.coverage);
  EXPECT_DOUBLE_EQ(*order.outOfSpeechRatio, 1);

  const TimingSanity none = scoreTimingSanity({}, {{0, 2}});
  EXPECT_EQ(none.subtitleSeconds, 0);
  // Here speech exists, so coverage is a real 0. The other two ratios divide by subtitle figures
  // and stay unset.
  EXPECT_EQ(none.coverage, 0.0);
  EXPECT_FALSE(none.outOfSpeechRatio);
  EXPECT_FALSE(none.gapCrossingRatio);
  EXPECT_EQ(none.overlapCount, 0);
  EXPECT_EQ(none.negativeDurationCount, 0);
}

TEST(TimingRecords, JSON) {
  const HallucinationScore h{4, 1, 0.25, 3, 1};
  nlohmann::ordered_json j = h;
  EXPECT_EQ(j.dump(), R"({"totalCharacters":4,"silentCharacters":1,"ratio":0.25,"silentSeconds":3.0,"worstGapSeconds":1.0})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<HallucinationScore>(), h);

  const TimingScore empty{0, 3};
  j = empty;
  // Unset figures are left out, not written as null, though null is accepted when reading.
  EXPECT_EQ(j.dump(), R"({"matched":0,"referenceCount":3})");
  nlohmann::json withNull = nlohmann::json::parse(j.dump());
  withNull["startP90Ms"] = nullptr;
  EXPECT_EQ(withNull.get<TimingScore>(), empty);
  // Different values for the four offsets would expose swapped fields in the writer or the reader.
  const TimingScore full{1, 1, 1, 2, 3, 4, 1, 1};
  j = full;
  EXPECT_EQ(j.dump(), R"({"matched":1,"referenceCount":1,"startMedianMs":1.0,"startP90Ms":2.0,"endMedianMs":3.0,)"
                      R"("endP90Ms":4.0,"hitRate150ms":1.0,"hitRate300ms":1.0})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<TimingScore>(), full);

  const TimingSanity s = scoreTimingSanity({item("a", 1, 5)}, {{0, 2}, {4, 6}});
  j = s;
  EXPECT_EQ(j.dump(), R"({"subtitleSeconds":4.0,"speechSeconds":4.0,"coverage":1.0,"outOfSpeechRatio":0.5,)"
                      R"("gapCrossingRatio":1.0,"overlapCount":0,"negativeDurationCount":0})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<TimingSanity>(), s);
  nlohmann::json missing = nlohmann::json::parse(j.dump());
  missing.erase("overlapCount");
  EXPECT_ANY_THROW(missing.get<TimingSanity>());
  nlohmann::json fractional = nlohmann::json::parse(j.dump());
  // The library's own conversion to an integer would silently truncate 0.5 to 0, so the reader has
  // to reject fractions itself.
  fractional["negativeDurationCount"] = 0.5;
  EXPECT_ANY_THROW(fractional.get<TimingSanity>());
}

}  // namespace
}  // namespace vorlane::EvalMetrics
