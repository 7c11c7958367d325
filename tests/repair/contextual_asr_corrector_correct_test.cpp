/*
 * Runs whole transcripts through ContextualASRCorrector::correct and compares the three parts of
 * its result: the rewritten items, the recorded changes and the suspect indices. lines() turns
 * short case texts into timed subtitle items, and textsOf() turns items back into UTF-8 strings
 * that gtest can compare and print. The fixture chooses the shared dictionary before its first
 * test, so the cases rest on one word list. The last two tests check that repeated and concurrent
 * calls on one input agree.
 */
#include "core/contextual_asr_corrector.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

using Change = ContextualASRCorrector::Change;

// A case that gives no duration gets one second, above the 0.75 s limit that the very short line
// cases probe, so its length alone does not make it suspect.
struct Line {
  const char* text;
  double duration = 1.0;
};

// Lays the lines out in order with a gap of 0.5 s, so items do not overlap: two lines of default
// length span 0 to 1 and 1.5 to 2.5.
std::vector<SubtitleItem> lines(const std::vector<Line>& specs) {
  std::vector<SubtitleItem> items;
  double t = 0;
  for (const Line& line : specs) {
    items.emplace_back(QString::fromUtf8(line.text), t, t + line.duration);
    t += line.duration + 0.5;
  }
  return items;
}

std::vector<std::string> textsOf(const std::vector<SubtitleItem>& items) {
  std::vector<std::string> texts;
  for (const SubtitleItem& item : items) texts.push_back(item.text.toStdString());
  return texts;
}

// The word tokenizer runs over a small dictionary of the tests' own.
class ContextualASRCorrectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/repair/repeated_entity_words.txt"));
  }
};

TEST_F(ContextualASRCorrectorTest, EmptyInputGivesAnEmptyResult) {
  const auto result = ContextualASRCorrector::correct({});
  EXPECT_TRUE(result.items.empty());
  EXPECT_TRUE(result.changes.empty());
  EXPECT_TRUE(result.suspectIndices.empty());
}

// The indices are compared as ordered vectors, so a case fixes their order and that a line is
// listed once, not just which lines are flagged.
struct SuspectCase {
  std::vector<Line> lines;
  std::vector<int> suspects;
  const char* why;
};

TEST_F(ContextualASRCorrectorTest, SuspectLines) {
  // Near misses sit next to the hits. chatgpt and chatgtp differ by two swapped letters, which
  // count as two edits, while deepsek lacks just one e of deepseek. DeepSeek in the last line of
  // that case is flagged as well, so the word comparison ignores case.
  const SuspectCase cases[] = {
      {{{"谢谢大家，谢谢大家"}}, {0}, "a clause said twice"},
      {{{"好的，好的"}}, {}, "clauses under three characters are ignored"},
      {{{"谢谢大家，好，谢谢大家"}}, {0}, "a short clause between them is ignored"},
      {{{"谢谢大家，你好啊，谢谢大家"}}, {}, "equal clauses that are not consecutive"},
      {{{"今天天气很好。"}, {"今天天气很好"}}, {0, 1}, "a line said twice; separators do not count"},
      {{{"好吧"}, {"好吧"}}, {}, "repeated lines under four characters"},
      {{{"我们用app做"}}, {0}, "a short lower-case Latin word in a Chinese line"},
      {{{"我们用App做"}}, {}, "not all lower case"},
      {{{"我们用application做"}}, {}, "longer than six letters"},
      {{{"app"}}, {}, "a Latin line without Chinese"},
      {{{"嗯", 0.5}}, {0}, "a very short line"},
      {{{"嗯", 0.75}}, {}, "exactly 0.75 s is long enough"},
      {{{"。", 0.5}}, {}, "a short line without content"},
      {{{"这是四个字", 0.5}}, {}, "a short line with more than three ideographs"},
      {{{"爸爸妈来了"}}, {0}, "a known garble"},
      {{{"我用chatgpt"}, {"他用chatgtp"}}, {}, "two edits apart"},
      {{{"用deepseek写"}, {"你好"}, {"用deepsek写"}, {"DeepSeek很好"}}, {0, 2, 3},
       "one edit apart: every line with either word"},
      {{{"慢地走"}}, {0}, "a reduplication candidate"},
      {{{"慢慢地走"}}, {}, "already doubled"},
      {{{"谢谢app，谢谢app", 0.5}}, {0}, "found by several passes, listed once"},
  };
  for (const SuspectCase& c : cases) {
    const auto result = ContextualASRCorrector::correct(lines(c.lines));
    EXPECT_EQ(result.suspectIndices, c.suspects) << c.why;
  }
}

