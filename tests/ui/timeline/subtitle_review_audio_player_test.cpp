/*
 * Drives the review audio player against a fake media backend and a manually advanced scheduler,
 * so ticks, seek completions, status reports and elapsed time occur when a test asks for them.
 * Requests flow from the player to the fake platform, which records seeks, plays, rates and
 * pauses; reports flow back and move the playback clock. Seek completions and status reports reach
 * the player on a later scheduler turn, so a test must run the scheduler before expecting their
 * effect, while ticks and the end notification act at once. Much of what is checked is which
 * source may move the clock: a tick, a pending target or a finished seek.
 */
#include "ui/timeline/subtitle_review_audio_player.h"

#include "core/manual_scheduler.h"
#include "support/fake_media_backend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorlane;
using namespace std::chrono_literals;
using Status = MediaPlayback::TimeControlStatus;

namespace {

class ReviewPlayerTest : public ::testing::Test {
 protected:
  // A player over a 60 s medium, its platform player built and settled.
  SubtitleReviewAudioPlayer& make(double duration = 60, bool build = true) {
    // On a repeated call the new player is constructed before the assignment destroys the old one,
    // so both briefly share the scheduler and backend.
    player = std::make_unique<SubtitleReviewAudioPlayer>(QUrl::fromLocalFile(QStringLiteral("/media/clip.mp4")),
                                                         duration, scheduler, backend);
    // Passing false leaves the platform player unbuilt, so call configuredPlayer() before using
    // platform().
    if (build) {
      player->configuredPlayer();
      scheduler.runUntilIdle();
    }
    return *player;
  }
  test::FakeMediaPlayback& platform() { return backend.last(); }
  double clock() const { return player->clock()->time(); }
  // Delivers what the platform's callbacks queued.
  void settle() { scheduler.runUntilIdle(); }

  // The scheduler and backend are declared before the player, so they are destroyed after it; the
  // player is constructed with both.
  ManualScheduler scheduler;
  test::FakeMediaBackend backend;
  std::unique_ptr<SubtitleReviewAudioPlayer> player;
};

TEST_F(ReviewPlayerTest, StartsWithNothingBuiltAndANonNegativeDuration) {
  // Only the first element names std::pair; the list's type is deduced from it and the other
  // braces convert to it.
  for (auto [given, stored] : {std::pair{-3.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}, {42.5, 42.5}}) {
    SubtitleReviewAudioPlayer fresh(QUrl::fromLocalFile(QStringLiteral("/m.mp4")), given, scheduler, backend);
    EXPECT_EQ(fresh.duration(), stored);
    EXPECT_EQ(fresh.clock()->time(), 0);
    EXPECT_FALSE(fresh.isPlaying());
    EXPECT_EQ(fresh.playbackRate(), 1.0f);
  }
  // Construction and plain getters build nothing; the platform player is made by the first
  // configuredPlayer() call and reused by later ones.
  EXPECT_EQ(backend.made, 0);
  auto& built = make(60, false);
  EXPECT_NE(built.configuredPlayer(), nullptr);
  EXPECT_EQ(built.configuredPlayer(), built.configuredPlayer());
  EXPECT_EQ(backend.made, 1);
  EXPECT_EQ(platform().tickInterval, 100ms);
  EXPECT_EQ(built.videoSource(), platform().video.get());
}

TEST_F(ReviewPlayerTest, AFailedBuildIsNotRetried) {
  backend.canPlay = false;
  auto& p = make(60, false);
  EXPECT_EQ(p.configuredPlayer(), nullptr);
  EXPECT_EQ(p.configuredPlayer(), nullptr);
  // The count includes the failed attempt, so 1 after two calls shows that the failure is
  // remembered; a retry would make it 2.
  EXPECT_EQ(backend.made, 1);
}

TEST_F(ReviewPlayerTest, WithoutMediaNothingIsBuiltAndSeeksFail) {
  SubtitleReviewAudioPlayer p(std::nullopt, 30, scheduler, backend);
  p.togglePlayback();
  EXPECT_FALSE(p.isPlaying());
  p.play(4, false);
  EXPECT_FALSE(p.isPlaying());
  // The optional separates a callback that never ran from one that ran with false. Here it runs
  // inside seek() itself, with no scheduler turn.
  std::optional<bool> finished;
  p.seek(3, [&](bool f) { finished = f; });
  EXPECT_EQ(finished, false);
  p.pause();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.configuredPlayer(), nullptr);
  EXPECT_EQ(p.videoSource(), nullptr);
  EXPECT_EQ(backend.made, 0);
  p.publishClockTime(7);
  EXPECT_EQ(p.clock()->time(), 7);
}

