#include "ui/timeline/qt_media_backend.h"

#include "ui/controls/stable_player_view.h"
#include "ui/timeline/audio_output_devices.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

namespace vorlane {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

class QtMediaPlayback final : public MediaPlayback {
 public:
  QtMediaPlayback(const QUrl& url, AudioOutputDevices* devices) : devices_(devices) {
    if (devices != nullptr) {
      followDevices();
      QObject::connect(devices, &AudioOutputDevices::changed, &player_, [this] { followDevices(); });
    }
    QObject::connect(&player_, &QMediaPlayer::positionChanged, &player_, [this](qint64) { positionMoved(); });
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_,
                     [this](QMediaPlayer::MediaStatus status) { mediaStatusChanged(status); });
    QObject::connect(&player_, &QMediaPlayer::videoOutputChanged, &player_, [this] { followTimekeeper(); });
    QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, [this](QMediaPlayer::PlaybackState) {
      followTicker();
      statusMayHaveChanged();
    });
    ticker_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker_, &QTimer::timeout, &player_, [this] {
      if (ownClock_ && ownClockReachedEnd()) return finishOwnPlay();
      if (tick_) tick_(currentTime());
    });
    player_.setSource(url);
  }

  ~QtMediaPlayback() override {
    QObject::disconnect(&player_, nullptr, nullptr, nullptr);
    ticker_.stop();
    if (pending_) {
      auto completion = std::move(pending_->completion);
      pending_.reset();
      if (completion) completion(false);
    }
  }

  double currentTime() const override {
    if (!loaded()) return kUnknown;
    if (ownClock_) return ownTime();
    if (heldAt_) return *heldAt_;
    if (atEnd_) {
      const double length = itemDuration();
      if (std::isfinite(length) && length > 0) return length;
    }
    return player_.position() / 1000.0;
  }

  double itemDuration() const override {
    const qint64 length = player_.duration();
    return length > 0 ? length / 1000.0 : kUnknown;
  }

  TimeControlStatus timeControlStatus() const override {
    if (ownClock_) return TimeControlStatus::playing;
    if (player_.playbackState() != QMediaPlayer::PlayingState) return TimeControlStatus::paused;
    switch (player_.mediaStatus()) {
      case QMediaPlayer::LoadingMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::StalledMedia:
        return TimeControlStatus::waitingToPlay;
      default:
        return TimeControlStatus::playing;
    }
  }

  void playImmediately(float rate) override {
    player_.setPlaybackRate(rate);
    if (keepsNoTime()) {
      startOwnClock(currentTime(), rate);
      atEnd_ = false;
      return;
    }
    heldAt_.reset();
    if (atEnd_) {
      // Playing from the stopped end would start over at 0; start where the
      // position was put instead.
      const qint64 position = player_.position();
      atEnd_ = false;
      player_.pause();
      player_.setPosition(position);
    }
    player_.play();
  }

  void pause() override {
    if (ownClock_) return stopOwnClock();
    if (player_.playbackState() == QMediaPlayer::PlayingState) player_.pause();
  }

  void setRate(float rate) override {
    player_.setPlaybackRate(rate);
    if (ownClock_) startOwnClock(ownTime(), rate);
  }

  void cancelPendingSeeks() override {
    if (!pending_) return;
    auto completion = std::move(pending_->completion);
    pending_.reset();
    if (completion) completion(false);
  }

  void seek(double seconds, double tolerance, std::function<void(bool)> completion) override {
    cancelPendingSeeks();
    pending_ = PendingSeek{std::max(seconds, 0.0), tolerance, std::move(completion)};
    if (!loaded()) return;  // applied once the media is loaded
    if (player_.mediaStatus() == QMediaPlayer::EndOfMedia) {
      // Once at the end, the FFmpeg backend's decoder stays drained: a seek
      // there can report the end again, even after playing has resumed. A
      // fresh load takes the seek instead.
      const QUrl source = player_.source();
      atEnd_ = false;
      // What the old pipeline reports while it goes (a stop) is not for the seek.
      reloading_ = true;
      player_.setSource(QUrl());
      player_.setSource(source);
      reloading_ = false;
      return;
    }
    applyPendingSeek();
  }

  void setPeriodicObserver(std::chrono::milliseconds interval, std::function<void(double)> tick) override {
    ticker_.setInterval(interval);
    tick_ = std::move(tick);
  }

  void setStatusObserver(std::function<void()> changed) override {
    status_ = std::move(changed);
    reportedStatus_ = timeControlStatus();
    if (status_) status_();
  }

  void setEndObserver(std::function<void()> ended) override { ended_ = std::move(ended); }

  QObject* videoSource() const override { return const_cast<QMediaPlayer*>(&player_); }

 private:
  struct PendingSeek {
    double target = 0;
    double tolerance = 0;
    std::function<void(bool)> completion;
    bool applied = false;
  };

  // While playing without an audio output, time moves at `rate` from `from`.
  struct OwnClock {
    double from = 0;
    float rate = 1;
    QElapsedTimer since;
  };

  bool loaded() const { return mediaIsLoaded(player_); }

  // An output only while there is a device to play through.
  void followDevices() {
    const bool wanted = devices_ != nullptr && devices_->hasOutput();
    if (wanted == (audio_ != nullptr)) return;
    if (wanted) {
      audio_ = new QAudioOutput(&player_);
      player_.setAudioOutput(audio_);
    } else {
      player_.setAudioOutput(nullptr);
      delete audio_;
      audio_ = nullptr;
    }
    followTimekeeper();
  }

  // Qt's player keeps time by its sound or its picture: without an audio
  // output and without a video stream shown on a surface, its position stays
  // where playing began. The player then stays paused and the time moves on
  // a steady clock of our own.
  bool keepsNoTime() const {
    return audio_ == nullptr && loaded() && !(player_.hasVideo() && player_.videoSink() != nullptr);
  }

  // After a change of output, surface or media: whoever can keep the time
  // while playing takes it over, from where it is.
  void followTimekeeper() {
    if (ownClock_ && !keepsNoTime()) {
      const double at = ownTime();
      ownClock_.reset();
      heldAt_.reset();
      player_.setPosition(std::llround(at * 1000.0));
      player_.play();
      followTicker();
    } else if (!ownClock_ && player_.playbackState() == QMediaPlayer::PlayingState && keepsNoTime()) {
      startOwnClock(player_.position() / 1000.0, float(player_.playbackRate()));
    }
  }

  double ownTime() const {
    const double t = ownClock_->from + ownClock_->since.nsecsElapsed() / 1e9 * ownClock_->rate;
    const double length = itemDuration();
    return std::isfinite(length) && length > 0 ? std::min(t, length) : t;
  }

  bool ownClockReachedEnd() const {
    const double length = itemDuration();
    return std::isfinite(length) && length > 0 && ownTime() >= length;
  }

  void startOwnClock(double from, float rate) {
    ownClock_ = OwnClock{std::isfinite(from) ? std::max(from, 0.0) : 0.0, rate, {}};
    ownClock_->since.start();
    heldAt_.reset();
    if (player_.playbackState() == QMediaPlayer::PlayingState) player_.pause();
    followTicker();
    statusMayHaveChanged();
  }

  // Paused where the clock got to (the player is put there too, in its time).
  void stopOwnClock() {
    heldAt_ = ownTime();
    ownClock_.reset();
    followTicker();
    player_.setPosition(std::llround(*heldAt_ * 1000.0));
    statusMayHaveChanged();
  }

  // As the player does at the end: paused there, a last tick, then the end.
  void finishOwnPlay() {
    ownClock_.reset();
    heldAt_.reset();
    followTicker();
    atEnd_ = true;
    if (tick_) tick_(currentTime());
    statusMayHaveChanged();
    if (ended_) ended_();
  }

  void followTicker() {
    if (ownClock_ || player_.playbackState() == QMediaPlayer::PlayingState)
      ticker_.start();
    else
      ticker_.stop();
  }

  void applyPendingSeek() {
    pending_->applied = true;
    atEnd_ = false;
    heldAt_.reset();
    // Playing on our clock: on from the target.
    if (ownClock_) {
      ownClock_->from = pending_->target;
      ownClock_->since.restart();
    }
    // Read first: pausing can report a position that completes (and clears)
    // the seek at once.
    const qint64 target = static_cast<qint64>(std::llround(pending_->target * 1000.0));
    // A stopped player (new, or at the end) moves without showing the frame.
    if (player_.playbackState() == QMediaPlayer::StoppedState) player_.pause();
    player_.setPosition(target);
    positionMoved();
  }

  void positionMoved() {
    if (!pending_ || !pending_->applied) return;
    if (std::abs(player_.position() / 1000.0 - pending_->target) > pending_->tolerance + 0.0005) return;
    auto completion = std::move(pending_->completion);
    pending_.reset();
    if (completion) completion(true);
  }

  void mediaStatusChanged(QMediaPlayer::MediaStatus status) {
    if (reloading_) return;
    if (status == QMediaPlayer::EndOfMedia) {
      atEnd_ = true;
      if (tick_) tick_(currentTime());
      statusMayHaveChanged();
      if (ended_) ended_();
      return;
    }
    // Paused rather than stopped, so that the first frame and every seek show.
    if (status == QMediaPlayer::LoadedMedia && player_.playbackState() == QMediaPlayer::StoppedState) player_.pause();
    if (loaded() && pending_ && !pending_->applied) applyPendingSeek();
    if (status == QMediaPlayer::InvalidMedia) cancelPendingSeeks();
    followTimekeeper();
    statusMayHaveChanged();
  }

  void statusMayHaveChanged() {
    const TimeControlStatus now = timeControlStatus();
    if (now == reportedStatus_) return;
    reportedStatus_ = now;
    if (status_) status_();
  }

  QPointer<AudioOutputDevices> devices_;
  QMediaPlayer player_;
  QAudioOutput* audio_ = nullptr;
  QTimer ticker_;
  std::function<void(double)> tick_;
  std::function<void()> status_;
  std::function<void()> ended_;
  TimeControlStatus reportedStatus_ = TimeControlStatus::paused;
  std::optional<PendingSeek> pending_;
  std::optional<OwnClock> ownClock_;
  // Where playing on our clock paused, until the next seek or play.
  std::optional<double> heldAt_;
  bool atEnd_ = false;
  bool reloading_ = false;
};

}  // namespace

QtMediaBackend::QtMediaBackend() { preferFFmpegMedia(); }

QtMediaBackend::QtMediaBackend(AudioOutputDevices& devices) : devices_(&devices) { preferFFmpegMedia(); }

void QtMediaBackend::preferFFmpegMedia() {
  // The FFmpeg backend decodes what the media layer reads; an explicit
  // choice in the environment stays. Qt Multimedia reads it once, when it is
  // first used (the device list included).
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtMediaBackend& QtMediaBackend::shared() {
  static QtMediaBackend backend = [] {
    preferFFmpegMedia();
    return QtMediaBackend(AudioOutputDevices::system());
  }();
  return backend;
}

std::unique_ptr<MediaPlayback> QtMediaBackend::makePlayback(const QUrl& url) {
  if (!url.isValid() || url.isEmpty()) return nullptr;
  return std::make_unique<QtMediaPlayback>(url, devices_.data());
}

}  // namespace vorlane
