// The word breaker's cases over the dictionary the application uses
// (python3-jieba's).

#include "segmentation/word_breaker/word_breaker.h"


#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace vorlane {
namespace {

// Both checks in SetUp are fatal, so a test body does not run without the dictionary file. The
// word count tells the large dictionary from a small one, which could give other answers in the
// tests below.
class WordBreakerInstalledDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(WordDictionary::kDefaultPath)))
        << "python3-jieba is not installed (scripts/install-deps.sh)";
    ASSERT_GT(WordDictionary::shared()->wordCount(), 100000);
  }
};

TEST_F(WordBreakerInstalledDictionary, Boundaries) { test::checkBoundaryCases(); }
TEST_F(WordBreakerInstalledDictionary, LineEdges) { test::checkLineEdgeCases(); }
TEST_F(WordBreakerInstalledDictionary, LegalBoundaries) { test::checkLegalBoundaryCases(); }
TEST_F(WordBreakerInstalledDictionary, IncompleteEndingOfLongTextMatchesWholeText) {
  test::checkIncompleteEndingOnGrowingText(6000, 600);
}

TEST_F(WordBreakerInstalledDictionary, CutPredicates) {
  const auto q = [](const char* s) { return QString::fromUtf8(s); };
  // The two arguments are the text before and after a cut, here one between a verb and its object.
  EXPECT_TRUE(WordBreaker::separatesPredicateFromObject(q("我们需要面对"), q("现实")));
  EXPECT_TRUE(WordBreaker::separatesPredicateFromObject(q("我已经分析了"), q("两个问题")));
  EXPECT_TRUE(WordBreaker::separatesOpenPredicateFromVerbComplement(q("我打算，"), q("去北京")));
  EXPECT_TRUE(WordBreaker::splitsProtectedModifier(q("效"), q("率很高")));
  EXPECT_TRUE(WordBreaker::breaksSemanticUnit(q("三"), q("个人")));
  EXPECT_TRUE(WordBreaker::breaksSemanticUnit(q("我们需要面对"), q("现实")));
  // The stop mark closes the left side, so no unit reaches across the cut.
  EXPECT_FALSE(WordBreaker::breaksSemanticUnit(q("我们走吧。"), q("他们来了")));
  EXPECT_TRUE(WordBreaker::breaksSemanticUnitUnconditionally(q("他说，我把"), q("书放下")));
  EXPECT_FALSE(WordBreaker::leavesQuantityPhraseOpen(q("三年"), q("过去")));
  EXPECT_TRUE(WordBreaker::isIntroductoryTimePhrase(q("在2020年")));
  EXPECT_FALSE(WordBreaker::isIntroductoryTimePhrase(q("那个时候")));
}

TEST_F(WordBreakerInstalledDictionary, SemanticBoundariesStayWithinTheLimits) {
  // Offset 6 lies after the comma and leaves 6 characters on the left and 8 on the right, both
  // above the limits of 4.
  EXPECT_EQ(WordBreaker::semanticBoundaries(QString::fromUtf8("我们喜欢你，但是他们不喜欢你"), 4, 4).count(6), 1u);
  const QString text = test::generatedTranscript(1500);
  const int n = characterCount(text);
  const WordBreaker::BoundarySet found = WordBreaker::semanticBoundaries(text, 6, 6);
  EXPECT_FALSE(found.empty());
  for (int b : found) {
    // The bounds checked are lower than the 6 passed in: a break may fall closer to an end, but at
    // least 2 characters must lie before it and 4 after it.
    EXPECT_GE(b, 2);
    EXPECT_GE(n - b, 4);
  }
  for (const auto& [start, end] : WordBreaker::evaluativeAsideRanges(text)) {
    // Both ends of an aside must be breaks, so that it can be set apart whole.
    EXPECT_TRUE(found.count(start) != 0 && found.count(end) != 0);
  }
}

TEST_F(WordBreakerInstalledDictionary, SpeechSegmenterKeepsTheWordsInOrder) {
  // With the same seed the shorter text is the beginning of the longer one, so the second call
  // adds length rather than a different start.
  test::checkSegmentKeepsTheWordsInOrder(800, 3);
  test::checkSegmentKeepsTheWordsInOrder(2600, 3);
}

}  // namespace
}  // namespace vorlane
