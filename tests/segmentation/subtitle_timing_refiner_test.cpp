/*
 * Checks how SubtitleTimingRefiner::refine adjusts the start and end times of a list of subtitle
 * lines. Each test builds its lines from literal times, calls the static function and compares
 * single times of the result, so the tests share no state. Together they pin the lengthening of
 * short lines into free time around them, the repair of overlapping or inverted times and the
 * optional gap between neighbours.
 */
#include "segmentation/segmenter/subtitle_timing_refiner.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

SubtitleItem line(const char* text, double start, double end) { return SubtitleItem(QString::fromUtf8(text), start, end); }

constexpr double kTolerance = 1e-9;

TEST(SubtitleTimingRefiner, LengthensAfterFirstThenBefore) {
  // The middle line lasts 0.3 s and is to last 0.72 s, so 0.42 s are missing. The neighbours are
  // seconds away and limit neither side.
  const auto out = SubtitleTimingRefiner::refine({line("前面", 0, 1), line("你好", 10, 10.3), line("后面", 20, 21)});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1].end, 10.3 + 0.273, kTolerance) << "0.65 of the 0.42 s needed after the line";
  EXPECT_NEAR(out[1].start, 10 - 0.147, kTolerance) << "the rest before it";
  EXPECT_NEAR(out[1].end - out[1].start, 0.72, kTolerance);
  EXPECT_EQ(out[1].text, QStringLiteral("你好"));
}

TEST(SubtitleTimingRefiner, ReadingSpeedIsCappedAndLongLinesStay) {
  // 108 columns need 9 s at 12 columns per second; the rule asks for 7 s at most.
  const QString text(108, QChar(0x4E00));
  const auto out =
      SubtitleTimingRefiner::refine({SubtitleItem(text, 0, 2), SubtitleItem(text, 100, 110), line("后面", 200, 201)});
  EXPECT_NEAR(out[0].end - out[0].start, 7.0, kTolerance);
  EXPECT_NEAR(out[1].start, 100, kTolerance) << "a longer line is never shortened";
  EXPECT_NEAR(out[1].end, 110, kTolerance);
}

TEST(SubtitleTimingRefiner, SqueezedLineKeepsItsTimes) {
  // The neighbours touch the 0.2 s line on both sides, so there is no free time to take.
  const auto out = SubtitleTimingRefiner::refine({line("前面的话", 0, 5), line("你好", 5, 5.2), line("后面的话", 5.2, 10)});
  EXPECT_NEAR(out[1].start, 5, kTolerance);
  EXPECT_NEAR(out[1].end, 5.2, kTolerance);
}

TEST(SubtitleTimingRefiner, OverlapsAndInvertedLinesComeOutOrdered) {
  // The second line starts before the first ends and ends before that.
  const auto out = SubtitleTimingRefiner::refine({line("第一行的字", 0, 3), line("第二行的字", 2, 2.5)});
  EXPECT_NEAR(out[1].start, out[0].end, kTolerance) << "moved to the previous end";
  EXPECT_GT(out[1].end, out[1].start);

  // The second start moves from 1 to 8, past its own end at 1.5, so the end has to move too. The
  // 42 s free before the third line are not used to lengthen it.
  const auto swallowed = SubtitleTimingRefiner::refine({line("很长很长的第一行", 0, 8), line("短", 1, 1.5), line("后", 50, 51)});
  EXPECT_NEAR(swallowed[1].start, 8, kTolerance);
  EXPECT_NEAR(swallowed[1].end, 8.01, kTolerance) << "nothing left: 0.01 s";

  // A first line that ends before it starts, against a close neighbour.
  const auto inverted = SubtitleTimingRefiner::refine({line("倒过来的第一行", 5, 4), line("下一行", 5.2, 6)});
  EXPECT_GT(inverted[0].end, inverted[0].start) << "the first line gets a positive duration too";
}

TEST(SubtitleTimingRefiner, LastLineReachesItsWantedDuration) {
  // The line before leaves no room, so everything goes after the end.
  const auto out = SubtitleTimingRefiner::refine({line("前面", 0, 10), line("你好", 10, 10.1)});
  EXPECT_NEAR(out[1].start, 10, kTolerance);
  // 0.72 - 0.1 = 0.62 s are missing, and 10.1 + 0.62 = 10.72; no later line limits the growth.
  EXPECT_NEAR(out[1].end, 10.72, kTolerance);

  const auto single = SubtitleTimingRefiner::refine({line("你好", 3, 3.1)});
  EXPECT_NEAR(single[0].end - single[0].start, 0.72, kTolerance);
}

TEST(SubtitleTimingRefiner, MinimumGapAndEmptyInput) {
  EXPECT_TRUE(SubtitleTimingRefiner::refine({}).empty());
  SubtitleTimingRefiner::Options options;
  options.minimumGap = 0.1;
  const auto out = SubtitleTimingRefiner::refine({line("第一行的字", 0, 2), line("第二行的字", 2, 4)}, options);
  // The lines touch at 2, and the gap is made by moving the later start while its end stays at 4.
  EXPECT_NEAR(out[1].start, 2.1, kTolerance);
  EXPECT_NEAR(out[1].end, 4, kTolerance);
}

}  // namespace
}  // namespace vorlane
