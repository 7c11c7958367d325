// The timeline's interaction canvas as a model: geometry, every gesture and
// its result, the group-move solver and snapping, the feedback it asks to
// draw, the hold of reported positions and the layer's update.

#include "ui/timeline/timeline_canvas_view.h"

#include "core/manual_scheduler.h"

#include <gtest/gtest.h>

#include <variant>

using namespace vorlane;
using namespace std::chrono_literals;
using Mods = TimelineCanvasView::Modifiers;
using Result = TimelineEditResult;

namespace {

QUuid uid(int n) { return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'))); }

TimelineBlock block(int n, int track, double start, double end, QString label = QStringLiteral("line")) {
  TimelineBlock b;
  b.id = uid(n);
  b.track = track;
  b.start = start;
  b.end = end;
  b.label = std::move(label);
  return b;
}

constexpr Mods none{};
constexpr Mods shift{true, false, false};
constexpr Mods command{false, true, false};
constexpr Mods option{false, false, true};

// 100 s over 1000 pt (10 pt a second), three tracks: lane tops 29, 79, 111;
// main-track blocks span y 38-65, track 2 79-106, track 3 111-138.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = std::make_unique<TimelineCanvasView>(scheduler);
    canvas->onRedraw = [this](bool whole) { (whole ? wholeRedraws : visibleRedraws)++; };
    blocks = {block(1, 1, 10, 15, QStringLiteral("第一行\n第二行")), block(2, 1, 20, 30), block(3, 2, 40, 45),
              block(4, 3, 60, 62)};
    apply();
  }

  TimelineCanvasView::LayerModel model() {
    TimelineCanvasView::LayerModel m;
    m.blocks = blocks;
    m.selected = selection;
    m.activeTrack = activeTrack;
    m.trackCount = trackCount;
    m.duration = duration;
    m.width = width;
    m.bilingual = bilingual;
    m.skin = AppSkin::business;
    m.onEdit = [this](const Result& r) { results.push_back(r); };
    return m;
  }
  void apply() { canvas->update(model()); }

  // A press, drag steps and a release; the report of a move or trim comes a
  // turn later.
  void gesture(QPointF from, std::vector<QPointF> path, QPointF to, Mods atPress = none, Mods atRelease = none) {
    canvas->mouseDown(from, atPress);
    for (QPointF p : path) canvas->mouseDragged(p, atPress);
    canvas->mouseDragged(to, atPress);
    canvas->mouseUp(to, atRelease);
    scheduler.runNextTurn();
  }

  template <typename T>
  std::vector<T> reported() const {
    std::vector<T> out;
    for (const Result& r : results) {
      if (const T* v = std::get_if<T>(&r.value)) out.push_back(*v);
    }
    return out;
  }
  static std::map<QUuid, TimelineEditResult::Placement> byID(const Result::Move& move) {
    std::map<QUuid, TimelineEditResult::Placement> out;
    for (const auto& p : move.placements) out[p.id] = p;
    return out;
  }

  ManualScheduler scheduler;
  std::unique_ptr<TimelineCanvasView> canvas;
  std::vector<TimelineBlock> blocks;
  QSet<QUuid> selection;
  int activeTrack = 1;
  int trackCount = 3;
  double duration = 100;
  double width = 1000;
  bool bilingual = false;
  std::vector<Result> results;
  int wholeRedraws = 0;
  int visibleRedraws = 0;
};

