#pragma once

// A blocking service call run on a worker thread of the global pool, its
// outcome delivered on the context object's thread, never after the context
// is gone, and never before the caller has returned. The call's error arrives
// as thrown (an exception_ptr), not wrapped.

#include "core/when_finished.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace vorlane {

template <class T>
struct RequestOutcome {
  std::optional<T> value;
  std::exception_ptr error;  // set exactly when value is not
};

template <>
struct RequestOutcome<void> {
  bool succeeded = false;
  std::exception_ptr error;
};

template <class T>
void runAccountRequest(QObject* context, std::function<T()> work, std::function<void(RequestOutcome<T>)> done) {
  QFuture<RequestOutcome<T>> future = runOnPool([work = std::move(work)] {
    RequestOutcome<T> outcome;
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        outcome.succeeded = true;
      } else {
        outcome.value = work();
      }
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  // Always a turn later, also for a reply that is already there.
  whenFinished(context, future, [done = std::move(done)](const QFuture<RequestOutcome<T>>& ended) {
    if (ended.resultCount() > 0) done(ended.result());
  });
}

}  // namespace vorlane
