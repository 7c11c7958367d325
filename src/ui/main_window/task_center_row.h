#pragma once

// The texts of one task in the task centre: its fact line (status, media
// duration, line count, time since the last change) and where both rename
// flows start. The row's actions are the task centre's (task_center_view.h).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorlane {

class ProjectSession;

struct TaskCenterRow {
  // "62:06" for 1 h 2 min 5.6 s (halves away from zero; minutes may pass 99);
  // none for a duration that is not above 0 or not finite.
  static std::optional<QString> durationText(double seconds);
  // Our short Chinese relative time: "刚刚" under a minute, else the largest
  // whole unit, "N 分钟前" … "N 年前", or "N 分钟后" … for a future time.
  static QString relativeTime(const QDateTime& time, const QDateTime& now);
  // Status, duration, "N 条字幕", relative time: the present ones in order.
  static QStringList facts(const ProjectSession& session, const QDateTime& now);
  // The field's first text: the display title, empty for "未命名任务".
  static QString renameStartText(const ProjectSession& session);
};

}  // namespace vorlane
