/*
 * Tests how subtitle lines are scored for review risk and how risky lines are grouped into
 * windows. Lines and timed words go into timelineReviewRisks, its scored risks feed reviewWindows,
 * and the resulting windows feed mergeReviewWindows. Exact scores matter, because a line below 0.7
 * is not reviewed and the scores also decide which windows come first and which still fit under a
 * cost cap. Most window tests build their risks by hand with risksFor, so a change in the scoring
 * rules does not disturb them.
 */
#include "semantic_review/review_risks.h"

#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"
#include "semantic_review/review_text.h"
#include "semantic_review/window_item_evaluation.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace vorlane {
namespace {

using test::u;
using Risk = WhisperRunner::TimelineReviewRisk;
using Windows = std::vector<std::vector<int>>;

std::vector<SubtitleItem> lines(std::initializer_list<std::tuple<const char*, double, double>> specs) {
  std::vector<SubtitleItem> items;
  for (const auto& [text, start, end] : specs) items.emplace_back(u(text), start, end);
  return items;
}

// Searches by line index because the risks are ordered by score, not by line. An empty result
// means the line has no risk entry.
std::optional<Risk> riskOf(const std::vector<Risk>& risks, int index) {
  for (const Risk& r : risks) {
    if (r.itemIndex == index) return r;
  }
  return std::nullopt;
}

QSet<QString> reasons(std::initializer_list<const char*> names) {
  QSet<QString> out;
  for (const char* n : names) out.insert(u(n));
  return out;
}

TEST(TimelineReviewRisksTest, LineRisks) {
  const auto items = lines({{"今天天气很好", 0, 2},
                            {"好的", 3, 4},
                            {"好", 5, 5.4},
                            {"我用iPhone拍照", 6, 8},
                            {"他说《书（很好", 9, 11},
                            {"这是低信心的一句话", 12, 14},
                            {"这句没有风险", 15, 17}});
  const std::vector<TimedWord> words{TimedWord(u("好"), 5.0, 5.4, 0.9), TimedWord(u("这是"), 12.0, 13.0, 0.3),
                                     TimedWord(u("低信心"), 13.0, 14.0, 0.2), TimedWord(u("这句"), 15, 17, 0.9)};
  // The last argument lists lines flagged as semantic risks. Seven lines have the indices 0 to 6,
  // so 7 lies just past the end, and the second 0 must not add another 2.0.
  const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(items, words, {}, {0, 0, -1, 7});

  EXPECT_EQ(riskOf(risks, 0), (Risk{0, 2.0, reasons({"semantic"})}));  // listed twice; bad indices ignored
  // No confidences over the line: c = 0.5, no "confidence" risk, but two characters are short.
  EXPECT_EQ(riskOf(risks, 1), (Risk{1, 0.72, reasons({"short-entity"})}));
  EXPECT_EQ(riskOf(risks, 2), (Risk{2, 0.72, reasons({"short-entity"})}));  // confident, but only 0.4 s
  EXPECT_EQ(riskOf(risks, 3), (Risk{3, 0.82, reasons({"embedded-latin"})}));
  EXPECT_EQ(riskOf(risks, 4), (Risk{4, 0.9, reasons({"unbalanced-entity-mark"})}));  // the first pair only
  const std::optional<Risk> low = riskOf(risks, 5);
  ASSERT_TRUE(low.has_value());
  // Two words of one second each, at 0.3 and 0.2, give the line a confidence of 0.25. That is 0.23
  // under the 0.48 threshold, so the score is about 1.08.
  EXPECT_DOUBLE_EQ(low->score, 0.85 + (0.48 - 0.25));
  EXPECT_EQ(low->reasons, reasons({"confidence"}));
  EXPECT_FALSE(riskOf(risks, 6).has_value());

  // Highest score first, ties by index.
  std::vector<int> order;
  for (const Risk& r : risks) order.push_back(r.itemIndex);
  EXPECT_EQ(order, (std::vector<int>{0, 5, 4, 3, 1, 2}));
}

// Random timelines check that the confidence behind each score is the one
// overlappingWordConfidence finds over the whole word list. The fixed seed repeats the same data
// on every run of a build. The words are not sorted by time, so the scoring may not rely on their
// order.
TEST(TimelineReviewRisksTest, ConfidenceOfEveryLineAsOverlappingWordConfidence) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> time(0.0, 100.0);
  std::uniform_real_distribution<double> length(0.0, 3.0);
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 60; ++i) {
    const double start = time(random);
    // The text is long, wholly Chinese and without brackets, so confidence is the only thing that
    // can raise a risk and the score can be compared exactly.
    items.emplace_back(u("这是一句很长的普通中文字幕"), start, start + length(random));
  }
  std::vector<TimedWord> words;
  for (int k = 0; k < 400; ++k) {
    const double start = time(random);
    std::optional<double> confidence;
    // Every fifth word carries no confidence, so the lines also meet words without a value.
    if (k % 5 != 0) confidence = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // Word 7 lasts 30 s while the others stay under a second. A lookup that only examined words
    // starting near a line would miss it.
    words.emplace_back(u("字"), start, start + (k == 7 ? 30.0 : length(random) * 0.3), confidence);
  }
  const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(items, words, {}, {});
  for (int line = 0; line < static_cast<int>(items.size()); ++line) {
    const double c = overlappingWordConfidence(words, items[static_cast<std::size_t>(line)]);
    const std::optional<Risk> r = riskOf(risks, line);
    // The comparison is strict: a line at exactly 0.48 gets no risk.
    if (c < 0.48) {
      ASSERT_TRUE(r.has_value()) << line;
      EXPECT_EQ(r->score, 0.85 + (0.48 - c)) << line;
    } else {
      EXPECT_FALSE(r.has_value()) << line;
    }
  }
}

