// The transport bar's model: history buttons, ±5 s, the rate menu, the
// current line's loop, the fine-tune switch and the clock texts.

#include "ui/workbench/workbench_transport.h"

#include "ui/preview/preview_canvas_view.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "workbench_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Status = MediaPlayback::TimeControlStatus;

namespace {

// Each test makes its WorkbenchTransport as a local after opening the view, so the model is
// destroyed before the view it refers to.
class TransportTest : public test::WorkbenchTest {
 protected:
  // Lines 2–3 and 12–15.5 (and a line of no length at 20) in 60 s of media.
  ChineseSubtitleReviewView& openLines() {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setReviewDraftItems(std::vector{line(u"甲"_s, 2, 3), line(u"乙"_s, 12, 15.5), line(u"丙"_s, 20, 20)});
    return open();
  }
  SubtitleReviewAudioPlayer& player() { return *view().audioPlayer(); }
  // The index is into drafts() and is not checked. The line's id is given both as the whole
  // selection and as the current line.
  void select(int i) { view().setSelection({view().drafts()[i].id()}, view().drafts()[i].id()); }
};

}  // namespace

TEST(WorkbenchTransportTexts, ClockAndRateTitles) {
  // The preview's clock.
  EXPECT_EQ(WorkbenchTransport::clockText(3725.9), u"62:05.9"_s);
  // 7 × 60 + 5 = 425. Minutes do not roll over into hours: 7500 s is 125:00.0.
  EXPECT_EQ(WorkbenchTransport::clockText(425), u"07:05.0"_s);
  EXPECT_EQ(WorkbenchTransport::clockText(7500), u"125:00.0"_s);
  EXPECT_EQ(WorkbenchTransport::clockText(5.97), PreviewCanvasView::formatPreviewTime(5.97));
  // Negative and infinite times both read as zero.
  EXPECT_EQ(WorkbenchTransport::clockText(-1), u"00:00.0"_s);
  EXPECT_EQ(WorkbenchTransport::clockText(std::numeric_limits<double>::infinity()), u"00:00.0"_s);
  EXPECT_EQ(WorkbenchTransport::rateTitle(0.75), u"0.75×"_s);
  EXPECT_EQ(WorkbenchTransport::rateTitle(1), u"1×"_s);
  EXPECT_EQ(WorkbenchTransport::rateTitle(2), u"2×"_s);
  // The titles fit two significant digits: 0.75 keeps both decimals, while 1.25 loses its last.
  EXPECT_EQ(WorkbenchTransport::rateTitle(1.25), u"1.2×"_s);
}

TEST_F(TransportTest, HistoryButtonsFollowTheirStacks) {
  auto& view = openLines();
  WorkbenchTransport transport(view);
  QSignalSpy history(&transport, &WorkbenchTransport::historyChanged);
  EXPECT_FALSE(transport.canUndo());
  view.pushUndoSnapshot(false, false);
  EXPECT_TRUE(transport.canUndo());
  EXPECT_FALSE(transport.canRedo());
  transport.undo();
  EXPECT_FALSE(transport.canUndo());
  EXPECT_TRUE(transport.canRedo());
  transport.redo();
  EXPECT_TRUE(transport.canUndo());
  // At least one signal for each of push, undo and redo; a step may announce itself more than
  // once.
  EXPECT_GE(history.count(), 3);
}

TEST_F(TransportTest, SeeksByFiveSecondsWithinTheMediaAndChoosesRates) {
  auto& view = openLines();
  WorkbenchTransport transport(view);
  // 3.2 − 5 would be −1.8 and stops at 0; further down 57 + 5 would be 62 and stops at the media's
  // 60 s.
  player().publishClockTime(3.2);
  transport.seekBack();
  EXPECT_DOUBLE_EQ(player().clock()->time(), 0);
  player().publishClockTime(57);
  transport.seekForward();
  EXPECT_DOUBLE_EQ(player().clock()->time(), 60);
  EXPECT_EQ(transport.durationText(), u"01:00.0"_s);

  QSignalSpy rate(&transport, &WorkbenchTransport::rateChanged);
  transport.chooseRate(u"1.5×"_s);  // paused: the title changes at once
  EXPECT_EQ(transport.rateTitle(), u"1.5×"_s);
  EXPECT_EQ(rate.count(), 1);
  // A title that is no rate falls back to 1× and does not keep the 1.5× chosen before.
  transport.chooseRate(u"fast"_s);
  EXPECT_EQ(transport.rateTitle(), u"1×"_s);
  EXPECT_EQ(transport.rateOptions().size(), 8);
}

