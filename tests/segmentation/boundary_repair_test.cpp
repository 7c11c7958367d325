// Repair of the boundaries between adjacent reviewed lines.

#include "segmentation/resegmenter/boundary_repair.h"

#include "resegmenter_fixture.h"

#include <string>
#include <vector>

namespace vorlane {
namespace {

using test::q;
using ReviewedSubtitleResegmenter::repairAdjacentBoundaries;
using BoundaryRepairTest = test::ResegmenterTest;

// Gives adjacent subtitle lines to repairAdjacentBoundaries and compares the texts and times that
// come back. The tables of phrases go through repaired, which fixes the times and passes no words,
// and texts, which joins the result with bars. Shifted times, skipped pairs and a confirming pause
// have tests of their own, and the last test calls the splitting functions directly. The expected
// times are rounded decimals of computed doubles, hence this tolerance.
constexpr double kTolerance = 1e-9;

// Two lines, [0, 2] and [2, 4], repaired without words.
std::vector<SubtitleItem> repaired(const char* prev, const char* next) {
  // The lines touch at 2 s, so no gap stops a repair, and without words there is no pause to
  // confirm the boundary: the texts alone decide.
  return repairAdjacentBoundaries({SubtitleItem(q(prev), 0, 2), SubtitleItem(q(next), 2, 4)}, {}, false, {});
}

std::string texts(const std::vector<SubtitleItem>& items) {
  std::string out;
  for (const SubtitleItem& item : items) out += (out.empty() ? "" : "|") + item.text.toStdString();
  return out;
}

TEST_F(BoundaryRepairTest, MovesMisplacedPhrases) {
  struct Case {
    const char* name;
    const char* prev;
    const char* next;
    const char* expected;
  };
  // Repairs stand beside near misses. A duration phrase moves when 7 characters stay behind, not
  // when 5 do. A list member gets its 、 in front when it moves: 橙子 and 西瓜、 become 橙子、西瓜. The
  // widths in the names are those of the joined line: 19 characters plus 、西瓜 make 22 and pass,
  // while the added x makes 22.5 and blocks the move. The comma before a moved preposition or
  // pronoun is dropped.
  const Case cases[] = {
      {"duration phrase", "我们一起走过了日复一日", "我们都很高兴", "我们一起走过了|日复一日我们都很高兴"},
      {"duration phrase alone", "日复一日", "我们都很高兴", "日复一日|我们都很高兴"},
      {"duration phrase after 5 characters", "我们走过了日复一日", "我们都很高兴", "我们走过了日复一日|我们都很高兴"},
      {"enumeration member", "苹果、香蕉、橙子", "西瓜、我们都很喜欢吃", "苹果、香蕉、橙子、西瓜|我们都很喜欢吃"},
      {"member of 9 characters", "苹果、香蕉、橙子", "西瓜西瓜西瓜西瓜西、我们都很喜欢吃",
       "苹果、香蕉、橙子|西瓜西瓜西瓜西瓜西、我们都很喜欢吃"},
      {"member with a comma", "苹果、香蕉、橙子", "西瓜，葡萄、我们都很喜欢吃", "苹果、香蕉、橙子|西瓜，葡萄、我们都很喜欢吃"},
      {"previous line of width 22", "苹果、香蕉、橙子、葡萄、柠檬、芒果、桃", "西瓜、我们都很喜欢吃",
       "苹果、香蕉、橙子、葡萄、柠檬、芒果、桃、西瓜|我们都很喜欢吃"},
      {"previous line of width 22.5", "苹果、香蕉、橙子、葡萄、柠檬、芒果、桃x", "西瓜、我们都很喜欢吃",
       "苹果、香蕉、橙子、葡萄、柠檬、芒果、桃x|西瓜、我们都很喜欢吃"},
      {"particle lead to a clause mark", "这是我们", "的书，我们都很喜欢", "这是我们的书，|我们都很喜欢"},
      {"particle exemption", "这是我们", "的确很好", "这是我们|的确很好"},
      {"particle lead to a function word", "这是我们", "的新版本也很好用", "这是我们的新版本|也很好用"},
      {"function word right after the particle", "这是我们", "的是我们的书", "这是我们|的是我们的书"},
      {"particle lead after a short line", "这是", "的书，我们都很喜欢", "这是|的书，我们都很喜欢"},
      {"dangling preposition", "我们明天，在", "北京见面", "我们明天|在北京见面"},
      {"only the last comma counts", "我们明天，在北京，在", "上海见面", "我们明天，在北京|在上海见面"},
      {"preposition after a short head", "很好，在", "北京见面", "很好，在|北京见面"},
      {"dangling pronoun", "我们走吧，他们", "去北京", "我们走吧|他们去北京"},
      {"pronoun before no predicate", "我们走吧，他们", "北京", "我们走吧，他们|北京"},
      {"trailing connective", "我们今天很高兴但是", "明天要走", "我们今天很高兴|但是明天要走"},
      {"connective after 5 characters", "今天很高兴但是", "明天要走", "今天很高兴但是|明天要走"},
      {"sentence mark", "我们一起走过了日复一日？", "我们都很高兴", "我们一起走过了日复一日？|我们都很高兴"},
      {"semicolon", "我们明天，在；", "北京见面", "我们明天，在；|北京见面"},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(repaired(c.prev, c.next)), c.expected) << c.name;
}

// The order of the repairs matters because each works on what the one before it left. An early
// move can remove the trigger of a later one, as in the first pair, or create it, as in the
// second, where 的书， reaches the head of the line once 西瓜、 has gone.
TEST_F(BoundaryRepairTest, RepairsChainOnOnePair) {
  // Once the duration phrase has moved, the next line no longer starts with its particle.
  EXPECT_EQ(texts(repaired("我们一起走过了日复一日", "的书，我们都很喜欢")), "我们一起走过了|日复一日的书，我们都很喜欢");
  EXPECT_EQ(texts(repaired("苹果、香蕉、橙子", "西瓜、的书，我们都很喜欢吃")),
            "苹果、香蕉、橙子、西瓜的书，|我们都很喜欢吃")
      << "the enumeration member, then the particle lead";
}

// Text that moves down to the next line pulls the boundary back, and text taken up from it pushes
// the boundary forward. Both lines get the same new time.
TEST_F(BoundaryRepairTest, TimesMoveByTheRepairFactor) {
  {
    // 4 of 11 characters leave a 2.2 s line: min(0.35 * 2.2, 2.2 * 4 / 11) = 0.77 s.
    const auto out = repairAdjacentBoundaries(
        {SubtitleItem(q("我们一起走过了日复一日"), 0, 2.2), SubtitleItem(q("我们都很高兴"), 2.2, 4)}, {}, false, {});
    // The share by characters would be 0.8 s, so the 0.35 factor decides: 2.2 - 0.77 = 1.43.
    EXPECT_NEAR(out[0].end, 1.43, kTolerance);
    EXPECT_NEAR(out[1].start, 1.43, kTolerance);
    EXPECT_NEAR(out[1].end, 4, kTolerance);
  }
  {
    // 3 of 10 characters leave a 2 s line: min(0.4 * 2, 2 * 3 / 10) = 0.6 s.
    const auto out = repairAdjacentBoundaries(
        {SubtitleItem(q("苹果、香蕉、橙子"), 0, 1.8), SubtitleItem(q("西瓜、我们都很喜欢吃"), 2, 4)}, {}, false, {});
    // The shift counts from the next line's start, 2 + 0.6, and not from the previous end at 1.8,
    // so the gap of 0.2 s closes.
    EXPECT_NEAR(out[0].end, 2.6, kTolerance);
    EXPECT_NEAR(out[1].start, 2.6, kTolerance);
  }
  {
    // The pronoun: min(0.18 * 2, 0.35) = 0.35 s.
    const auto out =
        repairAdjacentBoundaries({SubtitleItem(q("我们走吧，他们"), 0, 2), SubtitleItem(q("去北京"), 2.1, 4)}, {}, false, {});
    // The product is 0.36, so the cap applies, counted from the previous line's end: 2 - 0.35 =
    // 1.65. The next line starts there too, which closes the gap of 0.1 s.
    EXPECT_NEAR(out[0].end, 1.65, kTolerance);
    EXPECT_NEAR(out[1].start, 1.65, kTolerance);
  }
  {
    // An inverted line: no shift, but its end is clamped to its start.
    const auto out = repairAdjacentBoundaries(
        {SubtitleItem(q("我们今天很高兴但是"), 2, 1.8), SubtitleItem(q("明天要走"), 2, 4)}, {}, false, {});
    EXPECT_EQ(texts(out), "我们今天很高兴|但是明天要走");
    // The line's length is -0.2 s, so there is no time to share out, yet the text still moves.
    // Raising the end from 1.8 to 2 keeps the line from ending before it starts.
    EXPECT_NEAR(out[0].end, 2, kTolerance);
    EXPECT_NEAR(out[1].start, 2, kTolerance);
  }
}

TEST_F(BoundaryRepairTest, WhichPairsAreVisited) {
  const auto line = [](const char* text, double start, double end) { return SubtitleItem(q(text), start, end); };
  EXPECT_TRUE(repairAdjacentBoundaries({}, {}, false, {}).empty());
  EXPECT_EQ(texts(repairAdjacentBoundaries({line(" 我们明天，在 ", 0, 1)}, {}, false, {})), " 我们明天，在 ");
  // With the third argument true the pair is left alone, although the same texts are repaired when
  // it is false.
  EXPECT_EQ(texts(repairAdjacentBoundaries({line("我们明天，在", 0, 1), line("北京见面", 1, 2)}, {}, true, {})),
            "我们明天，在|北京见面");
  // 1, 1.5 and their difference are exact in binary, so this case sits right on the limit and
  // rounding does not decide it.
  EXPECT_EQ(texts(repairAdjacentBoundaries({line("我们明天，在", 0, 1), line("北京见面", 1.5, 2)}, {}, false, {})),
            "我们明天|在北京见面")
      << "a gap of 0.5 s";
  EXPECT_EQ(texts(repairAdjacentBoundaries({line("我们明天，在", 0, 1), line("北京见面", 1.51, 2)}, {}, false, {})),
            "我们明天，在|北京见面")
      << "a gap of 0.51 s";

  // Index 1 protects its boundary with line 2 only.
  const std::vector<SubtitleItem> three = {line("我们明天，在", 0, 1), line("北京见面，在", 1, 2), line("上海吃饭", 2, 3)};
  EXPECT_EQ(texts(repairAdjacentBoundaries(three, {}, false, {1})), "我们明天|在北京见面，在|上海吃饭");

  // An untouched line keeps its untrimmed text and every other field.
  SubtitleItem styled = line(" 我们都很高兴 ", 0, 1);
  styled.track = 3;
  styled.isOverlay = true;
  const auto out = repairAdjacentBoundaries({styled, line("他们", 1, 2)}, {}, false, {});
  EXPECT_EQ(out[0].text, styled.text);
  const auto moved = repairAdjacentBoundaries({line("我们明天，在", 0, 1), styled}, {}, false, {});
  EXPECT_EQ(moved[1].text, q("在我们都很高兴")) << "a repaired line gets the trimmed texts";
  EXPECT_EQ(moved[1].track, 3);
  EXPECT_TRUE(moved[1].isOverlay);
}

TEST_F(BoundaryRepairTest, ConfirmedBoundaryStays) {
  // A pause of a second between the words confirms the boundary.
  const std::vector<TimedWord> words = {{q("我们明天在"), 0, 1}, {q("北京见面"), 2, 3}};
  // The lines are 0.2 s apart, within the limit of 0.5 s, and these texts are repaired when no
  // words are given, so it is the pause that holds the boundary.
  EXPECT_EQ(texts(repairAdjacentBoundaries({SubtitleItem(q("我们明天，在"), 0, 1), SubtitleItem(q("北京见面"), 1.2, 3)},
                                           words, false, {})),
            "我们明天，在|北京见面");
}

TEST_F(BoundaryRepairTest, TextOperations) {
  using namespace ReviewedSubtitleResegmenter;
  EXPECT_EQ(splitTrailingTimePhrase(q("我们一起走过了日复一日")), std::make_optional(std::make_pair(q("我们一起走过了"), q("日复一日"))));
  EXPECT_EQ(splitTrailingTimePhrase(q("这些年我们一直以来")), std::nullopt) << "a head of 5 characters";
  // Neither a clause mark nor a function word follows 的书, so nothing shows where the phrase would
  // end.
  EXPECT_EQ(leadingParticlePhrase(q("的书")), std::nullopt);
  EXPECT_EQ(leadingParticlePhrase(q("地方很大，")), std::nullopt);
  EXPECT_EQ(leadingParticlePhrase(q("得很快也很好")), std::make_optional(q("得很快")));
  // Two characters before the comma are enough for a pronoun and one is not. A preposition after
  // two, as in 很好，在, stays where it is.
  EXPECT_EQ(splitDanglingPronoun(q("好的，他们")), std::make_optional(std::make_pair(q("好的"), q("他们"))));
  EXPECT_EQ(splitDanglingPronoun(q("好，他们")), std::nullopt);
  // A full stop separates the head as a comma does; the mark and the spaces around 在 are dropped
  // from both parts.
  EXPECT_EQ(splitDanglingPreposition(q("我们明天。 在 ")), std::make_optional(std::make_pair(q("我们明天"), q("在"))));
  EXPECT_EQ(enumerationContinuation(q("苹果、香蕉、橙子吧"), q("西瓜、我们都很喜欢吃")), std::nullopt) << "a closing cadence";
  EXPECT_EQ(enumerationContinuation(q("苹果、香蕉"), q("西瓜、我们都很喜欢吃")), std::nullopt) << "one 、";
  EXPECT_EQ(enumerationContinuation(q("苹果、香蕉、橙子"), q("西瓜、很好")), std::nullopt) << "a rest of 2 characters";
}

}  // namespace
}  // namespace vorlane
