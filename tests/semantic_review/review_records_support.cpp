/*
 * Switches VORL_E2E for a scope and collects the review lines written to standard error meanwhile.
 * Start and stop must be paired, since gtest allows one stderr capture at a time.
 */
#include "semantic_review/review_records_support.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <cstdlib>

namespace vorlane::test {

ReviewRecordMode::ReviewRecordMode(const char* value) {
  // The old value is copied before setenv, which may invalidate the pointer from getenv.
  if (const char* old = std::getenv("VORL_E2E")) previous_ = std::string(old);
  if (value) {
    ::setenv("VORL_E2E", value, 1);
  } else {
    ::unsetenv("VORL_E2E");
  }
}

ReviewRecordMode::~ReviewRecordMode() {
  // An unset variable is unset again, not left as an empty string.
  if (previous_) {
    ::setenv("VORL_E2E", previous_->c_str(), 1);
  } else {
    ::unsetenv("VORL_E2E");
  }
}

void startCapturingReviewRecords() { ::testing::internal::CaptureStderr(); }

CapturedReviewRecords stopCapturingReviewRecords() {
  CapturedReviewRecords captured;
  captured.text = ::testing::internal::GetCapturedStderr();
  for (const QByteArray& line : QByteArray::fromStdString(captured.text).split('\n')) {
    // Splitting yields an empty piece after the final newline.
    if (line.isEmpty()) continue;
    if (!line.startsWith("VORL_REVIEW ")) {
      captured.otherLines.push_back(line.toStdString());
      continue;
    }
    // The prefix with its space is 12 bytes long; parse throws on malformed JSON.
    captured.records.push_back(nlohmann::json::parse(line.mid(12).toStdString()));
  }
  return captured;
}

}  // namespace vorlane::test
