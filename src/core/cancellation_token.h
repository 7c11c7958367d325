#pragma once

#include "core/error.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace vorlane {

// Thrown by long work that stops because its task was cancelled. Callers tell
// a cancel from a failure by catching this type (or by caseName() ==
// "cancelled"); it carries no user-facing text.
class CancellationError : public Error {
 public:
  CancellationError() : Error("CancellationError", "cancelled") {}
};

// A cancellation request shared between whoever may cancel a task (a session,
// a controller) and the worker doing it. Hold it by shared_ptr; a null pointer
// means "never cancelled" wherever a token is optional.
//
// Checking: isCancelled() or throwIfCancelled() at safe points.
// Waiting: a worker blocked on a condition variable is woken by a cancel
// either by waiting on a std::condition_variable_any with stopToken():
//     cv.wait(lock, token->stopToken(), [&] { return ready; });
// or by registering a callback for the duration of the wait:
//     auto wake = token->onCancel([&] { std::lock_guard l(m); cv.notify_all(); });
// The same callback form stops other blocking work (a child process, a
// decoder's read) the moment cancel() is called.
class CancellationToken {
 public:
  // Runs its function once, on the cancelling thread, when the token is
  // cancelled while it is alive (or at once, on the registering thread, when
  // the token already is). Destroying it unregisters the function and waits
  // for a call in progress to finish.
  using Callback = std::stop_callback<std::function<void()>>;

  static std::shared_ptr<CancellationToken> create() { return std::make_shared<CancellationToken>(); }

  // Idempotent; safe from any thread.
  void cancel() noexcept { source_.request_stop(); }
  bool isCancelled() const noexcept { return source_.stop_requested(); }
  void throwIfCancelled() const {
    if (isCancelled()) throw CancellationError();
  }

  std::stop_token stopToken() const noexcept { return source_.get_token(); }
  [[nodiscard]] Callback onCancel(std::function<void()> callback) const {
    return Callback(source_.get_token(), std::move(callback));
  }

  // The optional-token forms.
  static bool isCancelled(const std::shared_ptr<CancellationToken>& token) noexcept {
    return token && token->isCancelled();
  }
  static void throwIfCancelled(const std::shared_ptr<CancellationToken>& token) {
    if (token) token->throwIfCancelled();
  }
  // An empty token (never stops) for a null pointer.
  static std::stop_token stopToken(const std::shared_ptr<CancellationToken>& token) noexcept {
    return token ? token->stopToken() : std::stop_token();
  }
  // A callback that never runs for a null pointer.
  [[nodiscard]] static Callback onCancel(const std::shared_ptr<CancellationToken>& token,
                                         std::function<void()> callback) {
    return Callback(stopToken(token), std::move(callback));
  }

 private:
  std::stop_source source_;
};

}  // namespace vorlane
