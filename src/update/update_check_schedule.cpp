#include "update/update_check_schedule.h"

#include <QTimeZone>

#include <chrono>
#include <memory>

namespace vorlane {

namespace {

// Shanghai has kept UTC+8 without daylight saving since 1991; a fixed offset needs
// no time-zone database.
const QTimeZone& shanghai() {
  static const QTimeZone zone(8 * 3600);
  return zone;
}

QDate shanghaiDay(const QDateTime& date) { return date.toTimeZone(shanghai()).date(); }

}  // namespace

UpdateCheckSchedule::UpdateCheckSchedule(Scheduler& scheduler) : scheduler_(scheduler) {}

UpdateCheckSchedule::~UpdateCheckSchedule() { timerTask_.cancel(); }

QDateTime UpdateCheckSchedule::now() const { return scheduler_.clock().now(); }

QDateTime UpdateCheckSchedule::nextMidnight(const QDateTime& date) {
  return QDateTime(shanghaiDay(date).addDays(1), QTime(0, 0), shanghai()).toUTC();
}

bool UpdateCheckSchedule::isCheckDue(std::optional<QDateTime> at) const {
  if (!lastCheckStartedAt_) return true;
  return shanghaiDay(at ? *at : now()) > shanghaiDay(*lastCheckStartedAt_);
}

void UpdateCheckSchedule::markCheckStarted(std::optional<QDateTime> at) {
  lastCheckStartedAt_ = at ? *at : now();
  hasDeferredCheck = false;
}

void UpdateCheckSchedule::runDueCheck() {
  const QDateTime at = now();
  if (!check) return;
  if (!isCheckDue(at)) {
    hasDeferredCheck = false;
    return;
  }
  hasDeferredCheck = true;
  if (check()) markCheckStarted(now());
}

void UpdateCheckSchedule::start() {
  timerTask_.cancel();
  timerGeneration_ = QUuid::createUuid();
  const QUuid generation = timerGeneration_;
  const QDateTime from = now();
  const auto delay = std::chrono::milliseconds(from.msecsTo(nextMidnight(from)));
  // The task may outlive the schedule only as a cancelled one; the generation also
  // keeps a superseded arming from acting should it slip through.
  timerTask_ = scheduler_.after(delay, [this, generation] {
    if (timerGeneration_ != generation) return;
    runDueCheck();
    start();
  });
}

}  // namespace vorlane
