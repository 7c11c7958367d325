/*
 * Feeds short transcripts to RepeatedEntityNormalizer and checks the corrected texts, the recorded
 * changes and the lines that are only marked as suspect. A term counts as known because the
 * transcript itself holds it, and apart from the 台大 case a candidate must share its toneless
 * pinyin. The cases go from the helpers through joining two neighbouring lines to replacing a
 * stretch inside one line. Results depend on the word list the fixture loads and, for joins, on
 * the times that lines() gives.
 */
#include "repair/repeated_entity_normalizer.h"
#include "subtitle_lines.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vorlane {
namespace {

using Change = ContextualASRCorrector::Change;

using test::lines;
using test::strings;
using test::textsOf;

// The index is the zero-based position of the line in the input; it holds for the output too,
// since lines are never added or removed.
Change change(int index, const char* original, const char* replacement) {
  return Change(index, QString::fromUtf8(original), QString::fromUtf8(replacement));
}

// Word boundaries come from a small dictionary of the test's own, so the
// cases do not depend on the installed dictionary's version.
class RepeatedEntityNormalizerTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The expectations rest on this word list: 公园 and
  // 公元 must be words and 公圆 must not, or the window cases change their outcome.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/repair/repeated_entity_words.txt"));
  }
};

TEST_F(RepeatedEntityNormalizerTest, Helpers) {
  EXPECT_EQ(RepeatedEntityNormalizer::pinyinKey(QString::fromUtf8("王小明")), QStringLiteral("wang|xiao|ming"));
  EXPECT_EQ(RepeatedEntityNormalizer::pinyinKey(QString::fromUtf8("王小铭")),
            RepeatedEntityNormalizer::pinyinKey(QString::fromUtf8("王小明")))
      << "readings that differ only in tone share a key";
  EXPECT_EQ(RepeatedEntityNormalizer::pinyinKey(QString::fromUtf8("王，小 明!")), QStringLiteral("wang|xiao|ming"));
  // Negations and numerals are kept in text order, whether written as digits or as characters,
  // while 有, 个 and 元 drop out.
  EXPECT_EQ(RepeatedEntityNormalizer::protectedCharacters(QString::fromUtf8("我没有3个两千元，不行")),
            QString::fromUtf8("没3两千不"));
  EXPECT_EQ(RepeatedEntityNormalizer::protectedCharacters(QString::fromUtf8("公园")), QString());
  EXPECT_TRUE(RepeatedEntityNormalizer::isSingleWord(QString::fromUtf8("公园")));
  EXPECT_FALSE(RepeatedEntityNormalizer::isSingleWord(QString::fromUtf8("公圆")));
  EXPECT_FALSE(RepeatedEntityNormalizer::isSingleWord(QString::fromUtf8("我们公园")));
}

TEST_F(RepeatedEntityNormalizerTest, EmptyInput) {
  const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities({});
  EXPECT_TRUE(result.items.empty());
  EXPECT_TRUE(result.changes.empty());
  EXPECT_TRUE(result.suspectIndices.empty());
}

TEST_F(RepeatedEntityNormalizerTest, NameHeardBothWaysIsUnifiedFirst) {
  // 台蛋 reads tai|dan and 台大 reads tai|da, so equal sound does not explain this correction. Its
  // records hold whole lines and stand first in the list; further changes may follow them.
  const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(lines({"我在台大读书", "台蛋很大", "去台蛋吧"}));
  EXPECT_EQ(textsOf(result.items), strings({"我在台大读书", "台大很大", "去台大吧"}));
  ASSERT_GE(result.changes.size(), 2u);
  EXPECT_EQ(result.changes[0], change(1, "台蛋很大", "台大很大"));
  EXPECT_EQ(result.changes[1], change(2, "去台蛋吧", "去台大吧"));

  const auto alone = RepeatedEntityNormalizer::normalizeRepeatedEntities(lines({"台蛋很大"}));
  EXPECT_EQ(textsOf(alone.items), strings({"台蛋很大"})) << "without 台大 in the transcript nothing is known";
}

// Two short lines that together sound like one known term.
struct MergeCase {
  std::vector<const char*> texts;  // the last two lines are the pair to merge
  std::vector<const char*> expected;
  const char* why;
};

