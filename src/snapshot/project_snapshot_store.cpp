#include "snapshot/project_snapshot_store.h"

#include "core/record_file.h"
#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/set_aside_file.h"

#include "snapshot/snapshot_coding.h"
#include "snapshot/unwritable_values.h"
#include "snapshot/workspace_codec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace vorlane {

Q_LOGGING_CATEGORY(lcProjectSnapshots, "vorlane.workspace")

using nlohmann::json;

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString defaultBaseURL() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlane/projects");
}

QString errorText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const Error*>(&e); error && !error->message().isEmpty())
    return error->message();
  return QString::fromUtf8(e.what());
}

// Decodes a file's bytes; an Error when they are not a workspace or are newer
// than this version reads (newerVersion set).
ProjectWorkspaceSnapshot decodeFile(const QByteArray& bytes, std::optional<int>& newerVersion) {
  return workspace_codec::decode(bytes, &newerVersion);
}

// What the window says of the work a workspace file holds: the task changed
// last, and how many others there are.
QString tasksOf(const ProjectWorkspaceSnapshot& snapshot) {
  const ProjectSessionSnapshot* latest = nullptr;
  int live = 0;
  for (const ProjectSessionSnapshot& session : snapshot.sessions) {
    if (session.deletedAt) continue;
    ++live;
    if (latest == nullptr || session.updatedAt > latest->updatedAt) latest = &session;
  }
  if (latest == nullptr) return {};
  QString title = latest->projectName.value_or(QString()).trimmed();
  if (title.isEmpty() && latest->media) title = QFileInfo(latest->media->path).completeBaseName();
  if (title.isEmpty()) title = QStringLiteral("未命名任务");
  if (live == 1) return QStringLiteral("任务“%1”").arg(title);
  return QStringLiteral("任务“%1”等 %2 个任务").arg(title).arg(live);
}

// Creates the account folder (owner only) and its parents; the system's
// reason when that fails.
std::optional<QString> makeFolders(const QString& folder) {
  const QFileInfo info(folder);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(info.absolutePath()).toStdString()), error);
  if (error) return fileErrorReason(error.value());
  // The account folder holds the user's transcripts: owner only.
  if (!info.isDir() && !QDir(info.absolutePath()).mkdir(info.fileName(), kOwnerOnly)) {
    std::filesystem::create_directory(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error) return fileErrorReason(error.value());
  }
  // An existing folder may be wider; a file system without
  // modes refuses, which must not stop saving.
  QFile::setPermissions(folder, kOwnerOnly);
  return std::nullopt;
}

// A file this store wrote whole carries, as an extended attribute, its
// version, size and modification time; while they still match, it is that
// file, unchanged, and need not be read again to know it is readable. A file
// system without such attributes has every file read before it is replaced.
constexpr const char* kWrittenWhole = "user.vorlane.workspace";

QByteArray wholeStamp(const struct stat& st, int version) {
  return "v" + QByteArray::number(version) + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' +
         QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

QByteArray wholeStamp(const QString& path, int version) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return wholeStamp(st, version);
}

// On the temporary just written, through its descriptor.
void markWrittenWhole(int descriptor) {
  struct stat st {};
  if (::fstat(descriptor, &st) != 0) return;
  const QByteArray stamp = wholeStamp(st, ProjectWorkspaceSnapshot::currentVersion);
  ::fsetxattr(descriptor, kWrittenWhole, stamp.constData(), size_t(stamp.size()), 0);
}

bool writtenWholeHere(const QString& path) {
  char value[128];
  const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), kWrittenWhole, value, sizeof value);
  if (n <= 0) return false;
  const QByteArray stamp = wholeStamp(path, ProjectWorkspaceSnapshot::currentVersion);
  return !stamp.isEmpty() && QByteArray(value, int(n)) == stamp;
}

}  // namespace

ProjectSnapshotStore::ProjectSnapshotStore(std::optional<QString> baseURL)
    : baseURL_(baseURL ? *std::move(baseURL) : defaultBaseURL()) {
  // Made before the store, so it outlives the shared store's last writes at exit.
  (void)lcProjectSnapshots();
  writer_ = std::thread([this] { run(); });
  // The OS keeps at most 15 bytes of a thread name.
  pthread_setname_np(writer_.native_handle(), std::string(queueLabel).substr(0, 15).c_str());
}

ProjectSnapshotStore::~ProjectSnapshotStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

ProjectSnapshotStore& ProjectSnapshotStore::shared() {
  static ProjectSnapshotStore store;
  return store;
}

