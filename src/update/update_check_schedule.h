#pragma once

#include "core/scheduler.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <optional>

namespace vorlane {

// Starts an automatic update check at most once and at least once per day while
// the application runs. Days are counted in Shanghai (UTC+8 all year, so the day
// changes at 16:00 UTC everywhere). The schedule checks nothing itself: the
// controller installs `check`, which tries to start an automatic check and says
// whether it did, and reports every check it starts through markCheckStarted().
// A check that was due but could not start is remembered (hasDeferredCheck) until
// the controller runs runDueCheck() again. Main thread only.
class UpdateCheckSchedule {
 public:
  // The clock and the wait (a single-shot timer on the main loop in the program).
  explicit UpdateCheckSchedule(Scheduler& scheduler = Scheduler::main());
  ~UpdateCheckSchedule();
  UpdateCheckSchedule(const UpdateCheckSchedule&) = delete;
  UpdateCheckSchedule& operator=(const UpdateCheckSchedule&) = delete;

  // (Re)arms the timer for the next midnight, dropping any earlier arming.
  void start();
  // Runs `check` when a check is due now.
  void runDueCheck();
  // Records a check start (automatic or on demand) at `at`, or now.
  void markCheckStarted(std::optional<QDateTime> at = std::nullopt);
  // Whether no check has started yet on the day of `at` (or now).
  bool isCheckDue(std::optional<QDateTime> at = std::nullopt) const;
  // The start of the Shanghai day after the one holding `date`.
  static QDateTime nextMidnight(const QDateTime& date);

  QDateTime now() const;
  const std::optional<QDateTime>& lastCheckStartedAt() const { return lastCheckStartedAt_; }

  // The controller's action: try to start an automatic check; true when one started.
  std::function<bool()> check;
  // A check was due but `check` could not start one.
  bool hasDeferredCheck = false;

 private:
  Scheduler& scheduler_;
  std::optional<QDateTime> lastCheckStartedAt_;
  ScheduledTask timerTask_;
  QUuid timerGeneration_ = QUuid::createUuid();
};

}  // namespace vorlane
