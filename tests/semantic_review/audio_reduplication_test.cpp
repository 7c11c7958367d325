/*
 * Checks when a character that the audio holds doubled may be written doubled into the current
 * line. A table of lines goes through audioReduplication, and a second test hands
 * verifiedReduplication chosen positions together with the heard scalars. An absent result prints
 * as "(none)", so refusals and accepted wordings are compared the same way.
 */
#include "semantic_review/audio_reduplication.h"

#include "platform/language/word_dictionary.h"
#include "semantic_review/review_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::show;
using test::u;

class AudioReduplicationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once, ahead of the suite's first test, so both tests judge words by the same list.
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  }
};

TEST_F(AudioReduplicationTest, RestoresOnlyWhatTheAudioHears) {
  struct Case {
    const char* current;
    const char* audio;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"他慢地走", "他慢慢地走", "他慢慢地走", "a single doubling the audio holds"},
      {"他慢地走。", "他蛮蛮地走", "他慢慢地走。", "heard as a homophone: passes for a single doubling"},
      {"他慢地走", "他慢地走", "(none)", "not heard"},
      {"爸妈来了", "爸爸妈妈来了", "爸爸妈妈来了", "a pair of kinship characters"},
      {"爸妈来了", "八八妈妈来了", "(none)", "a pair heard only as a homophone"},
      {"我很高兴", "我很高高兴兴", "(none)", "高兴 is never doubled, whatever the audio"},
      {"看一下", "看看一下", "(none)", "看一下 has no reduplication candidate 看看一下 here"},
      {"慢走", "慢慢走", "(none)", "fewer than three characters"},
      {"谢谢你们", "谢谢谢谢你们", "(none)", "already doubled"},
      {"他a地走", "他aa地走", "(none)", "a Latin letter"},
      {"我有3个", "我有33个", "(none)", "a digit"},
      {"他\U00020000地走", "他\U00020000\U00020000地走", "(none)", "an extension-block ideograph"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(audioReduplication(u(c.current), u(c.audio))), std::string(c.expected)) << c.why;
  }
}

TEST_F(AudioReduplicationTest, VerifiedDoublings) {
  const Scalars heard = comparisonScalars(u("爸爸妈妈来了"));
  // Positions count from 0: doubling 0 and 1 gives 爸爸妈妈来了, which was heard, while doubling 0 alone
  // gives 爸爸妈来了, which was not.
  EXPECT_EQ(show(verifiedReduplication(u("爸妈来了"), {0, 1}, heard)), "爸爸妈妈来了");
  EXPECT_EQ(show(verifiedReduplication(u("爸妈来了"), {0}, heard)), "(none)");
  EXPECT_EQ(show(verifiedReduplication(u("爸妈来了"), {3, 4}, heard)), "(none)");  // beyond the characters
  // Doubling position 1 would give exactly the heard 爸爸爸来了, yet a character that already stands
  // doubled is refused.
  EXPECT_EQ(show(verifiedReduplication(u("爸爸来了"), {1}, comparisonScalars(u("爸爸爸来了")))), "(none)");
  EXPECT_EQ(kinshipCharacters().size(), 10u);
}

}  // namespace
}  // namespace vorlane
