// The join test of reviewed spans and its text tests.

#include "segmentation/resegmenter/span_joining.h"

#include "resegmenter_fixture.h"

#include <vector>

namespace vorlane {
namespace {

using test::q;
using namespace ReviewedSubtitleResegmenter;
using SpanJoiningTest = test::ResegmenterTest;

// The span ends at 1.0 s; the line starts `pause` seconds later.
bool joins(const char* span, const char* line, const std::vector<TimedWord>& words = {}, double pause = 0.2) {
  // The span ends at 1.0 on the same clock as the word times, so a case's words must be timed
  // around that point. The default pause starts the line at 1.2.
  return shouldJoin(SemanticSpan{q(span), 0, 1.0, 0}, SubtitleItem(q(line), 1.0 + pause, 3), words);
}

TEST_F(SpanJoiningTest, CommonRules) {
  EXPECT_FALSE(joins("", "电影"));
  EXPECT_FALSE(joins("我们喜欢", "  "));
  EXPECT_TRUE(joins("我们喜欢", "电影", {}, 0.8)) << "a pause of 0.8 s is examined";
  EXPECT_FALSE(joins("我们喜欢", "电影", {}, 0.81));
  EXPECT_FALSE(joins("我们先看这个，然后", "但是结果不好")) << "a comma before a contrast opener";
  EXPECT_FALSE(joins("在《电影》中", "，大家都很喜欢"));
  EXPECT_TRUE(joins("我们买了三", "个苹果")) << "an illegal seam";
  // The line starts at 1.1, but the words leave 1.0 s of silence, more than the 0.8 s that
  // confirms a boundary. The join still wins because 三 would lose its measure word 个.
  EXPECT_TRUE(joins("我们买了三", "个苹果", {{q("三"), 0.5, 1.0}, {q("个苹果"), 2.0, 2.5}}, 0.9 - 0.8))
      << "an illegal seam joins whatever the speech says";
  // A location frame joins before the speech is consulted, even when a pause confirms the seam.
  EXPECT_TRUE(joins("在我们的生活中", "他们都很高兴", {{q("生活中"), 0.5, 1.0}, {q("他们"), 2.0, 2.5}}));
  EXPECT_FALSE(joins("这是我昨天买的", "他们都很喜欢")) << "an open 是…的 frame before a line with its own subject";
}

TEST_F(SpanJoiningTest, ConfirmedSeamJoinsOnlyOverARepetition) {
  const auto words = [](const char* second) {
    // The silence from 1.0 to 2.0 confirms the seam in both cases, so only the repeated text can
    // explain the different results.
    return std::vector<TimedWord>{{q("我们今天"), 0.5, 1.0}, {q(second), 2.0, 2.5}};
  };
  EXPECT_TRUE(joins("我们今天", "我们今天去公园", words("我们今天去公园")));
  EXPECT_FALSE(joins("我们今天", "他们明天去公园", words("他们明天去公园")));
}

TEST_F(SpanJoiningTest, UnconfirmedSeam) {
  // The words run on without a pause across the seam.
  const auto words = [](const char* first, const char* second) {
    // The gap is 0.1 s and the words carry no sentence mark, so speech does not confirm the seam
    // and the text rules decide. Callers pass a pause of 0.1 to start the line with the second
    // word.
    return std::vector<TimedWord>{{q(first), 0.5, 1.0}, {q(second), 1.1, 2.5}};
  };
  EXPECT_TRUE(joins("我们喜欢", "电影", words("我们喜欢", "电影"), 0.1)) << "an open ending";
  EXPECT_FALSE(joins("我们都很高兴", "但是他们不去", words("我们都很高兴", "但是他们不去"), 0.1))
      << "a complete clause before a discourse opener";
  EXPECT_FALSE(joins("我们都很高兴", "他们去北京", words("我们都很高兴", "他们去北京"), 0.1))
      << "a complete clause before a line with its own subject";
  EXPECT_TRUE(joins("看完以后，他们", "决定回家", words("看完以后他们", "决定回家"), 0.1)) << "a pronoun subject left behind";
}

TEST_F(SpanJoiningTest, RulesWithoutSpeech) {
  // The span fills 33 columns, marks included, and the line adds 6. The next case drops one
  // character, so the pair brackets the width limit.
  EXPECT_FALSE(joins("苹果、香蕉、橙子、葡萄、柠檬、芒果、西瓜、苹果、香蕉、橙子、葡萄、", "柠檬芒果西瓜"))
      << "39 columns";
  EXPECT_TRUE(joins("苹果、香蕉、橙子、葡萄、柠檬、芒果、西瓜、苹果、香蕉、橙子、葡萄、", "柠檬芒果西"))
      << "38 columns, a weak ending and a short line";
  EXPECT_TRUE(joins("我们喜欢苹果、", "橙子葡萄柠檬芒果")) << "a weak ending before 8 characters";
  EXPECT_FALSE(joins("我们喜欢苹果、", "橙子葡萄柠檬芒果西")) << "9 characters go on to the word-boundary test";
  // The line has only two characters, yet being short does not help it across a full stop as it
  // does after 、.
  EXPECT_FALSE(joins("我们都很高兴。", "他们"));
  EXPECT_TRUE(joins("他们", "去北京"));
  EXPECT_FALSE(joins("他们", "好的")) << "a pronoun before a line of 2 characters";
}

TEST_F(SpanJoiningTest, MeasurePhrase) {
  // The numeral is optional and surrounding spaces are ignored.
  for (const char* text : {"个人", "三个人", "两位", "三十个", " 些 "}) EXPECT_TRUE(opensWithMeasurePhrase(q(text))) << text;
  // Four numerals before 个 are too many, while the two of 三十个 pass. The ordinal 第, a missing
  // measure word and a non-numeral in front fail too.
  for (const char* text : {"一百二十个", "第三个", "三", "", "人个"}) EXPECT_FALSE(opensWithMeasurePhrase(q(text))) << text;
}

TEST_F(SpanJoiningTest, OpeningsAndSubjectsLeftBehind) {
  EXPECT_TRUE(isOpenShiDeFrame(q("这是我昨天买的。")));
  // U+2063 is an invisible separator, so the closing 的 has to be found behind two trailing
  // characters.
  EXPECT_TRUE(isOpenShiDeFrame(q("这是我昨天买的。\u2063")));
  EXPECT_FALSE(isOpenShiDeFrame(q("是的")));
  // Here 的 is followed by its noun, so the frame is not left open.
  EXPECT_FALSE(isOpenShiDeFrame(q("这是我们的电影")));

  EXPECT_TRUE(opensWithOwnSubject(q("我们去北京")));
  EXPECT_FALSE(opensWithOwnSubject(q("我们北京"))) << "no predicate after the pronoun";
  EXPECT_TRUE(opensWithOwnSubject(q("北京很好看"))) << "a place name";
  EXPECT_TRUE(opensWithOwnSubject(q("电影很好看"))) << "a short noun";
  EXPECT_FALSE(opensWithOwnSubject(q("电影"))) << "fewer than 4 characters";
  EXPECT_FALSE(opensWithOwnSubject(q("很好看的")));

  EXPECT_TRUE(opensWithDemonstrativePredicate(q("这个很好看")));
  EXPECT_FALSE(opensWithDemonstrativePredicate(q("这个电影")));

  EXPECT_TRUE(leavesPronounSubjectBehind(q("看完以后，他们"), q("决定回家")));
  EXPECT_FALSE(leavesPronounSubjectBehind(q("他们，看完以后"), q("决定回家")));
  EXPECT_FALSE(leavesPronounSubjectBehind(q("看完以后，他们"), q("电影")));

  EXPECT_TRUE(leavesDemonstrativeSubjectBehind(q("这个电影"), q("好看")));
  // No demonstrative is needed: a noun phrase built with 的 counts as well.
  EXPECT_TRUE(leavesDemonstrativeSubjectBehind(q("我们的电影"), q("好看")));
  // Here 电影 is the object of 看, not a subject waiting for its predicate.
  EXPECT_FALSE(leavesDemonstrativeSubjectBehind(q("看电影"), q("好看")));
  EXPECT_FALSE(leavesDemonstrativeSubjectBehind(q("这个电影"), q("电影")));
}

}  // namespace
}  // namespace vorlane
