/*
 * Writes bytes to a temporary file, reads them back from offset 0 to the end and throws unless
 * both are equal. A mutex guards the one process-wide hook that can change the bytes read back
 * before the comparison.
 */
#include "export/write_and_verify_bytes.h"

#include "export/output_verification_error.h"

#include <QDir>

#include <mutex>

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
  const QString reason = fileErrorReason(error);
  throw FileWriteError("readFailed",
                       QStringLiteral("无法读取文件“") + QDir::toNativeSeparators(path) + QStringLiteral("”：") + reason,
                       error, reason);
}

}  // namespace

void writeAndVerifyBytes(TemporaryFile& file, const QByteArray& bytes) {
  file.write({std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))});

  QByteArray back;
  back.reserve(bytes.size());
  char buffer[1 << 16];
  for (qint64 offset = 0;;) {
    const qint64 n = file.readAt(offset, buffer, sizeof buffer);
    // A negative n is the negated error number. A short read is fine, because offset moves on by n
    // and not by the buffer size.
    if (n < 0) failRead(file.destination(), static_cast<int>(-n));
    if (n == 0) break;
    back.append(buffer, n);
    offset += n;
  }
  {
    // The lock stays held while the hook runs, so the hook must not call its own setter.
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
