// The timeline header's commands (adding lines and tracks, shifting lines,
// selection and the overlap jump), adding a line at the playhead, and the
// zoom.

#include "ui/workbench/workbench_timeline.h"

#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "workbench_test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;

namespace {

class TimelineCommandsTest : public test::WorkbenchTest {
 protected:
  ChineseSubtitleReviewView& openLines(double duration, std::vector<SubtitleItem> lines,
                                       std::vector<SubtitleItem> overlays = {}) {
    if (duration > 0) {
      session().setMediaURL(u"/media/clip.mp4"_s);
      session().mediaInfo = MediaProbe::Info(duration);
    }
    session().setItems(std::move(lines));
    session().setOverlayItems(std::move(overlays));
    auto& opened = open();
    timeline_ = std::make_unique<WorkbenchTimeline>(opened);
    return opened;
  }
  WorkbenchTimeline& timeline() { return *timeline_; }
  SubtitleReviewAudioPlayer& player() { return *view().audioPlayer(); }
  const SubtitleReviewDraft& draft(int i) { return view().drafts()[i]; }
  QUuid id(int i) { return view().drafts()[i].id(); }
  void at(double t) { player().publishClockTime(t); }
  struct Span {
    double start, end;
  };
  std::vector<Span> spans(const SubtitleReviewDrafts& drafts) {
    std::vector<Span> out;
    for (const auto& d : drafts) out.push_back({d.start(), d.end()});
    return out;
  }
  void expectSpans(const SubtitleReviewDrafts& drafts, std::vector<Span> expected) {
    ASSERT_EQ(drafts.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(drafts[i].start(), expected[i].start, 1e-9) << "line " << i;
      EXPECT_NEAR(drafts[i].end(), expected[i].end, 1e-9) << "line " << i;
    }
  }

  std::unique_ptr<WorkbenchTimeline> timeline_;
};

SubtitleReviewDrafts lines(std::initializer_list<std::pair<double, double>> spans) {
  SubtitleReviewDrafts out;
  for (const auto& [start, end] : spans) out.append(SubtitleReviewDraft(u"句"_s, start, end));
  return out;
}

}  // namespace

TEST(TimelineShiftedDrafts, KeepsLinesInsideTheMediaAndApart) {
  const double inf = std::numeric_limits<double>::infinity();
  // All lines 1 s earlier, the first at 0.3 s: it starts at 0 and keeps 0.2 s;
  // the next is pushed after it.
  SubtitleReviewDrafts result = WorkbenchTimeline::shiftedDrafts(lines({{0.3, 1.0}, {1.1, 2.0}, {3, 4}}), {}, -1, 10);
  EXPECT_NEAR(result[0].start(), 0, 1e-9);
  EXPECT_NEAR(result[0].end(), 0.2, 1e-9);
  EXPECT_NEAR(result[1].start(), 0.2, 1e-9);
  EXPECT_NEAR(result[1].end(), 1.0, 1e-9);
  EXPECT_NEAR(result[2].start(), 2, 1e-9);

  // Later near the end: the last stops at the end, starting by D − 0.2; the
  // one before ends where it begins.
  result = WorkbenchTimeline::shiftedDrafts(lines({{8, 9.5}, {9.6, 9.9}}), {}, 1, 10);
  EXPECT_NEAR(result[1].end(), 10, 1e-9);
  EXPECT_LE(result[1].start(), 9.8 + 1e-9);
  EXPECT_NEAR(result[0].end(), result[1].start(), 1e-9);

  // A shifted selection meets an unselected neighbour: it starts at its end
  // (earlier) or ends at its start (later).
  SubtitleReviewDrafts three = lines({{1, 2}, {2.1, 3}, {3.1, 4}});
  result = WorkbenchTimeline::shiftedDrafts(three, QSet<QUuid>{three[1].id()}, -0.2, 10);
  EXPECT_NEAR(result[1].start(), 2, 1e-9);
  EXPECT_NEAR(result[1].end(), 3.8 - 1, 1e-9);
  result = WorkbenchTimeline::shiftedDrafts(three, QSet<QUuid>{three[1].id()}, 0.2, 10);
  EXPECT_NEAR(result[1].end(), 3.1, 1e-9);
  EXPECT_NEAR(result[1].start(), 2.3, 1e-9);
  EXPECT_EQ(result[1].id(), three[1].id());

  // Invalid input comes back unchanged.
  for (const SubtitleReviewDrafts& bad : {lines({{-1, 2}}), lines({{2, 2}}), lines({{inf, 3}})})
    EXPECT_EQ(WorkbenchTimeline::shiftedDrafts(bad, {}, 1, 10).front().start(), bad.front().start());
  const SubtitleReviewDrafts fine = lines({{1, 2}});
  EXPECT_EQ(WorkbenchTimeline::shiftedDrafts(fine, {}, std::nan(""), 10)[0].start(), 1);
  EXPECT_EQ(WorkbenchTimeline::shiftedDrafts(fine, {}, 1, inf)[0].start(), 1);
  EXPECT_EQ(WorkbenchTimeline::shiftedDrafts(fine, QSet<QUuid>{QUuid::createUuid()}, 1, 10)[0].start(), 1);
  EXPECT_EQ(WorkbenchTimeline::shiftAmountText(1), u"1"_s);
  EXPECT_EQ(WorkbenchTimeline::shiftAmountText(0.2), u"0.2"_s);
  EXPECT_EQ(WorkbenchTimeline::shiftAmountText(-0.5), u"-0.5"_s);
}

