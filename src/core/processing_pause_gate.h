#pragma once

#include "core/cancellation_token.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace vorlane {

// Lets the user hold a running recognition task at its safe points without
// tearing it down. The owner (a project session) closes the gate with pause()
// and opens it with resume(); workers call waitIfPaused() between units of
// work. A waiter sleeps on a condition variable, so a resume or a cancel wakes
// it at once. Shared by shared_ptr between the owner and its workers; every
// member is safe from any thread.
class ProcessingPauseGate {
 public:
  ProcessingPauseGate() = default;
  ProcessingPauseGate(const ProcessingPauseGate&) = delete;
  ProcessingPauseGate& operator=(const ProcessingPauseGate&) = delete;

  // Idempotent, not counted: two pauses are undone by one resume.
  void pause();
  void resume();
  bool isPaused() const;

  // Returns once the gate is open (at once when it is). Throws
  // CancellationError when `cancel` is cancelled before or during the wait;
  // the gate stays as it is. A null token never cancels.
  void waitIfPaused(const std::shared_ptr<CancellationToken>& cancel = nullptr);

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any opened_;
  bool paused_ = false;
};

}  // namespace vorlane
