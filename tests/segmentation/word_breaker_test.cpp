// Word boundaries, line edges and legal breaks over the folder's small
// dictionary, whose tags each case names.

#include "segmentation/word_breaker/word_breaker.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class WordBreakerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/segmentation/word_breaker_words.txt"));
  }
};

TEST_F(WordBreakerTest, Boundaries) {
  test::checkBoundaryCases();
  // 我们 使用 团队 are words here: starts of words are boundaries, the merge
  // and filter steps take some away.
  EXPECT_EQ(WordBreaker::boundaries(q("我们使用团队")), (WordBreaker::BoundarySet{0, 2, 6}));
  EXPECT_EQ(WordBreaker::boundaries(q("三个人")), (WordBreaker::BoundarySet{0, 1, 3})) << "人 merges into 个";
  EXPECT_EQ(WordBreaker::boundaries(q("他们是人员")), (WordBreaker::BoundarySet{0, 2, 5})) << "a head noun";
  EXPECT_EQ(WordBreaker::boundaries(q("了解次")), (WordBreaker::BoundarySet{0, 2, 3})) << "次 after a non-numeral";
}

TEST_F(WordBreakerTest, LineEdges) {
  test::checkLineEdgeCases();
  EXPECT_TRUE(WordBreaker::hasIncompleteEnding(q("他们买了三个"))) << "a lone measure word without a total";
  EXPECT_TRUE(WordBreaker::hasIncompleteEnding(q("我们讨论"))) << "an object-taking verb";
  EXPECT_TRUE(WordBreaker::hasIncompleteEnding(q("他们没有走进"))) << "a pending action and a direction verb";
}

TEST_F(WordBreakerTest, ClauseCompleteness) {
  const struct {
    const char* text;
    double score;
    const char* why;
  } cases[] = {
      // nominal -2.8, final particle substring +2.0, closing cadence (呢) +1.2
      {"我们吗呢", 0.4, "吗呢 is a run of the final-particle string"},
      // nominal -2.8, particle not a substring -1.0, closing cadence (吗) +1.2
      {"我们呢吗", -2.6, "呢吗 is not"},
      // nominal and predicate 6.2, five characters 0.8, last word a verb 2.4, cadence (走) 1.2
      {"他们喜欢走", 10.6, "the highest score"},
      // the same with a final 了: particle +2.0 instead of +2.4
      {"他们喜欢走了", 10.2, "a final particle"},
      // nominal -2.8, last word an adverb -4.5, incomplete ending -4.0
      {"他们已经", -11.3, "ends open on an adverb"},
      // predicate 5.0, last word a verb 2.4, opens with 因为 -3.5, incomplete (an object-taking verb) -4.0
      {"因为讨论", -0.1, "a clause-opening conjunction"},
      // no nominal or predicate -4.0, last word OtherWord
      {"啊哦", -4.0, "neither nominal nor predicate"},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(WordBreaker::clauseCompleteness(q(c.text)), c.score, 1e-9) << c.text << ": " << c.why;
  }
}

TEST_F(WordBreakerTest, LegalBoundaries) {
  test::checkLegalBoundaryCases();
  EXPECT_TRUE(WordBreaker::separatesNounFromNumberDesignation(q("站台"), q(" 3号")));
  EXPECT_FALSE(WordBreaker::isLegalBoundary(q("站台3号"), 2));
  EXPECT_TRUE(WordBreaker::separatesNominalFromLocativePostposition(q("桌子"), q("上")));
  EXPECT_FALSE(WordBreaker::isLegalBoundary(q("桌子上"), 2));
  EXPECT_TRUE(WordBreaker::separatesFramedSubjectFromPredicate(q("在会议中我们"), q("讨论")));
  EXPECT_FALSE(WordBreaker::separatesFramedSubjectFromPredicate(q("在会议中我们"), q("问题")));
}

TEST_F(WordBreakerTest, IncompleteEndingOfLongTextMatchesWholeText) {
  test::checkIncompleteEndingOnGrowingText(6000, 600);
}

}  // namespace
}  // namespace vorlane