TEST_F(TimelineCommandsTest, ShiftsBeepWhenNothingMovesAndFollowThePlayhead) {
  openLines(10, {line(u"甲"_s, 0, 1), line(u"乙"_s, 2, 3), line(u"丙"_s, 4, 5)});
  session().setChineseConfirmed(true);
  timeline().shiftLines(-0.5, false);
  expectSpans(view().drafts(), {{0, 0.5}, {1.5, 2.5}, {3.5, 4.5}});
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(view().editHistory().undoStack.size(), 1u);

  // Only lines ending after the playhead; one ending exactly there stays.
  at(2.4);
  timeline().shiftLinesAfterPlayhead(0.2);
  expectSpans(view().drafts(), {{0, 0.5}, {1.7, 2.7}, {3.7, 4.7}});
  at(2.7);
  timeline().shiftLinesAfterPlayhead(0.2);
  expectSpans(view().drafts(), {{0, 0.5}, {1.7, 2.7}, {3.9, 4.9}});
  at(4.9);
  timeline().shiftLinesAfterPlayhead(0.2);
  EXPECT_EQ(beeper_.beeps, 1);

  // A shift that changes nothing beeps and records nothing.
  const std::size_t steps = view().editHistory().undoStack.size();
  SubtitleReviewDrafts stuck = view().drafts();
  stuck[2].setStart(-1);
  view().setDrafts(stuck);
  timeline().shiftLines(1, false);
  EXPECT_EQ(beeper_.beeps, 2);
  EXPECT_EQ(view().editHistory().undoStack.size(), steps);

  // Selected only: needs a selection, else all lines.
  view().setDrafts(lines({{0, 1}, {2, 3}, {5, 6}}));
  view().setSelection({id(2)}, id(2));
  timeline().shiftLines(0.2, true);
  expectSpans(view().drafts(), {{0, 1}, {2, 3}, {5.2, 6.2}});
  view().setSelection({}, std::nullopt);
  timeline().shiftLines(0.2, true);
  expectSpans(view().drafts(), {{0.2, 1.2}, {2.2, 3.2}, {5.4, 6.4}});
}

TEST_F(TimelineCommandsTest, AddsOverlayLinesAtThePlayhead) {
  struct Case {
    double duration, playhead, start, end;
  };
  const Case cases[] = {{10, 10, 9.5, 10}, {10, 3, 3, 5}, {0, 4, 4, 6}};
  for (const Case& c : cases) {
    makeSession();
    openLines(c.duration, {line(u"甲"_s, 0, 1)});
    at(c.playhead);
    timeline().addOverlayLineAtPlayhead(3);
    ASSERT_EQ(view().overlayDrafts().size(), 1);
    const SubtitleReviewDraft& added = view().overlayDrafts()[0];
    EXPECT_DOUBLE_EQ(added.start(), c.start) << c.duration << " " << c.playhead;
    EXPECT_DOUBLE_EQ(added.end(), c.end) << c.duration << " " << c.playhead;
    EXPECT_EQ(added.text(), u"新字幕"_s);
    EXPECT_EQ(added.track(), 3);
    EXPECT_EQ(view().selectedOverlayID(), added.id());
    EXPECT_EQ(session().overlayItems().size(), 1u);
  }
}

