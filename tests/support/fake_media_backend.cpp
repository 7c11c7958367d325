/*
 * Plays no media: calls from the code under test are stored in public fields, and the test fires
 * the stored observers and completions by hand. A seek stays waiting until it is completed or
 * cancelled, and its completion runs once. The backend hands ownership of each player to the
 * caller and keeps a plain pointer for the test.
 */
#include "support/fake_media_backend.h"

#include <cmath>

namespace vorlane::test {

FakeMediaPlayback::~FakeMediaPlayback() {
  if (destroyed) *destroyed = true;
}

void FakeMediaPlayback::playImmediately(float rate) { plays.push_back(rate); }

void FakeMediaPlayback::pause() { ++pauses; }

void FakeMediaPlayback::cancelPendingSeeks() {
  ++cancels;
  for (Seek& seek : seeks) {
    if (!seek.completion) continue;
    // Taken out and cleared before the call, so the seek already counts as delivered if the
    // callback looks at it.
    auto completion = std::move(seek.completion);
    seek.completion = nullptr;
    completion(false);
  }
}

void FakeMediaPlayback::seek(double seconds, double tolerance, std::function<void(bool)> completion) {
  seeks.push_back(Seek{seconds, tolerance, std::move(completion)});
}

void FakeMediaPlayback::setPeriodicObserver(std::chrono::milliseconds interval, std::function<void(double)> tick) {
  tickInterval = interval;
  periodicObserver = std::move(tick);
}

void FakeMediaPlayback::setStatusObserver(std::function<void()> changed) {
  statusObserver = std::move(changed);
  // A new observer is called at once, so it learns the current status without waiting for a
  // change.
  if (statusObserver) statusObserver();
}

void FakeMediaPlayback::tick(double seconds) {
  time = seconds;
  if (periodicObserver) periodicObserver(seconds);
}

void FakeMediaPlayback::setStatus(TimeControlStatus newStatus) {
  status = newStatus;
  if (statusObserver) statusObserver();
}

void FakeMediaPlayback::completeSeek(std::size_t index, bool finished) {
  Seek& seek = seeks.at(index);
  if (!seek.completion) return;
  // The time moves before the completion runs, so the callback reads the target; an unfinished
  // seek leaves the time alone.
  if (finished) time = seek.target;
  auto completion = std::move(seek.completion);
  seek.completion = nullptr;
  completion(finished);
}

void FakeMediaPlayback::completeLatestSeek(bool finished) {
  // Counts down without going below zero: with three seeks it visits 2, 1, 0.
  for (std::size_t index = seeks.size(); index-- > 0;) {
    if (seeks[index].completion) {
      completeSeek(index, finished);
      return;
    }
  }
}

std::size_t FakeMediaPlayback::waitingSeeks() const {
  std::size_t count = 0;
  for (const Seek& seek : seeks) count += seek.completion ? 1 : 0;
  return count;
}

void FakeMediaPlayback::reachEnd() {
  // The duration starts as NaN, and then the time stays where it is.
  if (std::isfinite(duration)) time = duration;
  if (periodicObserver) periodicObserver(time);
  setStatus(TimeControlStatus::paused);
  if (endObserver) endObserver();
}

std::unique_ptr<MediaPlayback> FakeMediaBackend::makePlayback(const QUrl& url) {
  // Refused attempts count too, so this can exceed the number of players.
  ++made;
  if (!canPlay) return nullptr;
  auto player = std::make_unique<FakeMediaPlayback>(url);
  players.push_back(player.get());
  return player;
}

}  // namespace vorlane::test
