// The workbench's side of the timeline: dispatch of the canvas's edits,
// moves and copies across tracks, the block menu, the lanes' own block,
// marquee and overlay gestures, and inserting a line into the list.

#include "ui/workbench/workbench_timeline.h"

#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "workbench_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;
using Kind = ChineseSubtitleReviewView::TimelineDrag::Kind;
using Result = TimelineEditResult;

namespace {

class TimelineEditsTest : public test::WorkbenchTest {
 protected:
  // Main lines 1–2, 3–4, 5–6 (and overlays as given) in `duration` s of media.
  ChineseSubtitleReviewView& openLines(double duration = 10, std::vector<SubtitleItem> overlays = {},
                                       std::vector<SubtitleItem> lines = {}) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(duration);
    if (lines.empty()) lines = {line(u"甲"_s, 1, 2), line(u"乙"_s, 3, 4), line(u"丙"_s, 5, 6)};
    session().setItems(lines);
    session().setOverlayItems(std::move(overlays));
    auto& opened = open();
    timeline_ = std::make_unique<WorkbenchTimeline>(opened);
    timeline_->modifierSource = [this] { return keys_; };
    return opened;
  }
  WorkbenchTimeline& timeline() { return *timeline_; }
  QUuid id(int i) { return view().drafts()[i].id(); }
  QUuid overlayID(int i) { return view().overlayDrafts()[i].id(); }
  const SubtitleReviewDraft& draft(int i) { return view().drafts()[i]; }
  SubtitleReviewAudioPlayer& player() { return *view().audioPlayer(); }
  void edit(Result::Move move) { timeline().handleTimelineEdit({move}); }
  std::size_t undoSteps() { return view().editHistory().undoStack.size(); }
  QStringList titles(const QList<TimelineMenuItem*>& items) {
    QStringList out;
    for (TimelineMenuItem* item : items) out << (item->separator() ? u"—"_s : item->title());
    return out;
  }
  // A lane drag from x0 to x1 (points) at the lane's middle.
  static WorkbenchTimeline::DragValue drag(double x0, double x1) { return {{x0, 20}, {x1, 20}}; }

  std::unique_ptr<WorkbenchTimeline> timeline_;
  Qt::KeyboardModifiers keys_;
};

}  // namespace

TEST(InsertDraft, ClampsTheIndexAndKeepsTranslationsParallel) {
  const SubtitleReviewDrafts lines{SubtitleReviewDraft(u"一"_s, 0, 1), SubtitleReviewDraft(u"二"_s, 1, 2)};
  struct Case {
    qsizetype index;
    std::optional<QStringList> translations;
    int expectedAt;
    std::optional<QStringList> expected;
  };
  const Case cases[] = {
      {9, std::nullopt, 2, std::nullopt},                             // beyond the end appends
      {-3, QStringList{u"a"_s, u"b"_s}, 0, QStringList{u""_s, u"a"_s, u"b"_s}},  // negative goes to the front
      {1, QStringList{u"a"_s}, 1, QStringList{u"a"_s, u""_s, u""_s}},            // shorter padded
      {1, QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 1, QStringList{u"a"_s, u""_s, u"b"_s}},  // longer cut
  };
  for (const Case& c : cases) {
    SubtitleReviewDraft added(u"新"_s, 3, 4);
    added.setTranslationSourceText(u"旧"_s);
    const RemovedDrafts result = insertDraft(added, c.index, lines, c.translations);
    ASSERT_EQ(result.drafts.size(), 3);
    EXPECT_EQ(result.drafts[c.expectedAt].id(), added.id()) << c.index;
    EXPECT_EQ(result.translations, c.expected) << c.index;
    // With translations the line is its own source; without, it has none.
    EXPECT_EQ(result.drafts[c.expectedAt].translationSourceText(),
              c.translations ? std::optional<QString>(u"新"_s) : std::nullopt);
  }
}

