#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <utility>

namespace vorlane {

// Runs work() on the shared thread pool and then land(result) on the main
// thread. Nothing here keeps an object alive: callers capture a QPointer and
// check it in land, which always runs (so a promise it settles is settled).
template <class Work, class Land>
void runOnWorkerThenLand(Work work, Land land) {
  QThreadPool::globalInstance()->start([work = std::move(work), land = std::move(land)]() mutable {
    auto result = work();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [land = std::move(land), result = std::move(result)]() mutable { land(std::move(result)); },
        Qt::QueuedConnection);
  });
}

}  // namespace vorlane
