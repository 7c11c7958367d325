#include "core/processing_pause_gate.h"

namespace vorlane {

void ProcessingPauseGate::pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void ProcessingPauseGate::resume() {
  {
    std::lock_guard lock(mutex_);
    paused_ = false;
  }
  opened_.notify_all();
}

bool ProcessingPauseGate::isPaused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void ProcessingPauseGate::waitIfPaused(const std::shared_ptr<CancellationToken>& cancel) {
  CancellationToken::throwIfCancelled(cancel);
  std::unique_lock lock(mutex_);
  // A waiter woken by a resume re-reads the flag under the lock: a pause that
  // came back in between keeps it waiting.
  opened_.wait(lock, CancellationToken::stopToken(cancel), [this] { return !paused_; });
  lock.unlock();
  CancellationToken::throwIfCancelled(cancel);
}

}  // namespace vorlane