TEST_F(TimelineCommandsTest, AddsMainLinesAtThePlayhead) {
  struct Case {
    double duration;
    std::vector<SubtitleItem> lines;
    double playhead;
    int at;
    double start, end;
    std::vector<Span> after;
  };
  const Case cases[] = {
      {10, {}, 3, 0, 3, 5, {{3, 5}}},
      {10, {line(u"甲"_s, 1, 2)}, 9.6, 1, 9.2, 10, {{1, 2}, {9.2, 10}}},
      {0, {}, 3, 0, 0, 2, {{0, 2}}},
      {10, {line(u"甲"_s, 4, 7), line(u"乙"_s, 7.5, 8)}, 5, 1, 5, 7, {{4, 5}, {5, 7}, {7.5, 8}}},
      // The next line 0.05 s away: min(next end − 0.08, start + 0.8), the next pushed.
      {10, {line(u"甲"_s, 1, 2), line(u"乙"_s, 3.05, 3.5)}, 3, 1, 3, 3.42, {{1, 2}, {3, 3.42}, {3.42, 3.5}}},
      // At a line's start (a block click puts the playhead there), or too
      // close after it to leave it a line: before that line, which gives way
      // from its start and is never emptied.
      {30, {line(u"甲"_s, 17, 19.3), line(u"乙"_s, 19.3, 21.9)}, 19.3, 1, 19.3, 20.1,
       {{17, 19.3}, {19.3, 20.1}, {20.1, 21.9}}},
      {30, {line(u"甲"_s, 17, 19), line(u"乙"_s, 19.3, 21.9)}, 19.33, 1, 19.3, 20.1,
       {{17, 19}, {19.3, 20.1}, {20.1, 21.9}}},
      // A cut that leaves the line exactly the shortest is still a cut.
      {10, {line(u"甲"_s, 4, 7)}, 4.08, 1, 4.08, 6.08, {{4, 4.08}, {4.08, 6.08}}},
  };
  for (const Case& c : cases) {
    makeSession();
    openLines(c.duration, c.lines);
    session().setEnglish(c.lines.empty() ? std::nullopt : std::optional(QStringList(c.lines.size(), u"T"_s)));
    at(c.playhead);
    const SubtitleReviewDrafts before = view().drafts();
    timeline().addSubtitleAtPlayhead();
    expectSpans(view().drafts(), c.after);
    EXPECT_EQ(draft(c.at).text(), u"新字幕"_s);
    EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(c.at)});
    EXPECT_EQ(view().selectedSubtitleID(), id(c.at));
    if (c.lines.empty()) {
      EXPECT_FALSE(session().english());
    } else {
      ASSERT_TRUE(session().english());
      EXPECT_EQ(session().english()->size(), view().drafts().size());
      EXPECT_EQ(session().english()->at(c.at), u""_s);
    }
    view().undo();
    EXPECT_EQ(view().drafts(), before);
  }
}

TEST_F(TimelineCommandsTest, AddingWhereNoLineCanGiveWayChangesNothingAndSaysSo) {
  // Playhead at the start of a line too short to give way from its start.
  openLines(10, {line(u"甲"_s, 1, 2), line(u"乙"_s, 3, 3.1)});
  at(3);
  const SubtitleReviewDrafts before = view().drafts();
  timeline().addSubtitleAtPlayhead();
  EXPECT_EQ(view().drafts(), before);
  EXPECT_FALSE(view().canUndo());
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_TRUE(session().errorMessage().value_or(QString()).contains(u"放不下新字幕"_s));
}

