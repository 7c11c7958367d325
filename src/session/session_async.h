#pragma once

// How session work leaves and re-enters the main thread: a job on the
// session's worker pool whose value (or failure) comes back as a call on the
// main thread, and reports from any thread re-posted to it
// (postToMainThread). Both drop their call when the session is gone.

#include "core/when_finished.h"

#include <QObject>
#include <QThreadPool>

#include <exception>
#include <optional>
#include <type_traits>

namespace vorlane {

// A job's value or its failure.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
};

// The pool of the sessions' blocking work (probe, recognition, re-cuts,
// pause waits): roomy, so paused runs never starve the others.
QThreadPool& sessionWorkers();

// Runs `work` off the main thread; `then` receives its Outcome on context's
// thread, and never runs once context is destroyed (also when that happens
// while the work ends).
template <class Work, class Then>
void runOffMainThread(QObject* context, Work work, Then then) {
  using T = std::invoke_result_t<Work&>;
  const QFuture<Outcome<T>> job = runOnPool(sessionWorkers(), [work = std::move(work)]() mutable {
    Outcome<T> outcome;
    try {
      outcome.value.emplace(work());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  whenFinished(context, job, [then = std::move(then)](const QFuture<Outcome<T>>& done) mutable {
    // A job the pool dropped before it ran has no outcome to give.
    if (done.resultCount() > 0) then(done.result());
  });
}

}  // namespace vorlane
