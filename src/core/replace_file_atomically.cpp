#include "core/replace_file_atomically.h"

#include "core/remove_file_ignoring_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vorlane {
namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Opens the file, retrying on EINTR.
int openFile(const QByteArray& path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path.constData(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Gives the descriptor away, open.
  int take() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // close() reports late write errors of some file systems.
  int release() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

[[noreturn]] void fail(const char* caseName, const QString& what, const QString& path, int error) {
  throw FileWriteError(caseName, what + u'“' + nativePath(path) + QStringLiteral("”：") + fileErrorReason(error), error);
}

// The process's umask, read without changing it (other threads may be
// creating files); set and restored only where the kernel does not say.
mode_t currentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return static_cast<mode_t>(mask & 0777);
    }
  }
  static std::mutex lock;
  std::lock_guard held(lock);
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// The finished file is for other programs and people as well: it gets the
// permissions (and, where allowed, the group) of the file it replaces, or
// what the umask gives a new file, as any editor's save does. The temporary
// file stays owner-only while it is written.
void giveDestinationMode(int temporary, const QString& destination) {
  struct stat existing {};
  mode_t mode = 0666 & ~currentUmask();
  if (::stat(QFile::encodeName(destination).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // Never a set-id bit: those belong to programs, not to saved files.
    mode = existing.st_mode & 0777;
    // A group the user does not belong to cannot be given; the mode still is.
    [[maybe_unused]] const bool groupKept = ::fchown(temporary, static_cast<uid_t>(-1), existing.st_gid) == 0;
  }
  if (::fchmod(temporary, mode) != 0) fail("replaceFailed", QStringLiteral("无法替换文件"), destination, errno);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Creates and locks a fresh temporary. The lock is taken after the exclusive
// creation, so a sweep by another process may remove the name in between; a
// name that no longer leads to the locked file is given up for a new one.
int createLockedTemporary(const QDir& folder, const char* prefix, const QString& suffix, QString& path) {
  for (int attempt = 0;; ++attempt) {
    path = folder.filePath(QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                           (suffix.isEmpty() ? QString() : u'.' + suffix));
    const QByteArray name = QFile::encodeName(path);
    // Exclusive creation: a file planted under that name is never written through.
    FileDescriptor fd(openFile(name, O_RDWR | O_CREAT | O_EXCL, 0600));
    if (fd.get() < 0) fail("createFailed", QStringLiteral("无法创建临时文件"), path, errno);
    int locked = -1;
    do {
      locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    struct stat opened {}, named {};
    // A file system without locks still gets its temporaries written.
    if (::fstat(fd.get(), &opened) == 0 && ::stat(name.constData(), &named) == 0 && sameFile(opened, named)) {
      return fd.take();
    }
    if (attempt >= 8) fail("createFailed", QStringLiteral("无法创建临时文件"), path, EEXIST);
  }
}

// The file a rename replaces is freed when its last descriptor closes: for
// a large one that takes the file system a while (about 15 ms for 40 MB
// here), so the writer holds it open across the rename and lets another
// thread close it, and does not wait for its blocks to be released.
constexpr off_t kLargeReplacedFile = 8 * 1024 * 1024;

FileDescriptor holdLargeFile(const QByteArray& path) {
  FileDescriptor fd(openFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLargeReplacedFile)
    return FileDescriptor();
  return FileDescriptor(fd.take());
}

void closeInBackground(FileDescriptor& held) {
  if (held.get() < 0) return;
  try {
    std::thread([fd = held.get()] { ::close(fd); }).detach();
    held.take();
  } catch (const std::system_error&) {
    held.reset(-1);  // no thread to spare: closed here
  }
}

}  // namespace

QString fileErrorReason(int error) {
  switch (error) {
    case 0:
      return QStringLiteral("文件未能完整写入");
    case ENOSPC:
      return QStringLiteral("磁盘已满");
    case EDQUOT:
      return QStringLiteral("磁盘配额已用完");
    case EFBIG:
      return QStringLiteral("文件超出系统允许的大小");
    case EACCES:
    case EPERM:
      return QStringLiteral("没有写入权限");
    case EROFS:
      return QStringLiteral("磁盘为只读");
    case EIO:
      return QStringLiteral("磁盘读写出错");
    case ENOENT:
      return QStringLiteral("文件夹不存在");
    case ENOTDIR:
    case EEXIST:
      return QStringLiteral("路径上有同名文件占住了文件夹的位置");
    default:
      return QStringLiteral("系统错误：") + QString::fromLocal8Bit(std::strerror(error));
  }
}

void removeStaleTemporaries(const QString& folder, const char* prefix) {
  const QDir dir(folder);
  const QStringList names = dir.entryList({QString::fromLatin1(prefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : names) {
    const QByteArray name = QFile::encodeName(dir.filePath(entry));
    FileDescriptor fd(openFile(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) continue;
    struct stat opened {};
    // Only plain files of this user: another user's files are theirs to clear.
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) continue;
    // Held by a live writer (this process or another copy): left alone.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat named {};
    // Renamed into place meanwhile: the name is gone or another file's.
    if (::lstat(name.constData(), &named) != 0 || !sameFile(opened, named)) continue;
    ::unlink(name.constData());
  }
}

void replaceFileAtomically(const QString& destination, const std::function<void(const QString& temporaryPath)>& write,
                           const std::shared_ptr<CancellationToken>& cancel, const char* temporaryPrefix,
                           FolderSync folderSync) {
  const QFileInfo info(destination);
  const QDir folder = info.absoluteDir();

  CancellationToken::throwIfCancelled(cancel);
  removeStaleTemporaries(folder.path(), temporaryPrefix);
  QString temporary;
  // Held until the temporary is renamed into place or removed: the lock tells
  // every sweep that the file is being written.
  FileDescriptor locked(createLockedTemporary(folder, temporaryPrefix, info.suffix(), temporary));
  try {
    write(temporary);
    CancellationToken::throwIfCancelled(cancel);
    giveDestinationMode(locked.get(), destination);
    const QByteArray destinationName = QFile::encodeName(destination);
    FileDescriptor replaced = holdLargeFile(destinationName);
    if (::rename(QFile::encodeName(temporary).constData(), destinationName.constData()) != 0)
      fail("replaceFailed", QStringLiteral("无法替换文件"), destination, errno);
    closeInBackground(replaced);
  } catch (...) {
    removeFileIgnoringErrors(temporary);
    throw;
  }
  locked.reset(-1);
  // The rename is durable only once the folder entry is on disk.
  if (folderSync == FolderSync::afterRename) syncFolder(folder.path());
}

void syncFolder(const QString& folder) {
  const int dir = openFile(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeBytesDurably(const QString& path, const std::vector<std::string_view>& pieces) {
  FileDescriptor fd(openFile(QFile::encodeName(path), O_WRONLY | O_TRUNC));
  if (fd.get() < 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
  for (const std::string_view piece : pieces) {
    size_t done = 0;
    while (done < piece.size()) {
      const ssize_t n = ::write(fd.get(), piece.data() + done, piece.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
      }
      done += static_cast<size_t>(n);
    }
  }
  if (::fsync(fd.get()) != 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
  if (fd.release() != 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
}

void writeFileAtomically(const QString& destination, const std::vector<std::string_view>& pieces,
                         const char* temporaryPrefix) {
  replaceFileAtomically(
      destination, [&](const QString& temporary) { writeBytesDurably(temporary, pieces); }, nullptr, temporaryPrefix);
}

void writeFileAtomically(const QString& destination, const QByteArray& bytes, const char* temporaryPrefix) {
  writeFileAtomically(destination, {std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))},
                      temporaryPrefix);
}

}  // namespace vorlane
