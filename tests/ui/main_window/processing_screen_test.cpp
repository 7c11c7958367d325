/*
 * Checks the logic behind the processing screen without a view or a real run: the follower that
 * draws progress smoothly and completes the task, the stage tracker's rows, and the buttons. The
 * session is put into the processing stage by hand and the tests set its progress, phase and pause
 * flag directly. Time passes only when the manual scheduler is advanced, so ticks and the wait
 * before completion can be counted exactly.
 */
#include "core/manual_scheduler.h"
#include "main_window_test_support.h"
#include "snapshot/busy_state.h"
#include "support/view/view_test.h"
#include "ui/main_window/processing_screen.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using std::chrono::milliseconds;
using Stage = ProjectSession::Stage;
using Phase = ProjectSession::ProcessingPhase;

namespace {

class ProcessingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    session_ = maker_.make();
    session_->setStage(Stage::processing);
  }
  // The set is shared by the whole process; an id left by one test would be seen by the next.
  void TearDown() override { BusyState::shared().activeTasks.clear(); }

  // Runs the follower tick by tick.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) scheduler_.advance(ProgressFollower::tickInterval);
  }

  test::SessionMaker maker_;
  std::unique_ptr<ProjectSession> session_;
  ManualScheduler scheduler_;
};

TEST_F(ProcessingScreenTest, StepsAreBoundedAndNeverOvershoot) {
  // The step is 0.08 of the gap, held between 0.0015 and 0.006. From 0.2 to 0.9 it would be 0.056
  // and is cut to 0.006; from 0.895 it would be 0.0004 and is raised to 0.0015.
  const struct {
    double displayed, target, expected;
  } table[] = {
      {0.2, 0.9, 0.206},              // far behind: at most 0.006
      {0.85, 0.9, 0.85 + 0.05 * 0.08},  // between 0.01875 and 0.075 behind: diff × 0.08
      {0.895, 0.9, 0.8965},           // close: at least 0.0015
      {0.8995, 0.9, 0.9},             // never past the target
      {0.8, 0.0, 0.0},                // downwards at once
      {0.5, 0.5005, 0.5},             // ±0.0005 changes nothing
      {0.5, 0.4996, 0.5},
  };
  for (const auto& row : table)
    EXPECT_NEAR(ProgressFollower::step(row.displayed, row.target), row.expected, 1e-12)
        << row.displayed << " → " << row.target;
}

TEST_F(ProcessingScreenTest, FollowerClimbsEveryTickAndCausesNoRedrawWhileStanding) {
  session_->setProgress(0.2);
  ProgressFollower follower(*session_, scheduler_);
  // A new follower takes the session's progress as it stands and doesn't climb up from 0.
  EXPECT_DOUBLE_EQ(follower.displayedProgress(), 0.2);
  QSignalSpy changes(&follower, &ProgressFollower::displayedProgressChanged);
  follower.start();  // the first tick runs at once
  // The immediate tick finds no gap to close, so it must not signal; a signal means a redraw.
  EXPECT_EQ(changes.count(), 0);
  session_->setProgress(0.9);
  ticks(1);
  EXPECT_NEAR(follower.displayedProgress(), 0.206, 1e-12);
  double previous = follower.displayedProgress();
  // Far more ticks than needed: about 104 at full step, then some 30 while the step shrinks to its
  // minimum. The rest show that the value neither passes the target nor falls back.
  for (int i = 0; i < 400; ++i) {
    ticks(1);
    EXPECT_LE(follower.displayedProgress(), 0.9);
    EXPECT_GE(follower.displayedProgress() - previous, 0);
    previous = follower.displayedProgress();
  }
  // The follower may rest up to 0.0005 short, since gaps that small are left alone.
  EXPECT_NEAR(follower.displayedProgress(), 0.9, 0.0005);
  const int settled = int(changes.count());
  ticks(20);
  EXPECT_EQ(changes.count(), settled);

  // Out of range: −0.2 draws 0, 1.3 at most 1.
  session_->setProgress(-0.2);
  ticks(1);
  // One tick is enough, because downward moves are not smoothed, and the negative target is raised
  // to 0.
  EXPECT_EQ(follower.displayedProgress(), 0);
}

TEST_F(ProcessingScreenTest, PausedStandsStillAndDoesNotComplete) {
  session_->setProgress(0.4);
  ProgressFollower follower(*session_, scheduler_);
  follower.start();
  session_->setIsPaused(true);
  session_->setProgress(1.0);
  // Climbing from 0.4 to 1 takes about 120 ticks, so without the pause the task would have
  // completed within these 200.
  ticks(200);
  EXPECT_DOUBLE_EQ(follower.displayedProgress(), 0.4);
  EXPECT_EQ(session_->stage(), Stage::processing);
  session_->setIsPaused(false);
  ticks(300);
  scheduler_.advance(ProgressFollower::completionWait);
  EXPECT_EQ(session_->stage(), Stage::done);
}

