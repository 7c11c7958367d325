/*
 * Checks three predicates that decide whether a revised text may stand for its original: one
 * admits small corrections, one admits dropped repetitions, and one admits differences in
 * punctuation and spaces. Tables of pairs with the expected answer go through one shared loop.
 * Longer inputs are built in code, to hold the first predicate to the same answers when many
 * removals are possible. Argument order matters: the original comes first, since a removal read
 * the other way round is an addition.
 */
#include "core/text_util_revision.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace vorlane {
namespace {

// The texts are UTF-8 pointers, decoded when a row is judged, so a table is plain data. `why`
// names the rule a row pins down and is printed when the row fails.
struct RevisionCase {
  const char* original;
  const char* revised;
  bool expected;
  const char* why;
};

// Takes the half-open range [begin, end). EXPECT_EQ lets the loop go on after a failure, so one
// run reports each row that disagrees.
void expectAll(bool (*predicate)(const QString&, const QString&), const RevisionCase* begin,
               const RevisionCase* end) {
  for (const RevisionCase* c = begin; c != end; ++c) {
    EXPECT_EQ(predicate(QString::fromUtf8(c->original), QString::fromUtf8(c->revised)), c->expected)
        << c->why << ": " << c->original << " -> " << c->revised;
  }
}

TEST(ConservativeRevision, KeepsNumbersNegationsAndConnectives) {
  // In 不见不散不好 the swap of 不 for 补 at places 0 and 2 fits the pattern, but 不 at place 4 becomes 没,
  // and that alone refuses the whole revision. In 越来越好 the repeated 越 stays while 来 and 好 both
  // change, one change too many.
  const RevisionCase cases[] = {
      {"！！！", "。。。", false, "nothing but punctuation"},
      {"我们走吧", "！", false, "the revision has no content"},
      {"我有2个苹果", "我有3个苹果", false, "a digit changed"},
      {"我有四个苹果", "我有十个苹果", false, "a Chinese numeral changed"},
      {"第一名是他", "地一名是他", false, "an ordinal marker dropped"},
      {"今天不去", "今天去", false, "a negation dropped"},
      {"我去", "我不去", false, "a negation added"},
      {"因为下雨我们不去", "下雨我们不去", false, "a connective dropped"},
      {"不见不散不好", "补见补散没好", false, "a negation changed outside the swapped pattern"},
      {"越来越好", "越快越高", false, "both free places of an X·X· pattern changed"},
      {"他把它放好", "他放好", false, "the dropped object was never introduced by 把"},
      {"我们我们今天去", "我们今天去", false, "a two-character repetition is not a candidate"},
      {"我们去公园玩", "我们去动物园看熊猫", false, "new content that sounds different"},
  };
  expectAll(TextUtil::isConservativeRevision, std::begin(cases), std::end(cases));
}

TEST(ConservativeRevision, AcceptsSmallSafeCorrections) {
  // The last three rows share an original in which 新, 打 and 展 may become 星, 大 and 战: three of
  // seven characters. Added title marks make that acceptable; the marks alone do not, as 月亮河
  // shows.
  const RevisionCase cases[] = {
      {"你好，世界", "你好世界。", true, "punctuation and spacing only"},
      {"我在用iphone拍照", "我在用iPhone拍照", true, "letter case of a Latin word"},
      {"我们明天在来这里看看", "我们明天再来这里看看", true, "one homophone in ten characters"},
      {"越来越号", "越来越好", true, "one place of an X·X· pattern"},
      {"我们今天我们今天去公园", "我们今天去公园", true, "a repeated phrase removed"},
      {"我不想我不想去", "我不想去", true, "a repetition that holds a negation"},
      {"把这本书把它放好", "把这本书放好", true, "a resumptive object dropped"},
      {"不见不散", "补见补散", true, "the repeated character of an X·X· pattern swapped"},
      {"哈哈哈哈哈哈哈哈哈哈哈哈", "哈哈哈", true, "a laughter line shortened"},
      {"我看了《新际打展》", "我看了《星际大战》", true, "a title already in marks"},
      {"我看了新际打展", "我看了《星际大战》", true, "a title close in pinyin, too changed for the homophone rule"},
      {"我看了新际打展", "我看了星际大战", false, "the same change without title marks"},
      {"我看了新际打展", "我看了《月亮河》", false, "a title that reads differently"},
  };
  expectAll(TextUtil::isConservativeRevision, std::begin(cases), std::end(cases));
}

TEST(ConservativeRevision, LongRunsOfOneCharacterAreJudgedTheSameWay) {
  // Many removal paths lead to the same shorter texts; the answers must not
  // depend on which path reaches them first.
  const QString run48(48, QChar(u'哈'));
  EXPECT_TRUE(TextUtil::isConservativeRevision(run48, QString(3, QChar(u'哈'))));
  EXPECT_TRUE(TextUtil::isConservativeRevision(run48, run48 + QStringLiteral("！")));
  EXPECT_FALSE(TextUtil::isConservativeRevision(run48, QStringLiteral("哈哈不")));
  // Cutting the run from 48 to 3 is acceptable by itself, so the digit going from 2 to 3 decides
  // this answer.
  EXPECT_FALSE(TextUtil::isConservativeRevision(run48 + QStringLiteral("2"), QStringLiteral("哈哈哈3")));
}

TEST(ConservativeRevision, LongLinesGetTheSameAnswersAsShortOnes) {
  // A long laugh and a long ordinary line: every judged text is dear, so the
  // search is bounded by the total length judged too; answers that a short
  // search finds stay.
  const QString run1000(1000, QChar(u'哈'));
  EXPECT_TRUE(TextUtil::isConservativeRevision(run1000, QString(500, QChar(u'哈'))));
  EXPECT_TRUE(TextUtil::isConservativeRevision(run1000, QString(3, QChar(u'哈'))));
  EXPECT_FALSE(TextUtil::isConservativeRevision(run1000, QStringLiteral("呵呵呵")));
  // The sentence has 25 characters and is appended whole, so the loop ends at exactly 1000 after
  // 40 copies.
  QString ordinary;
  while (ordinary.size() < 1000) ordinary += QStringLiteral("我们明天在来这里看看，然后一起去公园散步吧好不好呢");
  QString fixed = ordinary;
  fixed[6] = QChar(u'再');
  EXPECT_TRUE(TextUtil::isConservativeRevision(ordinary, fixed));
  QString negated = ordinary;
  // Takes 不 out of the last 好不好 and leaves the other 39, so one lost negation at the far end of
  // the line has to be noticed.
  negated.remove(negated.lastIndexOf(QChar(u'不')), 1);
  EXPECT_FALSE(TextUtil::isConservativeRevision(ordinary, negated));
  // A resumptive object among many: each occurrence is tested without
  // rebuilding the line.
  const QString objects = QStringLiteral("把书").repeated(300) + QStringLiteral("把它放好");
  // The original has 300 × 2 + 4 = 604 characters, and the revision lacks just the 把它 near the
  // end.
  EXPECT_TRUE(TextUtil::isTextOnlyProofreadRevision(objects, QStringLiteral("把书").repeated(300) + QStringLiteral("放好")));
}

TEST(ConservativeRevision, ManySeparateRepetitionsEndWithAnAnswer) {
  // Every combination of removed copies is a candidate text, so an unrelated
  // revision would be compared against 2^20 of them; the search is capped and
  // the revision refused. A revision that removes the copies is still found.
  const QStringList phrases = {
      QStringLiteral("春天来"), QStringLiteral("夏日长"), QStringLiteral("秋风起"), QStringLiteral("冬雪落"),
      QStringLiteral("山高远"), QStringLiteral("水流急"), QStringLiteral("花开好"), QStringLiteral("鸟飞快"),
      QStringLiteral("云朵白"), QStringLiteral("月光明"), QStringLiteral("星河亮"), QStringLiteral("海浪大"),
      QStringLiteral("林中静"), QStringLiteral("草原阔"), QStringLiteral("江水长"), QStringLiteral("岁月稠"),
      QStringLiteral("灯火暖"), QStringLiteral("晚风轻"), QStringLiteral("细雨柔"), QStringLiteral("长路远")};
  QString original;
  QString deduplicated;
  for (const QString& phrase : phrases) {
    // Each phrase stands twice in a row: 20 × 6 = 120 characters against 60 once the copies are
    // gone. Reaching the short text takes all 20 removals.
    original += phrase + phrase;
    deduplicated += phrase;
  }
  EXPECT_FALSE(TextUtil::isConservativeRevision(original, QStringLiteral("今天天气很好我们去公园散步")));
  EXPECT_TRUE(TextUtil::isConservativeRevision(original, deduplicated));
  EXPECT_TRUE(TextUtil::isConservativeRevision(original, original + QStringLiteral("。")));
}

TEST(TextOnlyProofreadRevision, OnlyRemovesWhatIsRedundant) {
  // Punctuation between two copies does not stop them from being a repetition, but a letter such
  // as 的 does. In the row with 3个 the dropped copy is a true repetition, yet the digits go from 3,
  // 3 to a single 3, and that refuses it.
  const RevisionCase cases[] = {
      {"你好，世界", "你好世界", true, "punctuation only"},
      {"我们今天我们今天去公园", "我们今天去公园", true, "the first copy of a repeated phrase removed"},
      {"我想说，我想说这个", "我想说这个", true, "a repetition after punctuation"},
      {"把这本书把它放好", "把这本书放好", true, "a resumptive object dropped"},
      {"我们今天的我们今天去", "我们今天去", false, "copies separated by a letter"},
      {"我有3个我有3个苹果", "我有3个苹果", false, "the digits changed"},
      {"我去", "我不去", false, "content added"},
      {"公圆很大", "公园很大", false, "a substitution is not text-only"},
      {"今天天气很好", "今天天气", false, "a removal that is no repetition"},
      {"！！", "。", false, "nothing but punctuation"},
  };
  expectAll(TextUtil::isTextOnlyProofreadRevision, std::begin(cases), std::end(cases));
}

TEST(PunctuationOnlyRevision, ComparesEverythingButPunctuationAndSpaces) {
  // Equality is not enough: two empty texts are refused because there must be some content to
  // compare. Letter case counts here, whereas the conservative predicate accepts iphone becoming
  // iPhone.
  const RevisionCase cases[] = {
      {"你好，世界", "你好世界", true, "a comma dropped"},
      {"你好 世界", "你好世界。", true, "a space dropped, a full stop added"},
      {"1+1", "1 + 1", true, "symbols stay, spaces go"},
      {"1+1", "1-1", false, "a symbol is content here"},
      {"HELLO", "hello", false, "letter case counts"},
      {"，。", "！", false, "nothing but punctuation"},
      {"", "", false, "empty texts"},
  };
  expectAll(TextUtil::isPunctuationOnlyRevision, std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vorlane