QString ProjectSnapshotStore::workspaceURL(const QString& accountKey) const {
  const QByteArray digest = QCryptographicHash::hash(accountKey.toLower().toUtf8(), QCryptographicHash::Sha256);
  return baseURL_ + u'/' + QString::fromLatin1(digest.toHex()) + QStringLiteral("/workspace.json");
}

std::optional<ProjectWorkspaceSnapshot> ProjectSnapshotStore::load(const QString& accountKey, Use use) {
  const QString path = workspaceURL(accountKey);
  {
    // The account's latest work, which its file does not hold yet (tasks
    // that came back from a file kept unread included).
    std::lock_guard lock(mutex_);
    if (const auto it = unsaved_.find(path); it != unsaved_.end()) {
      if (use == Use::rebuild) returning_.erase(path);
      return it->second;
    }
  }
  RecordFile found = readRecordFile(path);
  // No file yet (an account's first start): nothing to read, nothing failed.
  if (found.status == RecordFile::Status::missing) {
    std::lock_guard lock(mutex_);
    readable_.erase(path);
    if (use == Use::rebuild) {
      kept_.erase(path);
      returning_.erase(path);
    }
    return std::nullopt;
  }
  std::optional<ProjectWorkspaceSnapshot> snapshot = decodeOrKeep(path, found);
  if (!snapshot) return std::nullopt;
  std::lock_guard lock(mutex_);
  // A file kept unread stays kept until a workspace is made from it: the
  // one in memory was made without it.
  if (use == Use::look && kept_.count(path) > 0) return snapshot;
  readable_.insert(path);
  kept_.erase(path);
  loadFailed_.erase(path);
  // The workspace made from the file has every task it holds.
  if (use == Use::rebuild) returning_.erase(path);
  return snapshot;
}

