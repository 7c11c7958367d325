/*
 * Turns play, pause, seek, scrub and loop commands into calls on one MediaPlayback and keeps the
 * clock and the playing flag in step with what that player reports. Jumps are published to the
 * clock first and sought afterwards, so the playhead moves before the player does. A seek leaves a
 * target and a time window behind, which hold back position ticks that still predate it. Status
 * changes and seek completions are handled on the scheduler's next turn, while ticks and end
 * reports are handled where they arrive.
 */
#include "ui/timeline/subtitle_review_audio_player.h"

#include "core/scheduler.h"

#include <QJSEngine>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

SubtitleReviewAudioPlayer::SubtitleReviewAudioPlayer(std::optional<QUrl> mediaURL, double duration,
                                                     Scheduler& scheduler, MediaBackend& backend, QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      backend_(backend),
      clock_(new PlaybackClock(this)),
      duration_(std::isnan(duration) ? 0.0 : std::max(duration, 0.0)),
      mediaURL_(std::move(mediaURL)) {
  // NaN and negative values are already 0 here, so this catches positive infinity. A duration of 0
  // switches off the upper bound in clampedTime and the near-end test in play.
  if (!std::isfinite(duration_)) duration_ = 0;
}

SubtitleReviewAudioPlayer::~SubtitleReviewAudioPlayer() {
  if (storedPlayer_) {
    // The observers hold this object; they go before it does.
    storedPlayer_->setPeriodicObserver(kTickInterval, {});
    storedPlayer_->setEndObserver({});
    storedPlayer_->setStatusObserver({});
  }
}

std::chrono::milliseconds SubtitleReviewAudioPlayer::now() const { return scheduler_.clock().monotonic(); }

MediaPlayback* SubtitleReviewAudioPlayer::configuredPlayer() {
  if (playerConfigured_) return storedPlayer_.get();
  playerConfigured_ = true;
  if (!mediaURL_) return nullptr;
  storedPlayer_ = backend_.makePlayback(*mediaURL_);
  if (!storedPlayer_) return nullptr;
  QPointer<SubtitleReviewAudioPlayer> self(this);
  storedPlayer_->setStatusObserver([this, self] {
    // The status may change off the main turn; state is touched on the next one.
    scheduler_.nextTurn(
        [self] {
          if (self) self->handleTimeControlStatusChange();
        },
        this);
  });
  storedPlayer_->setPeriodicObserver(kTickInterval, [self](double time) {
    if (self) self->handlePeriodicTime(time);
  });
  storedPlayer_->setEndObserver([self] {
    if (self) self->handleItemDidPlayToEnd();
  });
  return storedPlayer_.get();
}

QObject* SubtitleReviewAudioPlayer::videoSource() {
  MediaPlayback* player = configuredPlayer();
  QObject* source = player ? player->videoSource() : nullptr;
  // The playback owns it: QML must not collect what an invokable returns.
  if (source) QJSEngine::setObjectOwnership(source, QJSEngine::CppOwnership);
  return source;
}

void SubtitleReviewAudioPlayer::publishClockTime(double time) {
  // The clock can stay up to 0.0005 s off the requested time, which is why callers that publish
  // and then seek read the target back from the clock.
  if (std::abs(clock_->time() - time) > kPublishStep) clock_->setTime(time);
}

double SubtitleReviewAudioPlayer::clampedTime(double time) const {
  double clamped = std::isnan(time) ? 0.0 : std::max(time, 0.0);
  // With a duration of 10, a time of 12 becomes 10 and -3 becomes 0; with an unknown duration 12
  // stays 12.
  if (duration_ > 0) clamped = std::min(clamped, duration_);
  return clamped;
}

void SubtitleReviewAudioPlayer::handlePeriodicTime(double time) {
  if (isScrubbing_) return;
  const double seconds = std::max(finiteOrZero(time), 0.0);
  if (now() < ignorePeriodicTimeUntil_) return;
  // A position far from the seek target still predates the seek.
  if (pendingSeekTarget_ && std::abs(seconds - *pendingSeekTarget_) > kStaleTickDistance) return;
  // A tick near the target counts as arrival, even when the completion has not come yet. After a
  // seek to 5.0, a tick at 3.2 is dropped above, while one at 5.08 gets here and frees the clock
  // to follow the player.
  pendingSeekTarget_.reset();
  if (std::abs(clock_->time() - seconds) > kMoveStep) publishClockTime(seconds);
  if (loopRange_ && clock_->time() >= loopRange_->end) {
    // The clock jumps back before the seek, whose window and target then keep late ticks from the
    // loop's end from moving it forward again.
    publishClockTime(clampedTime(loopRange_->start));
    seek(clock_->time());
  }
  if (storedPlayer_) {
    const double itemDuration = storedPlayer_->itemDuration();
    if (std::isfinite(itemDuration) && itemDuration > 0 && std::abs(itemDuration - duration_) > kMoveStep)
      setDuration(itemDuration);
  }
}

void SubtitleReviewAudioPlayer::handleTimeControlStatusChange() {
  if (!storedPlayer_) return;
  switch (storedPlayer_->timeControlStatus()) {
    case MediaPlayback::TimeControlStatus::paused: {
      // After pause() the flag is already false and the clock already placed, so this branch
      // serves pauses that began in the player or with a scrub.
      if (!isPlaying_) return;
      const double current = storedPlayer_->currentTime();
      if (std::isfinite(current) && !isScrubbing_ && !pendingSeekTarget_ &&
          std::abs(clock_->time() - current) > kMoveStep)
        publishClockTime(std::max(current, 0.0));
      setPlaying(false);
      return;
    }
    case MediaPlayback::TimeControlStatus::playing:
      if (!isPlaying_) setPlaying(true);
      return;
    case MediaPlayback::TimeControlStatus::waitingToPlay:
      // Loading or buffering leaves the flag as it was, so a short stall does not show as a pause.
      return;
  }
}

void SubtitleReviewAudioPlayer::handleItemDidPlayToEnd() {
  if (!loopRange_) {
    setPlaying(false);
    return;
  }
  // Starts through a seek, since the player stands at the end of the media when this report comes.
  play(loopRange_->start, false);
}

void SubtitleReviewAudioPlayer::seek(double time, std::function<void(bool)> completion) {
  MediaPlayback* player = configuredPlayer();
  if (!player) {
    if (completion) completion(false);
    return;
  }
  // The new number outdates earlier seeks: the cancel below may report one of them as unfinished,
  // and finishSeek then drops it without calling its completion.
  const std::uint64_t generation = ++seekGeneration_;
  pendingSeekTarget_ = time;
  ignorePeriodicTimeUntil_ = now() + kIgnoreTicksAfterSeek;
  player->cancelPendingSeeks();
  QPointer<SubtitleReviewAudioPlayer> self(this);
  player->seek(time, kSeekTolerance,
               [this, self, generation, time, completion = std::move(completion)](bool finished) {
                 // The weak pointer is tested before scheduler_, which is reached through the raw
                 // this.
                 if (!self) return;
                 scheduler_.nextTurn(
                     [self, generation, time, finished, completion] {
                       if (self) self->finishSeek(generation, time, finished, completion);
                     },
                     this);
               });
}

void SubtitleReviewAudioPlayer::finishSeek(std::uint64_t generation, double target, bool finished,
                                           const std::function<void(bool)>& completion) {
  if (generation != seekGeneration_) return;
  // An unfinished seek keeps its target, so pause() still prefers it and distant ticks stay
  // blocked.
  if (finished) {
    const double clamped = clampedTime(target);
    if (std::abs(clock_->time() - clamped) > kMoveStep) publishClockTime(clamped);
    pendingSeekTarget_.reset();
    // Replaces the longer window set by seek: when the completion is handled after 40 ms, ticks
    // count again from 120 ms instead of 350 ms.
    ignorePeriodicTimeUntil_ = now() + kIgnoreTicksAfterCompletion;
  }
  if (completion) completion(finished);
}

void SubtitleReviewAudioPlayer::play(double from, bool resume) {
  MediaPlayback* player = configuredPlayer();
  if (!player) {
    setPlaying(false);
    return;
  }
  double start = 0;
  if (resume) {
    // With a duration of 60, a clock at 59.96 restarts from 0 and one at 59.90 resumes in place,
    // without a seek.
    if (!(duration_ > 0 && clock_->time() >= duration_ - kRestartNearEnd)) {
      player->playImmediately(playbackRate_);
      setPlaying(true);
      return;
    }
  } else {
    start = clampedTime(from);
  }
  publishClockTime(clampedTime(start));
  QPointer<SubtitleReviewAudioPlayer> self(this);
  // Playback starts in the completion, so a later seek that supersedes this one also cancels the
  // start.
  seek(clock_->time(), [self](bool finished) {
    if (!finished || !self || !self->storedPlayer_) return;
    self->storedPlayer_->playImmediately(self->playbackRate_);
    self->setPlaying(true);
  });
}

void SubtitleReviewAudioPlayer::pause() {
  if (storedPlayer_) storedPlayer_->pause();
  // A pending target wins over the player's position, which may still be the one from before the
  // seek.
  std::optional<double> kept = pendingSeekTarget_;
  if (!kept && !isScrubbing_ && storedPlayer_) {
    const double current = storedPlayer_->currentTime();
    if (std::isfinite(current)) kept = std::max(current, 0.0);
  }
  if (kept && std::abs(*kept - clock_->time()) > kMoveStep) publishClockTime(*kept);
  setPlaying(false);
}

void SubtitleReviewAudioPlayer::togglePlayback() {
  if (!configuredPlayer()) {
    setPlaying(false);
    return;
  }
  if (isPlaying_)
    pause();
  else
    play(0, true);
}

void SubtitleReviewAudioPlayer::seekBy(double delta) {
  publishClockTime(clampedTime(clock_->time() + delta));
  seek(clock_->time());
}

void SubtitleReviewAudioPlayer::setPlaybackRate(float rate) {
  if (playbackRate_ != rate) {
    playbackRate_ = rate;
    Q_EMIT playbackRateChanged();
  }
  if (isPlaying_ && storedPlayer_) storedPlayer_->setRate(rate);
}

void SubtitleReviewAudioPlayer::setScrubbing(bool scrubbing) {
  if (scrubbing) {
    if (isScrubbing_) return;
    // Read before the pause, whose status report clears isPlaying_. A repeated true returns above,
    // or it would overwrite this with false.
    wasPlayingBeforeScrub_ = isPlaying_;
    // isPlaying follows through the status report.
    if (MediaPlayback* player = configuredPlayer()) player->pause();
    setScrubbingFlag(true);
    return;
  }
  setScrubbingFlag(false);
  publishClockTime(clampedTime(clock_->time()));
  seek(clock_->time());
  // Near the end this play seeks to 0 and supersedes the seek above.
  if (wasPlayingBeforeScrub_) play(0, true);
}

void SubtitleReviewAudioPlayer::movePlayhead(double time) {
  const double clamped = clampedTime(time);
  if (std::abs(clock_->time() - clamped) > kMoveStep) publishClockTime(clamped);
  seek(clamped);
}

void SubtitleReviewAudioPlayer::setIsLooping(bool looping) {
  if (isLooping_ == looping) return;
  // Changes the reported flag alone; the jumps back follow loopRange_, which is set separately.
  isLooping_ = looping;
  Q_EMIT isLoopingChanged();
}

void SubtitleReviewAudioPlayer::setPlaying(bool playing) {
  if (isPlaying_ == playing) return;
  isPlaying_ = playing;
  Q_EMIT isPlayingChanged();
}

void SubtitleReviewAudioPlayer::setScrubbingFlag(bool scrubbing) {
  if (isScrubbing_ == scrubbing) return;
  isScrubbing_ = scrubbing;
  Q_EMIT isScrubbingChanged();
}

void SubtitleReviewAudioPlayer::setDuration(double duration) {
  if (duration_ == duration) return;
  duration_ = duration;
  Q_EMIT durationChanged();
}

}  // namespace vorlane
