// The cut tests, candidate rules and line-break search of the boundary
// optimizer over the folder's small dictionary (optimizer_words.txt).

#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "support/test_paths.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using namespace SemanticBoundaryOptimizer;
using SemanticBoundaryOptimizer::detail::CandidateSets;
using SemanticBoundaryOptimizer::detail::Sentence;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// "左│右" -> the text without the mark and the mark's character offset.
std::pair<QString, int> cutAt(const char* marked) {
  const QString s = q(marked);
  const qsizetype at = s.indexOf(u'│');
  return {QString(s).remove(at, 1), characterCount(s.left(at))};
}

std::string show(const QStringList& lines) { return lines.join(u'/').toStdString(); }

class OptimizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/segmentation/optimizer_words.txt"));
  }
};

TEST_F(OptimizerTest, AdmissibilityFollowsTheVetoChain) {
  const struct {
    const char* marked;
    bool accepted;
    const char* why;
  } cases[] = {
      {"温度是30│度左右", false, "a number before its unit"},
      {"2020年│到2021年", false, "a unit before a range word"},
      {"30│到40度", false, "a bare numeral before a range link"},
      {"我们没出门是因为│下雨", false, "an open subordinator"},
      {"因为在这个过程中│就出现了问题", false, "a subordinate clause and its consequence"},
      {"这是他说的│话", false, "的 before a non-pronoun"},
      {"基因│研究", false, "half of 原因"},
      {"三年│前的事情", false, "before 前"},
      {"从明天│开始", false, "a starting point and its closer"},
      {"他认为│这样不对", false, "a cognition verb"},
      {"问题的关键是│时间", true, "an announcing ending accepts at once"},
  };
  for (const auto& c : cases) {
    const auto [text, offset] = cutAt(c.marked);
    EXPECT_EQ(isAcceptableBreak(text, offset), c.accepted) << c.marked << ": " << c.why;
  }
  EXPECT_TRUE(isAcceptableBreak(q("今天天气很好"), 0));
  EXPECT_TRUE(isAcceptableBreak(q("今天天气很好"), 6));
  EXPECT_TRUE(isAcceptableBreak(q("我们（"), 3)) << "the ends are always legal";
}

TEST_F(OptimizerTest, AdmissibilityPassesTheStepsThatDoNotApply) {
  // These pass the step named; the later steps may still reject them, so
  // each pair differs from a rejected form in that step's condition only.
  const auto [a, aAt] = cutAt("因为下雨│我们没出门");
  EXPECT_TRUE(isAcceptableBreak(a, aAt)) << "L does not end with the subordinator";
  const auto [b, bAt] = cutAt("在这个过程中│就出现了问题");
  const auto [b2, b2At] = cutAt("因为在这个过程中│就出现了问题");
  EXPECT_NE(isAcceptableBreak(b, bAt), isAcceptableBreak(b2, b2At)) << "only the subordinator differs";
  // 这是他说的│我们都知道 passes the 的 rule, but a line ending in 的 is an
  // incomplete ending, so the chain rejects it later all the same.
  const auto [c, cAt] = cutAt("这是他说的│我们都知道");
  EXPECT_FALSE(isAcceptableBreak(c, cAt));
}

TEST_F(OptimizerTest, PositionFilterKeepsQuantityRangesTogether) {
  EXPECT_FALSE(isOutsideQuantityRange(6, graphemeClusters(q("温度在30度以上"))));
  EXPECT_TRUE(isOutsideQuantityRange(3, graphemeClusters(q("30度的时候"))));
  EXPECT_TRUE(isOutsideQuantityRange(0, graphemeClusters(q("度以上"))));
  EXPECT_TRUE(isOutsideQuantityRange(3, graphemeClusters(q("度以上"))));
  EXPECT_FALSE(isOutsideQuantityRange(6, graphemeClusters(q("温度在30度 以上")))) << "spaces do not separate them";
}

