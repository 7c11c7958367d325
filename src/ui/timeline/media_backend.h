#pragma once

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace vorlane {

// The platform player of one media file, as the review player drives it.
// Every call and every callback happens on the main thread. Times are
// seconds; a time the player cannot tell yet is NaN.
class MediaPlayback {
 public:
  enum class TimeControlStatus { paused, waitingToPlay, playing };

  virtual ~MediaPlayback() = default;

  virtual double currentTime() const = 0;
  // The length of the loaded media; NaN or not above 0 while unknown.
  virtual double itemDuration() const = 0;
  virtual TimeControlStatus timeControlStatus() const = 0;

  virtual void playImmediately(float rate) = 0;
  virtual void pause() = 0;
  virtual void setRate(float rate) = 0;
  // Seeks in flight complete unfinished.
  virtual void cancelPendingSeeks() = 0;
  // Calls `completion` once: finished when the player got within the
  // tolerance of `seconds`, unfinished when another seek or a cancel came first.
  virtual void seek(double seconds, double tolerance, std::function<void(bool finished)> completion) = 0;

  // One observer of each kind; setting another replaces it, an empty
  // function removes it. The periodic observer is called with the current
  // time every `interval` while playing. The status observer is called once
  // at once and then at every change of `timeControlStatus`. The end observer
  // is called when playback reached the end of the media and paused there,
  // after a last periodic call with the end time.
  virtual void setPeriodicObserver(std::chrono::milliseconds interval, std::function<void(double)> tick) = 0;
  virtual void setStatusObserver(std::function<void()> changed) = 0;
  virtual void setEndObserver(std::function<void()> ended) = 0;

  // The object a video surface shows (the QMediaPlayer); null when there is none.
  virtual QObject* videoSource() const = 0;
};

// Makes platform players. The program's is QtMediaBackend; tests use a fake
// that they step.
class MediaBackend {
 public:
  virtual ~MediaBackend() = default;
  // Null when no player can be made for the file.
  virtual std::unique_ptr<MediaPlayback> makePlayback(const QUrl& url) = 0;
};

}  // namespace vorlane