std::optional<ProjectWorkspaceSnapshot> ProjectSnapshotStore::decodeOrKeep(const QString& path, RecordFile found) {
  std::optional<int> newerVersion;
  QString failure = found.reason();
  if (found.status == RecordFile::Status::read) {
    try {
      return decodeFile(found.bytes, newerVersion);
    } catch (const std::bad_alloc&) {
      // Too large for the memory there is, not damaged: kept where it is.
      found = RecordFile::unreadable(ENOMEM);
      failure = found.reason();
    } catch (const std::exception& e) {
      failure = errorText(e);
    }
  }
  {
    std::lock_guard lock(mutex_);
    readable_.erase(path);
    loadFailed_.insert(path);
  }
  if (newerVersion) {
    qCWarning(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目快照版本过新，暂不能读取: %1 (v%2)").arg(path).arg(*newerVersion);
  } else {
    qCWarning(lcProjectSnapshots).noquote() << QStringLiteral("Vorlane 项目快照读取失败: %1 (%2)").arg(path, failure);
  }
  keepUnusable(path, found);
  return std::nullopt;
}

bool ProjectSnapshotStore::keptUnreadable(const QString& accountKey) {
  const QString path = workspaceURL(accountKey);
  std::lock_guard lock(mutex_);
  return kept_.count(path) > 0;
}

bool ProjectSnapshotStore::hasKeptFile(const QString& accountKey) {
  const QString path = workspaceURL(accountKey);
  std::lock_guard lock(mutex_);
  return kept_.count(path) > 0 || returning_.count(path) > 0;
}

std::optional<KeptWorkspaceJoin> ProjectSnapshotStore::bringBackKept(const ProjectWorkspaceSnapshot& current,
                                                                     const QString& accountKey) {
  const QString path = workspaceURL(accountKey);
  std::optional<KeptWorkspaceJoin> join;
  onWriter([&] {
    bool kept = false;
    {
      std::lock_guard lock(mutex_);
      kept = kept_.count(path) > 0;
    }
    QString whatToDo;
    if (kept && !lookAgain(path, whatToDo)) return;
    join = joinReturning(current, path);
    // Taken in by the workspace now: its next snapshots hold them.
    std::lock_guard lock(mutex_);
    returning_.erase(path);
  });
  return join;
}

bool ProjectSnapshotStore::lookAgain(const QString& path, QString& whatToDo) {
  const RecordFile found = readRecordFile(path);
  if (found.status == RecordFile::Status::unreadable) {
    whatToDo = found.whatToDo();
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    kept_.erase(path);
  }
  // What was told of the file kept unread is over, whatever it holds now.
  SaveFailures::shared().recordReadAgain(SaveFailures::Kind::workspace, path);
  if (found.status == RecordFile::Status::missing) return true;
  std::optional<ProjectWorkspaceSnapshot> content = decodeOrKeep(path, found);
  if (content) {
    qCInfo(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目快照已能读取，其中的任务与本次的合并保存: %1").arg(path);
  }
  std::lock_guard lock(mutex_);
  if (!content) {
    // Damaged, or of a newer version: set aside (the path is free), or kept.
    if (kept_.count(path) == 0) return true;
    whatToDo = whatToDoWithAnUnmovableRecord();
    return false;
  }
  readable_.insert(path);
  loadFailed_.erase(path);
  returning_.insert_or_assign(path, *std::move(content));
  return true;
}

std::optional<KeptWorkspaceJoin> ProjectSnapshotStore::joinReturning(const ProjectWorkspaceSnapshot& snapshot,
                                                                     const QString& path) {
  std::optional<KeptWorkspaceJoin> join;
  {
    std::lock_guard lock(mutex_);
    const auto it = returning_.find(path);
    if (it == returning_.end()) return std::nullopt;
    join = joinKeptWorkspace(it->second, snapshot);
    if (join->clashing.empty()) return join;
    // Found once, at the first join, while the file is still the one read:
    // it goes aside whole, and its other tasks still come back.
    std::vector<ProjectSessionSnapshot>& sessions = it->second.sessions;
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(),
                                  [&](const ProjectSessionSnapshot& s) {
                                    return std::find(join->clashing.begin(), join->clashing.end(), s.id) !=
                                           join->clashing.end();
                                  }),
                   sessions.end());
  }
  if (const std::optional<QString> aside = setAsideUnreadableFile(path)) {
    qCWarning(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目快照中有与本次冲突的任务，原文件已另存为: %1").arg(*aside);
    SaveFailures::shared().recordNotJoined(SaveFailures::Kind::workspace, path, *aside);
    std::lock_guard lock(mutex_);
    readable_.erase(path);
  } else {
    // Never written over with those tasks lost: kept, and looked at again.
    qCWarning(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目快照中有与本次冲突的任务，也无法另存，不会覆盖: %1").arg(path);
    std::lock_guard lock(mutex_);
    kept_.insert(path);
  }
  return join;
}

bool ProjectSnapshotStore::keepUnusable(const QString& path, const RecordFile& found) {
  // The workspace starts blank; what the file held is kept for the user.
  if (const std::optional<QString> aside = keepUnusableRecord(SaveFailures::Kind::workspace, path, found)) {
    qCWarning(lcProjectSnapshots).noquote() << QStringLiteral("Vorlane 不能读取的项目快照已另存为: %1").arg(*aside);
    return true;
  }
  qCWarning(lcProjectSnapshots).noquote() << QStringLiteral("Vorlane 不能读取的项目快照保留在原处，不会覆盖: %1").arg(path);
  std::lock_guard lock(mutex_);
  kept_.insert(path);
  return false;
}

void ProjectSnapshotStore::save(ProjectWorkspaceSnapshot snapshot, const QString& accountKey) {
  enqueue({std::move(snapshot), workspaceURL(accountKey), nullptr, {}});
}

std::optional<QString> ProjectSnapshotStore::saveSynchronously(ProjectWorkspaceSnapshot snapshot,
                                                               const QString& accountKey) {
  return writeSynchronously(std::move(snapshot), workspaceURL(accountKey));
}

std::optional<QString> ProjectSnapshotStore::writeSynchronously(ProjectWorkspaceSnapshot snapshot,
                                                                const QString& path) {
  // Already on the writer: waiting for itself would never end.
  if (std::this_thread::get_id() == writer_.get_id()) return write(std::move(snapshot), path);
  std::promise<std::optional<QString>> done;
  std::future<std::optional<QString>> finished = done.get_future();
  enqueue({std::move(snapshot), path, &done, {}});
  return finished.get();
}

void ProjectSnapshotStore::enqueue(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ProjectSnapshotStore::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and every requested write is done
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    std::optional<QString> failure;
    if (job.work) {
      job.work();
    } else {
      failure = write(std::move(job.snapshot), job.path);
    }
    if (job.done) job.done->set_value(std::move(failure));
    lock.lock();
  }
}

bool ProjectSnapshotStore::setAsideIfUnreadable(const QString& path) {
  {
    std::lock_guard lock(mutex_);
    if (kept_.count(path) > 0) return false;
    if (readable_.count(path) > 0) return true;
  }
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) return true;
  {
    // The attribute says the file is as this store wrote it; a load that
    // failed says otherwise (bytes can change with size and time kept).
    std::lock_guard lock(mutex_);
    if (loadFailed_.count(path) == 0 && S_ISREG(st.st_mode) && writtenWholeHere(path)) return true;
  }
  RecordFile found = readRecordFile(path);
  if (found.status == RecordFile::Status::missing) return true;
  if (found.status == RecordFile::Status::read) {
    std::optional<int> newerVersion;
    try {
      (void)decodeFile(found.bytes, newerVersion);
      return true;
    } catch (const std::bad_alloc&) {
      found = RecordFile::unreadable(ENOMEM);
    } catch (const std::exception&) {
    }
  }
  return keepUnusable(path, found);
}

