#include "platform/language/word_dictionary.h"

#include "platform/language/language_fixture.h"
#include "platform/language/word_tokenizer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorlane {
namespace {

// The process-wide dictionary is chosen once; this file holds the only test
// that touches it, so the choice cannot leak into other tests.
TEST(SharedWordDictionary, PathChosenBeforeFirstUseThenFixed) {
  ASSERT_TRUE(WordDictionary::setSharedPath(test::testDictionaryPath()));

  // Many threads asking at once all get the same, single load.
  std::vector<std::shared_ptr<const WordDictionary>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = WordDictionary::shared(); });
  }
  for (auto& t : threads) t.join();
  for (const auto& d : seen) EXPECT_EQ(d.get(), seen.front().get());
  EXPECT_TRUE(seen.front()->contains(u"研究生"));

  // The default tokenizer uses it.
  EXPECT_TRUE(WordTokenizer().isSingleWord(QStringLiteral("北京大学")));

  EXPECT_FALSE(WordDictionary::setSharedPath(QStringLiteral("/elsewhere/dict.txt")));
  EXPECT_EQ(WordDictionary::sharedPath(), test::testDictionaryPath());
  EXPECT_EQ(WordDictionary::shared().get(), seen.front().get());
}

}  // namespace
}  // namespace vorlane
