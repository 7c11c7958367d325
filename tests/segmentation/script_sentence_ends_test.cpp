// Boundaries between reviewed lines that fall on a sentence end of the script.

#include "segmentation/resegmenter/script_sentence_ends.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vorlane {
namespace {

std::set<int> ends(std::initializer_list<const char*> lines, const char* script) {
  std::vector<SubtitleItem> items;
  double t = 0;
  for (const char* text : lines) {
    items.emplace_back(QString::fromUtf8(text), t, t + 1);
    t += 1;
  }
  return ReviewedSubtitleResegmenter::scriptSentenceEndIndices(items, QString::fromUtf8(script));
}

using Set = std::set<int>;

TEST(ScriptSentenceEnds, NothingWithoutSentenceEnds) {
  EXPECT_EQ(ends({"今天天气很好", "我们去公园"}, ""), Set{});
  EXPECT_EQ(ends({"今天天气很好", "我们去公园"}, "。今天天气很好，我们去公园"), Set{})
      << "a mark before the first letter adds nothing";
  EXPECT_EQ(ends({}, "今天天气很好。"), Set{});
}

TEST(ScriptSentenceEnds, ExactPath) {
  const char* script = "今天天气很好。我们去公园吧！然后回家";
  EXPECT_EQ(ends({"今天天气，", "很好", "我们 去", "公园吧", "然后回家"}, script), (Set{1, 3}))
      << "other punctuation and spaces; a boundary inside a sentence is not protected";
  EXPECT_EQ(ends({"Hello World", "good night"}, "hello world! Good Night."), Set{0}) << "letter case";
  EXPECT_EQ(ends({"Hello World", "good night"}, "hello world. Good Night."), Set{}) << "an ASCII full stop ends no sentence";
  EXPECT_EQ(ends({"第一行", "第二行", "第三行"}, "第一行\n第二行\n【备注】第三行"), (Set{0, 1})) << "script line breaks";
  EXPECT_EQ(ends({"今天很好", "……", "我们走"}, "今天很好。我们走"), (Set{0, 1}))
      << "a line without letters shares its neighbour's position";
  EXPECT_EQ(ends({"今天很好", "我们走"}, "今天很好。我们走。"), Set{0}) << "the boundary after the last line is never reported";
  EXPECT_EQ(ends({"第一句", "第二句"}, "第一句）第二句"), Set{0}) << "a closing bracket ends a sentence";
  EXPECT_EQ(ends({"今天很好", "我们走"}, "今天很好；；我们走"), Set{0});
}

TEST(ScriptSentenceEnds, TraditionalAndSimplifiedMatchExactly) {
  EXPECT_EQ(ends({"今天天氣很好", "我們去公園"}, "今天天气很好。我们去公园"), Set{0});
  EXPECT_EQ(ends({"今天天气很好", "我们去公园"}, "今天天氣很好。我們去公園"), Set{0});
}

TEST(ScriptSentenceEnds, FuzzyPath) {
  // The lines leave out 今天的, so the letters differ from the script's.
  EXPECT_EQ(ends({"大家好", "欢迎收看", "节目"}, "大家好。欢迎收看今天的节目。"), Set{0})
      << "found once with an end at the join / not found";
  EXPECT_EQ(ends({"大家好", "欢迎收看", "节目"}, "大家好。欢迎收看今天的节目。大家好欢迎收看。"), Set{})
      << "a second occurrence without an end at the join";
  EXPECT_EQ(ends({"大家好", "？？", "欢迎收看", "节目"}, "大家好。欢迎收看今天的节目。"), Set{})
      << "a line without letters protects neither boundary";
  EXPECT_EQ(ends({"大家好", "欢迎收看", "大家好", "欢迎收看"}, "大家好。欢迎收看今天的节目。"), (Set{0, 2}))
      << "repeated pairs give the same answer";
  // An ideograph outside the Basic Multilingual Plane takes two UTF-16 units.
  EXPECT_EQ(ends({"𠀀好", "你们", "再见"}, "𠀀好。你们来了。再见"), Set{0});
  EXPECT_EQ(ends({"好", "你们来了再见"}, "好"), Set{}) << "a script shorter than the pair";
}

}  // namespace
}  // namespace vorlane
