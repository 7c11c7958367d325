#include "core/replace_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vorlane {

// Makes the writer's temporaries; nothing else can.
struct TemporaryFileAccess {
  static TemporaryFile make(int descriptor, const QString& destination, const QByteArray& name) {
    return TemporaryFile(descriptor, destination, QFile::decodeName(name));
  }
  static const QString& name(const TemporaryFile& file) { return file.name_; }
};

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Opens the file, retrying on EINTR; never inherited by a child process.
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
  // Closes it: 0, or the errno of the failure (late write errors of some
  // file systems, such as a network disk's, come only here). On Linux the
  // descriptor is gone after an interrupted close too, with nothing lost.
  int release() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r != 0 && errno != EINTR ? errno : 0;
  }

 private:
  int fd_;
};

std::mutex& hookLock() {
  static std::mutex lock;
  return lock;
}
std::function<int(const WriterStep&)>& hookSlot() {
  static std::function<int(const WriterStep&)> hook;
  return hook;
}
std::atomic<bool> hooked{false};

// 0, or the errno a test makes this step fail with.
int step(std::string_view name, int descriptor, const QString& temporary) {
  if (!hooked.load(std::memory_order_acquire)) return 0;
  std::function<int(const WriterStep&)> hook;
  {
    std::lock_guard held(hookLock());
    hook = hookSlot();
  }
  return hook ? hook(WriterStep{name, descriptor, temporary}) : 0;
}

FileWriteError failure(const char* caseName, const QString& what, const QString& destination, int error,
                       const QString& reason) {
  return FileWriteError(caseName, what + u'“' + nativePath(destination) + QStringLiteral("”：") + reason, error,
                        reason);
}

[[noreturn]] void fail(const char* caseName, const QString& what, const QString& destination, int error) {
  throw failure(caseName, what, destination, error, fileErrorReason(error));
}

const QString kCannotSave = QStringLiteral("无法保存文件");
const QString kCannotReplace = QStringLiteral("无法替换文件");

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
void giveDestinationMode(int temporary, const QByteArray& target, const QString& destination) {
  struct stat existing {};
  mode_t mode = 0666 & ~currentUmask();
  if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // Never a set-id bit: those belong to programs, not to saved files.
    mode = existing.st_mode & 0777;
    // A group the user does not belong to cannot be given; the mode still is.
    [[maybe_unused]] const bool groupKept = ::fchown(temporary, static_cast<uid_t>(-1), existing.st_gid) == 0;
  }
  if (::fchmod(temporary, mode) != 0) fail("replaceFailed", kCannotReplace, destination, errno);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name still leads to the open file itself (not a link, not
// another file put in its place).
bool stillNamed(const QByteArray& name, int descriptor) {
  struct stat opened {}, named {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && sameFile(opened, named);
}

// A temporary whose name was taken over is not ours to remove.
void removeIfStillNamed(const QByteArray& name, int descriptor) {
  if (!name.isEmpty() && stillNamed(name, descriptor)) ::unlink(name.constData());
}

QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The file a save of `destination` writes: the path itself, or, when it is
// a symbolic link, the end of its chain of links, which may not exist yet
// (a link to a file still to be made). The link's folder is joined as it
// is, never tidied by text: "x/../y" through a linked folder is the
// kernel's to follow.
QByteArray linkTarget(const QString& destination) {
  QByteArray path = QFile::encodeName(destination);
  if (!path.startsWith('/')) path = joined(QFile::encodeName(QDir::currentPath()), path);
  // As many links as the kernel follows in one path.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
      if (errno == ENOENT) return path;
      fail("createFailed", kCannotSave, destination, errno);
    }
    if (!S_ISLNK(st.st_mode)) return path;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
    if (n < 0) fail("createFailed", kCannotSave, destination, errno);
    if (n >= target.size()) fail("createFailed", kCannotSave, destination, ENAMETOOLONG);
    target.truncate(n);
    path = target.startsWith('/') ? target : joined(folderOf(path), target);
  }
  fail("createFailed", kCannotSave, destination, ELOOP);
}

