/*
 * Checks how recorded corrections are carried over to a chosen part of the items, and how one
 * correction is stored as JSON. Restricting goes through a list of chosen item indices: a change
 * survives if its item is in the list, and its new index is the item's position there. The static
 * function and the method on Result must give the same answer. Decoding is strict and tells a
 * missing key from a value of the wrong type.
 */
#include "core/contextual_asr_corrector.h"

#include "core/json_coding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorlane {
namespace {

using Change = ContextualASRCorrector::Change;

Change change(int item, const char* original, const char* replacement) {
  return {item, QString::fromUtf8(original), QString::fromUtf8(replacement)};
}

TEST(ContextualASRCorrector, ChangesRestrictedRenumbersOntoTheChosenItems) {
  const std::vector<Change> changes = {change(2, "公圆", "公园"), change(5, "在坐", "在座"), change(3, "丢弃", "丢掉"),
                                       change(2, "公园里", "公园"), change(0, "开头", "起头")};
  // With indices {5, 2}, item 5 sits at position 0 and item 2 at position 1. The changes of item 2
  // therefore get index 1 and that of item 5 gets 0, while items 3 and 0 go. The result follows
  // the order of the changes, not that of the indices.
  struct Case {
    const char* label;
    std::vector<int> indices;
    std::vector<Change> expected;
  } cases[] = {
      {"item 2 becomes 1, item 5 becomes 0, others are dropped, order kept",
       {5, 2},
       {change(1, "公圆", "公园"), change(0, "在坐", "在座"), change(1, "公园里", "公园")}},
      {"a repeated index maps to its first position",
       {7, 2, 2},
       {change(1, "公圆", "公园"), change(1, "公园里", "公园")}},
      {"identity keeps everything", {0, 1, 2, 3, 4, 5}, changes},
      {"no indices drops everything", {}, {}},
      {"indices of no changed item", {1, 4, -1}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContextualASRCorrector::changesRestricted(changes, c.indices), c.expected) << c.label;
    ContextualASRCorrector::Result result;
    result.changes = changes;
    EXPECT_EQ(result.changesRestricted(c.indices), c.expected) << c.label;
  }
  EXPECT_TRUE(ContextualASRCorrector::changesRestricted({}, {1, 2}).empty());
}

TEST(ContextualASRCorrector, ChangeJsonHasExactlyItsThreeKeys) {
  const Change original = change(3, "他门说\"好\"", "他们说\"好\"");
  const nlohmann::json j = original;
  // Compared as parsed values, so key order does not matter, but an extra key would fail.
  EXPECT_EQ(j, nlohmann::json::parse(R"({"itemIndex":3,"original":"他门说\"好\"","replacement":"他们说\"好\""})"));
  EXPECT_EQ(j.get<Change>(), original);

  // The number 1.5 is refused rather than rounded, and an array counts as a wrong type, not as
  // missing keys.
  struct Bad {
    const char* json;
    JSONCodingError::Problem problem;
  } bad[] = {
      {R"({"original":"a","replacement":"b"})", JSONCodingError::Problem::keyNotFound},
      {R"({"itemIndex":1,"replacement":"b"})", JSONCodingError::Problem::keyNotFound},
      {R"({"itemIndex":1,"original":"a"})", JSONCodingError::Problem::keyNotFound},
      {R"({"itemIndex":1.5,"original":"a","replacement":"b"})", JSONCodingError::Problem::typeMismatch},
      {R"({"itemIndex":"1","original":"a","replacement":"b"})", JSONCodingError::Problem::typeMismatch},
      {R"({"itemIndex":1,"original":2,"replacement":"b"})", JSONCodingError::Problem::typeMismatch},
      {R"([1,"a","b"])", JSONCodingError::Problem::typeMismatch},
  };
  for (const Bad& b : bad) {
    try {
      (void)nlohmann::json::parse(b.json).get<Change>();
      ADD_FAILURE() << "decoded " << b.json;
    } catch (const JSONCodingError& e) {
      EXPECT_EQ(e.problem(), b.problem) << b.json;
    }
  }
}

}  // namespace
}  // namespace vorlane
