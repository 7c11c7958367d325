#pragma once

// Review records captured from standard error in the end-to-end test mode.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vorlane::test {

// Sets VORL_E2E to the value (unset for nullptr) for its lifetime.
class ReviewRecordMode {
 public:
  explicit ReviewRecordMode(const char* value);
  ~ReviewRecordMode();
  ReviewRecordMode(const ReviewRecordMode&) = delete;
  ReviewRecordMode& operator=(const ReviewRecordMode&) = delete;

 private:
  std::optional<std::string> previous_;
};

struct CapturedReviewRecords {
  std::string text;                     // all of standard error
  std::vector<nlohmann::json> records;  // the "VORL_REVIEW " lines, parsed
  std::vector<std::string> otherLines;
};

void startCapturingReviewRecords();
CapturedReviewRecords stopCapturingReviewRecords();

}  // namespace vorlane::test
