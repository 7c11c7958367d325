#pragma once

// How work that ends on another thread reaches an object of the main
// thread: only while that object lives. Qt 6.4's QFuture::then(context, …)
// reads its guard of the context on the finishing thread and posts from
// there, so a context being destroyed at that moment gets the call after
// its pending events were removed, in freed memory. Neither form here ever
// touches the object from another thread.

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vorlane {

// Calls done(future) on the context's thread once the future has ended
// (finished, failed or cancelled), always from the event loop, never inside
// the caller, and never once the context is gone: the watcher is the
// context's child and goes with it.
template <class T, class F>
void whenFinished(QObject* context, const QFuture<T>& future, F done) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
    watcher->deleteLater();
    done(watcher->future());
  });
  watcher->setFuture(future);
}

// What QFuture::then(context, then) does, in the form above: then(value)
// (then() for a future without one) runs on the context's thread once the
// future has its value, and the returned future takes what it returns. A
// failed future passes its failure on and a cancelled one its cancellation,
// without calling then; the returned future is cancelled when the context
// goes first.
namespace detail {
template <class T, class F>
struct ThenResult {
  using type = std::invoke_result_t<F&, const T&>;
};
template <class F>
struct ThenResult<void, F> {
  using type = std::invoke_result_t<F&>;
};
}  // namespace detail

template <class T, class F>
auto whenFinishedThen(QObject* context, const QFuture<T>& future, F then) {
  using R = typename detail::ThenResult<T, F>::type;
  auto promise = std::make_shared<QPromise<R>>();
  promise->start();
  QFuture<R> next = promise->future();
  whenFinished(context, future, [promise, then = std::move(then)](QFuture<T> ended) mutable {
    try {
      ended.waitForFinished();  // throws the future's failure
      if (ended.isCanceled()) {
        promise->future().cancel();
      } else if constexpr (std::is_void_v<T> && std::is_void_v<R>) {
        then();
      } else if constexpr (std::is_void_v<T>) {
        promise->addResult(then());
      } else if constexpr (std::is_void_v<R>) {
        then(ended.result());
      } else {
        promise->addResult(then(ended.result()));
      }
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return next;
}

// Posts fn to the main thread; it runs with the object when that still
// exists. Safe from any thread: the post goes to the application object,
// and the guard is read only on the main thread.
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