TEST_F(TransportTest, LoopsTheCurrentLineUntilSwitchedOff) {
  auto& view = openLines();
  WorkbenchTransport transport(view);
  select(1);
  ASSERT_TRUE(transport.hasCurrentLine());
  transport.toggleLoopCurrentLine();
  EXPECT_TRUE(transport.isLooping());
  EXPECT_EQ(player().loopRange(), (SubtitleReviewAudioPlayer::LoopRange{12, 15.5}));
  // Switching the loop on also seeks to the line's start; the target is still pending because this
  // test does not complete the seek.
  EXPECT_EQ(player().pendingSeekTarget(), 12);
  // Later edits of the line leave the range alone.
  SubtitleReviewDrafts drafts = view.drafts();
  // The edit is made on a local list, so the new end reaches the view only with setDrafts().
  drafts[1].setEnd(16);
  view.setDrafts(drafts);
  EXPECT_EQ(player().loopRange()->end, 15.5);
  transport.toggleLoopCurrentLine();
  EXPECT_FALSE(transport.isLooping());
  EXPECT_FALSE(player().loopRange());

  // A line whose end is not after its start plays without a loop.
  select(2);
  transport.toggleLoopCurrentLine();
  EXPECT_FALSE(transport.isLooping());
  // The seek to 20 still happens although the range 20–20 is refused as a loop.
  EXPECT_EQ(player().pendingSeekTarget(), 20);
}

TEST_F(TransportTest, WithoutACurrentLineNothingLoopsOrHovers) {
  session().setMediaURL(u"/media/clip.mp4"_s);
  session().mediaInfo = MediaProbe::Info(60);
  session().setReviewDraftItems(std::vector<SubtitleItem>{});
  auto& view = open();
  WorkbenchTransport transport(view);
  EXPECT_FALSE(transport.hasCurrentLine());
  transport.toggleLoopCurrentLine();
  EXPECT_FALSE(transport.isLooping());
  // Hovering is refused without a current line, but the switch below flips all the same; in the
  // bar it is the disabled button that keeps it out of reach.
  transport.setTimingFineTuneHovered(true);
  EXPECT_FALSE(transport.timingFineTuneHovered());
  transport.timingFineTuneToggle();
  EXPECT_TRUE(transport.showsTimingFineTune());
  transport.timingFineTuneToggle();
  EXPECT_FALSE(transport.showsTimingFineTune());
}

TEST_F(TransportTest, ATaskOfSubtitlesAloneRunsOverTheTimeItsLinesSpan) {
  // No media: the lines of 2–3 s and 12–26 s.
  session().setReviewDraftItems(std::vector{line(u"甲"_s, 2, 3), line(u"乙"_s, 12, 26)});
  auto& view = open();
  WorkbenchTransport transport(view);
  ASSERT_FALSE(player().hasMedia());
  // The latest end counted from zero, so 26 and not the 24 s between the first start at 2 and the
  // last end.
  EXPECT_EQ(transport.duration(), 26);
  EXPECT_EQ(transport.durationText(), u"00:26.0"_s);

  // ±5 s stay within it.
  player().publishClockTime(23);
  // 23 + 5 would be 28 and stops at the last line's end, which takes the place of the media's
  // length.
  transport.seekForward();
  EXPECT_EQ(player().clock()->time(), 26);
  player().publishClockTime(3.2);
  transport.seekBack();
  EXPECT_EQ(player().clock()->time(), 0);

  // A later last line lengthens it, and says so.
  QSignalSpy changed(&transport, &WorkbenchTransport::durationChanged);
  auto drafts = view.drafts();
  drafts[1].setEnd(31);
  view.setDrafts(drafts);
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(transport.durationText(), u"00:31.0"_s);
}