TEST_F(RepeatedEntityNormalizerTest, AdjacentLinesMergeIntoTheOneTermOfTheirSound) {
  const MergeCase cases[] = {
      {{"王小明", "你好", "王小", "铭"}, {"王小明", "你好", "王小明", ""}, "a whole-line term"},
      {{" 王小明 ", "你好", "王小", "铭"}, {" 王小明 ", "你好", "王小明", ""}, "the line is trimmed before it counts"},
      {{"王小明！", "你好", "王小", "铭"}, {"王小明！", "你好", "王小", "铭"}, "a line with punctuation is no term"},
      {{"王小明", "王晓明", "你好", "王小", "铭"}, {"王小明", "王晓明", "你好", "王小", "铭"}, "two terms of that sound"},
      {{"王小明", "王小", "明"}, {"王小明", "王小", "明"}, "the joined lines are the term already"},
      {{"春夏秋冬东南西北上下左右前后", "你好", "春夏秋冬东南西北上下左右前", "候"},
       {"春夏秋冬东南西北上下左右前后", "你好", "春夏秋冬东南西北上下左右前后", ""},
       "fourteen characters still count"},
  };
  // lines() leaves 0.5 s between lines, so time blocks no merge here and the text alone decides.
  // 王小 + 铭 gives 王小铭, whose key wang|xiao|ming is that of the line 王小明: the first line of the pair
  // takes the term and the second is emptied. With 王晓明 also present the key names two terms, and
  // nothing is chosen. The last case joins 13 characters and one, 候 sounding like 后.
  for (const MergeCase& c : cases) {
    const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(lines(c.texts));
    EXPECT_EQ(textsOf(result.items), strings(c.expected)) << c.why;
  }
}

TEST_F(RepeatedEntityNormalizerTest, MergedLineTakesTheLaterEndAndTheOtherKeepsItsTimes) {
  std::vector<SubtitleItem> items = lines({"王小明", "王小", "铭", "再见"});
  // The pair is 0.2 s apart and spans 2.5 s once merged, inside both limits that the next test
  // probes.
  items[1].start = 3.0;
  items[1].end = 4.0;
  items[2].start = 4.2;
  items[2].end = 5.5;
  const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(items);
  ASSERT_EQ(result.items.size(), 4u) << "items are never added or removed";
  EXPECT_EQ(result.items[1].text, QString::fromUtf8("王小明"));
  EXPECT_DOUBLE_EQ(result.items[1].start, 3.0);
  EXPECT_DOUBLE_EQ(result.items[1].end, 5.5);
  EXPECT_EQ(result.items[2].text, QString());
  EXPECT_DOUBLE_EQ(result.items[2].start, 4.2);
  EXPECT_DOUBLE_EQ(result.items[2].end, 5.5);
  ASSERT_EQ(result.changes.size(), 1u);
  // A merge is one change, filed under the first line of the pair, and its original is the joined
  // text 王小铭 rather than the text of either line.
  EXPECT_EQ(result.changes[0], change(1, "王小铭", "王小明"));
}

TEST_F(RepeatedEntityNormalizerTest, OnlyLinesCloseInTimeMergeAndNeverIntoAnOverlongLine) {
  struct Case {
    double gap;       // between the pair
    double duration;  // of each line of the pair
    bool merged;
    const char* why;
  } cases[] = {
      {0.5, 1.0, true, "half a second apart"},
      {0.999, 1.0, true, "just under the gap limit"},
      {1.0, 1.0, false, "a whole second apart"},
      {20.0, 1.0, false, "two lines across a silence"},
      {0.5, 3.25, true, "the merged line lasts exactly 7 s"},
      {0.5, 3.5, false, "the merged line would last 7.5 s"},
      {-0.2, 1.0, true, "overlapping lines"},
  };
  // The gap limit is exclusive and the length limit inclusive: a gap of 1.0 s blocks the merge,
  // while 3.25 + 0.5 + 3.25 = 7.0 s passes. These values are exact in binary, so the boundary
  // cases do not hang on rounding. A negative gap counts as close.
  for (const Case& c : cases) {
    std::vector<SubtitleItem> items = lines({"王小明", "王小", "铭"});
    items[1].start = 10.0;
    items[1].end = 10.0 + c.duration;
    items[2].start = items[1].end + c.gap;
    items[2].end = items[2].start + c.duration;
    const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(items);
    EXPECT_EQ(textsOf(result.items),
              c.merged ? strings({"王小明", "王小明", ""}) : strings({"王小明", "王小", "铭"}))
        << c.why;
  }
}