TEST_F(TimelineEditsTest, BlocksListMainLinesThenOverlaysWithTheirMarks) {
  openLines(10, {overlayLine(u"叠"_s, 2, 3, 3)});
  view().appeared();
  SubtitleReviewDrafts drafts = view().drafts();
  drafts[1].setCharStyles({CharStyleSpan{}});
  drafts[0].setEnd(3.5);  // overlaps the second line
  view().setDrafts(drafts);
  const std::vector<TimelineBlock> blocks = timeline().timelineBlocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].track, 1);
  EXPECT_FALSE(blocks[0].styled);
  EXPECT_TRUE(blocks[1].styled);
  EXPECT_EQ(blocks[3].track, 3);
  EXPECT_EQ(blocks[3].label, u"叠"_s);
  EXPECT_FALSE(blocks[3].overlapping);
  EXPECT_TRUE(blocks[0].overlapping);
  EXPECT_TRUE(blocks[1].overlapping);
  EXPECT_FALSE(blocks[2].overlapping);
}

TEST_F(TimelineEditsTest, TrimsStayInsideTheirRoom) {
  openLines(10, {overlayLine(u"叠"_s, 2, 3, 2)});
  struct Case {
    int index;
    double start, end;
    double expectedStart, expectedEnd;
  };
  const Case cases[] = {
      {0, -1, 2, 0, 2},       // the first line's start stops at 0
      {1, 3.98, 4, 3.9, 4},   // within 0.1 s of its end: end − 0.1
      {1, 1.5, 4, 2, 4},      // the previous line's end bounds the start
      {1, 3, 5.5, 3, 5},      // the next line's start bounds the end
      {2, 5, 30, 5, 30},      // the last end is not limited here
  };
  for (const Case& c : cases) {
    const SubtitleReviewDrafts before = view().drafts();
    timeline().handleTimelineEdit({Result::Trim{id(c.index), c.start, c.end}});
    EXPECT_DOUBLE_EQ(draft(c.index).start(), c.expectedStart) << c.index << " " << c.start;
    EXPECT_DOUBLE_EQ(draft(c.index).end(), c.expectedEnd) << c.index << " " << c.end;
    view().setDrafts(before);
  }
  // A line already reaching into its neighbour goes no further.
  SubtitleReviewDrafts overlapping = view().drafts();
  overlapping[1].setStart(1.5);
  view().setDrafts(overlapping);
  timeline().handleTimelineEdit({Result::Trim{id(1), 1.2, 4}});
  EXPECT_DOUBLE_EQ(draft(1).start(), 1.5);
  ASSERT_TRUE(session().reviewDraftItems());
  EXPECT_DOUBLE_EQ((*session().reviewDraftItems())[1].start, 1.5);

  // An overlay trim is taken as given and does not withdraw the confirmation.
  session().setChineseConfirmed(true);
  timeline().handleTimelineEdit({Result::Trim{overlayID(0), 0.5, 9}});
  EXPECT_DOUBLE_EQ(view().overlayDrafts()[0].start(), 0.5);
  EXPECT_DOUBLE_EQ(view().overlayDrafts()[0].end(), 9);
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_DOUBLE_EQ(session().overlayItems()[0].end, 9);
}

