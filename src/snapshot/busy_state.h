#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

namespace vorlane {

// The tasks that are working (processing, translating or exporting). Quitting,
// closing the window and installing an update ask first while it is not empty,
// and a question asked follows what it says. Main thread only; never saved.
class BusyState : public QObject {
  Q_OBJECT

 public:
  // What a working task is doing, so the question before quitting can say
  // what would be lost.
  enum class Work { subtitles, translation, videoExport, subtitleExport };

  // The process-wide instance, created on first use.
  static BusyState& shared();

  QSet<QUuid> activeTasks;
  // The work of each active task; a task missing here makes subtitles.
  QHash<QUuid, Work> work;

  // Marks the task working at `what`, or idle (none); changed() follows
  // when that is news.
  void setWork(const QUuid& task, std::optional<Work> what);
  // The work the question names while tasks run: making subtitles first,
  // then a video export, a subtitle export, a translation. None when idle.
  std::optional<Work> leadingWork() const;

  BusyState() = default;
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;

 Q_SIGNALS:
  // A task started or ended its work, or moved to other work.
  void changed();
};

}  // namespace vorlane