TEST(TimelineGeometryTest, LanesBlocksAndTracks) {
  TimelineGeometry g{10, 100, 3, true};
  EXPECT_DOUBLE_EQ(g.pointsPerSecond(), 10);
  EXPECT_EQ(g.lanes(), (std::vector<TimelineGeometry::Lane>{{1, false}, {1, true}, {2, false}, {3, false}}));
  EXPECT_EQ((std::vector<double>{g.laneTop(0), g.laneTop(1), g.laneTop(2), g.laneTop(3)}),
            (std::vector<double>{29, 79, 129, 161}));
  struct Case {
    int track;
    double top;
  };
  for (const Case& c : {Case{1, 38}, Case{2, 129}, Case{3, 161}, Case{0, 29}, Case{4, 29}}) {
    const QRectF r = g.blockRect(block(1, c.track, 2, 4));
    EXPECT_DOUBLE_EQ(r.top(), c.top) << c.track;
    EXPECT_DOUBLE_EQ(r.height(), 27) << c.track;
    EXPECT_DOUBLE_EQ(r.left(), 20) << c.track;
    EXPECT_DOUBLE_EQ(r.width(), 19) << c.track;
  }
  EXPECT_EQ(g.track(10), 1);
  EXPECT_EQ(g.track(126.4), 1);  // the second-language row is track 1
  EXPECT_EQ(g.track(126.5), 2);
  EXPECT_EQ(g.track(158.4), 2);
  EXPECT_EQ(g.track(158.5), 3);
  EXPECT_EQ(g.track(1000), 3);

  g.bilingual = false;
  EXPECT_EQ((std::vector<double>{g.laneTop(0), g.laneTop(1), g.laneTop(2)}), (std::vector<double>{29, 79, 111}));

  // End at or before start is 3 pt wide; no duration counts as 0.01 s.
  EXPECT_DOUBLE_EQ(g.blockRect(block(1, 1, 5, 5)).width(), 3);
  EXPECT_DOUBLE_EQ(g.blockRect(block(1, 1, 5, 4)).width(), 3);
  const TimelineGeometry empty{0, 100, 1, false};
  EXPECT_DOUBLE_EQ(empty.pointsPerSecond(), 10000);
  EXPECT_DOUBLE_EQ(empty.time(-5), 0);
  EXPECT_DOUBLE_EQ(g.time(2000), 200);  // no upper clamp
}

TEST_F(CanvasTest, DraggingMovesTheSelectionOrTheBlockAlone) {
  selection = {uid(1), uid(3)};
  apply();
  // A selected block carries the selection (30 pt right: +3 s).
  gesture({120, 50}, {{125, 50}}, {150, 50});
  ASSERT_EQ(reported<Result::Move>().size(), 1u);
  auto moved = byID(reported<Result::Move>()[0]);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_DOUBLE_EQ(moved[uid(1)].start, 13);
  EXPECT_DOUBLE_EQ(moved[uid(3)].start, 43);
  EXPECT_EQ(moved[uid(3)].track, 2);
  EXPECT_FALSE(reported<Result::Move>()[0].copy);

  // An unselected one moves alone and is selected at the press.
  results.clear();
  canvas->mouseDown({250, 50}, none);
  EXPECT_EQ(canvas->selected(), QSet<QUuid>{uid(2)});
  canvas->mouseDragged({270, 50}, none);
  canvas->mouseUp({270, 50}, none);
  EXPECT_TRUE(results.empty());  // a turn later
  scheduler.runNextTurn();
  ASSERT_EQ(reported<Result::Move>().size(), 1u);
  moved = byID(reported<Result::Move>()[0]);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_DOUBLE_EQ(moved[uid(2)].start, 22);
  EXPECT_DOUBLE_EQ(moved[uid(2)].end, 32);
}

TEST_F(CanvasTest, ClicksWithModifiersLeaveTheSelection) {
  selection = {uid(3)};
  apply();
  for (const Mods& m : {shift, command}) {
    results.clear();
    canvas->mouseDown({250, 50}, m);
    EXPECT_EQ(canvas->selected(), QSet<QUuid>{uid(3)});
    canvas->mouseDragged({251, 50}, m);  // below the drag distance
    canvas->mouseUp({251, 50}, m);
    ASSERT_EQ(reported<Result::Click>().size(), 1u);
    EXPECT_EQ(reported<Result::Click>()[0], (Result::Click{uid(2), m.shift, m.command}));
  }
  // The flags are read at the release.
  results.clear();
  canvas->mouseDown({250, 50}, shift);
  canvas->mouseUp({250, 50}, command);
  EXPECT_EQ(reported<Result::Click>()[0], (Result::Click{uid(2), false, true}));
}