TEST(TimelineReviewRisksTest, EntityVariants) {
  // Kubernetes and Kubernates differ in one letter, as do Mars and Bars, and count as variants.
  // API and APP also differ in one letter but do not, so a single changed letter is not enough by
  // itself. A title and the same title with a number added are kept apart too.
  const auto items = lines({{"部署到Kubernetes上", 0, 2},
                            {"Kubernates集群", 3, 5},
                            {"Mars探测器", 6, 8},
                            {"Bars很多", 9, 11},
                            {"API文档", 12, 14},
                            {"APP下载", 15, 17},
                            {"《三体》和《三体2》", 18, 20}});
  // One confident word spans the whole timeline, which keeps low confidence out of the scores.
  const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(
      items, {TimedWord(u("x"), 0, 20, 0.9)}, {}, {});
  for (int line : {0, 1, 2, 3}) {
    const std::optional<Risk> r = riskOf(risks, line);
    ASSERT_TRUE(r.has_value()) << line;
    EXPECT_TRUE(r->reasons.contains(u("entity-variant"))) << line;
  }
  for (int line : {4, 5, 6}) {
    const std::optional<Risk> r = riskOf(risks, line);
    // These lines may still have a risk for another reason; only the variant reason is ruled out.
    EXPECT_TRUE(!r || !r->reasons.contains(u("entity-variant"))) << line;
  }
  // The key folds letter case and drops the separators and title marks, so spellings that differ
  // only in those share one key.
  EXPECT_EQ(entityComparisonKey(u("Kube-Rnetes_1.2")), u("kubernetes12"));
  EXPECT_EQ(entityComparisonKey(u("《三体》")), u("三体"));
}

TEST(TimelineReviewRisksTest, EveryMatchingPairOfMentionsCounts) {
  const auto items = lines({{"Kubernetes", 0, 2}, {"Kubernetes", 3, 5}, {"Kubernates", 6, 8}});
  const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(items, {TimedWord(u("x"), 0, 8, 0.9)}, {}, {});
  EXPECT_EQ(riskOf(risks, 0), (Risk{0, 0.82, reasons({"entity-variant"})}));  // equal keys never match
  EXPECT_EQ(riskOf(risks, 1), (Risk{1, 0.82, reasons({"entity-variant"})}));
  EXPECT_EQ(riskOf(risks, 2), (Risk{2, 0.82 + 0.82, reasons({"entity-variant"})}));
}

