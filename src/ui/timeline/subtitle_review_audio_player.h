#pragma once

#include "ui/timeline/media_backend.h"
#include "ui/timeline/playback_clock.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

class Scheduler;

// The review player of one workbench: plays the task's media through a
// platform player built on first use and keeps the shared playhead (`clock`)
// consistent through seeks, pauses, resumes, loops, rate changes and scrubs.
// Reported positions that still predate a seek are held back (0.35 s, then
// while more than 0.12 s off the target), late seek completions are dropped
// by generation, and everything reaching it from the player is re-dispatched
// on the scheduler and holds it weakly. Main thread only.
class SubtitleReviewAudioPlayer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench makes its review player")
  Q_PROPERTY(vorlane::PlaybackClock* clock READ clock CONSTANT)
  Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(float playbackRate READ playbackRate NOTIFY playbackRateChanged)
  Q_PROPERTY(bool isLooping READ isLooping NOTIFY isLoopingChanged)
  Q_PROPERTY(bool isScrubbing READ isScrubbing NOTIFY isScrubbingChanged)
  Q_PROPERTY(bool hasMedia READ hasMedia CONSTANT)

 public:
  struct LoopRange {
    double start = 0;
    double end = 0;
    friend bool operator==(const LoopRange&, const LoopRange&) = default;
  };

  // Tolerances and windows of the clock rules, in one place.
  static constexpr std::chrono::milliseconds kTickInterval{100};
  static constexpr std::chrono::milliseconds kIgnoreTicksAfterSeek{350};
  static constexpr std::chrono::milliseconds kIgnoreTicksAfterCompletion{80};
  static constexpr double kSeekTolerance = 0.04;
  static constexpr double kStaleTickDistance = 0.12;
  static constexpr double kRestartNearEnd = 0.05;
  static constexpr double kPublishStep = 0.0005;
  static constexpr double kMoveStep = 0.001;

  // Builds nothing yet: the platform player comes with the first operation
  // that needs it. A negative or non-number duration is 0 (unknown).
  SubtitleReviewAudioPlayer(std::optional<QUrl> mediaURL, double duration, Scheduler& scheduler,
                            MediaBackend& backend, QObject* parent = nullptr);
  ~SubtitleReviewAudioPlayer() override;

  PlaybackClock* clock() const { return clock_; }
  double duration() const { return duration_; }
  bool isPlaying() const { return isPlaying_; }
  float playbackRate() const { return playbackRate_; }
  bool isLooping() const { return isLooping_; }
  bool isScrubbing() const { return isScrubbing_; }
  bool hasMedia() const { return mediaURL_.has_value(); }
  const std::optional<QUrl>& mediaURL() const { return mediaURL_; }
  bool wasPlayingBeforeScrub() const { return wasPlayingBeforeScrub_; }
  std::optional<LoopRange> loopRange() const { return loopRange_; }
  std::uint64_t seekGeneration() const { return seekGeneration_; }
  std::optional<double> pendingSeekTarget() const { return pendingSeekTarget_; }

  // The platform player, built at the first call when there is a media file
  // (the first attempt counts, whether or not it succeeded); null without one.
  MediaPlayback* configuredPlayer();
  // What a video surface shows: the configured player's video object.
  Q_INVOKABLE QObject* videoSource();

  void publishClockTime(double time);
  Q_INVOKABLE double clampedTime(double time) const;

  // A later seek supersedes an earlier one: only the latest seek's
  // completion runs. Without a player the completion gets false at once.
  void seek(double time, std::function<void(bool finished)> completion = {});
  Q_INVOKABLE void seekTo(double time) { seek(time); }
  // Resume plays from the clock (from 0 when within 0.05 s of a known end);
  // otherwise seeks to `time` and plays once that seek finishes.
  Q_INVOKABLE void play(double from, bool resume);
  Q_INVOKABLE void pause();
  Q_INVOKABLE void togglePlayback();
  Q_INVOKABLE void seekBy(double delta);
  // Applies at once while playing, else at the next start.
  Q_INVOKABLE void setPlaybackRate(float rate);
  // A seek slider's drag began (true) or ended (false).
  Q_INVOKABLE void setScrubbing(bool scrubbing);
  // Where every caller puts the playhead: clamp, publish beyond 0.001 s, seek.
  Q_INVOKABLE void movePlayhead(double time);

  // Written by the transport's loop command, which then plays.
  void setLoopRange(std::optional<LoopRange> range) { loopRange_ = range; }
  void setIsLooping(bool looping);

 Q_SIGNALS:
  void durationChanged();
  void isPlayingChanged();
  void playbackRateChanged();
  void isLoopingChanged();
  void isScrubbingChanged();

 private:
  void handlePeriodicTime(double time);
  void handleTimeControlStatusChange();
  void handleItemDidPlayToEnd();
  void finishSeek(std::uint64_t generation, double target, bool finished,
                  const std::function<void(bool)>& completion);
  void setPlaying(bool playing);
  void setScrubbingFlag(bool scrubbing);
  void setDuration(double duration);
  std::chrono::milliseconds now() const;

  Scheduler& scheduler_;
  MediaBackend& backend_;
  PlaybackClock* clock_;
  double duration_ = 0;
  bool isPlaying_ = false;
  float playbackRate_ = 1.0f;
  bool isLooping_ = false;
  bool isScrubbing_ = false;
  std::optional<QUrl> mediaURL_;
  std::unique_ptr<MediaPlayback> storedPlayer_;
  bool playerConfigured_ = false;
  bool wasPlayingBeforeScrub_ = false;
  std::optional<LoopRange> loopRange_;
  std::uint64_t seekGeneration_ = 0;
  std::optional<double> pendingSeekTarget_;
  std::chrono::milliseconds ignorePeriodicTimeUntil_ = std::chrono::milliseconds::min();
};

}  // namespace vorlane
