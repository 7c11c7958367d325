/*
 * Checks the separate measures that weigh a changed wording: likeness of sound and tone, folded
 * numerals, brackets, whether the audio bears out an edit, repetitions, word coverage and the
 * carrying over of substitutions. Most are plain functions called with literal texts, some on
 * strings and some on comparison scalars. Word coverage also reads the shared dictionary, which
 * the fixture sets once before its tests.
 */
#include "semantic_review/evidence_measures.h"

#include "platform/language/word_dictionary.h"
#include "semantic_review/review_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::show;
using test::u;

Scalars s(const char* text) { return comparisonScalars(u(text)); }

// Word coverage runs over a small dictionary of its own.
class EvidenceMeasuresTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  }
};

TEST_F(EvidenceMeasuresTest, SoundSimilarity) {
  // Two empty texts count as identical; a ratio over the longer length would have to divide by
  // zero here.
  EXPECT_EQ(phoneticSimilarity(QString(), QString()), 1.0);
  EXPECT_EQ(toneSimilarity(QString(), QString()), 1.0);
  // 买 mǎi and 卖 mài: the same syllable, another tone.
  EXPECT_EQ(phoneticSimilarity(u("我买书"), u("我卖书")), 1.0);
  // wǒmǎishū and wǒmàishū differ in one of eight letters once tones count, so this falls below 1.0
  // while the toneless measure above does not.
  EXPECT_LT(toneSimilarity(u("我买书"), u("我卖书")), 1.0);
  EXPECT_DOUBLE_EQ(toneSimilarity(u("买"), u("卖")), 1.0 - 1.0 / 3.0);  // one toned vowel, one edit
  EXPECT_EQ(toneSimilarity(u("公园"), u("公元")), 1.0);                  // gōngyuán both
  EXPECT_DOUBLE_EQ(phoneticSimilarity(u("天"), u("田")), 1.0);
  EXPECT_DOUBLE_EQ(phoneticSimilarity(u("ab"), u("AB")), 1.0);
}

TEST_F(EvidenceMeasuresTest, NumeralsAndBrackets) {
  EXPECT_EQ(numeralFolded(s("第二")), numeralFolded(s("第2")));
  EXPECT_EQ(numeralFolded(s("两")), s("2"));
  EXPECT_EQ(numeralFolded(s("零〇一三四五六七八九")), s("0013456789"));
  // Multipliers are left as they are: 十 becomes neither 1 nor 10, so only digit-like numerals are
  // folded.
  EXPECT_EQ(numeralFolded(s("十百千")), s("十百千"));

  struct Case {
    const char* text;
    bool balanced;
  };
  // Brackets are judged by number, not order: 》好《 passes although it closes before it opens. A
  // straight quote looks the same at both ends, so the three in "a"b" fail and the two in "a"
  // pass.
  for (const Case& c : {Case{"（好的）", true}, Case{"（好的", false}, Case{"\"a\"b\"", false}, Case{"\"a\"", true},
                        Case{"》好《", true}, Case{"没有括号", true}, Case{"《书》【注", false}, Case{"{x}[y](z)", true}}) {
    EXPECT_EQ(hasBalancedBrackets(u(c.text)), c.balanced) << c.text;
  }
}

TEST_F(EvidenceMeasuresTest, AudioCorroboratesDraftEdit) {
  EXPECT_TRUE(audioCorroboratesDraftEdit(u("我们去公圆玩"), u("然后去公园"), u("我们去公园玩")));
  EXPECT_FALSE(audioCorroboratesDraftEdit(u("我们去公圆玩"), u("我们去公圆玩"), u("我们去公园玩")));  // not heard
  EXPECT_FALSE(audioCorroboratesDraftEdit(u("我们去公园玩"), u("我们去公园玩"), u("我们去公园玩！")));  // no edit
  EXPECT_FALSE(audioCorroboratesDraftEdit(u("我们去公圆玩"), u("园"), u("我们去公园玩")));  // audio too short
  EXPECT_FALSE(audioCorroboratesDraftEdit(u("公圆"), u("公园"), u("园")));  // draft too short
}

TEST_F(EvidenceMeasuresTest, AudioCoversDraftEdits) {
  // The draft comes first, then the wording it edits, then the heard text. The edit 圆 to 园 is at
  // index 3, and the heard 去公园玩 covers indexes 1 to 4 of the draft.
  EXPECT_TRUE(audioCoversDraftEdits(s("我去公园玩"), s("我去公圆玩"), s("去公园玩")));  // the edit lies in the heard run
  EXPECT_FALSE(audioCoversDraftEdits(s("我去公园玩"), s("去公圆玩"), s("去公园玩")));  // the added 我 is not heard
  EXPECT_FALSE(audioCoversDraftEdits(s("我去公园玩"), s("我去公园玩"), s("去公园玩")));  // nothing changed
  EXPECT_FALSE(audioCoversDraftEdits(s("我去公园"), s("我去公圆"), s("公园")));        // a two-scalar decode
  EXPECT_FALSE(audioCoversDraftEdits(s("去公园"), s("去公圆"), s("公园吗")));          // three-scalar decode
  EXPECT_FALSE(audioCoversDraftEdits(s("我说去公园玩"), s("我说去公圆玩"), s("去公园")));  // draft three longer
  EXPECT_TRUE(audioCoversDraftEdits(s("我说去公园玩"), s("我说去公圆玩"), s("去公园玩")));  // two longer
}