TEST_F(CanvasTest, OptionAtTheReleaseDecidesCopying) {
  struct Case {
    Mods press, release;
    bool copy;
  };
  for (const Case& c : {Case{option, none, false}, Case{none, option, true},
                        Case{none, Mods{false, true, true}, true}}) {
    results.clear();
    gesture({250, 50}, {}, {300, 50}, c.press, c.release);
    ASSERT_EQ(reported<Result::Move>().size(), 1u);
    EXPECT_EQ(reported<Result::Move>()[0].copy, c.copy);
    // A copy leaves its former place unveiled.
    EXPECT_EQ(canvas->pendingMoved().isEmpty(), c.copy);
    apply();
  }
  // No net change, with or without Option: nothing.
  for (const Mods& m : {none, option}) {
    results.clear();
    gesture({250, 50}, {{300, 50}}, {250, 50}, none, m);
    EXPECT_TRUE(results.empty());
  }
}

TEST_F(CanvasTest, TrimsKeepTheirLimitsAndSnapToTheirTrack) {
  // Block 2 (20-30 s, 100 pt) is selected: its 7 pt ends trim.
  selection = {uid(2)};
  blocks.push_back(block(5, 1, 31.05, 35));
  blocks.push_back(block(6, 2, 33, 34));  // another track: no snapping to it
  apply();
  ASSERT_EQ(canvas->blockHit({202, 50})->kind, TimelineCanvasView::DragKind::trimLeft);
  ASSERT_EQ(canvas->blockHit({296, 50})->kind, TimelineCanvasView::DragKind::trimRight);
  ASSERT_EQ(canvas->blockHit({250, 50})->kind, TimelineCanvasView::DragKind::move);
  struct Case {
    const char* name;
    QPointF from, to;
    double start, end;
  };
  for (const Case& c : {
           Case{"left, not shorter than 0.1 s", {201, 50}, {700, 50}, 29.9, 30},
           Case{"left, not before 0", {201, 50}, {-500, 50}, 0, 30},
           Case{"left, snaps to the end before", {201, 50}, {151.4, 50}, 15, 30},
           Case{"left, no snap beyond 0.06 s", {201, 50}, {151.7, 50}, 15.07, 30},
           Case{"right, not past the end", {298, 50}, {5000, 50}, 20, 100},
           Case{"right, not shorter than 0.1 s", {298, 50}, {-500, 50}, 20, 20.1},
           Case{"right, snaps to the next start", {298, 50}, {308, 50}, 20, 31.05},
           Case{"right, not to another track", {298, 50}, {328.3, 50}, 20, 33.03},
       }) {
    SCOPED_TRACE(c.name);
    results.clear();
    gesture(c.from, {}, c.to);
    ASSERT_EQ(reported<Result::Trim>().size(), 1u);
    const auto trim = reported<Result::Trim>()[0];
    EXPECT_EQ(trim.id, uid(2));
    EXPECT_NEAR(trim.start, c.start, 1e-9);
    EXPECT_NEAR(trim.end, c.end, 1e-9);
    apply();
  }
}

