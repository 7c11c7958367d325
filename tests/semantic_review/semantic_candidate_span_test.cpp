/*
 * Tests how bestSemanticCandidateSpan cuts out of a longer decode the run that best fits a line,
 * together with the parts beneath it. semanticSpanBounds limits the span lengths,
 * comparisonScalars reduces texts to what is compared, and PrefixCachedSimilarity scores one
 * reference against many queries. The cached scores are checked against a direct edit-distance
 * calculation.
 */
#include "engines/whisper_runner.h"
#include "semantic_review/comparison_scalars.h"
#include "semantic_review/prefix_cached_similarity.h"
#include "semantic_review/semantic_candidate_span.h"

#include "semantic_review/review_text.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>

namespace vorlane {
namespace {

using test::show;
using test::u;


TEST(SemanticSpanBoundsTest, FollowTheReferenceLength) {
  struct Case {
    int m, l;
    SemanticSpanBounds expected;
  };
  // m is the reference length and l the text length. The lower bound is 0.7 m truncated, but at
  // least 2; the upper is 1.25 m rounded up and cut at l. For m = 10 that gives 7 and 13, the
  // latter from 12.5.
  const Case cases[] = {
      {1, 100, {2, 2}},     // a one-character draft still needs two characters
      {3, 100, {2, 4}},     // 2.1 truncated, 3.75 rounded up
      {10, 100, {7, 13}},
      {10, 9, {7, 9}},      // never beyond the text
      {90, 200, {62, 113}}, // 90 × 0.7 is just below 63 in double precision
  };
  for (const Case& c : cases) EXPECT_EQ(semanticSpanBounds(c.m, c.l), c.expected) << c.m << " " << c.l;
}

TEST(ComparisonScalarsTest, LowerCasedLettersMarksAndNumbers) {
  // Full-width letters are lower-cased but stay full-width, so they do not equal their ASCII
  // forms.
  EXPECT_EQ(scalarText(comparisonScalars(u("Hello, 世界 2024！ＡＢ"))), u("hello世界2024ａｂ"));
  EXPECT_EQ(scalarText(comparisonScalars(u("「」，。 \n"))), QString());
  // The toneless form also loses the dots of ü: 绿 becomes lu.
  EXPECT_EQ(scalarText(comparisonScalars(tonelessLatinForm(u("绿色的 Apple")))), u("lusedeapple"));
}

struct SpanCase {
  const char* text;
  const char* original;
  const char* draft;
  const char* expected;
  const char* why;
};

TEST(BestSemanticCandidateSpanTest, ChoosesTheRunThatSoundsLikeTheLine) {
  // Sound decides the score: 园, 元 and 圆 are all read yuan, so 公园 and 公元 tie against 公圆 and the tie
  // rules have to choose.
  const SpanCase cases[] = {
      {"嗯那个今天天气很好然后我们", "今天天汽很好", "今天天气很好", "今天天气很好", "the run of the draft inside a longer decode"},
      {"我说今天天汽很好啊", "今天天气很好", "今天天气很好", "今天天汽很好", "a homophone run scores as a match"},
      {"我 用 i Phone 拍 照", "用 iPhone 拍", "用iPhone拍", "用iPhone拍", "white space dropped, Latin letters joined"},
      {"我们今天去公园吧好不好", "去公园", "", "去公园", "an empty draft scores against the current wording only"},
      {"公园和公元", "公圆", "公圆", "公园", "equal scores and lengths: the earlier start"},
      {"公元和公园", "公圆", "公圆", "公元", "equal scores and lengths: the earlier start"},
      {"。，，。。", "", "。，。", "。。", "equal scores: the shorter span wins although it starts later"},
      {"看的看了", "看着", "看着", "看了", "a span ending in 的 loses its tie"},
      {"看了看呢", "看着", "看着", "看了", "a span ending in 了 keeps its tie"},
  };
  for (const SpanCase& c : cases) {
    EXPECT_EQ(WhisperRunner::bestSemanticCandidateSpan(u(c.text), u(c.original), u(c.draft)), u(c.expected))
        << c.why;
  }
}

TEST(BestSemanticCandidateSpanTest, TextsWithoutRoomForAChoice) {
  // Spacing tells the outcomes apart: without a reference the decode keeps its white space, with
  // one it comes back stripped. For 你 好 the minimum is 2, and the two characters leave nothing to
  // cut.
  const SpanCase cases[] = {
      {" \n\u3000", "你好", "你好", " \n\u3000", "a decode of white space only comes back unchanged"},
      {"今天 天气", "", "", "今天 天气", "no reference wording: unchanged"},
      {"今天 天气", "今天", "   ", "今天 天气", "a draft of spaces is not empty, so the current wording is not consulted"},
      {"你 好", "你好", "你好", "你好", "not longer than the minimum: whole, without white space"},
      {"号码", "好", "好", "号码", "a one-character draft: two characters come back whole"},
  };
  for (const SpanCase& c : cases) {
    EXPECT_EQ(WhisperRunner::bestSemanticCandidateSpan(u(c.text), u(c.original), u(c.draft)), u(c.expected))
        << c.why;
  }
}

double plainSimilarity(const Scalars& query, const Scalars& reference) {
  const std::size_t longest = std::max(query.size(), reference.size());
  // Two empty sequences count as equal, which also avoids dividing by zero.
  if (longest == 0) return 1.0;
  return 1.0 - static_cast<double>(editDistance(query, reference)) / static_cast<double>(longest);
}

TEST(PrefixCachedSimilarityTest, EqualsPlainLevenshteinSimilarityInAnyQueryOrder) {
  std::mt19937 random(7);
  auto sequence = [&](int maxLength) {
    Scalars s(std::uniform_int_distribution<int>(0, maxLength)(random));
    // Only four letters are used, so that shared prefixes and partial matches are frequent.
    for (char32_t& c : s) c = U'a' + std::uniform_int_distribution<int>(0, 3)(random);
    return s;
  };
  for (int round = 0; round < 50; ++round) {
    const Scalars reference = sequence(12);
    // One scorer serves all 40 queries of a round. State left over from an earlier query would
    // then show up as a wrong score in a later one.
    PrefixCachedSimilarity scorer(reference);
    Scalars previous;
    for (int q = 0; q < 40; ++q) {
      Scalars query;
      switch (q % 4) {
        case 0: query = sequence(15); break;                      // unrelated to the last query
        case 1: query = previous; query.push_back(U'b'); break;   // extends it
        case 2: query = previous; break;                          // repeats it
        default:                                                  // shares part of it
          // Keeps the first half of the last query and then departs from it, so cached work beyond
          // the shared prefix must be discarded. An empty previous query gives an empty half.
          query.assign(previous.begin(), previous.begin() + static_cast<long>(previous.size() / 2));
          query.push_back(U'c');
      }
      EXPECT_DOUBLE_EQ(scorer.score(query), plainSimilarity(query, reference));
      EXPECT_EQ(scorer.lastQuery(), query);
      previous = query;
    }
  }
  PrefixCachedSimilarity empty{Scalars{}};
  // Nothing against nothing scores 1.0, while nothing against one letter scores 0.0 in either
  // direction.
  EXPECT_EQ(empty.score({}), 1.0);
  EXPECT_EQ(empty.score({U'a'}), 0.0);
  PrefixCachedSimilarity one{Scalars{U'a'}};
  EXPECT_EQ(one.score({}), 0.0);
}

}  // namespace
}  // namespace vorlane
