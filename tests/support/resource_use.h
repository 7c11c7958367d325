#pragma once

#include <QString>

#include <cstdint>

namespace vorlane::test {

// A file of `bytes` zero bytes that takes no disk space (a hole), for inputs
// far larger than a test may write or hold.
bool makeSparseFile(const QString& path, std::int64_t bytes);

// The most memory this process has held resident so far, in bytes.
std::int64_t peakResidentBytes();

}  // namespace vorlane::test
