#include "core/script_window_search.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

std::vector<char32_t> scalars(const std::u32string& text) { return {text.begin(), text.end()}; }

TEST(ScriptWindowSearch, ComparesPositionByPositionWithoutShifting) {
  struct Case {
    const char* name;
    std::u32string spoken;
    int matched;
  };
  const std::u32string sentence = U"甲乙丙丁戊己庚辛壬癸";
  const std::vector<Case> cases = {
      {"read exactly", U"甲乙丙丁戊己庚辛壬癸", 10},
      {"one substituted", U"甲乙丙丁戊子庚辛壬癸", 9},
      // An inserted character splits the sentence; only the larger side agrees.
      {"one inserted after six", U"甲乙丙丁戊己子庚辛壬癸", 6},
      {"one inserted after three", U"甲乙丙子丁戊己庚辛壬癸", 7},
      // A window never starts before the stream, so the later side cannot be reached here.
      {"one dropped after four", U"甲乙丙丁己庚辛壬癸", 4},
      {"stream shorter than the sentence", U"甲乙丙", 3},
      {"nothing in common", U"子丑寅卯辰巳午未申酉", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto matches = ScriptWindowSearch::run({scalars(sentence)}, scalars(c.spoken));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].matched, c.matched);
    EXPECT_EQ(matches[0].size, 10);
  }
}

TEST(ScriptWindowSearch, FirstBestWinsAndAGoodMatchEndsTheSearch) {
  // 甲乙丙 agrees twice with 甲子丙 and with 甲丑丙: the earlier start stays.
  auto matches = ScriptWindowSearch::run({scalars(U"甲乙丙")}, scalars(U"甲子丙甲丑丙"));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].position, 0);
  EXPECT_EQ(matches[0].matched, 2);

  // Seventeen of twenty at the start is good enough: the perfect copy later
  // in the window is never looked at.
  const std::u32string sentence = U"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
  std::u32string nearly = sentence;
  nearly[3] = U'子';
  nearly[9] = U'丑';
  nearly[15] = U'寅';
  matches = ScriptWindowSearch::run({scalars(sentence)}, scalars(nearly + sentence));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].position, 0);
  EXPECT_EQ(matches[0].matched, 17);

  // Sixteen of twenty is not: the search goes on to the perfect copy.
  nearly[12] = U'卯';
  matches = ScriptWindowSearch::run({scalars(sentence)}, scalars(nearly + sentence));
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].position, 20);
  EXPECT_EQ(matches[0].matched, 20);
}

TEST(ScriptWindowSearch, SkipsSentencesWithoutScalarsAndNeedsAStream) {
  const auto matches = ScriptWindowSearch::run({scalars(U"甲乙"), {}, scalars(U"丙丁")}, scalars(U"甲乙丙丁"));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].sentence, 0);
  EXPECT_EQ(matches[1].sentence, 2);
  EXPECT_EQ(matches[1].position, 2);
  EXPECT_EQ(matches[1].matched, 2);

  EXPECT_TRUE(ScriptWindowSearch::run({scalars(U"甲乙")}, {}).empty());
  EXPECT_TRUE(ScriptWindowSearch::run({}, scalars(U"甲乙")).empty());
}

TEST(ScriptWindowSearch, WindowReachesOnlyAFixedDistancePastTheExpectedPlace) {
  // The first sentence is expected at 0; its window covers the first
  // 3 * 2 + 60 = 66 scalars and must hold the whole sentence, so a copy
  // starting at 64 is found and one starting at 65 is not.
  for (const int junk : {64, 65}) {
    SCOPED_TRACE(junk);
    std::u32string spoken(static_cast<std::size_t>(junk), U'子');
    spoken += U"甲乙";
    const auto matches = ScriptWindowSearch::run({scalars(U"甲乙")}, scalars(spoken));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].matched, junk == 64 ? 2 : 0);
  }
}

}  // namespace
}  // namespace vorlane
