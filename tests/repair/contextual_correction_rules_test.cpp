/*
 * Drives the correction passes one at a time over short transcripts and checks which lines they
 * leave and how many changes they record. passNamed() maps the short name in a table row to a
 * pass, so a single loop runs rows for five passes through one function type. The dictionary path
 * is set while namespace-scope variables are initialised, before a test body runs. Further tests
 * look at the exact content of changes, at the item fields that must survive, and at the check for
 * terms that already stand in quote marks.
 */
#include "repair/contextual_correction_rules.h"
#include "subtitle_lines.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace vorlane {
namespace {

using Change = ContextualASRCorrector::Change;
using Pass = std::function<ContextualCorrectionRules::PassResult(std::vector<SubtitleItem>)>;

using test::lines;
using test::strings;
using test::textsOf;

// Word boundaries for the title-mark pass come from a small dictionary of the
// test's own, so the cases do not depend on the installed dictionary.
[[maybe_unused]] const bool dictionaryChosen =
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/repair/contextual_rules_words.txt"));

// One transcript through one pass: the lines it leaves and how many changes it records.
struct RuleCase {
  const char* pass;
  std::vector<const char*> texts;
  std::vector<const char*> expected;
  // Counts recorded changes, not changed lines: the phrase pass can record two for one line, and
  // the title pass records one for a line with two new pairs of marks.
  int changes;
  const char* why;
};

// Wraps the chosen function in a Pass, which takes its items by value, so the caller's list is not
// altered. The title-mark pass is the fallthrough: "title" reaches it because no earlier
// comparison matches.
Pass passNamed(const std::string& name) {
  if (name == "phrase") return ContextualCorrectionRules::applyPhraseTable;
  if (name == "document") return ContextualCorrectionRules::applyDocumentRules;
  if (name == "neighbour") return ContextualCorrectionRules::applyNeighbourRules;
  if (name == "regex") return ContextualCorrectionRules::applyRegularExpressionRewrite;
  return ContextualCorrectionRules::propagateTitleMarks;
}

// Each transcript goes through one pass alone, so a rewrite cannot be the work of another pass
// that prepared the text. Many rewrites are paired with nearly the same text without its cue,
// which must come back unchanged and with no change recorded.
TEST(ContextualCorrectionRulesTest, EachPassRewritesOnlyWhereItsCueConfirms) {
  // Stops before the table if setSharedPath() returned false, because the title cases need known
  // word boundaries.
  ASSERT_TRUE(dictionaryChosen);
  // In 爸爸妈妈和爸爸妈对吗 the short form also matches the start of 爸爸妈妈, where a plain replacement would
  // give 爸爸妈妈妈; just the second occurrence may grow. In 暗头推荐，按头推介 one rule repairs the first half
  // and the next rule the second half, hence two changes for a single line.
  const RuleCase cases[] = {
      {"phrase", {"爸爸妈说我错了吗"}, {"爸爸妈妈说我错了吗"}, 1, "rule 1 with its second cue"},
      {"phrase", {"爸爸妈妈说我错了吗"}, {"爸爸妈妈说我错了吗"}, 0, "already part of the replacement"},
      {"phrase", {"爸爸妈妈和爸爸妈对吗"}, {"爸爸妈妈和爸爸妈妈对吗"}, 1, "only the short occurrence grows"},
      {"phrase", {"爸爸妈说"}, {"爸爸妈说"}, 0, "no second cue"},
      {"phrase", {"渐地变少"}, {"渐渐地变少"}, 1, "rule 11"},
      {"phrase", {"渐地"}, {"渐地"}, 0, "rule 11 without a change word"},
      {"phrase", {"渐渐地变少"}, {"渐渐地变少"}, 0, "already doubled"},
      {"phrase", {"点击seting进入"}, {"点击setting进入"}, 1, "rule 2"},
      {"phrase", {"点击Seting进入"}, {"点击Seting进入"}, 0, "a capital letter is another word"},
      {"phrase", {"seting进入"}, {"seting进入"}, 0, "rule 2 without its cue"},
      {"phrase", {"暗头推介"}, {"暗头推介"}, 0, "neither guard of rules 4 and 5 holds"},
      {"phrase", {"暗头推荐，按头推介"}, {"按头推荐，按头推荐"}, 2, "rules 4 and 5 each record a change"},
      {"phrase", {"跑步赢百米赛跑", "人都爱3"}, {"跑不赢百米赛跑", "人人都爱3"}, 2, "rules 8 and 10"},
      {"phrase", {"这个我不知道"}, {"这个我不知道"}, 0, "a negation is never added or removed"},

      {"document", {"复古潮", "所谓的Z", "时代的人"}, {"复古潮", "所谓的Z", "世代的人"}, 1,
       "Z and 时代 split across two lines"},
      {"document", {"所谓的Z", "时代的人"}, {"所谓的Z", "时代的人"}, 0, "no Z cue"},
      {"document", {"复古潮", "所谓的z", "時帶的人"}, {"复古潮", "所谓的z", "世代的人"}, 1, "lower-case z, traditional"},
      {"document", {"复古潮来了", "我们Z时代的人"}, {"复古潮来了", "我们Z世代的人"}, 1, "group 1 rule"},
      {"document", {"復古潮", "z時代"}, {"復古潮", "Z世代"}, 1, "traditional cue, lower-case z"},
      {"document", {"复古潮", "所谓的", "时代的人"}, {"复古潮", "所谓的", "时代的人"}, 0,
       "cue without the Z pattern: no rules at all"},
      {"document", {"网络原生", "Z世代", "时代"}, {"网络原生", "Z世代", "时代"}, 0,
       "previous line ends in 代, not Z"},
      {"document", {"显示有3分之2的人", "3分之2"}, {"显示有三分之二的人", "三分之二"}, 2, "group 2"},
      {"document", {"3分之2"}, {"3分之2"}, 0, "a numeral is only rewritten with its cue"},
      {"document", {"曾經紅旗一時", "红旗一时"}, {"曾經紅極一時", "红极一时"}, 2, "group 3, both scripts"},
      {"document", {"过去本身的向网"}, {"过去本身的向往"}, 1, "group 4"},
      {"document", {"他们是底四代"}, {"他们是Z世代"}, 1, "group 5"},
      {"document", {"那段应该活得，段应该活得"}, {"那段应该活得，段应该活得"}, 0,
       "group 6 leaves a line that has the full phrase"},
      {"document", {"段应该活得"}, {"那段应该活得"}, 1, "group 6"},

      {"neighbour", {"他被放在冲击名单", "被追捕和审判"}, {"他被放在通缉名单", "被追捕和审判"}, 1, "rule 1"},
      {"neighbour", {"放在冲击，追捕审判"}, {"放在冲击，追捕审判"}, 0, "cues must be in the next line"},
      {"neighbour", {"他被放在冲击", "被追捕"}, {"他被放在冲击", "被追捕"}, 0, "one cue is not enough"},
      {"neighbour", {"这会影响判断往不", "完全正确"}, {"这会影响判断往往不", "完全正确"}, 1, "rule 2"},
      {"neighbour", {"这会影响判断往不"}, {"这会影响判断往不"}, 0, "the last line's next is empty"},
      {"neighbour", {"很意爱的结果", "成年就案和成年旧案"}, {"很意外的结果", "陈年旧案和陈年旧案"}, 2, "rules 3 and 4"},

      {"regex", {"其实红楼梦、西游记的作者"}, {"其实《红楼梦、西游记》的作者"}, 1, "enumeration with 其实"},
      {"regex", {"红楼梦、西游记的作者"}, {"《红楼梦、西游记》的作者"}, 1, "enumeration alone"},
      {"regex", {"《红楼梦》、西游记的作者"}, {"《红楼梦》、西游记的作者"}, 0, "a title mark inside the enumeration"},
      {"regex", {"红楼梦的作者"}, {"红楼梦的作者"}, 0, "a single title"},

      {"title", {"我最近在读《三体》", "三体这本书很好看"}, {"我最近在读《三体》", "《三体》这本书很好看"}, 1,
       "bare term with a cue word"},
      {"title", {"我最近在读《三体》", "三体很好看"}, {"我最近在读《三体》", "三体很好看"}, 0, "no cue anywhere"},
      {"title", {"这本书是《三体》", "三体很好看"}, {"这本书是《三体》", "《三体》很好看"}, 1, "a cue elsewhere counts"},
      {"title", {"《平凡的世界》的作者", "《平凡》的世界"}, {"《平凡的世界》的作者", "《平凡的世界》"}, 1,
       "the shorter nested term is dropped; the 的 variant is repaired"},
      {"title", {"「平凡的世界」", "《平凡》的世界"}, {"「平凡的世界」", "「平凡的世界」"}, 1,
       "the 的 variant takes the term's own marks"},
      {"title", {"《三体》的作者", "“三体”和三体"}, {"《三体》的作者", "“三体”和三体"}, 0, "already quoted in the line"},
      {"title", {"《》和《一》作者", "一"}, {"《》和《一》作者", "一"}, 0, "empty and one-character terms are ignored"},
      {"title", {"《三体 作品"}, {"《三体 作品"}, 0, "an unclosed mark gives no term"},
      {"title", {"三体和「三体」", "这本书是《三体》"}, {"《三体》和「三体」", "这本书是《三体》"}, 1,
       "only the occurrence that is not enclosed already"},
      {"title", {"这本书是《三体》", "三体育馆"}, {"这本书是《三体》", "三体育馆"}, 0,
       "三体 is no word of 三体育馆"},
      {"title", {"这本书是《三体》", "三体，三体好看"}, {"这本书是《三体》", "《三体》，《三体》好看"}, 1,
       "every whole-word occurrence"},
      // Known limits, kept as the rules are written:
      {"title", {"《活着》的作者", "我们活着就是"}, {"《活着》的作者", "我们《活着》就是"}, 1,
       "a cue word anywhere licenses marks in every line"},
      {"regex", {"他是红楼梦、西游记的作者"}, {"《他是红楼梦、西游记》的作者"}, 1,
       "up to 12 characters before the enumeration go inside the marks"},
      {"phrase", {"他跑步赢百米赛跑"}, {"他跑不赢百米赛跑"}, 1, "phrase rule 8 adds a negation behind its cue"},
      {"document", {"调查显示有3分之2的人"}, {"调查显示有三分之二的人"}, 1, "group 2 rewrites digits as numerals"},
      {"document", {"底四代的人"}, {"Z世代的人"}, 1, "group 5 drops a numeral"},
  };
  // Some document rules look across line ends: 时代的人 after 所谓的Z becomes 世代的人, but just when a cue
  // such as 复古潮 stands elsewhere in the transcript. After Z世代 a lone 时代 stays, since the line
  // before ends in 代. Neighbour rules look ahead instead: 冲击 becomes 通缉 when the next line holds
  // both 追捕 and 审判, and the same words in its own line do not count.
  for (const RuleCase& c : cases) {
    // For the title pass, one marked 《三体》 supplies the term and a cue such as 这本书 in some line
    // permits the marks. Bare 三体 then gains them where it is a whole word, so 三体，三体好看 becomes
    // 《三体》，《三体》好看 while 三体育馆 is left alone.
    const auto result = passNamed(c.pass)(lines(c.texts));
    // Compares the whole transcript, so lines that just supply a cue are also checked to stay as
    // they were.
    EXPECT_EQ(textsOf(result.items), strings(c.expected)) << c.pass << ": " << c.why;
    // A pass that recorded each occurrence instead of each line would leave the same texts, so the
    // count needs a check of its own.
    EXPECT_EQ(static_cast<int>(result.changes.size()), c.changes) << c.pass << ": " << c.why;
  }
}

TEST(ContextualCorrectionRulesTest, ChangesRecordWholeTextsPerRuleOrPerLine) {
  // The phrase table records one change per rule; the other passes one per line.
  const auto phrase = ContextualCorrectionRules::applyPhraseTable(lines({"好", "暗头推荐，按头推介"}));
  // The size must hold before the two elements are read below.
  ASSERT_EQ(phrase.changes.size(), 2u);
  EXPECT_EQ(phrase.changes[0], Change(1, QString::fromUtf8("暗头推荐，按头推介"), QString::fromUtf8("按头推荐，按头推介")));
  // Starts from the text the first change left. Changes to one line thus form a chain, and
  // replaying them in order leads from the input to the final text.
  EXPECT_EQ(phrase.changes[1], Change(1, QString::fromUtf8("按头推荐，按头推介"), QString::fromUtf8("按头推荐，按头推荐")));

  const auto document =
      ContextualCorrectionRules::applyDocumentRules(lines({"网络原生的Z", "时带Z时带"}));
  ASSERT_EQ(document.changes.size(), 1u);
  // Both occurrences of 时带 are replaced, the first following the Z that ends the previous line and
  // the second the Z inside its own line, yet they make one change.
  EXPECT_EQ(document.changes[0], Change(1, QString::fromUtf8("时带Z时带"), QString::fromUtf8("世代Z世代")));
}

TEST(ContextualCorrectionRulesTest, PassesKeepTimesAndCountOfItems) {
  // The outer lines match phrase rules, so fields are checked on items whose text is rewritten.
  // The empty line between them must survive as an item, or later change indices would point at
  // the wrong line.
  std::vector<SubtitleItem> items = lines({"爸爸妈对吗", "", "渐地变少"});
  // Gives one item a track of its own, so that a pass which rebuilt items from text and times
  // would be noticed.
  items[0].track = 3;
  const auto result = ContextualCorrectionRules::applyPhraseTable(items);
  ASSERT_EQ(result.items.size(), 3u);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_DOUBLE_EQ(result.items[i].start, items[i].start);
    EXPECT_DOUBLE_EQ(result.items[i].end, items[i].end);
    EXPECT_EQ(result.items[i].track, items[i].track);
  }
  // An empty transcript has no first, previous or next line, which matters most for the passes
  // that look at adjacent lines.
  for (const Pass& pass : {passNamed("phrase"), passNamed("document"), passNamed("neighbour"), passNamed("regex"),
                           passNamed("title")}) {
    // The braces become an empty vector of items through the parameter type of Pass.
    const auto empty = pass({});
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.changes.empty());
  }
}

TEST(ContextualCorrectionRulesTest, EnclosedInQuoteMarks) {
  // The term needs an opening mark somewhere before it and the matching closing mark somewhere
  // after it. In 《a》三体《b》 the first 《 and the last 》 satisfy that, whereas 三体《a》 has both marks
  // behind the term and 《a》三体 has both in front.
  struct Case {
    const char* needle;
    const char* text;
    bool expected;
  } const cases[] = {
      {"三体", "《三体》", true},
      {"三体", "“三体”", true},
      {"三体", "三体", false},
      {"三体", "《a》三体《b》", true},  // marks of different titles still count
      {"三体", "三体《a》", false},
      {"三体", "《a》三体", false},
      {"三体", "「三体』", false},  // the pair must match
      {"三体", "没有", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContextualCorrectionRules::isEnclosedInQuoteMarks(QString::fromUtf8(c.needle), QString::fromUtf8(c.text)),
              c.expected)
        << c.text;
}

}  // namespace
}  // namespace vorlane