TEST_F(OptimizerTest, FitPreferenceNeedsStrengthRoomAndAdmissibility) {
  const QString text = q("我们喜欢吃饭和朋友");  // 9 characters
  const QStringList chars = graphemeClusters(text);
  const std::set<int> allowed{0, 2, 3, 4, 6, 7, 9};
  ASSERT_TRUE(isAcceptableBreak(text, 4));
  EXPECT_TRUE(isStrongPreferredBreak(4, 1.84, chars, allowed, text));
  EXPECT_FALSE(isStrongPreferredBreak(4, 1.83, chars, allowed, text));
  EXPECT_FALSE(isStrongPreferredBreak(3, 5.0, chars, allowed, text)) << "three characters before";
  EXPECT_FALSE(isStrongPreferredBreak(6, 5.0, chars, allowed, text)) << "three characters after";
  EXPECT_FALSE(isStrongPreferredBreak(4, std::nan(""), chars, allowed, text));
  EXPECT_FALSE(isStrongPreferredBreak(4, 5.0, chars, {0, 9}, text)) << "not allowed";
}

TEST_F(OptimizerTest, PreferenceTestsAfterAComma) {
  const QStringList chars = graphemeClusters(q("今天天气很好，我们出门"));
  EXPECT_FALSE(isPreferredCommaBreak(7, 2.0, chars)) << "strictly above 2";
  EXPECT_TRUE(isPreferredCommaBreak(7, 2.01, chars));
  EXPECT_FALSE(isPreferredCommaBreak(6, 3.0, chars)) << "no comma before the cut";
  EXPECT_FALSE(isPreferredCommaBreak(7, 3.0, graphemeClusters(q("今天天气很好，的我们出门")))) << "a dependent opener";

  // A coordination break before 和: vetoed by the dependent beginning
  // unless the right side has a predicate of its own.
  EXPECT_FALSE(isPreferredCoordinationBreak(7, 3.0, graphemeClusters(q("今天天气很好，和朋友"))));
  EXPECT_TRUE(isPreferredCoordinationBreak(7, 3.0, graphemeClusters(q("今天天气很好，和朋友吃饭"))));
  EXPECT_FALSE(isPreferredCoordinationBreak(7, 2.0, graphemeClusters(q("今天天气很好，和朋友吃饭"))));
}

TEST_F(OptimizerTest, CommaBreaks) {
  const auto found = [](const char* s) {
    const QString text = q(s);
    const QStringList chars = graphemeClusters(text);
    return commaBreaks(0, static_cast<int>(chars.size()), chars, text);
  };
  EXPECT_EQ(found("今天天气很好，我们出门"), std::vector<int>{7});
  EXPECT_TRUE(found("天气，我们出门了").empty()) << "a comma at index 2";
  EXPECT_TRUE(found("今天天气很好，我").empty()) << "one character after the comma";
  EXPECT_EQ(found("今天天气很好，我们"), std::vector<int>{7}) << "two characters after are enough";
  // The concessive opener with a cue skips the incomplete-ending veto (the left side ends with 累? no: with 也很累).
  EXPECT_EQ(found("虽然他也很累，但是坚持到了最后"), std::vector<int>{7});
  const QString plain = q("虽然他很累，但是坚持到了最后");
  const QStringList plainChars = graphemeClusters(plain);
  EXPECT_EQ(commaBreak(5, plainChars, plain), std::optional<int>(6)) << "judged like any other clause";
}

TEST_F(OptimizerTest, GreedyLinesAlwaysMakeProgress) {
  EXPECT_EQ(show(greedyLines(q("一二三四五六七八"), {}, 4)), "一二三四/五六七八");
  EXPECT_EQ(show(greedyLines(q("一二三四五六七八"), {}, 0)), "一/二/三/四/五/六/七/八");
  EXPECT_EQ(show(greedyLines(q("一二三四五六七八九十"), {3, 7}, 5)), "一二三/四五六七/八九十") << "the last good cut wins";
  // A line of two characters that its neighbour cannot take shares out the
  // two lines more evenly, at a legal cut the search did not allow; the last
  // two stay alone, as five characters make no two lines of three within four.
  EXPECT_EQ(show(greedyLines(q("一二三四五六七八"), {2, 6}, 4)), "一二三/四五六/七八");
  EXPECT_EQ(show(greedyLines(q("一二三四五六七"), {5}, 5)), "一二三/四五六七") << "not 一二三四五/六七";
  EXPECT_TRUE(greedyLines(QString(), {}, 4).isEmpty());
  EXPECT_EQ(show(greedyLines(q("ab cd"), {}, 1)), "ab/cd") << "trimmed; widths of half a unit";
}