TEST_F(TimelineCommandsTest, TracksSelectionAndOverlaps) {
  openLines(10, {line(u"甲"_s, 1, 3), line(u"乙"_s, 2, 4), line(u"丙"_s, 5, 6)},
            {overlayLine(u"叠"_s, 1, 2, 3)});
  ASSERT_EQ(view().extraTrackCount(), 2);
  timeline().removeTimelineTrack();
  EXPECT_EQ(session().errorMessage(), u"字幕轨 3 上还有 1 条字幕，先挪到别的轨或删掉再减"_s);
  EXPECT_EQ(view().extraTrackCount(), 2);
  view().deleteOverlayDraft(view().overlayDrafts()[0].id());
  view().setActiveTrack(3);
  timeline().removeTimelineTrack();
  EXPECT_EQ(view().extraTrackCount(), 1);
  EXPECT_EQ(view().activeTrack(), 2);
  timeline().removeTimelineTrack();  // the last overlay track stays
  EXPECT_EQ(beeper_.beeps, 1);
  for (int i = 0; i < 5; ++i) timeline().addTimelineTrack();
  EXPECT_EQ(view().extraTrackCount(), 6);
  EXPECT_EQ(view().activeTrack(), 7);
  timeline().addTimelineTrack();  // a seventh overlay track
  EXPECT_EQ(view().extraTrackCount(), 6);
  EXPECT_EQ(beeper_.beeps, 2);

  // The add button follows the active track.
  timeline().addLineAtPlayhead();
  EXPECT_EQ(view().overlayDrafts().back().track(), 7);
  view().setActiveTrack(1);
  at(8);
  timeline().addLineAtPlayhead();
  EXPECT_EQ(view().drafts().size(), 4);

  view().appeared();
  view().setDrafts(view().drafts());
  timeline().jumpToFirstOverlap();
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{id(0)});
  EXPECT_DOUBLE_EQ(player().clock()->time(), 1);
  timeline().clearLineSelection();
  EXPECT_TRUE(view().selectedSubtitleIDs().isEmpty());
  EXPECT_FALSE(view().selectedSubtitleID());
}

TEST_F(TimelineCommandsTest, ZoomStepsFitAndPinch) {
  openLines(10, {});
  WorkbenchTimeline& zoom = timeline();
  EXPECT_EQ(zoom.zoomText(), u"100%"_s);
  for (int i = 0; i < 20; ++i) zoom.zoomTimelineIn();
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 4);
  EXPECT_FALSE(zoom.canZoomIn());
  zoom.fitTimelineToWindow();
  EXPECT_EQ(zoom.zoomText(), u"全览"_s);
  EXPECT_TRUE(zoom.canZoomIn());
  EXPECT_TRUE(zoom.canZoomOut());
  zoom.zoomTimelineIn();  // leaves fitting at the last factor
  EXPECT_FALSE(zoom.timelineFitsWindow());
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 4);
  for (int i = 0; i < 20; ++i) zoom.zoomTimelineOut();
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 0.5);
  EXPECT_FALSE(zoom.canZoomOut());
  zoom.zoomTimelineIn();
  zoom.zoomTimelineIn();
  zoom.zoomTimelineIn();
  EXPECT_EQ(zoom.zoomText(), u"125%"_s);

  zoom.fitTimelineToWindow();
  zoom.magnifyTimeline(1.5);
  zoom.magnifyTimeline(1.5);  // compounds
  EXPECT_FALSE(zoom.timelineFitsWindow());
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 2.8125);
  zoom.magnifyTimeline(10);
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 4);
  zoom.magnifyTimeline(0.01);
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 0.5);
  // What the wheel's zoom monitor writes keeps the fitting as it is and stays within the range.
  zoom.fitTimelineToWindow();
  zoom.setTimelineZoom(0.62);
  EXPECT_TRUE(zoom.timelineFitsWindow());
  EXPECT_NEAR(zoom.timelineZoom(), 0.62, 1e-12);
  zoom.setTimelineFitsWindow(false);
  EXPECT_EQ(zoom.zoomText(), u"62%"_s);
  zoom.setTimelineZoom(9);
  EXPECT_DOUBLE_EQ(zoom.timelineZoom(), 4);
}