TEST_F(TimelineEditsTest, MarqueesClicksAndSeeks) {
  openLines(10, {overlayLine(u"叠一"_s, 2, 3, 2), overlayLine(u"叠二"_s, 7, 8, 3)});
  view().setSelection({id(0), id(1)}, id(0));

  timeline().handleTimelineEdit({Result::Select{{}, false}});
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
  EXPECT_FALSE(view().selectedSubtitleID());

  timeline().handleTimelineEdit({Result::Select{{overlayID(1), overlayID(0)}, false}});
  EXPECT_EQ(view().selectedOverlayID(), overlayID(0));

  timeline().handleTimelineEdit({Result::Select{{id(2), id(1)}, false}});
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(1), id(2)}));
  EXPECT_EQ(view().selectedSubtitleID(), id(1));
  timeline().handleTimelineEdit({Result::Select{{id(0)}, true}});
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 3);
  EXPECT_EQ(view().selectedSubtitleID(), id(0));

  // Ctrl toggles without moving the focus; on the only selected line it empties.
  timeline().handleTimelineEdit({Result::Click{id(1), false, true}});
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(0), id(2)}));
  EXPECT_EQ(view().selectedSubtitleID(), id(0));
  view().setSelection({id(2)}, id(2));
  timeline().handleTimelineEdit({Result::Click{id(2), false, true}});
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
  EXPECT_EQ(view().selectedSubtitleID(), id(2));

  // Shift wins over Ctrl: a range from the focus.
  view().setSelection({id(0)}, id(0));
  timeline().handleTimelineEdit({Result::Click{id(2), true, true}});
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 3);
  EXPECT_EQ(view().selectedSubtitleID(), id(0));

  // A plain click focuses the line; an overlay click selects it and its track.
  timeline().handleTimelineEdit({Result::Click{id(1), false, false}});
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(view().selectedSubtitleID(), id(1));
  timeline().handleTimelineEdit({Result::Click{overlayID(1), true, false}});
  EXPECT_EQ(view().selectedOverlayID(), overlayID(1));
  EXPECT_EQ(view().activeTrack(), 3);

  // A seek chooses the lane's track and drops the overlay selection.
  timeline().handleTimelineEdit({Result::Seek{4.5, 2}});
  EXPECT_EQ(view().activeTrack(), 2);
  EXPECT_FALSE(view().selectedOverlayID());
  EXPECT_DOUBLE_EQ(player().clock()->time(), 4.5);

  // Within 0.001 s it seeks without republishing the clock.
  QSignalSpy published(player().clock(), &PlaybackClock::timeChanged);
  const std::size_t seeks = backend_.last().seeks.size();
  timeline().handleTimelineEdit({Result::Seek{4.5005, 1}});
  EXPECT_EQ(published.count(), 0);
  EXPECT_EQ(backend_.last().seeks.size(), seeks + 1);
}

TEST_F(TimelineEditsTest, ASeekWithoutAKnownDurationStaysNearTheStart) {
  openLines(0);
  timeline().handleTimelineEdit({Result::Seek{5, 1}});
  EXPECT_DOUBLE_EQ(player().clock()->time(), 0.01);
  timeline().handleTimelineEdit({Result::Seek{0.004, 1}});
  EXPECT_DOUBLE_EQ(player().clock()->time(), 0.004);
  timeline().handleTimelineEdit({Result::Seek{-2, 1}});
  EXPECT_DOUBLE_EQ(player().clock()->time(), 0);
}

TEST_F(TimelineEditsTest, MovesAlongTheMainTrackKeepTheLineAndItsTranslation) {
  openLines(10);
  session().setEnglish(QStringList{u"A"_s, u"B"_s, u"C"_s});
  session().setChineseConfirmed(true);
  const QUuid first = id(0);
  const int source = draft(0).sourceIndex();
  edit({{{first, 1, 5.5, 6.5}}, false});
  // Re-sorted after the line starting at 5, with its id, index and translation.
  ASSERT_EQ(view().drafts().size(), 3);
  EXPECT_EQ(id(2), first);
  EXPECT_EQ(draft(2).sourceIndex(), source);
  EXPECT_DOUBLE_EQ(draft(2).start(), 5.5);
  EXPECT_EQ(*session().english(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{first});
  EXPECT_EQ(view().activeTrack(), 1);
  EXPECT_EQ(undoSteps(), 1u);
  // Staged on the next turn.
  EXPECT_FALSE(session().reviewDraftItems() && (*session().reviewDraftItems())[2].start == 5.5);
  scheduler_.runNextTurn();
  ASSERT_TRUE(session().reviewDraftItems());
  EXPECT_DOUBLE_EQ((*session().reviewDraftItems())[2].start, 5.5);

  // A copy at the same time lands right after its line, new and untranslated.
  session().setChineseConfirmed(true);
  edit({{{id(1), 1, 5, 6}}, true});
  ASSERT_EQ(view().drafts().size(), 4);
  EXPECT_NE(id(2), id(1));
  EXPECT_EQ(draft(2).text(), u"丙"_s);
  EXPECT_EQ(draft(2).sourceIndex(), -1);
  EXPECT_EQ(session().english()->at(2), u""_s);
  EXPECT_EQ(session().english()->at(1), u"C"_s);
  EXPECT_FALSE(session().chineseConfirmed());  // a copy onto the main track counts
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(2)});
}