TEST_F(OptimizerTest, NumericUnitPatternIsBuilt) {
  ASSERT_TRUE(numericUnitPattern().isValid());
  EXPECT_TRUE(numericUnitPattern().find(q("温度是30度")));
  EXPECT_TRUE(numericUnitPattern().find(q("三十")));
  EXPECT_FALSE(numericUnitPattern().find(q("30度的")));
  EXPECT_FALSE(CompiledPattern(q("([")).isValid());
}

enum class Stage { through14, through19, through20 };
enum class Set { candidates, clause, strong, head, lead };

CandidateSets collect(const QString& text, Stage stage) {
  Sentence s(text);
  CandidateSets sets;
  detail::collectCandidatesThroughRule14(s, sets);
  if (stage != Stage::through14) detail::collectCandidatesRules15To19(s, sets);
  if (stage == Stage::through20) detail::collectCandidatesRule20(s, sets);
  return sets;
}

const WordBreaker::BoundarySet& member(const CandidateSets& sets, Set set) {
  switch (set) {
    case Set::candidates: return sets.candidates;
    case Set::clause: return sets.clauseCandidates;
    case Set::strong: return sets.strongCandidates;
    case Set::head: return sets.headCuts;
    case Set::lead: return sets.leadCuts;
  }
  return sets.candidates;
}

TEST_F(OptimizerTest, CandidateRulesAndTheirWindows) {
  const struct {
    const char* text;
    Stage stage;
    Set set;
    int offset;
    bool expected;
    const char* why;
  } cases[] = {
      {"我们喜欢吃饭但我们没有", Stage::through14, Set::strong, 6, true, "rule 1: pos = n - 5"},
      {"我们喜欢吃饭但我们没", Stage::through14, Set::strong, 6, false, "rule 1: pos = n - 4"},
      {"我但我们喜欢吃饭没有", Stage::through14, Set::strong, 1, false, "rule 1: pos below 4"},
      {"苹果香蕉橘子它把书放下", Stage::through14, Set::strong, 6, true, "rule 13: 它把 takes completeness from -8"},
      {"苹果香蕉橘子可是书放下", Stage::through14, Set::strong, 6, false, "rule 13: 可是 needs 1.0"},
      {"好，，，但是我们没有出门", Stage::through14, Set::strong, 4, true, "rule 13: 但是 after a lone 好"},
      {"好，，，然而我们没有出门", Stage::through14, Set::strong, 4, false, "rule 13: other phrases after a lone 好"},
      {"我们喜欢吃饭反而他们没有出门", Stage::through14, Set::strong, 7, false, "rule 4: not after 反"},
      {"我们喜欢吃饭从而他们没有出门", Stage::through14, Set::strong, 7, false, "rule 4: not after 从"},
      {"我们喜欢那些苹果、香蕉、橘子", Stage::through14, Set::strong, 6, true, "rule 7: a list after the last 那些"},
      {"我们喜欢那些苹果、香蕉、橘子，他们喜欢那些葡萄", Stage::through14, Set::strong, 6, false,
       "rule 7: only the last 那些"},
      {"我们吃饭日复一日他们没有出门", Stage::through14, Set::lead, 4, true, "rule 9: pos 4"},
      {"我们吃日复一日他们没有出门", Stage::through14, Set::lead, 3, false, "rule 9: pos 3"},
      {"我们喜欢吃饭关键是我们没有时间", Stage::through19, Set::strong, 9, true, "rule 15: end = n - 6"},
      {"我们喜欢吃饭关键是我们没有时", Stage::through19, Set::strong, 9, false, "rule 15: end = n - 5"},
      {"我们吃饭A.苹果", Stage::through19, Set::strong, 4, true, "rule 19: a lettered item at 4"},
      {"我们吃A.苹果香蕉", Stage::through19, Set::strong, 3, false, "rule 19: offsets 0 to 3 are not seen"},
      {"我们看一下苹果香蕉", Stage::through20, Set::clause, 5, true, "rule 20: a talk opener"},
      {"我们看一下苹果", Stage::through20, Set::clause, 5, false, "rule 20: fewer than 4 characters after it"},
      {"我们看一下苹果香蕉", Stage::through19, Set::clause, 5, false, "rule 20 runs last"},
  };
  for (const auto& c : cases) {
    const CandidateSets sets = collect(q(c.text), c.stage);
    EXPECT_EQ(member(sets, c.set).count(c.offset) != 0, c.expected)
        << c.text << " at " << c.offset << ": " << c.why << " " << test::show(member(sets, c.set));
    for (const auto* set : {&sets.clauseCandidates, &sets.strongCandidates, &sets.headCuts, &sets.leadCuts}) {
      for (int k : *set) EXPECT_EQ(sets.candidates.count(k), 1u) << c.text << ": every member is a candidate";
    }
  }
}