TEST(TimelineSolverTest, GroupEdgesTracksAndSnapping) {
  const std::vector<TimelineBlock> blocks = {block(1, 1, 10, 15), block(2, 2, 20, 30), block(3, 1, 40, 45),
                                             block(4, 3, 50, 52)};
  const QSet<QUuid> group = {uid(1), uid(2)};
  const auto solve = [&](int trackDelta, double timeDelta, const QSet<QUuid>& moving) {
    std::map<QUuid, TimelineEditResult::Placement> out;
    for (const auto& p : TimelineCanvasView::solveTimelineGroupMove(blocks, moving, trackDelta, 3, timeDelta, 100))
      out[p.id] = p;
    return out;
  };
  // Left: the earliest end stops at 0.2 s; right: the latest start 0.2 s before the end.
  auto left = solve(0, -50, group);
  EXPECT_DOUBLE_EQ(left[uid(1)].end, 0.2);
  EXPECT_DOUBLE_EQ(left[uid(1)].start, 0);
  EXPECT_DOUBLE_EQ(left[uid(2)].start, 5.2);
  auto right = solve(0, 500, group);
  EXPECT_DOUBLE_EQ(right[uid(2)].start, 99.8);
  EXPECT_DOUBLE_EQ(right[uid(2)].end, 100);
  EXPECT_DOUBLE_EQ(right[uid(1)].start, 89.8);
  // The track shift clamps as a whole and keeps the distances.
  for (int delta : {-5, 5}) {
    auto shifted = solve(delta, 0, group);
    EXPECT_EQ(shifted[uid(2)].track - shifted[uid(1)].track, 1) << delta;
    EXPECT_EQ(shifted[uid(1)].track, delta < 0 ? 1 : 2) << delta;
  }
  // Snapping: only to still blocks' edges, when strictly nearer than 0.06 s.
  EXPECT_NEAR(solve(0, 24.95, {uid(1)})[uid(1)].end, 40, 1e-9);  // end 39.95 -> 40 (0.05)
  EXPECT_NEAR(solve(0, 24.94, {uid(1)})[uid(1)].end, 39.94, 1e-9);  // 0.06 away: no snap
  EXPECT_NEAR(solve(0, 29.97, {uid(1), uid(3)})[uid(1)].start, 39.97, 1e-9);  // block 3 moves too
  EXPECT_TRUE(TimelineCanvasView::solveTimelineGroupMove(blocks, {uid(9)}, 0, 3, 1, 100).empty());

  EXPECT_DOUBLE_EQ(TimelineCanvasView::snapToNearestEdge(5, {}), 5);
  EXPECT_DOUBLE_EQ(TimelineCanvasView::snapToNearestEdge(5, {5.06, 4.94}), 5.06);  // the first on ties
  EXPECT_DOUBLE_EQ(TimelineCanvasView::snapToNearestEdge(5, {5.07}), 5);

  // Main-track blocks squeezed together by an edge go end to end.
  const std::vector<TimelineBlock> tight = {block(1, 1, 90, 95), block(2, 1, 96, 99)};
  const auto squeezed = TimelineCanvasView::solveTimelineGroupMove(tight, {uid(1), uid(2)}, 0, 1, 0, 96);
  ASSERT_EQ(squeezed.size(), 2u);
  EXPECT_DOUBLE_EQ(squeezed[1].start, 95.8);
  EXPECT_GE(squeezed[1].start, squeezed[0].end);
}

TEST_F(CanvasTest, SeekingFromTheRulerAndFromEmptyLanes) {
  activeTrack = 2;
  apply();
  // The ruler seeks at the press on the current track, and on every drag step, past the end too.
  canvas->mouseDown({500, 10}, none);
  EXPECT_EQ(reported<Result::Seek>(), (std::vector<Result::Seek>{{50, 2}}));
  canvas->mouseDragged({600, 10}, none);
  canvas->mouseDragged({1500, 10}, none);
  canvas->mouseUp({1500, 10}, none);
  EXPECT_EQ(reported<Result::Seek>(), (std::vector<Result::Seek>{{50, 2}, {60, 2}, {150, 2}}));

  // Empty lane space seeks at the release, on that lane's track.
  results.clear();
  canvas->mouseDown({800, 120}, none);
  EXPECT_TRUE(results.empty());
  canvas->mouseUp({801, 121}, none);
  EXPECT_EQ(reported<Result::Seek>(), (std::vector<Result::Seek>{{80.1, 3}}));
}