TEST_F(TimelineEditsTest, MovesBetweenTracks) {
  openLines(10, {overlayLine(u"叠"_s, 7, 8, 2)});
  session().setEnglish(QStringList{u"A"_s, u"B"_s, u"C"_s});
  session().setChineseConfirmed(true);
  const QUuid overlay = overlayID(0);

  // Overlay to overlay keeps the id and leaves the confirmation.
  edit({{{overlay, 3, 7.5, 8.5}}, false});
  EXPECT_EQ(overlayID(0), overlay);
  EXPECT_EQ(view().overlayDrafts()[0].track(), 3);
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_EQ(view().selectedOverlayID(), overlay);
  EXPECT_EQ(view().activeTrack(), 3);

  // Main to overlay: a new id, gone from the main track with its translation.
  const QUuid second = id(1);
  edit({{{second, 2, 20, 21}}, false});
  EXPECT_EQ(view().drafts().size(), 2);
  EXPECT_EQ(*session().english(), (QStringList{u"A"_s, u"C"_s}));
  ASSERT_EQ(view().overlayDrafts().size(), 2);
  const SubtitleReviewDraft& moved = view().overlayDrafts()[1];
  EXPECT_NE(moved.id(), second);
  EXPECT_EQ(moved.track(), 2);
  EXPECT_DOUBLE_EQ(moved.start(), 20);  // overlays have no end limit
  EXPECT_FALSE(session().chineseConfirmed());

  // Overlay to main: a new id, past the end pulled back, no length → 0.1 s.
  edit({{{overlay, 1, 9.98, 9.0}}, false});
  ASSERT_EQ(view().drafts().size(), 3);
  EXPECT_NE(id(2), overlay);
  EXPECT_DOUBLE_EQ(draft(2).start(), 9.9);
  EXPECT_DOUBLE_EQ(draft(2).end(), 10);
  EXPECT_EQ(draft(2).track(), SubtitleReviewDraft::kMainTrack);
  EXPECT_EQ(session().english()->size(), 3);
  EXPECT_EQ(session().english()->at(2), u""_s);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(2)});
  EXPECT_FALSE(view().selectedOverlayID());
  EXPECT_EQ(view().activeTrack(), 1);

  // Several entries: the placed main lines are selected, focus on the first.
  edit({{{id(0), 1, 4, 5}, {id(1), 1, 0, 1}, {view().overlayDrafts()[0].id(), 3, 1, 2}}, false});
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 2);
  EXPECT_EQ(view().selectedSubtitleID(), id(0));
  EXPECT_DOUBLE_EQ(draft(0).start(), 0);

  // Every move is one undo step.
  EXPECT_EQ(undoSteps(), 4u);
  view().undo();
  EXPECT_EQ(view().overlayDrafts()[0].track(), 2);
}