// A file the user made read-only, another user's file, a folder or a
// device in the destination's place is not replaced: renaming over it
// would succeed whatever its mode, as the folder alone decides.
void checkReplaceable(const QByteArray& target, const QString& destination) {
  struct stat st {};
  if (::lstat(target.constData(), &st) != 0) {
    if (errno == ENOENT) return;
    fail("createFailed", kCannotSave, destination, errno);
  }
  if (S_ISDIR(st.st_mode)) fail("notRegularFile", kCannotSave, destination, EISDIR);
  if (!S_ISREG(st.st_mode))
    throw failure("notRegularFile", kCannotSave, destination, 0, QStringLiteral("这个位置不是普通文件"));
  if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
    fail("notWritable", kCannotSave, destination, errno);
}

QString uuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Creates and locks a fresh temporary. The lock is taken after the exclusive
// creation, so a sweep by another process may remove the name in between; a
// name that no longer leads to the locked file is given up for a new one.
int createLockedTemporary(const QByteArray& folder, const char* prefix, const QString& suffix,
                          const QString& destination, QByteArray& name) {
  for (int attempt = 0;; ++attempt) {
    name = joined(folder, QFile::encodeName(QString::fromLatin1(prefix) + uuidText() +
                                            (suffix.isEmpty() ? QString() : u'.' + suffix)));
    // Exclusive creation, never through a link: the file written is one
    // this writer made, whatever was planted under the name.
    FileDescriptor fd(openFile(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    if (fd.get() < 0) {
      if (errno == EEXIST && attempt < 8) continue;
      const int error = errno;
      name.clear();
      fail("createFailed", kCannotSave, destination, error);
    }
    int locked = -1;
    do {
      locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // A file system without locks still gets its temporaries written.
    if (stillNamed(name, fd.get())) return fd.take();
    if (attempt >= 8) {
      name.clear();
      fail("createFailed", kCannotSave, destination, EIO);
    }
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

// The names the writer makes: prefix + upper-case UUID, then "." and the
// destination's extension (which holds no point), or nothing.
bool isTemporaryName(const QString& name, const char* prefix) {
  static const QRegularExpression form(QStringLiteral(
      "\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(?:\\.[^./]+)?\\z"));
  const QString start = QString::fromLatin1(prefix);
  return name.startsWith(start) && form.match(QStringView(name).mid(start.size())).hasMatch();
}

}  // namespace

void TemporaryFile::write(const std::vector<std::string_view>& pieces) {
  if (const int injected = step("write", descriptor_, name_)) failWrite(injected);
  for (const std::string_view piece : pieces) {
    size_t done = 0;
    while (done < piece.size()) {
      const ssize_t n = ::write(descriptor_, piece.data() + done, piece.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        failWrite(errno);
      }
      if (n == 0) failWrite(EIO);
      done += static_cast<size_t>(n);
    }
  }
}

int TemporaryFile::writeAt(qint64 offset, std::string_view bytes) noexcept {
  if (const int injected = step("write", descriptor_, name_)) return injected;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done, offset + off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

qint64 TemporaryFile::readAt(qint64 offset, char* buffer, qint64 size) noexcept {
  for (;;) {
    const ssize_t n = ::pread(descriptor_, buffer, static_cast<size_t>(size), offset);
    if (n >= 0) return n;
    if (errno != EINTR) return -errno;
  }
}

void TemporaryFile::failWrite(int error) const { fail("writeFailed", QStringLiteral("无法写入文件"), destination_, error); }

void removeStaleTemporaries(const QString& folder, const char* prefix) {
  const QDir dir(folder);
  const QStringList names = dir.entryList({QString::fromLatin1(prefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : names) {
    if (!isTemporaryName(entry, prefix)) continue;
    const QByteArray name = QFile::encodeName(dir.filePath(entry));
    FileDescriptor fd(openFile(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) continue;
    struct stat opened {};
    // Only plain files of this user: another user's files are theirs to clear.
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) continue;
    // Held by a live writer (this process or another copy): left alone.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Renamed into place meanwhile: the name is gone or another file's.
    if (!stillNamed(name, fd.get())) continue;
    ::unlink(name.constData());
  }
}

void replaceFileAtomically(const QString& destination, const std::function<void(TemporaryFile& file)>& write,
                           const std::shared_ptr<CancellationToken>& cancel, const char* temporaryPrefix,
                           FolderSync folderSync) {
  const QByteArray target = linkTarget(destination);
  checkReplaceable(target, destination);
  CancellationToken::throwIfCancelled(cancel);
  const QByteArray folder = folderOf(target);
  removeStaleTemporaries(QFile::decodeName(folder), temporaryPrefix);
  QByteArray temporary;
  // Held until the temporary is renamed into place or removed: the lock tells
  // every sweep that the file is being written.
  FileDescriptor locked(createLockedTemporary(folder, temporaryPrefix,
                                              QFileInfo(QFile::decodeName(target)).suffix(), destination, temporary));
  try {
    // The step writes through a second descriptor of the same open file:
    // closing that one (checked) before the rename keeps the lock.
    FileDescriptor written(::fcntl(locked.get(), F_DUPFD_CLOEXEC, 0));
    if (written.get() < 0) fail("createFailed", kCannotSave, destination, errno);
    TemporaryFile file = TemporaryFileAccess::make(written.get(), destination, temporary);
    const QString& name = TemporaryFileAccess::name(file);
    if (const int injected = step("created", written.get(), name)) fail("createFailed", kCannotSave, destination, injected);
    write(file);
    CancellationToken::throwIfCancelled(cancel);
    giveDestinationMode(written.get(), target, destination);
    if (const int injected = step("fsync", written.get(), name)) file.failWrite(injected);
    if (::fsync(written.get()) != 0) file.failWrite(errno);
    const int injectedClose = step("close", written.get(), name);
    const int closed = written.release();
    if (injectedClose != 0 || closed != 0) file.failWrite(injectedClose != 0 ? injectedClose : closed);
    // The user may have made the file read-only during a long write.
    checkReplaceable(target, destination);
    if (const int injected = step("rename", locked.get(), name)) fail("replaceFailed", kCannotReplace, destination, injected);
    if (!stillNamed(temporary, locked.get()))
      throw failure("temporaryReplaced", kCannotSave, destination, 0,
                    QStringLiteral("写入中的临时文件被其他程序换掉了"));
    // Given up meanwhile (syncing takes long on a slow disk): nothing is put
    // in place after that.
    CancellationToken::throwIfCancelled(cancel);
    FileDescriptor replaced = holdLargeFile(target);
    if (::rename(temporary.constData(), target.constData()) != 0)
      fail("replaceFailed", kCannotReplace, destination, errno);
    closeInBackground(replaced);
  } catch (...) {
    removeIfStillNamed(temporary, locked.get());
    throw;
  }
  locked.reset(-1);
  // The rename is durable only once the folder entry is on disk.
  if (folderSync == FolderSync::afterRename) syncFolder(QFile::decodeName(folder));
}

QString saveTarget(const QString& path) { return QFile::decodeName(linkTarget(path)); }

void checkReplaceable(const QString& destination) { checkReplaceable(linkTarget(destination), destination); }

void syncFolder(const QString& folder) {
  const int dir = openFile(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeFileAtomically(const QString& destination, const std::vector<std::string_view>& pieces,
                         const char* temporaryPrefix) {
  replaceFileAtomically(destination, [&](TemporaryFile& file) { file.write(pieces); }, nullptr, temporaryPrefix);
}

void writeFileAtomically(const QString& destination, const QByteArray& bytes, const char* temporaryPrefix) {
  writeFileAtomically(destination, {std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))},
                      temporaryPrefix);
}

void setWriterStepHookForTesting(std::function<int(const WriterStep&)> hook) {
  std::lock_guard held(hookLock());
  hooked.store(static_cast<bool>(hook), std::memory_order_release);
  hookSlot() = std::move(hook);
}

}  // namespace vorlane