TEST_F(OptimizerTest, ShortTextsOnlyGetTheirFewRules) {
  // Below 8 characters only the semantic boundaries and rules 5, 7, 8 and
  // 19 can add; the connective, pronoun and demonstrative windows are empty.
  for (const char* text : {"苹果它把书放", "苹果香蕉但我们", "好的我们这个", "他们但是好吗"}) {
    const CandidateSets sets = collect(q(text), Stage::through20);
    EXPECT_TRUE(sets.strongCandidates.empty()) << text << " " << test::show(sets.strongCandidates);
    EXPECT_TRUE(sets.leadCuts.empty() && sets.headCuts.empty()) << text;
  }
}

QStringList search(const char* text, int target, int hardMax) {
  Sentence s(q(text));
  CandidateSets sets;
  detail::collectCandidatesThroughRule14(s, sets);
  detail::collectCandidatesRules15To19(s, sets);
  detail::collectCandidatesRule20(s, sets);
  return detail::searchLines(s, target, hardMax, {}, nullptr, sets);
}

TEST_F(OptimizerTest, SearchKeepsLinesWithinHardMax) {
  EXPECT_EQ(show(search("我们喜欢吃饭他们喜欢吃饭", 6, 6)), "我们喜欢吃饭/他们喜欢吃饭");
  EXPECT_EQ(show(search("我们喜欢吃饭。他们喜欢吃饭", 6, 6)), "我们喜欢吃饭。/他们喜欢吃饭")
      << "a trailing mark does not count towards hardMax";
  for (const char* text : {"我们喜欢吃饭x他们喜欢吃饭", "苹果香蕉橘子葡萄苹果香蕉橘子葡萄苹果", "我们喜欢吃饭，他们喜欢吃饭和朋友"}) {
    for (int hardMax : {4, 6, 9}) {
      const QStringList lines = search(text, hardMax, hardMax);
      EXPECT_EQ(lines.join(QString()).remove(u'，'), q(text).remove(u'，')) << text;
      for (const QString& line : lines) {
        EXPECT_LE(TextUtil::subtitleDisplayWidth(TextUtil::removingTrailingSubtitlePunctuation(line)), hardMax)
            << text << " " << show(lines);
      }
    }
  }
}

TEST_F(OptimizerTest, SearchShortcutsFallbacksAndRules) {
  EXPECT_EQ(show(search("我们喜欢abcdefghijklmnop吃饭", 12, 12)), "我们喜欢abcdefghijklmnop吃饭") << "the shortcut";
  // A narrow budget's line holds few more than six characters: four columns
  // more are most of a line, and a cut two characters in is worth making.
  EXPECT_EQ(show(search("我们喜欢吃饭", 4, 4)), "我们喜欢/吃饭") << "no shortcut in a narrow budget";
  EXPECT_EQ(show(search("我们喜欢abcdefghijklmnop吃饭", 8, 8)), "我们喜欢/abcdefghijklmnop/吃饭");
  EXPECT_EQ(search("我们喜欢吃饭他们喜欢", 4, 0).size(), 10) << "no line fits: the greedy splitter";
  EXPECT_EQ(show(search("我们喜欢吃饭，他们喜欢吃饭和朋友", 8, 10)), "我们喜欢吃饭，/他们喜欢吃饭和朋友")
      << "a comma cut on a wide line";
  const QStringList range = search("三年到五年三年到五年三年到五年", 5, 5);
  for (int i = 0; i + 1 < range.size(); ++i) {
    EXPECT_FALSE(range[i].endsWith(u'年') && range[i + 1].startsWith(u'到')) << show(range);
  }
  const QStringList hours = search("三小时左右三小时左右三小时左右", 5, 5);
  for (int i = 0; i + 1 < hours.size(); ++i) {
    EXPECT_FALSE(hours[i].endsWith(q("小时")) && hours[i + 1].startsWith(q("左右"))) << show(hours);
  }
}

}  // namespace
}  // namespace vorlane