TEST_F(TimelineEditsTest, BlockMenuActsOnTheRightLines) {
  openLines(10, {overlayLine(u"叠"_s, 7, 8, 2)});
  view().setSelection({id(0), id(1)}, id(0));
  QSignalSpy requested(&timeline(), &WorkbenchTimeline::blockMenuRequested);
  timeline().handleTimelineEdit({Result::ContextMenu{id(2), {40, 50}}});
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested[0][0].toPointF(), QPointF(40, 50));

  // Unselected: the line alone; the own track is not a move target, but a copy one.
  QList<TimelineMenuItem*> menu = timeline().blockMenuItems();
  EXPECT_EQ(titles(menu), (QStringList{u"移到字幕轨 2"_s, u"移到字幕轨 3"_s, u"—"_s, u"复制到主字幕轨"_s,
                                       u"复制到字幕轨 2"_s, u"复制到字幕轨 3"_s, u"—"_s, u"删除"_s}));
  menu[1]->run();
  EXPECT_EQ(view().drafts().size(), 2);
  EXPECT_EQ(view().overlayDrafts().size(), 2);
  EXPECT_EQ(view().overlayDrafts()[1].track(), 3);

  // Selected: the whole selection.
  view().setSelection({id(0), id(1)}, id(0));
  menu = timeline().timelineBlockMenu(id(1));
  menu[4]->run();  // 复制到字幕轨 2
  EXPECT_EQ(view().overlayDrafts().size(), 4);
  EXPECT_EQ(view().drafts().size(), 2);

  // An overlay: alone, its own track left out of the moves, deletion too.
  const QUuid overlay = overlayID(0);
  menu = timeline().timelineBlockMenu(overlay);
  EXPECT_EQ(titles(menu).mid(0, 2), (QStringList{u"移到主字幕轨"_s, u"移到字幕轨 3"_s}));
  menu.back()->run();
  EXPECT_EQ(view().overlayDrafts().size(), 3);
  EXPECT_EQ(view().drafts().size(), 2);
  for (const SubtitleReviewDraft& line : view().overlayDrafts()) EXPECT_NE(line.id(), overlay);

  // Deleting a selected main line deletes the selection (one line must remain).
  view().setSelection({id(0)}, id(0));
  timeline().timelineBlockMenu(id(0)).back()->run();
  EXPECT_EQ(view().drafts().size(), 1);
}

TEST_F(TimelineEditsTest, LaneMarqueeSelectsByTime) {
  openLines(10);
  const double D = 10, W = 1000;  // 100 pt a second
  view().setSelection({id(2)}, id(2));
  // A press inside a line's time starts nothing, but a click there seeks.
  timeline().laneMarqueeChanged(drag(150, 450), false, D, W);
  EXPECT_FALSE(timeline().timelineMarqueeStartX());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(2)});
  timeline().laneMarqueeEnded(drag(150, 151), D, W);
  EXPECT_DOUBLE_EQ(player().clock()->time(), 1.51);

  // Both bounds are inclusive: a sweep ending on a line's end or start catches it.
  timeline().laneMarqueeChanged(drag(250, 200), false, D, W);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(0)});
  EXPECT_EQ(view().selectedSubtitleID(), id(0));
  timeline().laneMarqueeChanged(drag(250, 300), false, D, W);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(timeline().timelineMarqueeCurrentX(), 300);
  // The other lane's drags do not move this marquee; narrowing releases.
  timeline().laneMarqueeChanged(drag(250, 900), true, D, W);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  timeline().laneMarqueeChanged(drag(250, 260), false, D, W);
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
  EXPECT_FALSE(view().selectedSubtitleID());
  timeline().laneMarqueeChanged(drag(250, 100), false, D, W);
  timeline().laneMarqueeEnded(drag(250, 100), D, W);
  EXPECT_FALSE(timeline().timelineMarqueeStartX());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(0)});

  // With Ctrl the selection stays under the sweep.
  keys_ = Qt::ControlModifier;
  timeline().laneMarqueeChanged(drag(700, 900), true, D, W);
  EXPECT_TRUE(timeline().timelineMarqueeSecondary());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(0)});
  timeline().laneMarqueeChanged(drag(700, 480), true, D, W);
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(0), id(2)}));
  timeline().laneMarqueeEnded(drag(700, 480), D, W);
  // Without it an empty press clears the selection at once.
  keys_ = {};
  timeline().laneMarqueeChanged(drag(700, 700), false, D, W);
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
}

