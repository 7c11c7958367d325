#include "support/resource_use.h"

#include <QFile>

#include <sys/resource.h>

namespace vorlane::test {

bool makeSparseFile(const QString& path, std::int64_t bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

std::int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::int64_t(usage.ru_maxrss) * 1024;  // reported in KiB on Linux
}

}  // namespace vorlane::test
