// The fine-tune panel's model on a real workbench: when it has a view, what
// the view is built with, and where the view's gestures go.

#include "ui/workbench/workbench_fine_tune_panel.h"

#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/workbench_transport.h"
#include "workbench_test_support.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

class FineTunePanelTest : public test::WorkbenchTest {
 protected:
  // A 60–62 touching B 62–63, then C 70–71, in 600 s of media.
  void openLines() {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(600);
    session().setReviewDraftItems(std::vector{line(u"甲"_s, 60, 62), line(u"乙"_s, 62, 63), line(u"丙"_s, 70, 71)});
    open();
    transport_ = std::make_unique<WorkbenchTransport>(view());
    panel_ = std::make_unique<WorkbenchFineTunePanel>(view(), *transport_);
  }
  void TearDown() override {
    panel_.reset();
    transport_.reset();
    WorkbenchTest::TearDown();
  }
  void select(int i) { view().setSelection({view().drafts()[i].id()}, view().drafts()[i].id()); }
  // A press at `from` moved through `to`, on a strip 800 wide.
  void drag(double from, std::initializer_list<double> to) {
    LocalWaveformTimelineView& waveform = *panel_->waveform();
    waveform.dragChanged(x(from), kWidth);
    for (double t : to) waveform.dragChanged(x(t), kWidth);
    waveform.dragEnded();
  }
  double x(double time) { return panel_->waveform()->xPosition(time, kWidth); }

  static constexpr double kWidth = 800;
  std::unique_ptr<WorkbenchTransport> transport_;
  std::unique_ptr<WorkbenchFineTunePanel> panel_;
};

}  // namespace

TEST_F(FineTunePanelTest, AViewWhileSwitchedOnWithACurrentLineOneViewPerLine) {
  openLines();
  QSignalSpy changes(panel_.get(), &WorkbenchFineTunePanel::waveformChanged);
  select(0);
  EXPECT_EQ(panel_->waveform(), nullptr);  // the switch is off
  transport_->setShowsTimingFineTune(true);
  LocalWaveformTimelineView* first = panel_->waveform();
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->visibleLower(), 57);
  EXPECT_DOUBLE_EQ(first->visibleUpper(), 65);
  EXPECT_DOUBLE_EQ(first->duration(), 600);
  // Detected links: B touches A, so A may end where B's keep length starts.
  EXPECT_DOUBLE_EQ(first->minimumStart(), 0);
  EXPECT_DOUBLE_EQ(first->maximumEnd(), 63 - 0.08);

  // Retiming the line keeps its view and window and moves the range.
  view().pushUndoSnapshot(false, false);
  SubtitleReviewDrafts drafts = view().drafts();
  drafts[0].setEnd(61.5);
  view().setDrafts(drafts);
  EXPECT_EQ(panel_->waveform(), first);
  EXPECT_DOUBLE_EQ(first->activeEnd(), 61.5);
  EXPECT_DOUBLE_EQ(first->visibleLower(), 57);
  // No longer touching B, so B's start bounds it.
  EXPECT_DOUBLE_EQ(first->maximumEnd(), 62);

  // Another current line: a new view with its own window; the old one goes.
  QPointer<LocalWaveformTimelineView> old = first;
  select(2);
  ASSERT_NE(panel_->waveform(), nullptr);
  EXPECT_NE(panel_->waveform(), first);
  EXPECT_DOUBLE_EQ(panel_->waveform()->visibleLower(), 66.5);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());

  // The clock reaches the view.
  view().audioPlayer()->publishClockTime(70.5);
  EXPECT_DOUBLE_EQ(panel_->waveform()->currentTime(), 70.5);
  EXPECT_TRUE(panel_->waveform()->playheadVisible());

  // No current line, or the close button: no view.
  view().setSelection({}, std::nullopt);
  view().audioPlayer()->publishClockTime(100);
  EXPECT_EQ(panel_->waveform(), nullptr);
  select(1);
  ASSERT_NE(panel_->waveform(), nullptr);
  panel_->close();
  EXPECT_FALSE(transport_->showsTimingFineTune());
  EXPECT_EQ(panel_->waveform(), nullptr);
  EXPECT_EQ(changes.count(), 5);
}

TEST_F(FineTunePanelTest, HandleDragsRetimeInOneStepAndClicksSeek) {
  openLines();
  select(0);
  transport_->setShowsTimingFineTune(true);
  const std::size_t steps = view().editHistory().undoStack.size();

  // Without Alt the end stops at B's start, and B stays.
  panel_->modifierSource = [] { return Qt::KeyboardModifiers(); };
  drag(62, {62.5, 63.5});
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 62);
  EXPECT_DOUBLE_EQ(view().drafts()[1].start(), 62);
  drag(62, {61.4});
  EXPECT_NEAR(view().drafts()[0].end(), 61.4, 1e-9);
  EXPECT_NEAR((*session().reviewDraftItems())[0].end, 61.4, 1e-9);
  EXPECT_EQ(view().editHistory().undoStack.size(), steps + 2);

  // With Alt the start handle carries nothing (A has no previous line), the
  // end handle carries B's start once they touch again.
  view().undo();
  ASSERT_DOUBLE_EQ(view().drafts()[0].end(), 62);
  panel_->modifierSource = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
  drag(62, {62.4, 62.5});
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 62.5);
  EXPECT_DOUBLE_EQ(view().drafts()[1].start(), 62.5);
  EXPECT_FALSE(panel_->boundsEditor().waveformTimingLinks());
  view().undo();
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 62);
  EXPECT_DOUBLE_EQ(view().drafts()[1].start(), 62);

  // A press away from both edges moves the playhead and edits nothing.
  const std::size_t before = view().editHistory().undoStack.size();
  drag(58, {});
  EXPECT_NEAR(view().audioPlayer()->clock()->time(), 58, 0.01);
  EXPECT_EQ(view().editHistory().undoStack.size(), before);
}