TEST_F(CanvasTest, MarqueeSelectsEitherWayRound) {
  struct Case {
    QPointF from, to;
    Mods release;
    QSet<QUuid> ids;
  };
  for (const Case& c : {Case{{90, 30}, {460, 108}, none, {uid(1), uid(2), uid(3)}},
                        Case{{460, 108}, {90, 30}, command, {uid(1), uid(2), uid(3)}},
                        Case{{500, 30}, {550, 200}, none, {}}}) {
    results.clear();
    gesture(c.from, {}, c.to, none, c.release);
    ASSERT_EQ(reported<Result::Select>().size(), 1u);
    EXPECT_EQ(reported<Result::Select>()[0], (Result::Select{c.ids, c.release.command}));
  }
}

TEST_F(CanvasTest, HitTestPrefersSelectedAndWidensNarrowMainBlocks) {
  blocks = {block(1, 1, 10, 20), block(2, 1, 15, 25), block(3, 1, 40, 40.5), block(4, 1, 42, 50),
            block(5, 1, 60, 60.5)};
  apply();
  EXPECT_EQ(canvas->blockHit({170, 50})->block.id, uid(1));  // the first of two
  selection = {uid(2)};
  apply();
  EXPECT_EQ(canvas->blockHit({170, 50})->block.id, uid(2));  // the selected one
  // Block 3 is 4 pt wide; it is grabbed up to 2 pt before block 4 (at 420 pt).
  EXPECT_EQ(canvas->blockHit({417, 50})->block.id, uid(3));
  EXPECT_EQ(canvas->blockHit({419.5, 50})->block.id, uid(3));  // both, in their order
  EXPECT_EQ(canvas->blockHit({421, 50})->block.id, uid(4));
  // Block 5 has no neighbour: up to 24 pt (plus the 2 pt slop).
  EXPECT_EQ(canvas->blockHit({625, 50})->block.id, uid(5));
  EXPECT_FALSE(canvas->blockHit({627, 50}));
  EXPECT_FALSE(canvas->blockHit({625, 75}));
  // In a bilingual timeline the second-language row grabs the main block too.
  bilingual = true;
  apply();
  EXPECT_EQ(canvas->blockHit({450, 95})->block.id, uid(4));
}

TEST_F(CanvasTest, RightClickReportsOnBlocksOnly) {
  EXPECT_TRUE(canvas->rightMouseDown({400, 90}));
  ASSERT_EQ(reported<Result::ContextMenu>().size(), 1u);
  EXPECT_EQ(reported<Result::ContextMenu>()[0], (Result::ContextMenu{uid(3), QPointF(400, 90)}));
  EXPECT_FALSE(canvas->rightMouseDown({800, 90}));
  EXPECT_TRUE(canvas->selected().isEmpty());
  EXPECT_FALSE(canvas->drag());
}

