#include "export/replace_file_atomically.h"

#include "export/output_verification_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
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

[[noreturn]] void failRead(const QString& path, int error) {
  throw FileWriteError("readFailed",
                       QStringLiteral("无法读取文件“") + QDir::toNativeSeparators(path) + QStringLiteral("”：") +
                           fileErrorReason(error),
                       error);
}

}  // namespace

void writeAndVerifyBytes(const QString& path, const QByteArray& bytes) {
  writeBytesDurably(path, {std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))});

  QByteArray back;
  {
    int fd = -1;
    do {
      fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failRead(path, errno);
    back.reserve(bytes.size());
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        failRead(path, error);
      }
      if (n == 0) break;
      back.append(buffer, n);
    }
    ::close(fd);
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
