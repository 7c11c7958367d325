#include "semantic_review/review_record.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vorlane {

namespace {

bool allNumbersFinite(const nlohmann::json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (!allNumbersFinite(element)) return false;
    }
  }
  return true;
}

}  // namespace

bool reviewRecordsEnabled() noexcept {
  const char* value = std::getenv("VORL_E2E");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void emitReviewRecord(const nlohmann::json& record) noexcept {
  if (!reviewRecordsEnabled()) return;
  try {
    // The JSON writer would turn a non-finite number into null.
    if (!record.is_object() || !allNumbersFinite(record)) return;
    const std::string line = "VORL_REVIEW " + record.dump() + "\n";
    // One write call per record, so lines from two threads do not interleave.
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      const ssize_t written = ::write(STDERR_FILENO, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
  } catch (...) {
    // Invalid UTF-8 or no memory: the record is dropped.
  }
}

}  // namespace vorlane