TEST_F(TimelineEditsTest, LaneBlockTapsSelect) {
  openLines(10);
  timeline().blockTapped(draft(1));
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(view().selectedSubtitleID(), id(1));
  keys_ = Qt::ControlModifier;
  timeline().blockTapped(draft(2));
  EXPECT_EQ(view().selectedSubtitleIDs(), (QSet<QUuid>{id(1), id(2)}));
  EXPECT_EQ(view().selectedSubtitleID(), id(2));
  timeline().blockTapped(draft(2));  // the focused one goes: focus to the first still selected
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(view().selectedSubtitleID(), id(1));
  keys_ = Qt::ShiftModifier | Qt::ControlModifier;
  timeline().blockTapped(draft(0));
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 2);
  EXPECT_EQ(view().selectedSubtitleID(), id(1));
}

TEST_F(TimelineEditsTest, LaneBlockMovesAreBoundedAndSnap) {
  // 1–2, 3–4, 5–6, 8–9 in 10 s; W 1000 pt: 100 pt a second.
  openLines(10, {}, {line(u"甲"_s, 1, 2), line(u"乙"_s, 3, 4), line(u"丙"_s, 5, 6), line(u"丁"_s, 8, 9)});
  const double D = 10, W = 1000;
  session().setChineseConfirmed(true);
  view().setSelection({id(0)}, id(0));

  // Dragging an unselected line selects it alone; it stops at its neighbour (touching).
  timeline().blockMoveChanged(drag(300, 200), draft(1), D, W);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_DOUBLE_EQ(draft(1).start(), 2);
  timeline().blockMoveChanged(drag(300, 100), draft(1), D, W);
  EXPECT_DOUBLE_EQ(draft(1).start(), 2);
  // Within 0.06 s of a fixed edge it snaps; 0.1 s away it does not.
  timeline().blockMoveChanged(drag(300, 395), draft(1), D, W);
  EXPECT_NEAR(draft(1).end(), 5, 1e-12);
  timeline().blockMoveChanged(drag(300, 310), draft(1), D, W);
  EXPECT_NEAR(draft(1).start(), 3.1, 1e-12);
  // Nothing reaches the session until the gesture ends; then one undo step.
  EXPECT_DOUBLE_EQ((*session().reviewDraftItems())[1].start, 3);
  timeline().finishBlockDrag(draft(1));
  EXPECT_NEAR((*session().reviewDraftItems())[1].start, 3.1, 1e-12);
  EXPECT_NEAR(player().clock()->time(), 3.1, 1e-12);
  EXPECT_FALSE(timeline().timelineDrag());
  EXPECT_EQ(undoSteps(), 1u);
  view().undo();
  EXPECT_DOUBLE_EQ(draft(1).start(), 3);

  // A group containing the first line cannot pass 0; the last cannot pass the end.
  view().setSelection({id(0), id(1)}, id(0));
  timeline().blockMoveChanged(drag(100, -400), draft(0), D, W);
  EXPECT_DOUBLE_EQ(draft(0).start(), 0);
  EXPECT_DOUBLE_EQ(draft(1).start(), 2);
  timeline().finishBlockDrag(draft(0));
  view().setSelection({id(2), id(3)}, id(2));
  timeline().blockMoveChanged(drag(500, 900), draft(2), D, W);
  EXPECT_DOUBLE_EQ(draft(3).end(), 10);
  EXPECT_DOUBLE_EQ(draft(2).start(), 6);
  timeline().finishBlockDrag(draft(2));

  // Between two fixed lines with no room: it stays.
  SubtitleReviewDrafts tight = view().drafts();
  tight[1].setStart(0.5);  // over both neighbours
  tight[1].setEnd(6.5);
  view().setDrafts(tight);
  view().setSelection({id(1)}, id(1));
  timeline().blockMoveChanged(drag(300, 320), draft(1), D, W);
  EXPECT_DOUBLE_EQ(draft(1).start(), 0.5);
  EXPECT_EQ(timeline().timelineGroupDeltaRange(), (std::pair{0.0, 0.0}));
  timeline().finishBlockDrag(draft(1));
}

