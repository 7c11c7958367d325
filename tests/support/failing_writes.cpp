/*
 * Provokes real write errors and reads back what is on disk afterwards. Limits that would hurt the
 * test process are set in a forked child, whose exit status carries the result back; a small tmpfs
 * gives a disk that is really full.
 */
#include "support/failing_writes.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::test {

int runInChild(const std::function<int()>& prepare, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // _exit skips exit handlers and the flushing of stdio buffers inherited from the parent, which
    // would otherwise run twice.
    if (const int refused = prepare()) ::_exit(refused);
    // An exit status keeps eight bits, so an answer of 256 would arrive as 0.
    int code = 255;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runWithFileSizeLimit(qint64 limit, const std::function<int()>& body) {
  return runInChild(
      [limit] {
        // By default this signal ends the process; ignored, it lets the write return an error that
        // the body can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r {};
        ::getrlimit(RLIMIT_FSIZE, &r);
        // Lowers the soft limit only. Exit status 254 tells that setting it failed.
        r.rlim_cur = static_cast<rlim_t>(limit);
        return ::setrlimit(RLIMIT_FSIZE, &r) != 0 ? 254 : 0;
      },
      body);
}

SmallTmpfs::SmallTmpfs(int kilobytes) {
  // mkdtemp writes the real name over the X's, so the array must be writable.
  char pattern[] = "/tmp/vorl-tmpfs-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return;
  const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
  if (::mount("tmpfs", pattern, "tmpfs", 0, options.constData()) != 0) {
    ::rmdir(pattern);
    return;
  }
  folder_ = QString::fromLocal8Bit(pattern);
}

SmallTmpfs::~SmallTmpfs() {
  if (folder_.isEmpty()) return;
  const QByteArray path = QFile::encodeName(folder_);
  ::umount2(path.constData(), MNT_DETACH);
  ::rmdir(path.constData());
}

bool SmallTmpfs::fill() const {
  QFile filler(folder_ + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray block(4096, 'f');
  // Flushing each block makes a full disk show up here rather than stay hidden in QFile's buffer.
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  // The last partial block too, byte by byte.
  while (filler.write("f", 1) == 1 && filler.flush()) {
  }
  return true;
}

std::optional<QByteArray> fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QStringList folderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace vorlane::test
