// Joined edges between neighbouring lines, the room a line may take, and
// retiming inside it with joined edges carried along.

#include "ui/timeline/timing_boundary_links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vorlane;

namespace {

struct Line {
  double s = 0, e = 0;
  double start() const { return s; }
  double end() const { return e; }
  void setStart(double v) { s = v; }
  void setEnd(double v) { e = v; }
  bool operator==(const Line&) const = default;
};
using Lines = std::vector<Line>;

// A 1.0–2.0, B 2.05–3.0, C 3.5–4.0.
Lines abc() { return {{1.0, 2.0}, {2.05, 3.0}, {3.5, 4.0}}; }

constexpr SubtitleTimingBoundaryLinks kNone{false, false};
constexpr SubtitleTimingBoundaryLinks kBoth{true, true};

}  // namespace

TEST(TimingBoundaryLinks, GapsAndOverlapsThatJoin) {
  struct Case {
    double nextStart;
    bool linked;
  };
  for (const Case c : {Case{2.05, true}, Case{2.2, false}, Case{2.1, true}, Case{2.1001, false}, Case{1.9995, true},
                       Case{1.998, false}, Case{2.0, true}}) {
    const Lines lines{{1.0, 2.0}, {c.nextStart, 3.0}};
    EXPECT_EQ(detectTimingBoundaryLinks(lines, 1).previous, c.linked) << c.nextStart;
    EXPECT_EQ(detectTimingBoundaryLinks(lines, 0).next, c.linked) << c.nextStart;
    EXPECT_FALSE(detectTimingBoundaryLinks(lines, 0).previous);
    EXPECT_FALSE(detectTimingBoundaryLinks(lines, 1).next);
  }
  EXPECT_EQ(detectTimingBoundaryLinks(abc(), 7), kNone);
}

TEST(TimingBoundaryLinks, BoundsFollowTheLinks) {
  EXPECT_EQ(timingBounds(abc(), 1, kNone, 10), (SubtitleTimingBounds{2.0, 3.5}));
  const auto linked = timingBounds(abc(), 1, kBoth, 10);
  ASSERT_TRUE(linked);
  EXPECT_DOUBLE_EQ(linked->lower, 1.08);
  EXPECT_DOUBLE_EQ(linked->upper, 3.92);  // C may shrink to 0.08 s
  EXPECT_EQ(timingBounds(abc(), 0, kNone, 10), (SubtitleTimingBounds{0, 2.05}));
  EXPECT_EQ(timingBounds(abc(), 2, kNone, 10), (SubtitleTimingBounds{3.0, 10}));
  EXPECT_EQ(timingBounds(abc(), 2, kNone, 0), (SubtitleTimingBounds{3.0, 4.0}));  // unknown duration: the latest end
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Lines& bad : {Lines{{1, 1}}, Lines{{2, 1}}, Lines{{nan, 1}}, Lines{{0, INFINITY}}})
    EXPECT_FALSE(timingBounds(bad, 0, kNone, 10));
  EXPECT_FALSE(timingBounds(abc(), -1, kNone, 10));
  EXPECT_FALSE(timingBounds(abc(), 2, kNone, 2.9));  // the media ends before the room starts
}

TEST(TimingBoundaryLinks, RetimingStopsAtNeighboursOrCarriesThem) {
  const Lines lines = abc();
  Lines unlinked = retimeDraft(lines, 1, 1.5, std::nullopt, 10, kNone);
  EXPECT_DOUBLE_EQ(unlinked[1].s, 2.0);
  EXPECT_EQ(unlinked[0], lines[0]);

  Lines linked = retimeDraft(lines, 1, 1.5, std::nullopt, 10, SubtitleTimingBoundaryLinks{true, false});
  EXPECT_DOUBLE_EQ(linked[1].s, 1.5);
  EXPECT_DOUBLE_EQ(linked[0].e, 1.5);
  EXPECT_EQ(linked[2], lines[2]);

  // Detected links when none are given: B's start is joined (gap 0.05).
  EXPECT_DOUBLE_EQ(retimeDraft(lines, 1, 1.5, std::nullopt, 10)[0].e, 1.5);

  // An end joined to the next line carries its start.
  const Lines touching{{1, 2}, {2, 3}};
  const Lines later = retimeDraft(touching, 0, std::nullopt, 2.5, 10, kBoth);
  EXPECT_DOUBLE_EQ(later[0].e, 2.5);
  EXPECT_DOUBLE_EQ(later[1].s, 2.5);
}

TEST(TimingBoundaryLinks, MinimumLengthAndLimits) {
  // A 0.05 s line keeps 0.05 s, not 0.08 s.
  const Lines shortLine{{1.0, 1.05}};
  const Lines moved = retimeDraft(shortLine, 0, 1.2, std::nullopt, 10);
  EXPECT_NEAR(moved[0].e - moved[0].s, 0.05, 1e-9);

  // The start handle onto the end (the view reports end − 0.05): 0.08 s wins.
  const Lines one{{1.0, 2.0}};
  const Lines squeezed = retimeDraft(one, 0, 1.95, 2.0, 10);
  EXPECT_DOUBLE_EQ(squeezed[0].s, 1.92);
  EXPECT_DOUBLE_EQ(squeezed[0].e, 2.0);

  // The last line stops at the duration.
  EXPECT_DOUBLE_EQ(retimeDraft(abc(), 2, std::nullopt, 12.0, 10)[2].e, 10);
  // Unknown duration: the request itself widens the room.
  EXPECT_DOUBLE_EQ(retimeDraft(abc(), 2, std::nullopt, 12.0, 0)[2].e, 12);

  // Too little room, bad requests and missing lines: unchanged.
  const Lines roomy{{1.0, 2.0}, {2.0, 2.5}, {2.52, 3.0}};
  EXPECT_EQ(retimeDraft(roomy, 1, 2.1, 2.2, 10, kNone)[1], (Line{2.1, 2.2}));
  const Lines cramped{{1.0, 2.0}, {2.0, 2.1}, {2.05, 3.0}};      // room 0.05 < 0.08
  EXPECT_EQ(retimeDraft(cramped, 1, 2.0, 2.05, 10, kNone), cramped);
  EXPECT_EQ(retimeDraft(abc(), 1, std::numeric_limits<double>::quiet_NaN(), std::nullopt, 10), abc());
  EXPECT_EQ(retimeDraft(abc(), 3, 1.0, 2.0, 10), abc());
}