TEST_F(TimelineEditsTest, LaneTrimsCarryLinkedEdgesOnlyWithAlt) {
  openLines(10, {}, {line(u"甲"_s, 1, 2), line(u"乙"_s, 2, 3), line(u"丙"_s, 5, 6)});
  const double D = 10, W = 1000;
  view().setSelection({id(1)}, id(1));
  timeline().applyBlockDrag(draft(1), drag(200, 175), Kind::trimStart, D, W);
  EXPECT_NEAR(draft(1).start(), 2.0, 1e-9);  // stops at the neighbour
  EXPECT_DOUBLE_EQ(draft(0).end(), 2);
  timeline().finishBlockDrag(draft(1));
  view().undo();

  keys_ = Qt::ControlModifier | Qt::AltModifier;
  timeline().applyBlockDrag(draft(1), drag(200, 150), Kind::trimStart, D, W);
  EXPECT_TRUE(timeline().timelineTimingLinks()->previous);
  EXPECT_NEAR(draft(1).start(), 1.5, 1e-9);
  EXPECT_NEAR(draft(0).end(), 1.5, 1e-9);
  timeline().finishBlockDrag(draft(1));
  // Alt on a move carries nothing.
  timeline().blockMoveChanged(drag(200, 250), draft(2), D, W);
  EXPECT_DOUBLE_EQ(draft(2).start(), 5.5);
  EXPECT_DOUBLE_EQ(draft(1).end(), 3);
  timeline().finishBlockDrag(draft(2));

  // The trim's end side, and a line that goes mid-gesture ends it quietly.
  keys_ = {};
  const SubtitleReviewDraft last = draft(2);
  timeline().applyBlockDrag(last, drag(600, 700), Kind::trimEnd, D, W);
  EXPECT_NEAR(draft(2).end(), 7.5, 1e-12);
  SubtitleReviewDrafts without = view().drafts();
  without.removeLast();
  view().setDrafts(without);
  const auto staged = session().reviewDraftItems();
  timeline().applyBlockDrag(last, drag(600, 800), Kind::trimEnd, D, W);
  timeline().finishBlockDrag(last);
  EXPECT_FALSE(timeline().timelineDrag());
  EXPECT_EQ(session().reviewDraftItems(), staged);
  EXPECT_EQ(view().drafts().size(), 2);
}

TEST_F(TimelineEditsTest, OverlayLaneDragsAndTrims) {
  openLines(0, {overlayLine(u"叠"_s, 4, 6, 2)});
  const double scale = 100;
  session().setChineseConfirmed(true);
  const SubtitleReviewDraft overlay = view().overlayDrafts()[0];
  // Without a duration a move reaches the end it had + 60 s.
  timeline().overlayDragChanged(overlay, 0, drag(400, 99000), scale);
  EXPECT_EQ(view().selectedOverlayID(), overlay.id());
  EXPECT_DOUBLE_EQ(view().overlayDrafts()[0].start(), 64);
  EXPECT_DOUBLE_EQ(view().overlayDrafts()[0].end(), 66);
  timeline().overlayDragChanged(overlay, 0, drag(400, -5000), scale);
  EXPECT_DOUBLE_EQ(view().overlayDrafts()[0].start(), 0);
  EXPECT_EQ(session().overlayItems()[0].start, 4);  // the session waits for the end
  timeline().overlayDragEnded();
  EXPECT_EQ(session().overlayItems()[0].start, 0);
  EXPECT_TRUE(session().chineseConfirmed());

  // Trims keep 0.2 s; starts stay ≥ 0; each new gesture is one step.
  const SubtitleReviewDraft moved = view().overlayDrafts()[0];
  timeline().overlayDragChanged(moved, 2, drag(200, -800), scale);
  EXPECT_NEAR(view().overlayDrafts()[0].end(), 0.2, 1e-9);
  timeline().overlayDragEnded();
  const SubtitleReviewDraft trimmed = view().overlayDrafts()[0];
  timeline().overlayDragChanged(trimmed, 1, drag(0, 500), scale);
  EXPECT_NEAR(view().overlayDrafts()[0].start(), 0, 1e-9);
  timeline().overlayDragEnded();
  EXPECT_EQ(undoSteps(), 3u);
}

