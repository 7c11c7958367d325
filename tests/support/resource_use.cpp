/*
 * Creates huge files cheaply and gives memory figures in bytes, so that a test can bound what its
 * work holds resident.
 */
#include "support/resource_use.h"

#include <QFile>
#include <QStringList>

#include <sys/resource.h>

namespace vorlane::test {

bool makeSparseFile(const QString& path, std::int64_t bytes) {
  QFile file(path);
  // Truncating first drops old content, so the whole resized length is a hole.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

std::int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::int64_t(usage.ru_maxrss) * 1024;  // reported in KiB on Linux
}

std::int64_t sanitizerQuarantineBytes() {
#if defined(__SANITIZE_ADDRESS__)
  std::int64_t megabytes = 256;  // the runtime's default on 64-bit Linux
  // The loop runs on after a match, so the last setting wins; 19 is the length of
  // "quarantine_size_mb=".
  for (const QString& option : qEnvironmentVariable("ASAN_OPTIONS").split(u':'))
    if (option.startsWith(u"quarantine_size_mb=")) megabytes = option.mid(19).toLongLong();
  return megabytes << 20;
#else
  return 0;
#endif
}

}  // namespace vorlane::test