TEST_F(CanvasTest, FeedbackOfAMoveACopyAndAMarquee) {
  const QRectF all(0, 0, 1000, 200);
  selection = {uid(1)};
  apply();
  canvas->mouseDown({120, 50}, none);
  EXPECT_TRUE(canvas->feedback(all).isEmpty());  // not started yet
  canvas->mouseDragged({220, 95}, none);         // +10 s, one track down
  auto f = canvas->feedback(all);
  ASSERT_EQ(f.ghosts.size(), 1u);
  EXPECT_EQ(f.ghosts[0].block.track, 2);
  EXPECT_TRUE(f.ghosts[0].overlay);
  EXPECT_EQ(f.ghosts[0].label, QStringLiteral("第一行 第二行"));
  EXPECT_EQ(f.veils, (std::vector<QRectF>{QRectF(100, 38, 49, 27)}));
  EXPECT_EQ(f.targetLanes, (std::vector<QRectF>{QRectF(0.75, 79.75, 998.5, 25.5)}));
  // Culled outside the exposed rectangle.
  EXPECT_TRUE(canvas->feedback(QRectF(600, 0, 300, 200)).ghosts.empty());
  canvas->mouseUp({220, 95}, option);
  f = canvas->feedback(all);
  EXPECT_TRUE(f.veils.empty());  // a copy leaves its place unveiled
  EXPECT_EQ(f.ghosts.size(), 1u);
  scheduler.runUntilIdle();

  // A narrow ghost has no label.
  blocks[0].end = 11.2;  // 11 pt
  apply();
  canvas->mouseDown({105, 50}, none);
  canvas->mouseDragged({155, 50}, none);
  f = canvas->feedback(all);
  ASSERT_EQ(f.ghosts.size(), 1u);
  EXPECT_TRUE(f.ghosts[0].label.isEmpty());
  canvas->mouseUp({155, 50}, none);
  scheduler.runUntilIdle();

  canvas->mouseDown({500, 40}, none);
  canvas->mouseDragged({400, 30}, none);
  EXPECT_EQ(canvas->feedback(all).marquee, QRectF(400, 30, 100, 10));
  canvas->mouseUp({400, 30}, none);
}

TEST_F(CanvasTest, HeldPositionsEndAtTheFirstModelChangeOrAfterTheHold) {
  const QRectF all(0, 0, 1000, 200);
  gesture({250, 50}, {}, {300, 50});
  ASSERT_EQ(reported<Result::Move>().size(), 1u);
  EXPECT_EQ(canvas->feedback(all).ghosts.size(), 1u);
  EXPECT_EQ(canvas->feedback(all).veils.size(), 1u);

  // The host refuses (same blocks, the block selected as at the press): the
  // copies stay until the hold ends.
  selection = {uid(2)};
  apply();
  scheduler.advance(1400ms);
  EXPECT_FALSE(canvas->pending().isEmpty());
  const int before = wholeRedraws;
  scheduler.advance(100ms);
  EXPECT_TRUE(canvas->pending().isEmpty());
  EXPECT_EQ(wholeRedraws, before + 1);

  // A model change ends it at once.
  gesture({250, 50}, {}, {300, 50});
  ASSERT_FALSE(canvas->pending().isEmpty());
  blocks[1].start = 25;
  blocks[1].end = 35;
  apply();
  EXPECT_TRUE(canvas->pending().isEmpty());

  // Held positions of a block the host no longer has are not drawn.
  TimelineCanvasView::Positions held;
  held.insert(uid(2), {1, 40, 50});
  held.insert(uid(9), {1, 60, 70});
  canvas->holdAndReport(Result{Result::Trim{uid(9), 60, 70}}, held, true);
  const auto f = canvas->feedback(all);
  ASSERT_EQ(f.ghosts.size(), 1u);
  EXPECT_EQ(f.ghosts[0].block.id, uid(2));
  EXPECT_EQ(f.veils.size(), 1u);
}

TEST_F(CanvasTest, LayerUpdate) {
  // During a drag only the result closure changes.
  canvas->mouseDown({250, 50}, none);
  int other = 0;
  TimelineCanvasView::LayerModel m = model();
  m.blocks.clear();
  m.onEdit = [&](const Result&) { ++other; };
  canvas->update(m);
  EXPECT_EQ(canvas->blocks().size(), 4u);
  canvas->mouseDragged({300, 50}, none);
  canvas->mouseUp({300, 50}, none);
  scheduler.runNextTurn();
  EXPECT_EQ(other, 1);
  EXPECT_TRUE(results.empty());

  // Limits.
  trackCount = 0;
  duration = 0;
  width = 0;
  apply();
  EXPECT_EQ(canvas->geometry(), (TimelineGeometry{0.01, 1, 1, false}));

  // An unchanged model does not redraw.
  const int redraws = wholeRedraws;
  apply();
  apply();
  EXPECT_EQ(wholeRedraws, redraws);
  activeTrack = 2;
  apply();
  EXPECT_EQ(wholeRedraws, redraws + 1);
}