TEST_F(ProcessingScreenTest, CompletionWaitsAQuarterSecondAndRechecksTheSession) {
  session_->setProgress(1.3);  // seeds at most 1
  {
    ProgressFollower follower(*session_, scheduler_);
    EXPECT_DOUBLE_EQ(follower.displayedProgress(), 1);
  }
  // The first follower has gone with its block, so just one follows the session from here.
  session_->setProgress(0.5);
  ProgressFollower follower(*session_, scheduler_);
  QSignalSpy finished(&follower, &ProgressFollower::finished);
  follower.start();
  // Marks the task busy by hand, so that the check below shows completion clearing the mark.
  BusyState::shared().activeTasks.insert(session_->id());
  session_->setProgress(1.0);
  // Climbs at most 0.006 per tick: at least 84 ticks to 0.999.
  ticks(80);
  EXPECT_LT(follower.displayedProgress(), 0.999);
  while (follower.displayedProgress() < 1) ticks(1);
  EXPECT_EQ(follower.displayedProgress(), 1.0);
  EXPECT_EQ(session_->stage(), Stage::processing);
  // The wait begins with the tick that reaches 1. At 249 ms the stage must still stand, and the
  // next millisecond completes it.
  scheduler_.advance(milliseconds(249));
  EXPECT_EQ(session_->stage(), Stage::processing);
  scheduler_.advance(milliseconds(1));
  EXPECT_EQ(session_->stage(), Stage::done);
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(session_->id()));
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(follower.running());
  EXPECT_EQ(scheduler_.pendingCount(), 0);  // the follower ends
}

TEST_F(ProcessingScreenTest, ACancelDuringTheWaitLeavesTheStageAlone) {
  session_->setProgress(1.0);
  ProgressFollower follower(*session_, scheduler_);
  // Progress is already 1, so the immediate tick starts the 250 ms wait. The cancel comes at 100
  // ms and the clock then runs to 300, past the moment of completion, which must find the session
  // cancelled and leave it idle.
  follower.start();
  EXPECT_EQ(follower.displayedProgress(), 1.0);
  scheduler_.advance(milliseconds(100));
  session_->cancel(false);
  scheduler_.advance(milliseconds(200));
  EXPECT_EQ(session_->stage(), Stage::idle);
}

TEST_F(ProcessingScreenTest, TrackerRowsAndAccessibility) {
  session_->setProcessingPhase(Phase::recognizingSpeech);
  // The label is spaced out for display; the tracker's row is expected to show it with the spaces
  // removed.
  session_->setProgressLabel(QStringLiteral("任 务 已 暂 停"));
  ProcessingStageTracker tracker(*session_);
  // Speech recognition is the middle of three rows, so one row of each state can be read at once.
  const StageRowLook done = tracker.row(0);
  const StageRowLook current = tracker.row(1);
  const StageRowLook pending = tracker.row(2);
  EXPECT_EQ(done.symbol, "checkmark");
  EXPECT_EQ(done.state, StageState::done);
  EXPECT_EQ(current.symbol, "waveform");
  EXPECT_TRUE(current.semibold);
  EXPECT_EQ(current.detail, QStringLiteral("任务已暂停"));
  EXPECT_EQ(pending.opacity, 0.82);
  EXPECT_EQ(pending.detail, QStringLiteral("检查字幕"));
  EXPECT_FALSE(pending.semibold);
  EXPECT_EQ(tracker.accessibilityLabel(), QStringLiteral("当前处理阶段：识别。生成字幕"));

  QSignalSpy changed(&tracker, &ProcessingStageTracker::changed);
  session_->setProcessingPhase(Phase::qualityReview);
  // One change of phase gives one signal, although more than one row changes its look.
  EXPECT_EQ(changed.count(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NE(tracker.row(i).state, StageState::pending);
  EXPECT_EQ(tracker.accessibilityLabel(), QStringLiteral("当前处理阶段：审校。检查字幕"));
}

TEST_F(ProcessingScreenTest, ButtonsPauseResumeAndCancelWithoutAsking) {
  int pauses = 0;
  int resumes = 0;
  // The two callbacks take over pausing and resuming, so they set the session's flag themselves;
  // titles and symbols follow that flag. None is passed for cancel, which goes to the session
  // directly.
  ProcessingScreen screen(*session_, scheduler_,
                          {[&] {
                             ++pauses;
                             session_->setIsPaused(true);
                           },
                           [&] {
                             ++resumes;
                             session_->setIsPaused(false);
                           }});
  EXPECT_EQ(screen.pauseTitle(), QStringLiteral("暂停"));
  EXPECT_EQ(screen.pauseSymbol(), QStringLiteral("pause.fill"));
  QSignalSpy paused(&screen, &ProcessingScreen::pausedChanged);
  screen.togglePause();
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(paused.count(), 1);
  EXPECT_EQ(screen.pauseTitle(), QStringLiteral("继续"));
  EXPECT_EQ(screen.pauseSymbol(), QStringLiteral("play.fill"));
  screen.togglePause();
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(screen.pauseTitle(), QStringLiteral("暂停"));
  screen.cancel();
  EXPECT_EQ(session_->stage(), Stage::idle);
}

}  // namespace
