// The word breaker's cases over the dictionary the application uses
// (python3-jieba's).

#include "segmentation/word_breaker/word_breaker.h"

#include "platform/language/word_dictionary.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace vorlane {
namespace {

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

}  // namespace
}  // namespace vorlane
