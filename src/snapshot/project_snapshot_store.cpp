#include "snapshot/project_snapshot_store.h"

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

#include <filesystem>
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

// Reads the file; an Error when it cannot be read, is not a workspace or is
// newer than this version reads (newerVersion set).
ProjectWorkspaceSnapshot readFile(const QString& path, std::optional<int>& newerVersion) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Error("ProjectSnapshotStore", "unreadableFile", file.errorString());
  return workspace_codec::decode(file.readAll(), &newerVersion);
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

std::optional<ProjectWorkspaceSnapshot> ProjectSnapshotStore::load(const QString& accountKey) {
  const QString path = workspaceURL(accountKey);
  // No file yet (an account's first start): nothing to read, nothing failed.
  if (!QFileInfo::exists(path)) {
    std::lock_guard lock(mutex_);
    readable_.erase(path);
    return std::nullopt;
  }
  std::optional<int> newerVersion;
  try {
    ProjectWorkspaceSnapshot snapshot = readFile(path, newerVersion);
    std::lock_guard lock(mutex_);
    readable_.insert(path);
    return snapshot;
  } catch (const std::exception& e) {
    {
      std::lock_guard lock(mutex_);
      readable_.erase(path);
    }
    if (newerVersion) {
      qCWarning(lcProjectSnapshots).noquote()
          << QStringLiteral("Vorlane 项目快照版本过新，暂不能读取: %1 (v%2)").arg(path).arg(*newerVersion);
    } else {
      qCWarning(lcProjectSnapshots).noquote()
          << QStringLiteral("Vorlane 项目快照读取失败: %1 (%2)").arg(path, errorText(e));
    }
    return std::nullopt;
  }
}

void ProjectSnapshotStore::save(ProjectWorkspaceSnapshot snapshot, const QString& accountKey) {
  enqueue({std::move(snapshot), workspaceURL(accountKey), nullptr});
}

void ProjectSnapshotStore::saveSynchronously(ProjectWorkspaceSnapshot snapshot, const QString& accountKey) {
  const QString path = workspaceURL(accountKey);
  if (std::this_thread::get_id() == writer_.get_id()) {
    // Already on the writer: waiting for itself would never end.
    write(std::move(snapshot), path);
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  enqueue({std::move(snapshot), path, &done});
  finished.wait();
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
    write(std::move(job.snapshot), job.path);
    if (job.done) job.done->set_value();
    lock.lock();
  }
}

bool ProjectSnapshotStore::setAsideIfUnreadable(const QString& path) {
  {
    std::lock_guard lock(mutex_);
    if (readable_.count(path) > 0) return true;
  }
  if (!QFileInfo::exists(path)) return true;
  if (writtenWholeHere(path)) return true;
  std::optional<int> newerVersion;
  try {
    (void)readFile(path, newerVersion);
    return true;
  } catch (const std::exception&) {
  }
  const std::optional<QString> aside = setAsideUnreadableFile(path);
  if (!aside) {
    qCWarning(lcProjectSnapshots).noquote()
        << QStringLiteral("Vorlane 项目现场保存失败: 无法移开不能读取的快照 %1").arg(path);
    return false;
  }
  qCWarning(lcProjectSnapshots).noquote()
      << QStringLiteral("Vorlane 不能读取的项目快照已另存为: %1").arg(*aside);
  return true;
}

std::optional<QString> ProjectSnapshotStore::write(ProjectWorkspaceSnapshot snapshot, const QString& path) {
  // The log has the whole story; the window says what failed and why.
  auto fail = [&path](const QString& description, const QString& reason) {
    qCWarning(lcProjectSnapshots).noquote() << QStringLiteral("Vorlane 项目现场保存失败: %1").arg(description);
    SaveFailures::shared().failed(SaveFailures::Kind::workspace, path, reason);
    return std::optional<QString>(reason);
  };
  const QString folder = QFileInfo(path).absolutePath();
  if (const std::optional<QString> reason = makeFolders(folder))
    return fail(QStringLiteral("无法创建文件夹 %1（%2）").arg(folder, *reason), *reason);
  if (!setAsideIfUnreadable(path)) return fail(QStringLiteral("无法移开不能读取的快照 %1").arg(path), QStringLiteral("旧的项目文件无法移开"));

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
  }
  SaveFailures::shared().succeeded(SaveFailures::Kind::workspace);
  return std::nullopt;
}

QDateTime ProjectSnapshotStore::decodeDate(const json& value) { return snapshot_coding::decodeDate(value, {}); }

QByteArray ProjectSnapshotStore::encode(const ProjectWorkspaceSnapshot& snapshot) {
  return workspace_codec::encode(snapshot);
}

ProjectWorkspaceSnapshot ProjectSnapshotStore::decode(const QByteArray& bytes) {
  return workspace_codec::decode(bytes);
}

}  // namespace vorlane