TEST_F(ReviewPlayerTest, ClampAndPublishThresholds) {
  auto& p = make(60);
  EXPECT_EQ(p.clampedTime(-1), 0);
  EXPECT_EQ(p.clampedTime(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(p.clampedTime(61), 60);
  EXPECT_EQ(p.clampedTime(12.5), 12.5);

  QSignalSpy published(p.clock(), &PlaybackClock::timeChanged);
  // A change of 0.0005 s from the clock's 0 is dropped, while 0.0006 s is published.
  p.publishClockTime(0.0005);
  EXPECT_EQ(published.count(), 0);
  p.publishClockTime(0.0006);
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(clock(), 0.0006);

  // movePlayhead republishes only beyond 0.001 s but always seeks.
  p.movePlayhead(0.0015);
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(platform().seeks.back().target, 0.0015);
  // The skipped publish left the clock at 0.0006, so the distance is measured from there: 0.0015
  // was 0.0009 away and stayed silent, 0.0017 is 0.0011 away and is published.
  p.movePlayhead(0.0017);
  EXPECT_EQ(published.count(), 2);
  EXPECT_EQ(clock(), 0.0017);
  p.movePlayhead(75);
  EXPECT_EQ(clock(), 60);
  EXPECT_EQ(platform().seeks.back().target, 60);
  EXPECT_EQ(platform().seeks.back().tolerance, 0.04);
}

TEST_F(ReviewPlayerTest, UnknownDurationClampsOnlyBelowAndNeverRestarts) {
  auto& p = make(0);
  EXPECT_EQ(p.clampedTime(5000), 5000);
  EXPECT_EQ(p.clampedTime(-2), 0);
  p.publishClockTime(5000);
  // With true, play resumes from the clock and ignores the time argument, so the clock stays at
  // 5000. A duration of 0 means unknown, so the restart near the end does not apply, although 5000
  // lies beyond 0.
  p.play(0, true);
  EXPECT_TRUE(p.isPlaying());
  EXPECT_EQ(platform().plays.size(), 1u);
  EXPECT_TRUE(platform().seeks.empty());
  EXPECT_EQ(clock(), 5000);
}

TEST_F(ReviewPlayerTest, TicksBeforeASeekLandsAreHeldBack) {
  auto& p = make(60);
  p.play(0, true);
  platform().tick(3.0);
  EXPECT_EQ(clock(), 3.0);

  // A bare seek() records the target but leaves the clock at 3.0 until a tick or the completion
  // confirms it.
  p.seek(12.0);
  EXPECT_EQ(p.pendingSeekTarget(), 12.0);
  platform().tick(3.1);  // within 0.35 s of the seek
  scheduler.advance(340ms);
  platform().tick(12.0);  // even a tick on target waits for the window
  EXPECT_EQ(clock(), 3.0);
  EXPECT_EQ(p.pendingSeekTarget(), 12.0);

  // 340 ms plus 20 ms makes 360 ms, just past the 350 ms window. From here distance decides: 11.87
  // is 0.13 s from the target and is held back, 11.9 is 0.10 s away and accepted.
  scheduler.advance(20ms);
  platform().tick(3.3);  // window over, but still far from the target
  EXPECT_EQ(clock(), 3.0);
  platform().tick(11.87);
  EXPECT_EQ(clock(), 3.0);
  platform().tick(11.9);  // within 0.12 s: the target is reached
  // The clock takes the tick's own time, not the target of 12.0.
  EXPECT_EQ(clock(), 11.9);
  EXPECT_FALSE(p.pendingSeekTarget().has_value());
  platform().tick(12.0);
  EXPECT_EQ(clock(), 12.0);
}

TEST_F(ReviewPlayerTest, ACompletedSeekPublishesItsTargetAndHoldsTicksBriefly) {
  auto& p = make(60);
  p.publishClockTime(3);
  std::optional<bool> finished;
  p.seek(12.0, [&](bool f) { finished = f; });
  platform().completeLatestSeek(true);
  EXPECT_FALSE(finished.has_value());  // delivered on the next turn
  EXPECT_EQ(clock(), 3);
  scheduler.runNextTurn();
  EXPECT_EQ(finished, true);
  EXPECT_EQ(clock(), 12.0);
  EXPECT_FALSE(p.pendingSeekTarget().has_value());

  platform().tick(3.0);  // stale, within 0.08 s of the completion
  scheduler.advance(70ms);
  platform().tick(3.0);
  EXPECT_EQ(clock(), 12.0);
  // 80 ms have now passed since the completion, which is enough for ticks to count again. Without
  // the hold, the stale 3.0 would have pulled the clock back from 12.
  scheduler.advance(10ms);
  platform().tick(12.1);
  EXPECT_EQ(clock(), 12.1);
}

TEST_F(ReviewPlayerTest, OfTwoQuickSeeksOnlyTheSecondCompletesAndTheFirstPlayNeverStarts) {
  auto& p = make(60);
  p.play(5, false);  // seeks to 5, plays when that seek finishes
  std::optional<bool> second;
  p.seek(20, [&](bool f) { second = f; });
  ASSERT_EQ(platform().seeks.size(), 2u);
  // Each seek cancels what came before it, the first one included, hence two cancels for two
  // seeks.
  EXPECT_EQ(platform().cancels, 2);
  // The platform completes the first unfinished when cancelled; deliver a
  // late "finished" anyway: its generation is gone.
  platform().completeSeek(0, true);
  platform().completeSeek(1, true);
  settle();
  EXPECT_EQ(second, true);
  // The first play was waiting in its seek's completion, so dropping that completion by its
  // generation also drops the play.
  EXPECT_TRUE(platform().plays.empty());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(clock(), 20);
  EXPECT_EQ(p.seekGeneration(), 2u);
}

TEST_F(ReviewPlayerTest, AnUnfinishedSeekKeepsItsTargetAndStartsNothing) {
  auto& p = make(60);
  p.play(8, false);
  // Unlike a bare seek(), play from a given time publishes the target before the seek completes.
  EXPECT_EQ(clock(), 8);
  platform().completeLatestSeek(false);
  settle();
  EXPECT_EQ(p.pendingSeekTarget(), 8.0);
  EXPECT_TRUE(platform().plays.empty());
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(ReviewPlayerTest, PlayFromATimeSeeksThenPlaysAtTheRate) {
  auto& p = make(60);
  p.setPlaybackRate(1.5f);
  p.play(70, false);
  EXPECT_EQ(clock(), 60);
  EXPECT_EQ(platform().seeks.back().target, 60);
  platform().completeLatestSeek(true);
  settle();
  EXPECT_TRUE(p.isPlaying());
  ASSERT_EQ(platform().plays.size(), 1u);
  EXPECT_EQ(platform().plays[0], 1.5f);
  EXPECT_TRUE(platform().rates.empty());  // set while paused: not sent
}

TEST_F(ReviewPlayerTest, ResumeNearTheEndRestartsFromZero) {
  struct Case {
    double clock;
    bool restarts;
  };
  // The remaining time decides: 60 - 59.97 leaves 0.03 s and restarts, 60 - 59.94 leaves 0.06 s
  // and resumes in place. The 33 passed to play is ignored in both cases.
  for (Case c : {Case{59.97, true}, Case{59.94, false}, Case{60, true}, Case{10, false}}) {
    // A new player for each case gives a new platform fake, so the seek and play counts start from
    // zero.
    auto& p = make(60);
    p.publishClockTime(c.clock);
    p.play(33, true);
    if (c.restarts) {
      EXPECT_EQ(clock(), 0) << c.clock;
      ASSERT_EQ(platform().seeks.size(), 1u);
      EXPECT_EQ(platform().seeks[0].target, 0);
      // The restart goes through a seek, so playback waits for that seek to complete.
      EXPECT_TRUE(platform().plays.empty());
    } else {
      EXPECT_EQ(clock(), c.clock);
      EXPECT_TRUE(platform().seeks.empty());
      EXPECT_EQ(platform().plays.size(), 1u);
      EXPECT_TRUE(p.isPlaying());
    }
  }
}

TEST_F(ReviewPlayerTest, ALoopWrapsAtItsEndAndAtTheEndOfTheMedia) {
  auto& p = make(60);
  p.setLoopRange(SubtitleReviewAudioPlayer::LoopRange{10.0, 12.5});
  p.setIsLooping(true);
  p.play(10, false);
  platform().completeLatestSeek(true);
  settle();
  ASSERT_TRUE(p.isPlaying());
  // Passes the 80 ms hold after the completed seek; otherwise the tick at 11.0 would be dropped.
  scheduler.advance(100ms);
  platform().tick(11.0);
  EXPECT_EQ(clock(), 11.0);
  // 12.52 is past the loop's end of 12.5. The wrap publishes 10.0 and seeks there at once, without
  // pausing the platform.
  platform().tick(12.52);
  EXPECT_EQ(clock(), 10.0);
  EXPECT_EQ(platform().seeks.back().target, 10.0);
  EXPECT_TRUE(p.isPlaying());
  EXPECT_EQ(platform().pauses, 0);

  // A loop reaching past the media's end restarts at the end notification.
  p.setLoopRange(SubtitleReviewAudioPlayer::LoopRange{58.0, 64.0});
  platform().duration = 60;
  const std::size_t seeksBefore = platform().seeks.size();
  platform().reachEnd();
  EXPECT_EQ(platform().seeks.size(), seeksBefore + 1);
  EXPECT_EQ(platform().seeks.back().target, 58.0);
  platform().completeLatestSeek(true);
  settle();
  EXPECT_TRUE(p.isPlaying());
  EXPECT_EQ(clock(), 58.0);
}

TEST_F(ReviewPlayerTest, TheEndWithoutALoopPausesAtTheEnd) {
  auto& p = make(60);
  platform().duration = 60;
  p.play(0, true);
  platform().setStatus(Status::playing);
  settle();
  scheduler.advance(1s);
  platform().tick(59.95);
  platform().reachEnd();
  EXPECT_FALSE(p.isPlaying());
  settle();
  EXPECT_FALSE(p.isPlaying());
  // The clock is set to the duration, not left at the last tick of 59.95.
  EXPECT_EQ(clock(), 60);
}

TEST_F(ReviewPlayerTest, StatusReportsFollowTheNextTurn) {
  auto& p = make(60);
  QSignalSpy playing(&p, &SubtitleReviewAudioPlayer::isPlayingChanged);
  platform().setStatus(Status::playing);
  EXPECT_FALSE(p.isPlaying());
  settle();
  EXPECT_TRUE(p.isPlaying());
  platform().setStatus(Status::waitingToPlay);
  settle();
  EXPECT_TRUE(p.isPlaying());
  // The platform's time is read when the paused report is handled, so it has to be set before the
  // turn runs.
  platform().time = 7.25;
  platform().setStatus(Status::paused);
  settle();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(clock(), 7.25);
  // One change to playing and one to paused; waitingToPlay still counts as playing and emits
  // nothing.
  EXPECT_EQ(playing.count(), 2);
}

TEST_F(ReviewPlayerTest, APausedReportDuringASeekLeavesTheClock) {
  auto& p = make(60);
  p.play(0, true);
  p.seek(30);
  platform().time = 2;
  platform().setStatus(Status::paused);
  settle();
  EXPECT_FALSE(p.isPlaying());
  // The platform's 2 is a position from before the seek landed, so it is ignored; the clock keeps
  // 0 because seek(30) has not completed.
  EXPECT_EQ(clock(), 0);
}

TEST_F(ReviewPlayerTest, PausingDuringASeekKeepsTheTarget) {
  auto& p = make(60);
  p.play(0, true);
  platform().tick(4);
  p.seek(25);
  platform().time = 4.1;
  p.pause();
  // The pending target wins over the platform's 4.1, which still describes the place being left.
  EXPECT_EQ(clock(), 25);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(platform().pauses, 1);

  // Without a seek the player's position is kept; a non-finite one is not.
  platform().completeLatestSeek(true);
  settle();
  platform().time = 26.5;
  // pause() reads the platform's position even when playback is already paused.
  p.pause();
  EXPECT_EQ(clock(), 26.5);
  platform().time = std::numeric_limits<double>::quiet_NaN();
  p.pause();
  EXPECT_EQ(clock(), 26.5);
}

TEST_F(ReviewPlayerTest, AScrubResumesOnlyWhenItBeganPlaying) {
  auto& p = make(60);
  p.play(0, true);
  platform().setStatus(Status::playing);
  settle();
  p.setScrubbing(true);
  EXPECT_TRUE(p.isScrubbing());
  EXPECT_TRUE(p.wasPlayingBeforeScrub());
  EXPECT_EQ(platform().pauses, 1);
  platform().setStatus(Status::paused);
  settle();
  EXPECT_FALSE(p.isPlaying());
  // The slider reports "editing" at every move: nothing changes.
  p.setScrubbing(true);
  p.movePlayhead(20);
  // By now the paused report has made isPlaying() false. If a repeated call recorded the state
  // again, the resume at the end of the scrub would be lost.
  p.setScrubbing(true);
  p.movePlayhead(21);
  EXPECT_TRUE(p.wasPlayingBeforeScrub());
  EXPECT_EQ(platform().pauses, 1);
  platform().tick(3);  // ticks do not touch the clock while scrubbing
  EXPECT_EQ(clock(), 21);

  // Ending the scrub seeks to the clock's 21 and plays at once, without waiting for the seek to
  // complete, so no scheduler turn is needed before the checks.
  p.setScrubbing(false);
  EXPECT_FALSE(p.isScrubbing());
  EXPECT_EQ(platform().seeks.back().target, 21);
  EXPECT_EQ(platform().plays.size(), 2u);
  EXPECT_TRUE(p.isPlaying());

  // Begun while paused: no resume.
  p.pause();
  p.setScrubbing(true);
  EXPECT_FALSE(p.wasPlayingBeforeScrub());
  p.movePlayhead(30);
  p.setScrubbing(false);
  EXPECT_EQ(platform().plays.size(), 2u);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(clock(), 30);
}

TEST_F(ReviewPlayerTest, ARateAppliesNowWhilePlayingElseAtTheNextPlay) {
  auto& p = make(60);
  QSignalSpy changed(&p, &SubtitleReviewAudioPlayer::playbackRateChanged);
  p.setPlaybackRate(0.75f);
  EXPECT_TRUE(platform().rates.empty());
  p.togglePlayback();
  EXPECT_EQ(platform().plays.back(), 0.75f);
  p.setPlaybackRate(2.0f);
  ASSERT_EQ(platform().rates.size(), 1u);
  EXPECT_EQ(platform().rates[0], 2.0f);
  // The signal comes for both changes, whether or not the rate was sent to the platform.
  EXPECT_EQ(changed.count(), 2);
  p.togglePlayback();
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(ReviewPlayerTest, SeekByMovesFromTheClockWithinTheMedia) {
  auto& p = make(60);
  p.publishClockTime(3);
  p.seekBy(-5);
  EXPECT_EQ(clock(), 0);
  EXPECT_EQ(platform().seeks.back().target, 0);
  p.publishClockTime(58);
  // The step starts from the clock, not from the still pending seek target of 0: 58 + 5 gives 63,
  // which is clamped to 60.
  p.seekBy(5);
  EXPECT_EQ(clock(), 60);
}

TEST_F(ReviewPlayerTest, TicksCorrectTheDurationFromTheMedia) {
  auto& p = make(0);
  QSignalSpy changed(&p, &SubtitleReviewAudioPlayer::durationChanged);
  platform().tick(1);  // unknown item duration: kept
  EXPECT_EQ(p.duration(), 0);
  platform().duration = 61.2;
  platform().tick(1.1);
  EXPECT_EQ(p.duration(), 61.2);
  // A difference of 0.0005 s is too small to replace the stored duration, which avoids a signal
  // for rounding noise.
  platform().duration = 61.2005;
  platform().tick(1.2);
  EXPECT_EQ(p.duration(), 61.2);
  platform().duration = -1;
  platform().tick(1.3);
  EXPECT_EQ(p.duration(), 61.2);
  EXPECT_EQ(changed.count(), 1);
  // A non-finite tick counts as 0.
  platform().tick(std::numeric_limits<double>::infinity());
  EXPECT_EQ(clock(), 0);
}

TEST_F(ReviewPlayerTest, CallbacksAfterThePlayerIsGoneDoNothing) {
  auto& p = make(60);
  bool platformGone = false;
  platform().destroyed = &platformGone;
  // The raw pointer is valid only until player.reset(), which destroys the platform player too; it
  // is not used after that.
  auto* fake = &platform();
  bool called = false;
  p.seek(5, [&](bool) { called = true; });
  fake->completeLatestSeek(true);  // queued
  player.reset();
  EXPECT_TRUE(platformGone);
  // Runs the completion queued before the player was destroyed; it must find its player gone and
  // skip the callback.
  settle();
  EXPECT_FALSE(called);
}

}  // namespace
