// The lanes' numbers: duration, widths and scale at a zoom, ruler ticks,
// block and face geometry, time labels.

#include "ui/timeline/timeline_lane_layout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlane;
using namespace Qt::StringLiterals;

TEST(TimelineLaneLayout, WidthFollowsZoomUpToTheCap) {
  struct Case {
    std::optional<double> lastEnd;
    double player, container, zoom;
    bool fits;
    double D, Wf, W;
  };
  const Case cases[] = {
      {std::nullopt, 0, 916, 1, false, 0.01, 900, 900},    // nothing yet: D = 0.01, W = Wf
      {std::nullopt, 300, 916, 1, false, 300, 900, 3600},  // 12 pt a second
      {120, 300, 916, 4, false, 300, 900, 14400},          // 48 pt a second
      {400, 300, 916, 0.5, false, 400, 900, 2400},         // the last line's end reaches past the media
      {3000, 0, 916, 1, false, 3000, 900, 36000},          // 50 minutes at zoom 1 reach the cap
      {std::nullopt, 7200, 916, 4, false, 7200, 900, 36000},
      {std::nullopt, 7200, 916, 4, true, 7200, 900, 900},  // fitted: the zoom is not applied
      {std::nullopt, 0, 10, 1, false, 0.01, 1, 1},
  };
  for (const Case& c : cases) {
    const auto layout = TimelineLaneLayout::make(c.lastEnd, c.player, c.container, c.zoom, c.fits);
    EXPECT_DOUBLE_EQ(layout.duration, c.D);
    EXPECT_DOUBLE_EQ(layout.fitWidth, c.Wf);
    EXPECT_DOUBLE_EQ(layout.width, c.W);
    EXPECT_DOUBLE_EQ(layout.scale, c.W / c.D);
  }
}

TEST(TimelineLaneLayout, TicksStepAndEndAtTheTimelineEnd) {
  auto layout = [](double D, double W) {
    TimelineLaneLayout l;
    l.duration = D;
    l.width = l.fitWidth = W;
    l.scale = W / D;
    return l;
  };
  EXPECT_EQ(layout(600, 7200).tickStep(), 10);
  EXPECT_EQ(layout(86, 8600).tickStep(), 1);
  EXPECT_EQ(layout(86, 86).tickStep(), 120);
  EXPECT_EQ(layout(7200, 36000).tickStep(), 30);
  EXPECT_EQ(layout(7200, 900).tickStep(), 1200);
  EXPECT_EQ(layout(36000, 900).tickStep(), 1800);

  // No lines and no duration: two ticks, both 00:00.
  const auto empty = TimelineLaneLayout::make(std::nullopt, 0, 916, 1, false);
  const auto two = empty.ticks(0, 1500);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].label, u"00:00"_s);
  EXPECT_EQ(two[1].label, u"00:00"_s);

  // 125 s over 1500 pt: every 10 s, the last one at the end with D's label,
  // its label 44 pt inside.
  const auto ticks = layout(125, 1500).ticks(0, 1500);
  ASSERT_EQ(ticks.size(), 14u);
  EXPECT_EQ(ticks[1].label, u"00:10"_s);
  EXPECT_DOUBLE_EQ(ticks.back().time, 125);
  EXPECT_DOUBLE_EQ(ticks.back().x, 1500);
  EXPECT_DOUBLE_EQ(ticks.back().labelX, 1456);
  EXPECT_EQ(ticks.back().label, u"02:05"_s);
  EXPECT_DOUBLE_EQ(ticks.front().labelX, 4);

  // Only the ticks near the window: [2000, 3500] widened to [1250, 4250].
  const auto window = layout(3000, 36000).ticks(2000, 3500);
  EXPECT_EQ(window.front().index, static_cast<int>(std::floor(1250 / 12.0 / 10)));
  EXPECT_EQ(window.back().index, static_cast<int>(std::ceil(4250 / 12.0 / 10)));
}

