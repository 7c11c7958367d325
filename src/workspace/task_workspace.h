#pragma once

#include "core/scheduler.h"
#include "session/project_session.h"
#include "snapshot/project_workspace_snapshot.h"
#include "workspace/workspace_activity.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class ProjectSnapshotStore;

// The system open panel as a request: the UI shows a chooser and calls back
// with the chosen files, or not at all when the user cancels.
struct TaskWorkspaceOpenPanelRequest {
  bool allowsMultipleSelection = false;
  QStringList allowedExtensions;  // lower case, without the dot
  QString prompt;
  QString message;
};
using TaskWorkspaceFileChooser =
    std::function<void(const TaskWorkspaceOpenPanelRequest&, std::function<void(const QStringList&)> chosen)>;

// The collaborators of a TaskWorkspace; every member left empty means the
// application's own.
struct TaskWorkspaceServices {
  Scheduler* scheduler = nullptr;        // Scheduler::main()
  SessionServices session;               // given to every task
  std::optional<bool> localE2ETest;      // isLocalE2ETestEnvironment()
  TaskWorkspaceFileChooser chooseFiles;  // none: the open panel does nothing
};

// Every task of the signed-in account: which exist (trashed ones included),
// which are open as tabs (at most 10), which tab is selected. Routes dropped
// and chosen files into tasks, and keeps the whole workspace saved: 0.7 s
// after the latest change of any task or tab (and never more than 5 s after
// the first unsaved one), at once for trash, remove-all and
// workspaceSaveRequested. Rebuilt from the account's file when created and
// whenever the signed-in account changes. Main thread only.
class TaskWorkspace : public QObject {
  Q_OBJECT

 public:
  using Session = std::shared_ptr<ProjectSession>;

  static constexpr int tabLimit = 10;
  static constexpr std::chrono::milliseconds saveDebounce{700};
  // A change keeps coming sooner than the debounce (a run's progress ticker)
  // must not keep the workspace unsaved: this is the longest a change waits.
  static constexpr std::chrono::milliseconds saveMaximumWait{5'000};
  static constexpr qint64 trashRetentionSeconds = 2'592'000;  // 30 days
  static constexpr const char* localAccountKey = "local";

  using OpenPanelRequest = TaskWorkspaceOpenPanelRequest;
  using FileChooser = TaskWorkspaceFileChooser;
  using Services = TaskWorkspaceServices;

  // What restore(from:) builds: the tasks, the tabs and the selection.
  struct Restored {
    std::vector<Session> sessions;
    std::vector<QUuid> openSessionIDs;
    QUuid selectedID;
  };

  // The account is the stored login's e-mail, else "local". Reads that
  // account's file (nothing in the local end-to-end test environment).
  explicit TaskWorkspace(ProjectSnapshotStore& snapshotStore, Services services = {}, QObject* parent = nullptr);
  ~TaskWorkspace() override;

  WorkspaceActivity& activity() { return *activity_; }
  const std::vector<Session>& sessions() const { return sessions_; }
  const std::vector<QUuid>& openSessionIDs() const { return openSessionIDs_; }
  const QUuid& selectedID() const { return selectedID_; }
  const QString& accountKey() const { return accountKey_; }
  ProjectSnapshotStore& snapshotStore() const { return snapshotStore_; }
  bool isReplacingWorkspace() const { return isReplacingWorkspace_; }

  void setSessions(std::vector<Session> value);
  void setOpenSessionIDs(std::vector<QUuid> value);
  void setSelectedID(QUuid value);

  // Lists, computed at every read.
  std::vector<Session> openSessions() const;
  Session currentSession() const;
  std::vector<Session> openSessionsWithContent() const;
  // Untrashed tasks with content, the most recently changed first (stable).
  std::vector<Session> savedSessions() const;
  // Trashed tasks, the most recently trashed first (stable).
  std::vector<Session> trashedSessions() const;
  Session session(const QUuid& id) const;

  // No media, no lines, and choosing a mode or idle.
  static bool isBlank(const ProjectSession& session);
  // Any task of the workspace has content.
  bool hasContent() const;
  // A stored task with media, a script, pasted text or any lines.
  static bool holdsContent(const ProjectSessionSnapshot& snapshot);

  void newTask();
  void importFiles(const QStringList& urls, ProjectSession* into);
  bool assign(const QStringList& urls, ProjectSession* to);
  // kind: "media", "script", "subtitle" or none (all three).
  void presentOpenPanel(const std::optional<QString>& kind, ProjectSession* forSession,
                        std::function<void(const QStringList&)> completion = {});
  bool open(ProjectSession* session);
  void closeTab(ProjectSession* session);
  void rename(ProjectSession* session, const QString& name);
  void moveToTrash(ProjectSession* session);
  bool restoreFromTrash(ProjectSession* session);
  void emptyTrash();
  void deletePermanently(ProjectSession* session);
  void removeAllTasks();
  // Every task's work stops at once: the user gave it up to quit or close.
  void abandonWork();

  // Saving and rebuilding.
  void observe(const Session& session);
  void scheduleSave(bool allowEmptyOverwrite);
  void saveNow(bool allowEmptyOverwrite);
  ProjectWorkspaceSnapshot makeSnapshot() const;
  // The guard against writing a workspace of blank tasks over an account
  // file that holds real ones.
  bool shouldWrite(const ProjectWorkspaceSnapshot& snapshot, const QString& accountKey, bool allowEmptyOverwrite);
  Restored restore(const std::optional<ProjectWorkspaceSnapshot>& snapshot) const;
  void replaceWorkspace(const std::optional<ProjectWorkspaceSnapshot>& snapshot);
  void switchAccount(const QString& key);

  // Whether a debounced save is waiting.
  bool hasPendingSave() const { return pendingSave_.pending(); }

 Q_SIGNALS:
  // Sent after any change the task lists show.
  void changed();
  void sessionsChanged();
  void openSessionIDsChanged();
  void selectedIDChanged();

 private:
  class Observation;

  Session makeSession(const QUuid& id, const QDateTime& createdAt) const;
  Session newSession() const;
  // A stored task as a task; none when it left the trash for good before
  // the cut-off.
  Session restoredSession(const ProjectSessionSnapshot& stored, const QDateTime& cutoff) const;
  // The account's file could not be read when this workspace was made: once
  // it reads, its tasks join this workspace's (saved with them next).
  void takeBackKeptTasks();
  void add(const Session& session);
  void removeSessions(const std::function<bool(const ProjectSession&)>& gone);
  void removeTab(const QUuid& id);
  bool isOpen(const QUuid& id) const;
  bool localE2ETest() const;
  QDateTime now() const;
  void publish();
  void installObservers();
  static QString currentAccountKey();

  ProjectSnapshotStore& snapshotStore_;
  Services services_;
  Scheduler& scheduler_;
  std::unique_ptr<WorkspaceActivity> activity_;
  std::vector<Session> sessions_;
  std::vector<QUuid> openSessionIDs_;
  QUuid selectedID_;
  QString accountKey_;
  std::map<QUuid, std::unique_ptr<Observation>> sessionSubscriptions_;
  std::vector<QMetaObject::Connection> workspaceSubscriptions_;
  ScheduledTask pendingSave_;
  // When the oldest change not yet handed to the store was made (monotonic).
  std::optional<std::chrono::milliseconds> firstUnsavedChange_;
  bool isReplacingWorkspace_ = false;
};

}  // namespace vorlane
