#pragma once

#include "ui/timeline/media_backend.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace vorlane::test {

// A platform player that tests step: it records what it was asked (plays,
// pauses, rates, seeks) and delivers ticks, status changes, seek completions
// and the end of the media only when told.
class FakeMediaPlayback final : public MediaPlayback {
 public:
  struct Seek {
    double target = 0;
    double tolerance = 0;
    std::function<void(bool)> completion;  // empty once delivered
  };

  explicit FakeMediaPlayback(QUrl url) : url(std::move(url)) {}
  ~FakeMediaPlayback() override;

  // MediaPlayback
  double currentTime() const override { return time; }
  double itemDuration() const override { return duration; }
  TimeControlStatus timeControlStatus() const override { return status; }
  void playImmediately(float rate) override;
  void pause() override;
  void setRate(float rate) override { rates.push_back(rate); }
  void cancelPendingSeeks() override;
  void seek(double seconds, double tolerance, std::function<void(bool)> completion) override;
  void setPeriodicObserver(std::chrono::milliseconds interval, std::function<void(double)> tick) override;
  void setStatusObserver(std::function<void()> changed) override;
  void setEndObserver(std::function<void()> ended) override { endObserver = std::move(ended); }
  QObject* videoSource() const override { return video.get(); }

  // Steps. `tick` sets the time and calls the periodic observer.
  void tick(double seconds);
  void setStatus(TimeControlStatus newStatus);
  // Completes the latest seek still waiting (true: the time lands on its target).
  void completeLatestSeek(bool finished = true);
  void completeSeek(std::size_t index, bool finished = true);
  // The end of the media: a last tick at `duration`, paused, then the end
  // observer.
  void reachEnd();
  std::size_t waitingSeeks() const;

  QUrl url;
  double time = 0;
  double duration = std::numeric_limits<double>::quiet_NaN();
  TimeControlStatus status = TimeControlStatus::paused;
  std::vector<float> plays;  // the rate of each playImmediately
  int pauses = 0;
  std::vector<float> rates;  // setRate calls
  std::vector<Seek> seeks;
  int cancels = 0;
  std::chrono::milliseconds tickInterval{0};
  std::function<void(double)> periodicObserver;
  std::function<void()> statusObserver;
  std::function<void()> endObserver;
  std::unique_ptr<QObject> video = std::make_unique<QObject>();
  // Set to false by the destructor's owner to see the player go.
  bool* destroyed = nullptr;
};

class FakeMediaBackend final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl& url) override;

  // The players made, in order (valid while their owner keeps them).
  std::vector<FakeMediaPlayback*> players;
  int made = 0;
  // When false, makePlayback fails (returns null).
  bool canPlay = true;

  FakeMediaPlayback& last() { return *players.back(); }
};

}  // namespace vorlane::test
