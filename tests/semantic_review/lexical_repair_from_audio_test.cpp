/*
 * Checks that lexicalRepairFromAudio lines an audio text up with the current wording and then
 * answers as LexicalRepair::repair does for the lined-up candidate. The table gets its expected
 * values by calling that repair directly, so it pins the alignment and not the dictionary's
 * decisions. The two literal results after the loop pin real outcomes, which a table comparing two
 * empty answers could not.
 */
#include "semantic_review/lexical_repair_from_audio.h"

#include "platform/language/word_dictionary.h"
#include "repair/lexical_repair.h"
#include "semantic_review/review_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::show;
using test::u;

class LexicalRepairFromAudioTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the dictionary path is shared; the
  // repairs below depend on the words in this list.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  }
};

TEST_F(LexicalRepairFromAudioTest, LinesUpLettersAndNumbersThenRepairs) {
  struct Case {
    const char* current;
    const char* audio;
    const char* candidate;  // the lined-up candidate handed to the repair; nullptr: none
    const char* why;
  };
  const Case cases[] = {
      {"我们去公圆玩", "我们去公园玩", "我们去公园玩", "equal lengths"},
      {"我们，去公圆玩！", "我们去公园玩", "我们去公园玩", "punctuation plays no part"},
      {"我们去公圆玩", "我们去，公园玩。", "我们去公园玩", "nor in the audio"},
      {"我们去公圆玩", "们去公园玩", "我们去公园玩", "one lost in front: the wording's first character fills it"},
      {"我们去公圆玩", "我们去公园", "我们去公园玩", "one lost behind"},
      {"我们去公圆玩", "们去公园", "我们去公园玩", "one lost on each side"},
      {"公圆", "园", "园圆", "a tie between the fillings: the front one wins"},
      {"好", "号", nullptr, "a wording with a single letter"},
      {"我们去公圆玩", "，。", nullptr, "audio without letters or digits"},
      {"公圆", "公园园", nullptr, "audio longer than the wording"},
      {"我们去公圆玩", "公园玩", nullptr, "three characters lost"},
  };
  for (const Case& c : cases) {
    const std::optional<QString> expected =
        c.candidate ? LexicalRepair::repair(u(c.current), u(c.candidate)) : std::nullopt;
    EXPECT_EQ(show(lexicalRepairFromAudio(u(c.current), u(c.audio))), show(expected)) << c.why;
  }
  // The candidate has no punctuation, yet the comma and exclamation mark keep their places and
  // only 圆 becomes 园.
  EXPECT_EQ(show(lexicalRepairFromAudio(u("我们，去公圆玩！"), u("们去公园玩"))), "我们，去公园玩！");
  EXPECT_EQ(show(lexicalRepairFromAudio(u("公圆"), u("园"))), "(none)");  // 园圆 repairs nothing; 公园 would
}

}  // namespace
}  // namespace vorlane
