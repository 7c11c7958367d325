#include "export/replace_file_atomically.h"

#include "core/remove_file_ignoring_errors.h"
#include "export/output_verification_error.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

std::mutex& alterationMutex() {
  static std::mutex m;
  return m;
}

std::function<void(QByteArray&)>& alteration() {
  static std::function<void(QByteArray&)> f;
  return f;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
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
  throw FileWriteError(caseName, what + u'“' + nativePath(path) + QStringLiteral("”：") + systemReason(error));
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

// Exported files are for other programs and people as well: the finished
// file gets the permissions (and, where allowed, the group) of the file it
// replaces, or what the umask gives a new file, as any editor's save does.
// The temporary file stays owner-only while it is written.
void giveDestinationMode(const QString& temporary, const QString& destination) {
  const FileDescriptor fd(openFile(QFile::encodeName(temporary), O_RDONLY | O_NOFOLLOW));
  if (fd.get() < 0) fail("replaceFailed", QStringLiteral("无法替换文件"), destination, errno);
  struct stat existing {};
  mode_t mode = 0666 & ~currentUmask();
  if (::stat(QFile::encodeName(destination).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // Never a set-id bit: those belong to programs, not to exports.
    mode = existing.st_mode & 0777;
    // A group the user does not belong to cannot be given; the mode still is.
    [[maybe_unused]] const bool groupKept = ::fchown(fd.get(), static_cast<uid_t>(-1), existing.st_gid) == 0;
  }
  if (::fchmod(fd.get(), mode) != 0) fail("replaceFailed", QStringLiteral("无法替换文件"), destination, errno);
}

}  // namespace

void replaceFileAtomically(const QString& destination, const std::function<void(const QString& temporaryPath)>& write,
                           const std::shared_ptr<CancellationToken>& cancel, bool syncsFolder) {
  const QFileInfo info(destination);
  const QString suffix = info.suffix();
  const QString name = QStringLiteral(".vorl-export-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                       (suffix.isEmpty() ? QString() : u'.' + suffix);
  const QString temporary = info.absoluteDir().filePath(name);

  CancellationToken::throwIfCancelled(cancel);
  {
    // Exclusive creation: a file planted under that name is never written through.
    const int fd = openFile(QFile::encodeName(temporary), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) fail("createFailed", QStringLiteral("无法创建临时文件"), temporary, errno);
    ::close(fd);
  }
  try {
    write(temporary);
    CancellationToken::throwIfCancelled(cancel);
    giveDestinationMode(temporary, destination);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0)
      fail("replaceFailed", QStringLiteral("无法替换文件"), destination, errno);
  } catch (...) {
    removeFileIgnoringErrors(temporary);
    throw;
  }
  // The rename is durable only once the folder entry is on disk.
  if (syncsFolder) syncFolder(info.absolutePath());
}

void syncFolder(const QString& folder) {
  const int dir = openFile(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeAndVerifyBytes(const QString& path, const QByteArray& bytes) {
  const QByteArray encoded = QFile::encodeName(path);
  {
    FileDescriptor fd(openFile(encoded, O_WRONLY | O_TRUNC));
    if (fd.get() < 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
      }
      done += n;
    }
    if (::fsync(fd.get()) != 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
    if (fd.release() != 0) fail("writeFailed", QStringLiteral("无法写入文件"), path, errno);
  }

  QByteArray back;
  {
    FileDescriptor fd(openFile(encoded, O_RDONLY));
    if (fd.get() < 0) fail("readFailed", QStringLiteral("无法读取文件"), path, errno);
    back.reserve(bytes.size());
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("readFailed", QStringLiteral("无法读取文件"), path, errno);
      }
      if (n == 0) break;
      back.append(buffer, n);
    }
  }
  {
    std::lock_guard lock(alterationMutex());
    if (alteration()) alteration()(back);
  }
  if (back != bytes) throw OutputVerificationError::readBackFailed();
}

void setReadBackAlterationForTesting(std::function<void(QByteArray&)> f) {
  std::lock_guard lock(alterationMutex());
  alteration() = std::move(f);
}

}  // namespace vorlane