TEST_F(EvidenceMeasuresTest, DoubledCharactersAndRepetitions) {
  EXPECT_TRUE(audioHearsDoubledCharacter(u("看看书"), u("我想看看书")));
  EXPECT_FALSE(audioHearsDoubledCharacter(u("看看书"), u("我想看书")));
  EXPECT_TRUE(audioHearsDoubledCharacter(u("看看2"), u("看看二")));    // numerals folded
  EXPECT_FALSE(audioHearsDoubledCharacter(u("书看看"), u("书看看")));  // a final doubled pair is not examined
  // Fails even though audio and text are identical, because nothing follows the pair.
  EXPECT_FALSE(audioHearsDoubledCharacter(u("看看"), u("看看")));

  // The candidate comes last. A repetition already present in the earlier wordings does not count
  // as introduced, and the unit can be longer than one character: 今天去今天去 repeats three.
  EXPECT_FALSE(introducesAdjacentRepetition(s("谢谢你"), s("谢谢你"), s("谢谢你啊")));
  EXPECT_TRUE(introducesAdjacentRepetition(s("我们学习"), s("我们学习"), s("我们好好学习")));
  EXPECT_FALSE(introducesAdjacentRepetition(s("我们学习"), s("我们好好学习"), s("我们好好学习")));  // raw has it
  EXPECT_FALSE(introducesAdjacentRepetition(s("好好"), s("好好"), s("好")));
  EXPECT_TRUE(introducesAdjacentRepetition(s("今天去"), s("今天去"), s("今天去今天去")));
}

TEST_F(EvidenceMeasuresTest, ChangedSpanWordCoverage) {
  // 0.75 is the answer when there is no Han character to judge, here and for the empty candidate
  // at the end; 0.0 is kept for Han text that forms no word.
  EXPECT_EQ(changedSpanWordCoverage(u("iPhone"), u("iPad")), 0.75);  // no Han in the changed span
  // Span 公园玩 (widened by one on each side): 公园 is a word, 玩 is not.
  EXPECT_DOUBLE_EQ(changedSpanWordCoverage(u("我们去公圆玩"), u("我们去公园玩")), 2.0 / 3.0);
  EXPECT_EQ(changedSpanWordCoverage(u("我们去公园玩"), u("我们去公圆玩")), 0.0);
  // Span 今天天气很: every Han scalar but 很 is in a word.
  EXPECT_DOUBLE_EQ(changedSpanWordCoverage(u("金天天气很好"), u("今天天气很好")), 1.0);
  EXPECT_EQ(changedSpanWordCoverage(u("好"), QString()), 0.75);
}

TEST_F(EvidenceMeasuresTest, TransplantingSubstitutions) {
  struct Case {
    const char* raw;
    const char* candidate;
    const char* current;
    const char* expected;
    const char* why;
  };
  // The substitutions between raw and candidate, such as 圆 to 园, are replayed on the current line,
  // so its punctuation and its extra 了 survive. A candidate with an insertion is refused whole
  // rather than applied in part.
  const Case cases[] = {
      {"我们去公圆玩", "我们去公园玩", "我们，去公圆玩！", "我们，去公园玩！", "current punctuation stays"},
      {"我们去公圆玩", "我们去公园玩", "我们去了公圆玩", "我们去了公园玩", "aligned across an extra character"},
      {"我们去公圆玩", "我们去公园玩了", "我们去公圆玩", "(none)", "an insertion"},
      {"一二三四五", "五四三二一", "一二三四五", "(none)", "four substitutions"},
      {"我们去公园玩", "我们去公园玩", "我们去公园玩", "(none)", "no substitution"},
      {"今天天汽很好", "今天天气很好", "天汽很好", "天气很好", "current lacks raw's start"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(transplantingSubstitutions(u(c.raw), u(c.candidate), u(c.current))), std::string(c.expected))
        << c.why;
  }
}

TEST_F(EvidenceMeasuresTest, AgreedSubstitutions) {
  auto chars = [](const char* text) {
    QStringList out;
    for (QChar c : QString::fromUtf8(text)) out.append(QString(c));
    return out;
  };
  // The map goes from position to new character. It needs lists of equal length: the added 里 in
  // the next check gives an empty map.
  EXPECT_EQ(substitutionMap(chars("我在家"), chars("我再家")), (std::map<int, QString>{{1, u("再")}}));
  EXPECT_EQ(substitutionMap(chars("我在家"), chars("我在家里")), (std::map<int, QString>{}));
  EXPECT_EQ(substitutionMap(chars("abc"), chars("xbz")), (std::map<int, QString>{{0, u("x")}, {2, u("z")}}));

  // A change is taken only where both wordings put the same character at the same place. 再 against
  // 载 is no agreement, so the line comes back unchanged, which differs from the absent result in
  // the last check.
  EXPECT_EQ(show(agreedSubstitutions(u("我在家，吃饭"), u("我再家吃饭"), u("我载家吃饭"))), "我在家，吃饭");
  EXPECT_EQ(show(agreedSubstitutions(u("我在家，吃饭"), u("我再家吃饭"), u("我再家吃饭"))), "我再家，吃饭");
  // 面 stands in one wording only and 你 in the other only, so 再 is the one change taken.
  EXPECT_EQ(show(agreedSubstitutions(u("我在家，吃饭"), u("我再家吃面"), u("你再家吃饭"))), "我再家，吃饭");
  EXPECT_EQ(show(agreedSubstitutions(u("我在家"), u("，"), u("我再家"))), "(none)");
}

}  // namespace
}  // namespace vorlane