TEST_F(RepeatedEntityNormalizerTest, ALineEmptiedByAMergeIsNotJoinedAgain) {
  // After 王小 + 铭 merge, the emptied line followed by 王小铭 sounds like
  // 王小明 too; joining them would move the last line's text onto the
  // emptied line's earlier times.
  std::vector<SubtitleItem> items = lines({"王小明", "李四", "王小", "铭", "王小铭"});
  const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(items);
  EXPECT_EQ(textsOf(result.items), strings({"王小明", "李四", "王小明", "", "王小铭"}));
  ASSERT_EQ(result.changes.size(), 1u);
  EXPECT_EQ(result.changes[0], change(2, "王小铭", "王小明"));
  EXPECT_DOUBLE_EQ(result.items[3].end, items[3].end);
  EXPECT_DOUBLE_EQ(result.items[4].start, items[4].start);
}

// A short stretch that is no word but sounds like a known term.
struct WindowCase {
  std::vector<const char*> texts;
  std::vector<const char*> expected;
  // Zero-based indices of lines that are marked but keep their text.
  std::vector<int> suspects;
  const char* why;
};

TEST_F(RepeatedEntityNormalizerTest, WindowsThatSoundLikeATerm) {
  const WindowCase cases[] = {
      {{"我们去公园", "他在公圆玩"}, {"我们去公园", "他在公园玩"}, {}, "one character differs: replaced even once"},
      {{"宫廷", "去公亭"}, {"宫廷", "去公亭"}, {1}, "two characters differ, term seen once: suspect"},
      {{"宫廷", "宫廷", "宫廷", "去公亭"}, {"宫廷", "宫廷", "宫廷", "去公亭"}, {3},
       "term seen three times but the window only once: suspect"},
      {{"宫廷", "宫廷", "宫廷", "去公亭", "在公亭"}, {"宫廷", "宫廷", "宫廷", "去宫廷", "在宫廷"}, {},
       "term seen three times and the window twice: replaced"},
      {{"部分", "大家不分"}, {"部分", "大家不分"}, {}, "a negation is neither changed nor marked"},
      {{"我们去公园", "他在公元玩"}, {"我们去公园", "他在公元玩"}, {}, "the window is a word of its own"},
      {{"我们去公园", "他在公圆满意"}, {"我们去公园", "他在公圆满意"}, {}, "the window overlaps the word 圆满"},
      {{"公园", "公元", "他在公圆玩"}, {"公园", "公元", "他在公圆玩"}, {2}, "two terms of that sound: suspect"},
      {{"王小明", "王晓明"}, {"王小明", "王晓明"}, {0, 1}, "two whole-line terms of one sound are not swapped"},
      {{"王不明", "王部明"}, {"王不明", "王部明"}, {}, "whole-line terms apart by a negation are not even marked"},
      {{"公园", "他在公圆，公圆玩"}, {"公园", "他在公园，公园玩"}, {}, "every window of a line is tried"},
  };
  // How much differs decides how much evidence is needed. 公圆 and 公园 differ in one character, so
  // one sighting is enough; 公亭 and 宫廷 differ in both, and are replaced here only with the term
  // seen three times and the window twice. A window is left alone when it is a word itself, as 公元
  // is, or cuts into one, as in 公圆满意. 不分 and 部分 differ by a negation, so a swap would reverse the
  // meaning, and even a mark is withheld.
  for (const WindowCase& c : cases) {
    const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(lines(c.texts));
    EXPECT_EQ(textsOf(result.items), strings(c.expected)) << c.why;
    // An empty list matters as much as a filled one: a replaced line must not be marked as well.
    EXPECT_EQ(result.suspectIndices, c.suspects) << c.why;
  }
}

TEST_F(RepeatedEntityNormalizerTest, WindowChangeRecordsTheStretchAndTheTerm) {
  const auto result = RepeatedEntityNormalizer::normalizeRepeatedEntities(lines({"我们去公园", "他在公圆玩"}));
  ASSERT_EQ(result.changes.size(), 1u);
  // Unlike the records of merges and of 台蛋, this one holds just the replaced stretch, not the line
  // 他在公圆玩.
  EXPECT_EQ(result.changes[0], change(1, "公圆", "公园"));
}

}  // namespace
}  // namespace vorlane
