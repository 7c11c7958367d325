#pragma once

#include "core/record_file.h"
#include "snapshot/kept_workspace_join.h"
#include "snapshot/project_workspace_snapshot.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace vorlane {

// Keeps one "workspace.json" per account under a base folder: the account
// folder is the lower-case hex SHA-256 of the lower-cased account key. Loads
// run on the caller's thread; every write runs, in request order, on the
// store's one writer thread. Failures go to the log and to
// SaveFailures::shared(), so that the window can show them.
//
// A file that exists but cannot be used is never overwritten. One that does
// not decode (or is of a newer version) is renamed, when it is loaded or
// before a write over it, to "workspace.json.unreadable-" + the UTC time
// (yyyyMMddTHHmmssZ); one that cannot be read (no permission, a read error,
// not a regular file), or cannot be moved, is kept where it is and every
// write over it is refused until it can be read: each write looks at it
// again, and once it reads, its tasks join the snapshot written (and come
// back to the workspace through bringBackKept). All of it is told once to
// SaveFailures. A file that this store wrote whole and that has not changed
// since is known readable without reading it (an extended attribute records
// it), unless its last load failed.
class ProjectSnapshotStore {
 public:
  static constexpr const char* queueLabel = "com.vorlane.project-snapshots";

  // baseURL: the folder holding the account folders; by default the user's
  // data folder + "/Vorlane/projects".
  explicit ProjectSnapshotStore(std::optional<QString> baseURL = std::nullopt);
  // Finishes the writes already requested.
  ~ProjectSnapshotStore();
  ProjectSnapshotStore(const ProjectSnapshotStore&) = delete;
  ProjectSnapshotStore& operator=(const ProjectSnapshotStore&) = delete;

  // The process-wide store on the default folder, created on first use.
  static ProjectSnapshotStore& shared();

  const QString& baseURL() const { return baseURL_; }

  // The path of the account's "workspace.json". Touches no file.
  QString workspaceURL(const QString& accountKey) const;

  // What a load is for: the workspace is rebuilt from it, or it is only
  // looked at (the empty-overwrite guard).
  enum class Use { rebuild, look };
  // The account's workspace, or none when the file is missing (silently),
  // unreadable, not a valid workspace or of version 4 and above (each logged
  // and told). A snapshot whose write failed is what the account holds: it
  // is given instead of the file until a write of that file succeeds.
  std::optional<ProjectWorkspaceSnapshot> load(const QString& accountKey, Use use = Use::rebuild);

  // Queues the write and returns at once.
  void save(ProjectWorkspaceSnapshot snapshot, const QString& accountKey);
  // Returns once every write requested before it and its own are done: the
  // reason it failed, or none.
  std::optional<QString> saveSynchronously(ProjectWorkspaceSnapshot snapshot, const QString& accountKey);
  // Whether the account's file is there but could not be read (or moved
  // aside) when last loaded: it is kept, and no write replaces it.
  bool keptUnreadable(const QString& accountKey);
  // Whether the account's file was kept unread in this run and its tasks
  // have not come back to a workspace yet.
  bool hasKeptFile(const QString& accountKey);
  // Looks again at the account's file kept unread (after the writes
  // requested before): once it reads, the tasks it holds that `current`
  // lacks, for the workspace to take in before it saves; none while it still
  // cannot be read, or when nothing of it comes back (it is gone, or did
  // not decode and was set aside). A clash (a task in both, told apart) sets
  // the file aside and is told; this run's task stays.
  std::optional<KeptWorkspaceJoin> bringBackKept(const ProjectWorkspaceSnapshot& current, const QString& accountKey);
  // Writes again, one after the other, every snapshot whose write failed
  // (any account); true when none is left unsaved.
  bool saveUnsaved();

  // The writer both saves run on the writer thread: creates the folders,
  // replaces unwritable values (logging their paths), encodes and replaces
  // the file atomically. On failure the old file stays, the failure is
  // logged and told to SaveFailures, and its reason is returned.
  std::optional<QString> write(ProjectWorkspaceSnapshot snapshot, const QString& path);

  // A date of the file: ISO 8601 with or without fractional seconds; throws
  // JSONCodingError (dataCorrupted, "Expected an ISO8601 date: " + text).
  static QDateTime decodeDate(const nlohmann::json& value);

  // The file's bytes: compact, keys in byte order, "/" written as "\/".
  // Throws JSONCodingError for a value that cannot be written.
  static QByteArray encode(const ProjectWorkspaceSnapshot& snapshot);
  // The snapshot in bytes, whatever its version; throws vorlane::Error.
  static ProjectWorkspaceSnapshot decode(const QByteArray& bytes);

 private:
  struct Job {
    ProjectWorkspaceSnapshot snapshot;
    QString path;
    std::promise<std::optional<QString>>* done = nullptr;
    // Instead of the write: work that must come after the writes requested
    // before it.
    std::function<void()> work;
  };

  void enqueue(Job job);
  // Runs `work` on the writer after every write requested before, and waits.
  void onWriter(const std::function<void()>& work);
  std::optional<QString> writeSynchronously(ProjectWorkspaceSnapshot snapshot, const QString& path);
  // On the writer thread.
  void writeUnsavedOnes();
  void run();
  // Renames an existing file that could not be read; false when it must not
  // be overwritten (it could not be read, or moved).
  bool setAsideIfUnreadable(const QString& path);
  // Sets aside or keeps a file that could not be used, and tells it; true
  // when the path is free.
  bool keepUnusable(const QString& path, const RecordFile& found);
  // The workspace in what was read at the path (read or unreadable); none
  // when there is none, which is logged and, by keepUnusable, told.
  std::optional<ProjectWorkspaceSnapshot> decodeOrKeep(const QString& path, RecordFile found);
  // On the writer: a file kept unread, read again. True when the path is
  // free to be written (it reads, and its content waits in returning_; it
  // is gone; it did not decode and was set aside); else what the user can
  // do about it.
  bool lookAgain(const QString& path, QString& whatToDo);
  // On the writer: the returning tasks of the path (joinKeptWorkspace), with
  // a clash set aside and told; none when nothing waits.
  std::optional<KeptWorkspaceJoin> joinReturning(const ProjectWorkspaceSnapshot& snapshot, const QString& path);

  QString baseURL_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  // Files known to hold a readable workspace (loaded or written here).
  std::set<QString> readable_;
  // Files there that could not be read, or moved: never written over.
  std::set<QString> kept_;
  // Files whose last load failed.
  std::set<QString> loadFailed_;
  // Files kept unread that read at last: what they hold, joined to every
  // write of the file until a workspace takes it in or is rebuilt from it.
  std::map<QString, ProjectWorkspaceSnapshot> returning_;
  // By file: the newest snapshot whose write failed.
  std::map<QString, ProjectWorkspaceSnapshot> unsaved_;
  std::thread writer_;
};

}  // namespace vorlane
