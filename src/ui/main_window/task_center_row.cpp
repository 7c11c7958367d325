/*
 * Turns a task's state into short display strings through static helpers that keep nothing between
 * calls; the fact line joins status, duration, line count and relative time, and leaves out a
 * duration or line count that is absent.
 */
#include "ui/main_window/task_center_row.h"

#include "session/project_session.h"

#include <cmath>

namespace vorlane {

std::optional<QString> TaskCenterRow::durationText(double seconds) {
  // The test runs before rounding, so 0.4 passes it and shows as "00:00", while 0, negatives, NaN
  // and infinity give no text.
  if (!std::isfinite(seconds) || !(seconds > 0)) return std::nullopt;
  const qint64 whole = std::max<qint64>(0, static_cast<qint64>(std::round(seconds)));
  return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString TaskCenterRow::relativeTime(const QDateTime& time, const QDateTime& now) {
  if (!time.isValid() || !now.isValid()) return QStringLiteral("刚刚");
  const qint64 delta = time.secsTo(now);  // positive: in the past
  const qint64 span = std::llabs(delta);
  if (span < 60) return QStringLiteral("刚刚");
  struct Unit {
    qint64 seconds;
    const char* name;
  };
  static constexpr Unit units[] = {{31'536'000, "年"}, {2'592'000, "个月"}, {604'800, "周"},
                                   {86'400, "天"},     {3'600, "小时"},     {60, "分钟"}};
  // Units run from largest to smallest and the first that fits wins, so their order matters: 13
  // days is under a month, and 1,123,200 / 604,800 truncates to 1, giving "1 周前".
  for (const Unit& unit : units) {
    if (span >= unit.seconds) {
      return QString::number(span / unit.seconds) + QLatin1Char(' ') + QString::fromUtf8(unit.name) +
             (delta > 0 ? QStringLiteral("前") : QStringLiteral("后"));
    }
  }
  return QStringLiteral("刚刚");
}

QStringList TaskCenterRow::facts(const ProjectSession& session, const QDateTime& now) {
  QStringList out{session.statusText()};
  if (session.mediaInfo)
    if (const std::optional<QString> duration = durationText(session.mediaInfo->duration)) out << *duration;
  if (!session.items().empty()) out << QString::number(session.items().size()) + QStringLiteral(" 条字幕");
  out << relativeTime(session.updatedAt, now);
  return out;
}

QString TaskCenterRow::renameStartText(const ProjectSession& session) {
  const QString title = session.displayTitle();
  return title == QStringLiteral("未命名任务") ? QString() : title;
}

}  // namespace vorlane