TEST(TimelineReviewRisksTest, EntityVariantsInOneLineCountTwice) {
  const auto items = lines({{"Kubernetes和Kubernates", 0, 2}});
  const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(items, {TimedWord(u("x"), 0, 2, 0.9)}, {}, {});
  ASSERT_EQ(risks.size(), 1u);
  EXPECT_DOUBLE_EQ(risks[0].score, 0.82 + 0.82);  // the pair adds to its line once per mention
  EXPECT_EQ(risks[0].reasons, reasons({"entity-variant"}));
}

TEST(TimelineReviewRisksTest, SilentGapsInsideSpeech) {
  const auto items = lines({{"第一句话在这里", 3.0, 4.9}, {"第二句话在这里", 6.5, 8.0}});
  // No word covers 5.0 to 6.5 s. This gap of 1.5 s scores 1.5 / 3.0 = 0.5, and the lines on both
  // sides receive it.
  const std::vector<TimedWord> words{TimedWord(u("这里"), 4.0, 5.0, 0.9), TimedWord(u("第二"), 6.5, 7.0, 0.9)};
  using Region = WhisperRunner::SpeechRegion;
  struct Case {
    std::vector<Region> regions;
    bool counts;
    const char* why;
  };
  // A region has to cover the gap apart from a tolerance of 0.15 s at each end. Starting at 5.1 is
  // 0.1 s late and passes, 5.2 is 0.2 s late and fails; likewise an end at 6.4 passes and 6.3
  // fails.
  const Case cases[] = {
      {{{5.1, 7.0}}, true, "the region starts within 0.15 s of the earlier word's end"},
      {{{0.0, 6.4}}, true, "and ends within 0.15 s of the later word's start"},
      {{{5.2, 7.0}}, false, "starts too late"},
      {{{0.0, 6.3}}, false, "ends too early"},
      {{}, false, "no speech regions"},
  };
  for (const Case& c : cases) {
    const std::vector<Risk> risks = WhisperRunner::timelineReviewRisks(items, words, c.regions, {});
    if (!c.counts) {
      EXPECT_TRUE(risks.empty()) << c.why;
      continue;
    }
    ASSERT_EQ(risks.size(), 2u) << c.why;
    for (const Risk& r : risks) {
      EXPECT_DOUBLE_EQ(r.score, 1.5 / 3.0) << c.why;
      EXPECT_EQ(r.reasons, reasons({"vad-token-gap"})) << c.why;
    }
  }
  // A 1.5 s gap alone (0.5) is not enough for review; a one-character line (0.72) is.
  const std::vector<Risk> gap = WhisperRunner::timelineReviewRisks(items, words, {{5.1, 7.0}}, {});
  EXPECT_TRUE(WhisperRunner::reviewWindows(items, gap, std::nullopt).empty());
  const auto one = lines({{"好", 0, 0.4}});
  const std::vector<Risk> shortLine =
      WhisperRunner::timelineReviewRisks(one, {TimedWord(u("好"), 0, 0.4, 0.9)}, {}, {});
  EXPECT_EQ(WhisperRunner::reviewWindows(one, shortLine, std::nullopt), (Windows{{0}}));
}

// Reasons stay empty, as the window tests look only at index and score.
std::vector<Risk> risksFor(std::initializer_list<std::pair<int, double>> scores) {
  std::vector<Risk> out;
  for (const auto& [index, score] : scores) out.push_back(Risk{index, score, {}});
  return out;
}

