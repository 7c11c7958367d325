#pragma once

#include <QString>

#include <cstdint>

namespace vorlane::test {

// A file of `bytes` zero bytes that takes no disk space (a hole), for inputs
// far larger than a test may write or hold.
bool makeSparseFile(const QString& path, std::int64_t bytes);

// The most memory this process has held resident so far, in bytes.
std::int64_t peakResidentBytes();

// What AddressSanitizer keeps of freed memory (its quarantine), in bytes: it
// stays resident though the program holds none of it, so work that frees
// grows a resident figure by up to that much more. 0 in a build without it.
std::int64_t sanitizerQuarantineBytes();

}  // namespace vorlane::test
