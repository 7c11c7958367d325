// Phrase-structure and semantic-unit cut predicates, semantic boundaries and
// evaluative asides over the folder's small dictionary, whose tags each case
// names (喜欢 v, 你 r, 菜 n, 张伟 nr, ...).

#include "segmentation/word_breaker/word_breaker.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"
#include "word_breaker_cases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorlane {
namespace {

// Checks where WordBreaker reports that a cut would do harm and where it proposes one. Two-sided
// predicates get the text on each side of a proposed cut, one-sided tests get a single text, and
// the last tests pass whole sentences to semanticBoundaries and evaluativeAsideRanges and compare
// offsets. The suite's setup chooses the shared word list first, because the expected answers
// follow from its words and tags. Texts pass through this helper, and since the Chinese characters
// used take one UTF-16 unit each, offsets can be counted in characters.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

class CutPredicatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The path is shared by the whole process, so setting it once before the suite's first test
    // serves each case. The no-script cut test in boundary_model_switch_test.cpp hands the same
    // list to its probe and relies on U+9F98 being unknown to it, so a word added to the list can
    // change results there too.
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/segmentation/cut_predicates_words.txt"));
  }
};

using Predicate = std::function<bool(const QString&, const QString&)>;

// The texts before and after a proposed cut, with the answer expected of the predicate: true means
// that the cut would break something it guards.
struct CutCase {
  const char* name;
  Predicate predicate;
  const char* left;
  const char* right;
  bool bad;
};

// Groups set a cut that a predicate reports beside ones it lets pass. After 我喜欢, 你做的菜 is an object
// because a noun follows 的, while 你做 is not. 用这个方法 before 解决问题 is reported, but not once 用 is gone
// or when the right side starts with the noun 问题. The question rows need a question particle at
// the right's end and none at the left's.
TEST_F(CutPredicatesTest, PhraseStructure) {
  // Marks, spaces and empty sides do not mean the same to each predicate, so they cannot be moved
  // into one shared check. 我打算， still waits for its complement, while 学生， lets 老师 go. An empty
  // left side is a bad cut for the calibration predicate and not for the object one. A trailing
  // space is enough to end the protection of 幸福感.
  const CutCase cases[] = {
      {"object", WordBreaker::separatesPredicateFromObject, "我们需要面对", "现实", true},
      {"object", WordBreaker::separatesPredicateFromObject, "我已经分析了", "两个问题", true},
      {"object", WordBreaker::separatesPredicateFromObject, "我喜欢", "你做的菜", true},
      {"object", WordBreaker::separatesPredicateFromObject, "我们需要面对", "。", false},
      {"object", WordBreaker::separatesPredicateFromObject, "", "现实", false},
      {"object", WordBreaker::separatesPredicateFromObject, "我喜欢", "", false},
      {"object", WordBreaker::separatesPredicateFromObject, "我喜欢", "你做", false},
      {"calibration", WordBreaker::separatesSubjectFromPredicateForCalibration, "", "做菜", true},
      {"calibration", WordBreaker::separatesSubjectFromPredicateForCalibration, "我们喜欢你", "做菜", false},
      {"calibration", WordBreaker::separatesSubjectFromPredicateForCalibration, "", "", false},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "我打算", "去北京", true},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "我打算，", "去北京", true},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "我打算", "。", false},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "拿", "出一个", true},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "拿。", "出一个", false},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "我打算。", "出一个", true},
      {"open", WordBreaker::separatesOpenPredicateFromVerbComplement, "", "", false},
      {"modifier", WordBreaker::separatesModifierFromHead, "红", "色", false},
      {"modifier", WordBreaker::separatesModifierFromHead, "学生", "老师", true},
      {"modifier", WordBreaker::separatesModifierFromHead, "学生，", "老师", false},
      {"modifier", WordBreaker::separatesModifierFromHead, "所有", "学生", true},
      {"modifier", WordBreaker::separatesModifierFromHead, "红", "菜", true},
      {"modifier", WordBreaker::separatesModifierFromHead, "我喜欢的", "张伟", true},
      {"modifier", WordBreaker::separatesModifierFromHead, "", "学生", false},
      {"protected", WordBreaker::splitsProtectedModifier, "效", "率很高", true},
      {"protected", WordBreaker::splitsProtectedModifier, "幸福感", "很强", true},
      {"protected", WordBreaker::splitsProtectedModifier, "我们", "很高兴", false},
      {"protected", WordBreaker::splitsProtectedModifier, "幸福感 ", "很强", false},
      {"protected", WordBreaker::splitsProtectedModifier, "幸福感。", "率很高", false},
      {"protected", WordBreaker::splitsProtectedModifier, "效", "", false},
      {"instrument", WordBreaker::separatesInstrumentFromFollowingPredicate, "用这个方法", "解决问题", true},
      {"instrument", WordBreaker::separatesInstrumentFromFollowingPredicate, "我们可以这个方法", "解决问题", false},
      {"instrument", WordBreaker::separatesInstrumentFromFollowingPredicate, "用笔", "写", false},
      {"instrument", WordBreaker::separatesInstrumentFromFollowingPredicate, "用这个方法", "问题", false},
      {"adverb", WordBreaker::separatesAdverbFromVerb, "已经", "走了", true},
      {"adverb", WordBreaker::separatesAdverbFromVerb, "已", "经走了", false},
      {"adverb", WordBreaker::separatesAdverbFromVerb, "很", "问题", false},
      {"demonstrative", WordBreaker::separatesVerbFromDemonstrativeObject, "我看到了", "这个问题", true},
      {"demonstrative", WordBreaker::separatesVerbFromDemonstrativeObject, "我喜欢", "这个问题", false},
      {"question", WordBreaker::separatesQuestionSubjectFromPredicate, "你觉得", "这样好吗", true},
      {"question", WordBreaker::separatesQuestionSubjectFromPredicate, "你觉得", "但是为什么呢", false},
      {"question", WordBreaker::separatesQuestionSubjectFromPredicate, "你说吗", "好吗", false},
      {"question", WordBreaker::separatesQuestionSubjectFromPredicate, "你觉得", "这样好", false},
  };
  for (const auto& c : cases) {
    // Row names repeat within a group, so the message adds both texts to identify the row.
    EXPECT_EQ(c.predicate(q(c.left), q(c.right)), c.bad) << c.name << ": " << c.left << " | " << c.right;
  }

  // The closing mark does not count as the start of an empty last clause: the clause before it is
  // returned, without the mark.
  EXPECT_EQ(WordBreaker::lastClause(q("我们，你们。")), q("你们"));
  // With nothing but marks there is no clause to pick, and the text comes back unchanged.
  EXPECT_EQ(WordBreaker::lastClause(q("，。")), q("，。"));
  EXPECT_EQ(WordBreaker::lastClause(q("我们 你们")), q("我们 你们"));
  EXPECT_EQ(WordBreaker::droppingAspectParticle(q("分析了")), q("分析"));
  EXPECT_EQ(WordBreaker::droppingAspectParticle(QString()), QString());
}