std::optional<QString> ProjectSnapshotStore::write(ProjectWorkspaceSnapshot snapshot, const QString& path) {
  // The log has the whole story; the window says what failed and why.
  const QString tasks = tasksOf(snapshot);
  // What could not be written stays here, the newest for each file, until a
  // write of that file succeeds.
  auto fail = [this, &path, &tasks, &snapshot](const QString& description, const QString& reason) {
    qCWarning(lcProjectSnapshots).noquote() << QStringLiteral("Vorlane 项目现场保存失败: %1").arg(description);
    {
      std::lock_guard lock(mutex_);
      unsaved_.insert_or_assign(path, std::move(snapshot));
    }
    SaveFailures::shared().failed(SaveFailures::Kind::workspace, path, reason, tasks);
    return std::optional<QString>(reason);
  };
  const QString folder = QFileInfo(path).absolutePath();
  if (const std::optional<QString> reason = makeFolders(folder))
    return fail(QStringLiteral("无法创建文件夹 %1（%2）").arg(folder, *reason), *reason);
  // A file there that could not be read is never written over; looked at
  // again, once it reads, its tasks are written with this snapshot's.
  bool kept = false;
  {
    std::lock_guard lock(mutex_);
    kept = kept_.count(path) > 0;
  }
  QString whatToDo;
  if (!kept || lookAgain(path, whatToDo)) {
    if (const std::optional<KeptWorkspaceJoin> join = joinReturning(snapshot, path)) join->into(snapshot);
  }
  if (!setAsideIfUnreadable(path)) {
    if (whatToDo.isEmpty()) whatToDo = QStringLiteral("请检查文件权限");
    return fail(QStringLiteral("不能覆盖无法读取的快照 %1").arg(path),
                QStringLiteral("原有项目文件无法读取，未覆盖（%1）").arg(whatToDo));
  }

  for (const std::string& field : replaceUnwritableValues(snapshot))
    qCWarning(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目快照含无效数值，已按 0 或省略保存: %1").arg(QString::fromStdString(field));
  // The encoded pieces are written one after the other: the file's bytes
  // are encode()'s, without holding them joined as well.
  std::vector<std::string> pieces;
  try {
    pieces = workspace_codec::encodePieces(snapshot);
  } catch (const std::exception& e) {
    return fail(errorText(e), QStringLiteral("项目内容无法编码"));
  }
  try {
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    replaceFileAtomically(
        path,
        [&](TemporaryFile& file) {
          file.write(views);
          markWrittenWhole(file.descriptor());
        },
        nullptr, kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    return fail(e.message(), e.reason());
  }
  {
    std::lock_guard lock(mutex_);
    readable_.insert(path);
    loadFailed_.erase(path);
    unsaved_.erase(path);
  }
  SaveFailures::shared().succeeded(SaveFailures::Kind::workspace, path);
  return std::nullopt;
}

bool ProjectSnapshotStore::saveUnsaved() {
  {
    std::lock_guard lock(mutex_);
    if (unsaved_.empty()) return true;
  }
  onWriter([this] { writeUnsavedOnes(); });
  std::lock_guard lock(mutex_);
  return unsaved_.empty();
}

void ProjectSnapshotStore::onWriter(const std::function<void()>& work) {
  if (std::this_thread::get_id() == writer_.get_id()) return work();
  std::promise<std::optional<QString>> done;
  std::future<std::optional<QString>> finished = done.get_future();
  Job job;
  job.done = &done;
  job.work = work;
  enqueue(std::move(job));
  finished.wait();
}

void ProjectSnapshotStore::writeUnsavedOnes() {
  // Taken when the job runs, after the writes requested before it: never an
  // older snapshot over a newer one.
  std::vector<std::pair<QString, ProjectWorkspaceSnapshot>> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.assign(unsaved_.begin(), unsaved_.end());
  }
  for (auto& [path, snapshot] : waiting) write(std::move(snapshot), path);
}

QDateTime ProjectSnapshotStore::decodeDate(const json& value) { return snapshot_coding::decodeDate(value, {}); }

QByteArray ProjectSnapshotStore::encode(const ProjectWorkspaceSnapshot& snapshot) {
  return workspace_codec::encode(snapshot);
}

ProjectWorkspaceSnapshot ProjectSnapshotStore::decode(const QByteArray& bytes) {
  return workspace_codec::decode(bytes);
}

}  // namespace vorlane
