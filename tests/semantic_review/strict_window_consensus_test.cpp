/*
 * Tests when strictWindowConsensusCandidate lets a draft replace a subtitle line. It takes the
 * current wording, the raw decode, the decode of the audio window and the draft, and returns
 * either the text to use or an empty optional. A table goes through the refusal steps by number,
 * random-free limit tests probe the distance allowed from raw, and the remaining tests call the
 * underlying checks directly.
 */
#include "engines/whisper_runner.h"
#include "semantic_review/strict_window_consensus.h"

#include "semantic_review/review_text.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <string>

namespace vorlane {
namespace {

using test::show;
using test::u;


struct ConsensusCase {
  const char* current;
  const char* raw;
  const char* audio;
  const char* draft;
  const char* expected;  // nullptr: refused
  const char* why;
};

void expectCases(const ConsensusCase* begin, const ConsensusCase* end) {
  for (const ConsensusCase* c = begin; c != end; ++c) {
    // A null expectation is mapped to the text show prints for a refusal, since a std::string
    // cannot be built from a null pointer.
    EXPECT_EQ(show(WhisperRunner::strictWindowConsensusCandidate(u(c->current), u(c->raw), u(c->audio), u(c->draft))),
              c->expected ? std::string(c->expected) : std::string("(none)"))
        << c->why;
  }
}

TEST(StrictWindowConsensusTest, OneRefusalPerStep) {
  // Accepted rows stand next to refused ones that differ in a single respect, which marks where a
  // step begins to refuse. In the first row 公园 is heard inside a longer window, and the result is
  // the draft without its final full stop.
  const ConsensusCase cases[] = {
      {"我们去公圆玩", "我们去公圆玩", "然后我们去公园玩吧", "我们去公园玩。", "我们去公园玩", "accepted: heard inside the window"},
      {"好", "好", "号", "号", nullptr, "1: a one-character line"},
      {"好的", "好的", "号", "号", nullptr, "1: a one-character draft"},
      {"我们去公园玩", "我们去公园玩", "我们去公园玩", "我们去 公园玩！", nullptr, "2: only punctuation and spacing differ"},
      {"Hello世界", "Hello世界", "hello世界", "hello世界", nullptr, "2: only letter case differs"},
      {"哈哈哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈哈哈嘿", "哈哈哈哈哈哈哈哈哈嘿", nullptr,
       "3: ten scalars, two distinct"},
      {"哈哈哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈哈哈哈", "好哈哈哈哈哈哈哈哈嘿呵", "哈哈哈哈哈哈哈哈嘿呵", "哈哈哈哈哈哈哈哈嘿呵",
       "3: ten scalars, three distinct pass"},
      {"哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈嘿嘿", "哈哈哈哈哈哈嘿嘿", nullptr, "3: eight scalars need three distinct"},
      {"哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈哈", "哈哈哈哈哈哈嘿呵", "哈哈哈哈哈哈嘿呵", "哈哈哈哈哈哈嘿呵", "3: eight with three distinct"},
      {"哈哈哈哈哈哈哈", "哈哈哈哈哈哈哈", "哈哈哈哈哈嘿嘿", "哈哈哈哈哈嘿嘿", "哈哈哈哈哈嘿嘿", "3: seven scalars always pass"},
      {"这是我们的幕布", "这是我们的幕布", "这是我们的字幕", "这是我们的字幕", nullptr, "4: 字幕 brought in"},
      {"这是我们的幕布", "这是我们的字幕", "这是我们的字幕", "这是我们的字幕", "这是我们的字幕", "4: 字幕 already in raw"},
      {"他慢慢的走", "他慢慢的走", "他慢慢地走", "他慢慢地走", nullptr, "5: 的 against 地"},
      {"我们走吧", "我们走吧", "我们走了吧", "我们走了吧", nullptr, "5: an added 了"},
      {"好的呀", "好的呀", "好的啦呀", "好的啦呀", nullptr, "5: an added 啦"},
      {"他慢慢的走", "他慢慢的走", "她慢慢地走", "她慢慢地走", "她慢慢地走", "5: another change beside the particle"},
      {"打开iPhone设制", "打开iPhone设制", "打开iphone设置", "打开iphone设置", "打开iphone设置", "6: the word in lower case"},
      {"打开iPhone设制", "打开iPhone设制", "打开手机设置", "打开手机设置", nullptr, "6: the Latin word dropped"},
      {"打开iPhone设制", "打开iPhone设制", "打开iPad设置", "打开iPad设置", nullptr, "6: the Latin word changed"},
      {"我我们走吧", "我我们走吧", "我们走吧", "我们走吧", nullptr, "7: only a stutter removed"},
      {"我们去公圆玩", "我们去公圆玩", "我们去公园里玩", "我们去公园玩", nullptr, "9: heard only with a gap"},
      {"我们去公圆玩", "我们去公圆玩", "嗯", "我们去公园玩", nullptr, "8: a window of one scalar"},
      {"我有3个苹果", "我有3个苹果", "我有三个苹果", "我有三个苹果", nullptr, "12: a digit written as a numeral"},
      {"我有3个苹果不吃", "我有3个苹果不吃", "我有3个平果不吃", "我有3个平果不吃", "我有3个平果不吃",
       "12, 13: digits and negations kept"},
      {"我不去公圆", "我不去公圆", "我没去公园", "我没去公园", nullptr, "13: a negation changed"},
      {"他说「我们去公圆玩」", "他说「我们去公圆玩」", "他说我们去公园玩", "他说「我们去公园玩」。", "他说「我们去公园玩」",
       "the trailing full stop removed, the closing bracket kept"},
  };
  expectCases(std::begin(cases), std::end(cases));
}

// Texts of n distinct ordinary characters (no particle, negation or repeat).
QString pool(int n, int offset = 0) {
  static const QString characters = u("春夏秋冬山水花鸟风云雷电江河湖海日月星辰金木水火土东南西北中天地");
  QString out;
  for (int i = 0; i < n; ++i) out.append(characters.at((i + offset) % 30));
  return out;
}

TEST(StrictWindowConsensusTest, RawMustBeCloseInLengthAndEdits) {
  struct Limits {
    int rawLength, lengthLimit, editLimit;
  };
  // Both limits grow with the length of raw: at 12 characters the length may differ by 2 and the
  // edits may number 3, at 25 by 4 and 5. The loops go one past each limit, so their last round
  // must be refused.
  for (const Limits& limits : {Limits{12, 2, 3}, Limits{20, 3, 4}, Limits{25, 4, 5}}) {
    const QString raw = pool(limits.rawLength);
    for (int inserted = 1; inserted <= limits.lengthLimit + 1; ++inserted) {
      QString draft = raw;
      // Inserting n characters costs n edits. One past the length limit is still within the edit
      // limit (3 and 3 for 12 characters), so the refusal there is due to length alone.
      draft.insert(limits.rawLength / 2, u("一二三四五六").left(inserted));
      // Current equals raw and the audio equals the draft, so only the distance from raw is put to
      // the test.
      const bool accepted = WhisperRunner::strictWindowConsensusCandidate(raw, raw, draft, draft).has_value();
      EXPECT_EQ(accepted, inserted <= limits.lengthLimit) << limits.rawLength << " raw, " << inserted << " inserted";
    }
    for (int replaced = 1; replaced <= limits.editLimit + 1; ++replaced) {
      QString draft = raw;
      // Replacements leave the length unchanged, so only the edit limit can refuse. They fall on
      // the odd positions 1, 3, 5, which keeps them separate.
      for (int k = 0; k < replaced; ++k) draft[2 * k + 1] = u("甲乙丙丁戊己庚").at(k);
      const bool accepted = WhisperRunner::strictWindowConsensusCandidate(raw, raw, draft, draft).has_value();
      EXPECT_EQ(accepted, replaced <= limits.editLimit) << limits.rawLength << " raw, " << replaced << " replaced";
    }
  }
}

TEST(ReviewSafeguardsTest, InstructionPhrases) {
  EXPECT_TRUE(introducesInstructionPhrase(u("请看字幕"), {}));
  // The list holds texts that already existed. A phrase counts as introduced only if none of them
  // contains it, so adding 前文 to the list turns the answer to false.
  EXPECT_TRUE(introducesInstructionPhrase(u("前文说过"), {u("我说过")}));
  EXPECT_FALSE(introducesInstructionPhrase(u("前文说过"), {u("我说过"), u("前文")}));
  EXPECT_FALSE(introducesInstructionPhrase(u("今天天气好"), {}));
}

TEST(ReviewSafeguardsTest, AlignedIndexPairsPreferDiagonalThenLeftThenUp) {
  auto chars = [](const char* text) {
    QStringList out;
    for (QChar c : QString::fromUtf8(text)) out.append(QString(c));
    return out;
  };
  using Pairs = std::vector<std::optional<int>>;
  // The result has one entry for each character of the first text: its index in the second, or
  // nullopt if it has no partner. Both ways of aligning a with aa cost one edit, and the later a
  // is chosen.
  EXPECT_EQ(alignedIndexPairs(chars("a"), chars("aa")), (Pairs{1}));
  EXPECT_EQ(alignedIndexPairs(chars("ab"), chars("abb")), (Pairs{0, 2}));
  EXPECT_EQ(alignedIndexPairs(chars("abc"), chars("bca")), (Pairs{std::nullopt, 0, 1}));
  // Two substitutions cost as much as a deletion plus an insertion. The diagonal wins the tie, so
  // unequal characters are paired as well.
  EXPECT_EQ(alignedIndexPairs(chars("ab"), chars("ba")), (Pairs{0, 1}));
  // Here shifting costs two edits against three substitutions, so a and b find their equals and c
  // is left without a partner.
  EXPECT_EQ(alignedIndexPairs(chars("abc"), chars("xab")), (Pairs{1, 2, std::nullopt}));
  EXPECT_EQ(alignedIndexPairs(chars(""), chars("ab")), Pairs{});
  EXPECT_EQ(alignedIndexPairs(chars("ab"), chars("")), (Pairs{std::nullopt, std::nullopt}));
}

TEST(ReviewSafeguardsTest, DigitsNegationsTokensRepeatsAndDiversity) {
  // 三 is not a decimal digit, while the full-width ３ is one and is kept in that form.
  EXPECT_EQ(scalarText(decimalDigitScalars(u("第3集，３个，三个"))), u("3３"));
  // Order and duplicates are kept, so a negation that is moved or dropped changes the list.
  EXPECT_EQ(negationCharacters(u("我不是没有，別走莫不是")), (QStringList{u("不"), u("没"), u("別"), u("莫"), u("不")}));
  // Tokens are lower-cased, which makes iPhone and IPHONE one entry; underscore and hyphen stay
  // inside a token.
  EXPECT_EQ(latinTokens(u("打开iPhone和iPad_2-x，再开IPHONE")),
            (QSet<QString>{u("iphone"), u("ipad_2-x")}));
  EXPECT_TRUE(latinTokens(u("中文")).isEmpty());

  EXPECT_TRUE(removesOneRepeatedRun(comparisonScalars(u("我我们走吧")), comparisonScalars(u("我们走吧"))));
  EXPECT_TRUE(removesOneRepeatedRun(comparisonScalars(u("我们去去公园")), comparisonScalars(u("我们去公园"))));
  EXPECT_TRUE(removesOneRepeatedRun(comparisonScalars(u("这个这个问题")), comparisonScalars(u("这个问题"))));
  // Being one shorter is not enough: the missing 吧 does not repeat its neighbour.
  EXPECT_FALSE(removesOneRepeatedRun(comparisonScalars(u("我们走吧")), comparisonScalars(u("我们走"))));
  EXPECT_FALSE(removesOneRepeatedRun(comparisonScalars(u("我我们走吧")), comparisonScalars(u("我我们走吧"))));
  // A single character has no second copy, so removing it is a plain deletion.
  EXPECT_FALSE(removesOneRepeatedRun(comparisonScalars(u("我")), Scalars{}));

  struct Diversity {
    const char* text;
    bool low;
  };
  // Below eight scalars nothing is low. Eight and ten scalars need three distinct ones, yet the
  // long last text is low with three, so the number required rises with length.
  for (const Diversity& d : {Diversity{"哈哈哈哈哈哈哈", false}, Diversity{"哈哈哈哈哈哈嘿嘿", true},
                             Diversity{"哈哈哈哈哈哈嘿呵", false}, Diversity{"哈哈哈哈哈哈哈嘿嘿", true},
                             Diversity{"哈哈哈哈哈哈哈哈嘿嘿", true}, Diversity{"哈哈哈哈哈哈哈哈嘿呵", false},
                             Diversity{"哈哈哈哈哈哈哈哈哈哈哈哈哈哈嘿呵嘿呵嘿呵", true}}) {
    EXPECT_EQ(isLowDiversity(comparisonScalars(u(d.text))), d.low) << d.text;
  }
}

}  // namespace
}  // namespace vorlane