TEST_F(ContextualASRCorrectorTest, RewritesRunInOrderAndChangesFollowPassOrder) {
  const auto result = ContextualASRCorrector::correct(
      lines({{"他在公圆玩"}, {"爸爸妈说我错了吗"}, {"我最近在读《三体》"}, {"三体这本书"}, {"我们去公园"}}));
  EXPECT_EQ(textsOf(result.items),
            (std::vector<std::string>{"他在公园玩", "爸爸妈妈说我错了吗", "我最近在读《三体》", "《三体》这本书",
                                      "我们去公园"}));
  const std::vector<Change> expected = {
      Change(1, QString::fromUtf8("爸爸妈说我错了吗"), QString::fromUtf8("爸爸妈妈说我错了吗")),
      Change(3, QString::fromUtf8("三体这本书"), QString::fromUtf8("《三体》这本书")),
      Change(0, QString::fromUtf8("公圆"), QString::fromUtf8("公园")),
  };
  EXPECT_EQ(result.changes, expected);
  EXPECT_EQ(result.suspectIndices, std::vector<int>{1}) << "the garble was in the input text";
}

TEST_F(ContextualASRCorrectorTest, ItemsKeepCountAndFieldsAndSuspectsPointIntoTheInput) {
  std::vector<SubtitleItem> input = lines({{"王小明"}, {"王小"}, {"铭"}, {"宫廷"}, {"去公亭"}});
  // Set on the item that gets emptied, so that rebuilding it without copying its fields would
  // show.
  input[2].track = 4;
  input[2].isOverlay = true;
  const auto result = ContextualASRCorrector::correct(input);
  // Stops on a wrong count, since the checks below index into the items.
  ASSERT_EQ(result.items.size(), input.size());
  EXPECT_EQ(textsOf(result.items), (std::vector<std::string>{"王小明", "王小明", "", "宫廷", "去公亭"}));
  EXPECT_DOUBLE_EQ(result.items[1].end, input[2].end);
  EXPECT_DOUBLE_EQ(result.items[2].start, input[2].start);
  EXPECT_EQ(result.items[2].track, 4);
  EXPECT_TRUE(result.items[2].isOverlay);
  EXPECT_EQ(result.suspectIndices, std::vector<int>{4});
}

TEST_F(ContextualASRCorrectorTest, NegationsAndNumeralsAreNeverChangedOnTheirOwn) {
  // 不分 sounds much like 部分 in the line before; taking it for a misheard repeat would remove the
  // negation.
  const auto result = ContextualASRCorrector::correct(lines({{"部分"}, {"大家不分"}, {"我没有"}}));
  EXPECT_EQ(textsOf(result.items), (std::vector<std::string>{"部分", "大家不分", "我没有"}));
  EXPECT_TRUE(result.changes.empty());

  const auto cued = ContextualASRCorrector::correct(lines({{"3分之2"}}));
  EXPECT_EQ(textsOf(cued.items), std::vector<std::string>{"3分之2"}) << "a numeral form changes only with its cue";
}

TEST_F(ContextualASRCorrectorTest, SameInputSameResult) {
  const auto items = lines({{"复古潮的Z"}, {"时代的人"}, {"红楼梦、西游记的作者"}, {"我们去公园"}, {"公圆"}});
  const auto first = ContextualASRCorrector::correct(items);
  const auto second = ContextualASRCorrector::correct(items);
  EXPECT_EQ(textsOf(first.items), textsOf(second.items));
  EXPECT_EQ(first.changes, second.changes);
  EXPECT_EQ(first.suspectIndices, second.suspectIndices);
  // Two equally wrong results would pass the comparisons above, so the texts are also checked
  // against literals.
  EXPECT_EQ(textsOf(first.items),
            (std::vector<std::string>{"复古潮的Z", "世代的人", "《红楼梦、西游记》的作者", "我们去公园", "公园"}));
}

// The rule tables are built on first use; callers on several threads at once
// must all see them complete.
TEST_F(ContextualASRCorrectorTest, ConcurrentCallsAgree) {
  const auto items = lines({{"复古潮的Z"}, {"时代的人"}, {"红楼梦、西游记的作者"}, {"我们去公园"}, {"公圆"},
                            {"爸爸妈说我错了吗"}, {"用deepseek写"}, {"用deepsek写"}});
  // Sized before the threads start and not resized afterwards, so the elements stay in place and
  // each thread writes to its own without a lock.
  std::vector<ContextualASRCorrector::Result> results(6);
  std::vector<std::thread> threads;
  // The loop variable must be a reference: with a copy, the closures would write to a variable
  // that is gone after its iteration.
  for (auto& result : results) threads.emplace_back([&] { result = ContextualASRCorrector::correct(items); });
  for (auto& thread : threads) thread.join();
  // Computed after the join on purpose: when this test runs alone, an earlier call would build the
  // rule tables before the threads could meet on their first use.
  const auto reference = ContextualASRCorrector::correct(items);
  for (const auto& result : results) {
    EXPECT_EQ(textsOf(result.items), textsOf(reference.items));
    EXPECT_EQ(result.changes, reference.changes);
    EXPECT_EQ(result.suspectIndices, reference.suspectIndices);
  }
}

}  // namespace
}  // namespace vorlane