TEST(TimelineLaneLayout, ATickWhoseLabelWouldMeetTheEndLabelIsLeftOut) {
  // Labels 36 pt wide; the end label stands 44 pt inside the end.
  const auto width = [](const QString&) { return 36.0; };
  struct Case {
    double D, W;
    QString lastBeforeEnd;  // the label before the end label
  };
  const Case cases[] = {
      {22.8, 1000, u"00:20"_s},  // 00:22 at 964.9 would be pushed onto the end label at 956
      {22.8, 1300, u"00:20"_s},  // 00:22 at 1254.4, 1.6 pt before it
      {22.8, 2000, u"00:21"_s},  // every second: 00:22 at 1929.8 still meets it
      {27.9, 1300, u"00:24"_s},  // 00:26 at 1211.5 would end 8.5 pt before it
      {20, 1000, u"00:18"_s},    // the last step ends at D: nothing to leave out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W);
    const auto layout = TimelineLaneLayout::make(c.D, 0, c.W + 16, 1, true);
    const auto ticks = layout.ticks(0, c.W, width);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.back().label, timelineTimeLabel(c.D));
    EXPECT_DOUBLE_EQ(ticks.back().labelX, c.W - 44);
    EXPECT_EQ(ticks[ticks.size() - 2].label, c.lastBeforeEnd);
    for (std::size_t i = 0; i + 1 < ticks.size(); ++i)
      EXPECT_GE(ticks[i + 1].labelX - (ticks[i].labelX + 36), TimelineLaneLayout::labelGap) << ticks[i].label.toStdString();
  }
  // Unmeasured, every tick stands.
  const auto plain = TimelineLaneLayout::make(22.8, 0, 1016, 1, true).ticks(0, 1000);
  EXPECT_EQ(plain[plain.size() - 2].label, u"00:22"_s);
  // A ruler too narrow for two labels keeps only the end one.
  const auto narrow = TimelineLaneLayout::make(22.8, 0, 56, 1, true).ticks(0, 40, width);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow.front().label, u"00:22"_s);
}

TEST(TimelineLaneLayout, FacesWidenButStopBeforeTheNextLine) {
  TimelineLaneLayout l;
  l.duration = 100;
  l.width = 1000;
  l.scale = 10;
  auto block = l.mainBlock(5, 5.5, 20);
  EXPECT_DOUBLE_EQ(block.x, 50);
  EXPECT_DOUBLE_EQ(block.width, 4);
  EXPECT_DOUBLE_EQ(block.faceWidth, 24);
  EXPECT_DOUBLE_EQ(l.mainBlock(5, 5.5, 6).faceWidth, 8);  // 2 pt before the next start
  block = l.mainBlock(5, 5, std::nullopt);                  // no length: still 3 pt
  EXPECT_DOUBLE_EQ(block.width, 3);
  EXPECT_DOUBLE_EQ(block.faceWidth, 24);
  EXPECT_DOUBLE_EQ(l.mainBlock(10, 20, 11).faceWidth, 99);  // never narrower than its body
  EXPECT_DOUBLE_EQ(l.mainBlock(99.9, 99.95, std::nullopt).faceWidth, 1);  // not past the end
  EXPECT_DOUBLE_EQ(l.overlayBlock(5, 5.2).width, 6);
  block = l.overlayBlock(200, 210);
  EXPECT_DOUBLE_EQ(block.x, 1000);
  EXPECT_DOUBLE_EQ(block.width, 6);
}

TEST(TimelineLaneLayout, LabelsAndRows) {
  EXPECT_EQ(twoDigitText(0), u"00"_s);
  EXPECT_EQ(twoDigitText(10), u"10"_s);
  EXPECT_EQ(twoDigitText(125), u"125"_s);
  EXPECT_EQ(timelineTimeLabel(4503), u"75:03"_s);
  EXPECT_EQ(timelineTimeLabel(59.99), u"00:59"_s);
  EXPECT_EQ(timelineTimeLabel(std::nan("")), u"00:00"_s);
  EXPECT_EQ(timelineTimeLabel(INFINITY), u"00:00"_s);
  // The interaction layer's pitches: 29, 79 (translation), then 32 per overlay lane.
  EXPECT_DOUBLE_EQ(TimelineLaneLayout::mainLaneTop(), 29);
  EXPECT_DOUBLE_EQ(TimelineLaneLayout::overlayLaneTop(2, true), 129);
  EXPECT_DOUBLE_EQ(TimelineLaneLayout::overlayLaneTop(3, true), 161);
  EXPECT_DOUBLE_EQ(TimelineLaneLayout::overlayLaneTop(2, false), 79);
  EXPECT_DOUBLE_EQ(TimelineLaneLayout::contentHeight(2, false), 79 + 64 + 18);
}
