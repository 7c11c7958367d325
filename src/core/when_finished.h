#pragma once

// How work that ends on another thread reaches an object of the main
// thread: only while that object lives. Qt 6.4's QFuture::then(context, …)
// reads its guard of the context on the finishing thread and posts from
// there, so a context being destroyed at that moment gets the call after
// its pending events were removed, in freed memory. Neither form here ever
// touches the object from another thread.

#include "platform/threads/thread_hand_off.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorlane {

// Where both sides of a job's hand-off mark it: the future's shared state,
// the same in every copy of the future and in the job's own.
template <class T>
const void* handOffMark(const QFuture<T>& future) {
  return &QFutureInterfaceBase::get(future).resultStoreBase();
}

// This thread takes over what the job of `future` published with its end:
// its value, its failure and everything it wrote. whenFinished does it for
// its call; a thread that waits for a future itself calls it after the wait.
template <class T>
void takeOver(const QFuture<T>& future) {
  handOff::acquire(handOffMark(future));
}

namespace detail {
// One job of runOnPool: what QtConcurrent::run makes, with its hand-offs
// marked, and its failure passed on as thrown. The job holds the future's
// state untyped: its value is freed by the future's last reader (after that
// reader took over), or by the job itself when no reader is left, never by
// the job after a reader has seen it.
template <class T, class Work>
class PooledJob final : public QRunnable {
 public:
  explicit PooledJob(Work work) : work_(std::move(work)) {}
#if defined(VORLANE_THREAD_SANITIZER)
  // ThreadSanitizer cannot see Qt's count of a future's shares, so the last
  // share to go, freeing the state, looks unordered with the reader's use
  // of it. In its build the job's share goes on the main thread, where the
  // readers drop theirs; elsewhere it goes here.
  ~PooledJob() override {
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application, handOff::marked([share = std::move(state_)] { (void)share; }), Qt::QueuedConnection);
    }
  }
#endif

  QFuture<T> start(QThreadPool& pool) {
    QFutureInterface<T> promise;
    promise.setThreadPool(&pool);
    promise.setRunnable(this);
    promise.reportStarted();
    QFuture<T> future = promise.future();
    state_ = State(promise);
    handOff::release(this);  // the work and what it captured, for the thread that runs it
    pool.start(this);
    return future;
  }

  void run() override {
    handOff::acquire(this);
    {
      QFutureInterface<T> promise(state_);  // typed only while the value goes in
      if (!promise.isCanceled()) {
        try {
          if constexpr (std::is_void_v<T>) {
            (*work_)();
          } else {
            promise.reportAndMoveResult((*work_)());
          }
        } catch (...) {
          promise.reportException(std::current_exception());
        }
      }
      work_.reset();  // what it captured ends here, before the hand-off back
      handOff::release(&state_.resultStoreBase());
    }
    state_.finish();
  }

 private:
  struct State : QFutureInterfaceBase {
    State() = default;
    explicit State(const QFutureInterfaceBase& shared) : QFutureInterfaceBase(shared) {}
    void finish() {
      reportFinished();
      runContinuation();
    }
  };

  std::optional<Work> work_;
  State state_;
};

// A future's watcher that takes over what the job published before it lets
// go of the future, delivered or not: the last share of a future frees its
// value.
template <class T>
class HandOffWatcher final : public QFutureWatcher<T> {
 public:
  using QFutureWatcher<T>::QFutureWatcher;
  ~HandOffWatcher() override { takeOver(this->future()); }
};
}  // namespace detail

// Runs work() on the pool and returns its future, which gets its value, or
// its failure as thrown. The hand-off to the job and back is marked for
// ThreadSanitizer; readers of the future take over through whenFinished or
// takeOver. A job cancelled before it starts ends without running.
template <class Work>
auto runOnPool(QThreadPool& pool, Work work) -> QFuture<std::invoke_result_t<Work&>> {
  using T = std::invoke_result_t<Work&>;
  return (new detail::PooledJob<T, Work>(std::move(work)))->start(pool);
}

// On the application's shared pool.
template <class Work>
auto runOnPool(Work work) -> QFuture<std::invoke_result_t<Work&>> {
  return runOnPool(*QThreadPool::globalInstance(), std::move(work));
}

// Calls done(future) on the context's thread once the future has ended
// (finished, failed or cancelled), always from the event loop, never inside
// the caller, and never once the context is gone: the watcher is the
// context's child and goes with it.
template <class T, class F>
void whenFinished(QObject* context, const QFuture<T>& future, F done) {
  auto* watcher = new detail::HandOffWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
    watcher->deleteLater();
    const QFuture<T> ended = watcher->future();
    takeOver(ended);
    done(ended);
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
      handOff::marked([guard, fn = std::move(fn)] {
        if (guard) fn(*guard);
      }),
      Qt::QueuedConnection);
}

}  // namespace vorlane