TEST_F(TimelineEditsTest, OverlaysMoveBackIntoMainTrackGaps) {
  openLines(10, {overlayLine(u"同起"_s, 3, 4.5, 2), overlayLine(u"里面"_s, 3.2, 3.8, 2),
                 overlayLine(u"最后"_s, 6.5, 7.5, 3), overlayLine(u"最前"_s, 0.2, 1.5, 2)});
  session().setEnglish(QStringList{u"A"_s, u"B"_s, u"C"_s});
  session().setChineseConfirmed(true);

  auto named = [this](const QString& text) {
    for (const auto& overlay : view().overlayDrafts())
      if (overlay.text() == text) return overlay.id();
    return QUuid();
  };
  // Inside a main line: refused with the message and a beep.
  const QUuid inside = named(u"里面"_s);
  timeline().moveOverlayDraftToMainTrack(inside);
  EXPECT_EQ(session().errorMessage(), u"这条字幕和主字幕轨的时间重叠，请先挪到主字幕之间的空隙再移回"_s);
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(view().overlayDrafts().size(), 4);
  EXPECT_TRUE(session().chineseConfirmed());

  // Starting where a main line starts: after it, raised to its end.
  timeline().moveOverlayDraftToMainTrack(named(u"同起"_s));
  ASSERT_EQ(view().drafts().size(), 4);
  EXPECT_EQ(draft(2).text(), u"同起"_s);
  EXPECT_DOUBLE_EQ(draft(2).start(), 4);
  EXPECT_DOUBLE_EQ(draft(2).end(), 4.5);
  EXPECT_EQ(session().english()->size(), 4);
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(2)});
  EXPECT_EQ(view().activeTrack(), 1);

  // After the last line the end stays; before the first the start stays.
  const QUuid first = named(u"最前"_s);
  timeline().moveOverlayDraftToMainTrack(named(u"最后"_s));
  EXPECT_DOUBLE_EQ(view().drafts().back().start(), 6.5);
  EXPECT_DOUBLE_EQ(view().drafts().back().end(), 7.5);
  timeline().moveOverlayDraftToMainTrack(first);
  EXPECT_DOUBLE_EQ(draft(0).start(), 0.2);
  EXPECT_DOUBLE_EQ(draft(0).end(), 1);
  EXPECT_EQ(view().overlayDrafts().size(), 1);

  // A vanished line is ignored.
  timeline().moveOverlayDraftToMainTrack(QUuid::createUuid());
  EXPECT_EQ(beeper_.beeps, 1);
}

TEST_F(TimelineEditsTest, OverlayMenuOffersTheOtherOverlayTracks) {
  openLines(10, {overlayLine(u"叠"_s, 7, 8, 2)});
  ASSERT_EQ(view().extraTrackCount(), 2);
  QList<TimelineMenuItem*> menu = timeline().overlayBlockMenu(view().overlayDrafts()[0]);
  EXPECT_EQ(titles(menu), (QStringList{u"移回主字幕轨"_s, u"移到字幕轨 3"_s, u"—"_s, u"删除"_s}));
  menu[1]->run();
  EXPECT_EQ(view().overlayDrafts()[0].track(), 3);
  EXPECT_EQ(view().activeTrack(), 3);
  EXPECT_EQ(session().overlayItems()[0].track, 3);
  view().selectOverlayDraft(overlayID(0));
  timeline().overlayBlockMenu(view().overlayDrafts()[0]).back()->run();
  EXPECT_TRUE(view().overlayDrafts().isEmpty());
  // Redo removing the selected overlay again drops the selection.
  view().undo();
  view().selectOverlayDraft(overlayID(0));
  view().redo();
  EXPECT_FALSE(view().selectedOverlayID());
  EXPECT_EQ(TimelineLanesPainter::overlayBlockHelp(2, 4503, std::nan(""), u"词"_s),
            u"字幕轨 2 · 75:03–00:00  词（右键可换轨或删除）"_s);
}