TEST_F(CanvasTest, ReportsAfterTheCanvasIsGoneAreDropped) {
  gesture({250, 50}, {}, {300, 50});
  results.clear();
  canvas->mouseDown({250, 50}, none);
  canvas->mouseDragged({300, 50}, none);
  canvas->mouseUp({300, 50}, none);
  canvas.reset();
  scheduler.advance(2000ms);
  EXPECT_TRUE(results.empty());
}

TEST_F(CanvasTest, CursorZonesOverTheEndsOfSelectedBlocks) {
  blocks.push_back(block(7, 1, 70, 71.5));  // 14 pt: no zones
  selection = {uid(2), uid(7)};
  apply();
  EXPECT_EQ(canvas->cursorZones(), (std::vector<QRectF>{QRectF(200, 38, 7, 27), QRectF(292, 38, 7, 27)}));
}

TEST_F(CanvasTest, HoverCursorOverTheTrimZones) {
  selection = {uid(2)};
  apply();
  EXPECT_EQ(canvas->cursorShape({203, 50}), Qt::SizeHorCursor);
  EXPECT_EQ(canvas->cursorShape({295, 50}), Qt::SizeHorCursor);
  EXPECT_EQ(canvas->cursorShape({250, 50}), Qt::ArrowCursor);
  EXPECT_EQ(canvas->cursorShape({120, 50}), Qt::ArrowCursor);  // not selected
}

TEST(TimelineCanvasInputTest, ModifiersAndAutoscroll) {
  struct Case {
    Qt::KeyboardModifiers qt;
    bool shift, command, option;
  };
  for (const Case& c : {Case{Qt::NoModifier, false, false, false}, Case{Qt::ShiftModifier, true, false, false},
                        Case{Qt::ControlModifier, false, true, false}, Case{Qt::AltModifier, false, false, true},
                        Case{Qt::ControlModifier | Qt::AltModifier, false, true, true},
                        Case{Qt::MetaModifier, false, false, false}}) {
    const Mods m = Mods::fromQt(c.qt);
    EXPECT_EQ(m.shift, c.shift);
    EXPECT_EQ(m.command, c.command);
    EXPECT_EQ(m.option, c.option);
  }
  const QRectF viewport(1000, 0, 800, 200);
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(viewport, {1400, 100}), QPointF(0, 0));
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(viewport, {1010, 100}), QPointF(-14, 0));
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(viewport, {1790, 100}), QPointF(14, 0));
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(viewport, {3000, 100}), QPointF(24, 0));  // bounded
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(viewport, {500, 190}), QPointF(-24, 14));
  EXPECT_EQ(TimelineCanvasView::autoscrollStep(QRectF(0, 0, 40, 40), {1, 1}), QPointF(0, 0));  // too small to tell
}

TEST(TimelinePaletteTest, SkinsChooseThePalette) {
  const auto business = TimelineCanvasView::Palette::forSkin(AppSkin::business);
  const auto forest = TimelineCanvasView::Palette::forSkin(AppSkin::forest);
  const auto mint = TimelineCanvasView::Palette::forSkin(AppSkin::mint);
  EXPECT_DOUBLE_EQ(business.gloss, 0.32);
  EXPECT_DOUBLE_EQ(forest.gloss, 0.18);
  EXPECT_EQ(forest.active, QColor::fromRgbF(0.945f, 0.44f, 0.625f, 1));
  EXPECT_EQ(mint.active, business.active);
  EXPECT_EQ(business.playhead, forest.playhead);
  ASSERT_TRUE(forest.shadow);
  EXPECT_NEAR(forest.shadow->alphaF(), 0.42, 1e-3);
}

}  // namespace
