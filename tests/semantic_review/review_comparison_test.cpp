/*
 * Pins the text helpers that review decisions rest on: repeat detection, character and bigram
 * views, suffix and run searches, restoring of dropped leading characters, the reduplication check
 * and the ordering of groups. Literals become a QString through u, or comparison scalars through s
 * where a function works on those. The tests share no state and can run in any order.
 */
#include "semantic_review/review_comparison.h"

#include "semantic_review/review_text.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <string>

namespace vorlane {
namespace {

using test::show;
using test::u;

Scalars s(const char* text) { return comparisonScalars(u(text)); }

TEST(ReviewComparisonTest, AdjacentRepeat) {
  // Two copies must stand back to back, so a run of n needs 2n scalars: three scalars hold a pair
  // of ones but not a pair of twos.
  EXPECT_TRUE(hasAdjacentRepeat(s("我我们"), 0, 1));
  EXPECT_FALSE(hasAdjacentRepeat(s("我我们"), 0, 2));  // upper 3 - 4 < 0
  EXPECT_TRUE(hasAdjacentRepeat(s("我我们"), 0, 0));   // an empty run always repeats
  EXPECT_TRUE(hasAdjacentRepeat(s("今天我们我们走"), 4, 2));  // starts at 2, within two of 4
  EXPECT_FALSE(hasAdjacentRepeat(s("今天我们我们走"), 5, 2));  // 2 is three positions away
}

TEST(ReviewComparisonTest, CharacterViews) {
  const AlphanumericCharacters a = alphanumericCharactersWithOffsets(u("你好，世界"));
  // The comma is skipped but still counted, so 世 has offset 3.
  EXPECT_EQ(a.characters, (QStringList{u("你"), u("好"), u("世"), u("界")}));
  EXPECT_EQ(a.offsets, (std::vector<int>{0, 1, 3, 4}));
  // Offsets count whole characters, not UTF-16 units: e with its combining accent is one
  // character, which puts x at 2 and not at 3.
  const AlphanumericCharacters e = alphanumericCharactersWithOffsets(u("e\u0301 x"));
  EXPECT_EQ(e.characters, (QStringList{u("e\u0301"), u("x")}));
  EXPECT_EQ(e.offsets, (std::vector<int>{0, 2}));

  EXPECT_TRUE(scalarBigrams(s("好")).isEmpty());
  // The pair 哈哈 occurs twice, and the set keeps it once.
  EXPECT_EQ(scalarBigrams(s("哈哈哈")), QSet<QString>{u("哈哈")});
  EXPECT_EQ(scalarBigrams(s("你好吗")), (QSet<QString>{u("你好"), u("好吗")}));

  EXPECT_EQ(commonSuffixLength({}, s("你好")), 0);
  EXPECT_EQ(commonSuffixLength(s("我们走吧"), s("你们走吧")), 3);
  EXPECT_EQ(commonSuffixLength(s("走吧"), s("我们走吧")), 2);

  // An empty run is never contained, although hasAdjacentRepeat accepts one.
  EXPECT_FALSE(containsContiguousRun(s("你好"), {}));
  EXPECT_FALSE(containsContiguousRun(s("你好"), s("你好吗")));
  EXPECT_TRUE(containsContiguousRun(s("你好"), s("你好")));
  EXPECT_TRUE(containsContiguousRun(s("我说你好吗"), s("你好")));
  EXPECT_FALSE(containsContiguousRun(s("你很好"), s("你好")));
}

TEST(ReviewComparisonTest, RestoringDroppedLeadingCharacters) {
  struct Case {
    const char* reference;
    const char* candidate;
    const char* source;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"那我们走吧", "我们走吧", "那，我们走吧", "那我们走吧", "the source is cut right after its first alphanumeric character"},
      {"那我们走吧", "我们走吧", "「那我们走吧", "「那我们走吧", "what stands before that character is copied"},
      {"那就我们走吧", "我们走吧", "那就，我们走吧", "那就我们走吧", "two dropped characters"},
      {"那就是我们走吧", "我们走吧", "那就是我们走吧", "(none)", "three dropped characters"},
      {"那我们走吧", "，我们走吧", "那我们走吧", "(none)", "a candidate starting with a punctuation mark"},
      {"那我们走吧", "那我们走", "那我们走吧", "(none)", "nothing dropped at the start"},
      {"那我们走吧", "那我们走吧", "那我们走吧", "(none)", "not shorter"},
      {"那我们走吧", "他们走吧", "那我们走吧", "(none)", "the first pair is a substitution"},
      {"那我们走吧", "我们走吧", "", "(none)", "a source with too few characters"},
  };
  for (const Case& c : cases) {
    // A refusal reads "(none)" on both sides, because show prints an empty optional that way.
    EXPECT_EQ(show(restoringDroppedLeadingCharacters(u(c.reference), u(c.candidate), u(c.source))),
              std::string(c.expected))
        << c.why;
  }
}

TEST(ReviewComparisonTest, ReduplicationMatches) {
  // The first argument is the window searched, the last an index k into the candidate. The window
  // must say the sound at k twice where the candidate has k and k + 1, and agree on the rest.
  EXPECT_TRUE(reduplicationMatches(s("看看书"), s("看一书"), 0));
  EXPECT_TRUE(reduplicationMatches(s("看看书"), s("刊一书"), 0));  // 刊 and 看 are both kan
  EXPECT_TRUE(reduplicationMatches(s("我想看看书呢"), s("看一书"), 0));
  EXPECT_FALSE(reduplicationMatches(s("看看报"), s("看一书"), 0));
  EXPECT_FALSE(reduplicationMatches(s("看书书"), s("看一书"), 0));
  EXPECT_FALSE(reduplicationMatches(s("看看书"), s("看一书"), 2));  // k + 1 beyond the candidate
  EXPECT_FALSE(reduplicationMatches(s("看看"), s("看一书"), 0));    // window shorter
}

TEST(ReviewComparisonTest, ReviewGroupOrder) {
  const std::unordered_map<int, double> scores{{4, 0.9}, {1, 0.9}, {7, 1.2}};
  EXPECT_TRUE(reviewGroupPrecedes({1}, {4, 5}, scores));   // equal keys: the smaller first index
  EXPECT_FALSE(reviewGroupPrecedes({4, 5}, {1}, scores));
  // Index 6 has no score and counts as 0.0, so this group rests on the 1.2 of 7.
  EXPECT_TRUE(reviewGroupPrecedes({6, 7}, {1}, scores));   // the larger key first
  EXPECT_TRUE(reviewGroupPrecedes({}, {2}, scores));       // both 0.0; an empty group counts index 0
  EXPECT_FALSE(reviewGroupPrecedes({2}, {}, scores));
}

}  // namespace
}  // namespace vorlane