// breaksSemanticUnit covers several kinds of break: it reports 三 before 个, as the quantity
// predicate does, and 我们需要面对 before 现实, as the object predicate does. The disposal rows judge the
// last clause, so 他说，我把 is open and 我把书放，他说 is not. 两个重要的 is open before the noun 问题 but not
// before the verb 走, and the longer 三个非常重要的 is not open even before 问题.
TEST_F(CutPredicatesTest, SemanticUnits) {
  // The enumeration and coordination rows turn on small details. A space after 、 is passed over, a
  // line break is not. A long right side no longer counts as a list member. 或许 is not taken for a
  // conjunction because it begins with 或, and 和 counts only with a 、 to its left.
  const CutCase cases[] = {
      {"unit", WordBreaker::breaksSemanticUnit, "  ", "现实", false},
      {"unit", WordBreaker::breaksSemanticUnit, "我喜欢，", "的菜", false},
      {"unit", WordBreaker::breaksSemanticUnit, "三", "个", true},
      {"unit", WordBreaker::breaksSemanticUnit, "我们需要面对", "现实", true},
      {"unit", WordBreaker::breaksSemanticUnit, "我们喜欢你。", "他们喜欢我", false},
      {"unconditional", WordBreaker::breaksSemanticUnitUnconditionally, "我把", "书放下", true},
      {"unconditional", WordBreaker::breaksSemanticUnitUnconditionally, "我把书放", "下了", false},
      {"unconditional", WordBreaker::breaksSemanticUnitUnconditionally, "我把，", "书放下", false},
      {"disposal", WordBreaker::leavesDisposalConstructionOpen, "他说，我把", "书放下", true},
      {"disposal", WordBreaker::leavesDisposalConstructionOpen, "我把书放，他说", "下了", false},
      {"disposal", WordBreaker::leavesDisposalConstructionOpen, "把这三个", "苹果", true},
      {"disposal", WordBreaker::leavesDisposalConstructionOpen, "我把", "3本书", false},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "三", "个人", true},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "2", "0", true},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "两个重要的", "问题", true},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "两个重要的", "走", false},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "三个月", "以后", false},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "三年", "过去", false},
      {"quantity", WordBreaker::leavesQuantityPhraseOpen, "三个非常重要的", "问题", false},
      {"enumeration", WordBreaker::separatesEnumerationMembers, "苹果、", "香蕉", true},
      {"enumeration", WordBreaker::separatesEnumerationMembers, "苹果、 ", "香蕉", true},
      {"enumeration", WordBreaker::separatesEnumerationMembers, "苹果", "香蕉", false},
      {"enumeration", WordBreaker::separatesEnumerationMembers, "苹果、", "香蕉以及很多很多的其他东西", false},
      {"enumeration", WordBreaker::separatesEnumerationMembers, "苹果、\n", "香蕉", false},
      {"coordination", WordBreaker::isCoordinationBreak, "苹果、香蕉", "和橙子", true},
      {"coordination", WordBreaker::isCoordinationBreak, "苹果、香蕉", "或许", false},
      {"coordination", WordBreaker::isCoordinationBreak, "苹果香蕉", "和橙子", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.predicate(q(c.left), q(c.right)), c.bad) << c.name << ": " << c.left << " | " << c.right;
  }
  EXPECT_EQ(WordBreaker::edgeLexicalClass(q("，。"), true), std::nullopt);
  // The flag picks the edge: false reads the first word, 苹果, and true the last, 喜欢, passing over
  // the closing mark. Text made up of marks has no word to classify, hence the nullopt above.
  EXPECT_EQ(WordBreaker::edgeLexicalClass(q("苹果、香蕉喜欢，"), false), LexicalClass::noun);
  EXPECT_EQ(WordBreaker::edgeLexicalClass(q("苹果、香蕉喜欢，"), true), LexicalClass::verb);
}