TEST(ReviewWindowsTest, GroupsRanksCapsAndMerges) {
  // Five risky lines of 2 s, 1 s apart.
  const auto five = lines({{"一", 1, 3}, {"二", 4, 6}, {"三", 7, 9}, {"四", 10, 12}, {"五", 13, 15}});
  const std::vector<Risk> risks = risksFor({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}});
  const Windows windows = WhisperRunner::reviewWindows(five, risks, std::nullopt);
  // The five lines span 14 s with gaps of 1 s, within both time limits, so the split comes from a
  // limit of four lines in a window. Merging is not held to that limit.
  EXPECT_EQ(windows, (Windows{{0, 1, 2, 3}, {4}}));
  EXPECT_EQ(WhisperRunner::mergeReviewWindows(windows, five), (Windows{{0, 1, 2, 3, 4}}));  // 16 s padded, gap -1 s

  // Scores below 0.7 and invalid indices are not reviewed; the riskiest window comes first.
  const auto spread = lines({{"a", 0, 10}, {"b", 30, 33}, {"c", 60, 62}, {"d", 90, 91}});
  const std::vector<Risk> ranked = risksFor({{2, 0.8}, {0, 1.5}, {1, 0.9}, {3, 0.69}, {9, 3.0}, {-1, 3.0}});
  EXPECT_EQ(WhisperRunner::reviewWindows(spread, ranked, std::nullopt), (Windows{{0}, {1}, {2}}));
  // Costs 12, 5 and 4 s against a cap of 10: the first is taken because nothing was used yet.
  EXPECT_EQ(WhisperRunner::reviewWindows(spread, ranked, 10.0), (Windows{{0}}));
  // A window costs its span plus 2 s of padding. 12 + 5 reaches the cap of 17 exactly, which is
  // still allowed, and leaves no room for the third.
  EXPECT_EQ(WhisperRunner::reviewWindows(spread, ranked, 17.0), (Windows{{0}, {1}}));
  // 12 + 5 would exceed 16, but 12 + 4 just fits. A window that is too dear does not end the
  // selection.
  EXPECT_EQ(WhisperRunner::reviewWindows(spread, ranked, 16.0), (Windows{{0}, {2}}));  // passes over, takes a cheaper one
  // A cap that is zero, negative or NaN yields nothing; the rule that the first window is taken at
  // any cost does not apply to it.
  EXPECT_TRUE(WhisperRunner::reviewWindows(spread, ranked, 0.0).empty());
  EXPECT_TRUE(WhisperRunner::reviewWindows(spread, ranked, -3.0).empty());
  EXPECT_TRUE(WhisperRunner::reviewWindows(spread, ranked, std::nan("")).empty());
  EXPECT_TRUE(WhisperRunner::reviewWindows(spread, {}, std::nullopt).empty());
  // Far apart: nothing merges.
  EXPECT_EQ(WhisperRunner::mergeReviewWindows({{0}, {1}, {2}}, spread), (Windows{{0}, {1}, {2}}));
}

TEST(ReviewWindowsTest, WindowLimits) {
  // A line starting more than 2.5 s after the window's last (c), or ending more than
  // 18 s after its first started (d), opens a new window; b starts exactly 2.5 s after a.
  const auto items = lines({{"a", 0, 2}, {"b", 4.5, 6}, {"c", 8.6, 10}, {"d", 11, 27}});
  // c starts 2.6 s after b ends, and d ends 18.4 s after c starts, so both open new windows. The
  // score of 2 puts d's window first although it is last in time.
  const Windows windows = WhisperRunner::reviewWindows(items, risksFor({{0, 1}, {1, 1}, {2, 1}, {3, 2}}), std::nullopt);
  EXPECT_EQ(windows, (Windows{{3}, {0, 1}, {2}}));  // by their highest score, then first index
  // The union takes the earlier list position, so the review order stays; the padded
  // span of all four (28 s) is too long.
  EXPECT_EQ(WhisperRunner::mergeReviewWindows(windows, items), (Windows{{3}, {0, 1, 2}}));
}

}  // namespace
}  // namespace vorlane
