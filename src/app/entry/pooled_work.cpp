/*
 * Waits for three sets of background jobs against one shared deadline, and tries a second, shorter
 * round after stopping the child processes.
 */
#include "app/entry/pooled_work.h"

#include "platform/process/child_process.h"
#include "session/session_async.h"
#include "stores/remote/app_glossary.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>

namespace vorlane {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace {

constexpr int kAfterStoppingChildrenMs = 1000;

bool waitForPools(QDeadlineTimer deadline) {
  // Each wait gets what the earlier ones left: of 5000 ms, a first wait of 3200 leaves 1800. Never
  // negative, which waitForDone takes as no limit.
  const auto left = [&] { return static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)); };
  bool ended = sessionWorkers().waitForDone(left());
  // The call stands before && so it runs even after an earlier wait timed out.
  ended = QThreadPool::globalInstance()->waitForDone(left()) && ended;
  ended = AppGlossary::endSharedSync(left()) && ended;
  return ended;
}

}  // namespace

bool endPooledWork(int limitMs) {
  if (waitForPools(QDeadlineTimer(limitMs))) return true;
  // A job waiting on a recogniser or a tool ends once that is stopped.
  qCWarning(lcApp, "work still running %d ms after quitting; stopping its child processes", limitMs);
  ChildProcess::stopAllRunning();
  return waitForPools(QDeadlineTimer(kAfterStoppingChildrenMs));
}

}  // namespace vorlane
