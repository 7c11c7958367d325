#pragma once

// How session work leaves and re-enters the main thread: a job on the
// session's worker pool whose value (or failure) comes back as a call on the
// main thread, and reports from any thread re-posted to it. Both drop their
// call when the session is gone.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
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
// thread, and never runs once context is destroyed.
template <class Work, class Then>
void runOffMainThread(QObject* context, Work work, Then then) {
  using T = std::invoke_result_t<Work&>;
  QtConcurrent::run(&sessionWorkers(), [work = std::move(work)]() mutable {
    Outcome<T> outcome;
    try {
      outcome.value.emplace(work());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  }).then(context, [then = std::move(then)](const Outcome<T>& outcome) mutable { then(outcome); });
}

// Posts fn to the main thread; it runs with the object when that still
// exists. Safe from any thread (the pointer is read only on the main thread).
template <class Object>
void postToMainThread(const QPointer<Object>& guard, std::function<void(Object&)> fn) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard, fn = std::move(fn)] {
        if (guard) fn(*guard);
      },
      Qt::QueuedConnection);
}

}  // namespace vorlane
