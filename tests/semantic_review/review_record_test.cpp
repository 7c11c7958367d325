/*
 * Checks what emitReviewRecord writes to standard error: one prefixed JSON line when VORL_E2E is
 * "1", and nothing for the other settings or for a value that cannot be a record. The variable is
 * set first, then the capture starts, the record is emitted and the capture stops.
 */
#include "semantic_review/review_record.h"

#include "semantic_review/review_records_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

TEST(ReviewRecordTest, OneSortedCompactLineInTheTestMode) {
  const test::ReviewRecordMode mode("1");
  test::startCapturingReviewRecords();
  // The keys come out in alphabetical order because nlohmann::json keeps objects in a sorted map;
  // the array keeps its own order.
  emitReviewRecord({{"event", "decision"}, {"window", 2}, {"candidate", "公园"}, {"ok", true}, {"list", {"a", "b"}}});
  const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
  EXPECT_EQ(captured.text,
            "VORL_REVIEW {\"candidate\":\"公园\",\"event\":\"decision\",\"list\":[\"a\",\"b\"],\"ok\":true,\"window\":2}\n");
}

TEST(ReviewRecordTest, NothingWhenItCannotBeWrittenOrTheModeIsOff) {
  {
    const test::ReviewRecordMode mode("1");
    test::startCapturingReviewRecords();
    // A plain dump would write NaN as null, so silence here needs a check before writing.
    emitReviewRecord({{"event", "evidence"}, {"confidence", std::numeric_limits<double>::quiet_NaN()}});
    emitReviewRecord({{"event", "evidence"}, {"end", std::numeric_limits<double>::infinity()}});
    emitReviewRecord({{"event", "evidence"}, {"text", std::string("\xff\xfe")}});  // not UTF-8
    emitReviewRecord(nlohmann::json::array({"event"}));
    EXPECT_EQ(test::stopCapturingReviewRecords().text, "");
  }
  // The cast gives the list one element type, as a bare nullptr would not deduce to const char*.
  for (const char* value : {static_cast<const char*>(nullptr), "0", "", "yes"}) {
    const test::ReviewRecordMode mode(value);
    test::startCapturingReviewRecords();
    emitReviewRecord({{"event", "decision"}});
    EXPECT_EQ(test::stopCapturingReviewRecords().text, "") << (value ? value : "(unset)");
  }
}

}  // namespace
}  // namespace vorlane