// The two long rows from 在 to 年 enclose a length limit: 12 characters pass and 13 do not. 十多年
// passes with its numeral, while 多多年 has none and fails. A space before 团队 does no harm. 但 and 效
// are only the first halves of the words looked for and fail alone, while 却 is complete as it
// stands.
TEST_F(CutPredicatesTest, OneSidedTests) {
  const struct {
    const char* name;
    std::function<bool(const QString&)> test;
    const char* text;
    bool holds;
  } cases[] = {
      {"time", WordBreaker::isIntroductoryTimePhrase, "在2020年", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "三年前", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "在三年", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "十多年", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "第一个阶段", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "去年", false},
      {"time", WordBreaker::isIntroductoryTimePhrase, "那个时候", false},
      {"time", WordBreaker::isIntroductoryTimePhrase, "在那个很长很长的时间里年", true},
      {"time", WordBreaker::isIntroductoryTimePhrase, "在那个很长很长的时间里的年", false},
      {"time", WordBreaker::isIntroductoryTimePhrase, "多多年", false},
      {"name introducer", WordBreaker::endsWithNameIntroducer, "我的朋友", true},
      {"name introducer", WordBreaker::endsWithNameIntroducer, "朋友们", false},
      {"nominal head", WordBreaker::startsWithDependentNominalHead, " 团队的人", true},
      {"nominal head", WordBreaker::startsWithDependentNominalHead, "队长", false},
      {"clause starter", WordBreaker::startsWithDependentClauseStarter, "但是我们", true},
      {"clause starter", WordBreaker::startsWithDependentClauseStarter, "却", true},
      {"clause starter", WordBreaker::startsWithDependentClauseStarter, "但", false},
      {"protected modifier", WordBreaker::startsWithProtectedModifier, "效率很高", true},
      {"protected modifier", WordBreaker::startsWithProtectedModifier, "率很高", false},
      {"protected modifier", WordBreaker::startsWithProtectedModifier, "效", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.test(q(c.text)), c.holds) << c.name << ": " << c.text;
}

// The expected sets are offsets into the text: {6} for 我们喜欢你， is the place right after the comma.
// Neighbouring rows change one thing around a rule, such as taking 如果 away or turning 就去 into 就是,
// so a failure points at the condition that changed.
TEST_F(CutPredicatesTest, SemanticBoundaryRules) {
  const struct {
    const char* text;
    // The two limits apply to the text as a whole: 5 characters are fewer than 4 + 4 and give
    // nothing. They do not bound each offset that comes back. The third row returns 2 under a
    // minLeading of 4, and the fourth leaves 4 characters under a minTrailing of 6, so callers
    // cannot rely on either distance.
    int minLeading;
    int minTrailing;
    const char* expected;
    const char* why;
  } cases[] = {
      {"我们喜欢你", 4, 4, "{}", "shorter than the limits"},
      {"我们喜欢他们的书很好", 4, 4, "{}", "no rule fires at any word boundary"},
      {"我走而他们喜欢你", 4, 4, "{2}", "rule 2 at p = 2, below minLeading"},
      {"我们喜欢这个问题他们喜欢", 6, 6, "{8}", "rule 13 with only 4 characters after"},
      {"如果他们喜欢这个问题就去讨论问题", 4, 4, "{10}", "就 after a condition marker"},
      {"他们喜欢这个问题就去讨论问题", 4, 4, "{}", "就 without a condition marker"},
      {"如果他们喜欢这个问题就是讨论问题", 4, 4, "{}", "not before 就是"},
      {"我们喜欢你，但是他们不喜欢你", 4, 4, "{6}", "a contrast word"},
      {"我们喜欢你（但是他们不喜欢你）", 4, 4, "{}", "no contrast cut right after （"},
      {"我们喜欢这些红的、绿的、蓝的东西", 4, 4, "{6}", "after 这些, not before"},
      {"他们讨论问题了张伟的书很好", 4, 4, "{7}", "a name"},
      {"张伟讨论问题了他们的书很好", 4, 4, "{}", "no name at offset 0"},
      {"他们的朋友张伟的书很好", 4, 4, "{}", "no name after 朋友"},
      {"我们讨论张伟的书很好", 4, 4, "{}", "a verb before a name: dropped by the final filter"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::show(WordBreaker::semanticBoundaries(q(c.text), c.minLeading, c.minTrailing)), c.expected)
        << c.text << ": " << c.why;
  }

  // Rule 12 keeps a noun before a noun (a subject) that the final filter drops elsewhere.
  EXPECT_EQ(WordBreaker::semanticBoundaries(q("我们喜欢这个问题张伟在北京工作"), 4, 4).count(8), 1u);

  // Above 2,400 characters only the word boundaries within the limits.
  QString longText;
  while (longText.size() < 2401) longText += q("他们的书");
  // 2,401 is the first length past the limit. The loop adds 4 characters at a time and stops at
  // 2,404, so the text is cut back to hit it exactly.
  longText.truncate(2401);
  WordBreaker::BoundarySet words;
  for (int b : WordBreaker::boundaries(longText)) {
    // Both limits are inclusive: with 6 and 6, offsets 6 to 2,395 are kept.
    if (b >= 6 && 2401 - b >= 6) words.insert(b);
  }
  EXPECT_EQ(WordBreaker::semanticBoundaries(longText, 6, 6), words);
  // One character less gives an empty set because no rule fires in 他们的书 repeated. The contrast
  // with the set above therefore comes from the change of method at the limit and not from the
  // text.
  EXPECT_TRUE(WordBreaker::semanticBoundaries(longText.left(2400), 6, 6).empty()) << "at 2,400 the rules run";
}

// Ranges are half-open: 我们讨论这个问题 fills offsets 0 to 7, so the 3 characters of 很好的 are {8, 11},
// closing particle included. The rejected sentences each change one thing about the first: a space
// before 的, another particle, or the phrase moved to the front.
TEST_F(CutPredicatesTest, EvaluativeAsides) {
  using Ranges = std::vector<std::pair<int, int>>;
  EXPECT_EQ(WordBreaker::evaluativeAsideRanges(q("我们讨论这个问题很好的他们喜欢你的书")), (Ranges{{8, 11}}));
  EXPECT_EQ(WordBreaker::evaluativeAsideRanges(q("我们讨论这个问题很快地他们喜欢你的书")), (Ranges{{8, 11}}));
  EXPECT_TRUE(WordBreaker::evaluativeAsideRanges(q("我们讨论这个问题很好 的他们喜欢你的书")).empty()) << "a space";
  EXPECT_TRUE(WordBreaker::evaluativeAsideRanges(q("我们讨论这个问题很好得他们喜欢你的书")).empty()) << "得";
  EXPECT_TRUE(WordBreaker::evaluativeAsideRanges(q("很好的他们喜欢你的书我们讨论这个问题")).empty()) << "the start";
  EXPECT_TRUE(WordBreaker::evaluativeAsideRanges(QString()).empty());
  // The bare phrase has neither a closing particle nor any text around it.
  EXPECT_TRUE(WordBreaker::evaluativeAsideRanges(q("很好")).empty());
}

}  // namespace
}  // namespace vorlane
