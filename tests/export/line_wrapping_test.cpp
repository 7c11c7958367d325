// The width estimate and the wrapping rules shared by every writer.

#include "core/fcpxml_style.h"
#include "export/title_text_split.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using G = FCPXMLGenerator;

std::vector<std::string> strings(const QStringList& lines) {
  std::vector<std::string> out;
  for (const QString& l : lines) out.push_back(l.toStdString());
  return out;
}
using Lines = std::vector<std::string>;

TEST(LineWrapping, EstimatedWidths) {
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u"你好"_s, 55, 0), 110);
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u"ab c"_s, 40, 2), 84);
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u""_s, 40, 7), 0);
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u"x"_s, 40, 7), 22);
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u"\u2E80\u2E81"_s, 10, 0), 5.5 + 10);  // the CJK range starts at U+2E81
  EXPECT_DOUBLE_EQ(G::estimatedTextWidth(u"😀"_s, 10, 3), 10);                 // one scalar, not two UTF-16 units
  EXPECT_DOUBLE_EQ(G::defaultMaxWidth(1920), 1651.2);
}

TEST(LineWrapping, SafelyWrappedTextLeavesTextAloneWithoutAWidth) {
  for (const double width : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(G::safelyWrappedText(u"一二三四五六\n七八"_s, 55, width, 0, false), u"一二三四五六\n七八"_s);
  EXPECT_EQ(G::safelyWrappedText(u"一二三四\n五"_s, 55, 120, 0, false), u"一二\n三四\n五"_s);
}

TEST(LineWrapping, WrappedLines) {
  struct Case {
    const char* name;
    QString line;
    int size;
    double maxWidth;
    double spacing;
    bool preferWords;
    Lines expected;
  };
  const Case cases[] = {
      {"empty line", u""_s, 55, 100, 0, false, {""}},
      {"fitting line trimmed", u"  你好\t "_s, 55, 500, 0, true, {"你好"}},
      {"blank line", u"   "_s, 55, 500, 0, true, {""}},
      {"Chinese cut at the overflow", u"一二三四五六七八九十"_s, 55, 200, 0, false, {"一二三", "四五六", "七八九", "十"}},
      {"spacing counts between characters", u"一二三四五六"_s, 55, 180, 10, false, {"一二", "三四", "五六"}},
      {"a character wider than the line stands alone", u"一二三"_s, 55, 30, 0, false, {"一", "二", "三"}},
      {"break after punctuation", u"我们走吧，好不好呢"_s, 55, 300, 0, false, {"我们走吧，", "好不好呢"}},
      {"whitespace after the cut is skipped", u"abcd   efgh"_s, 40, 110, 0, true, {"abcd", "efgh"}},
      {"early space ignored with word preference", u"abcd efghijklmnopq"_s, 40, 260, 0, true,
       {"abcd efghijk", "lmnopq"}},
      {"early space used without it", u"abcd efghijklmnopq"_s, 40, 260, 0, false, {"abcd", "efghijklmno", "pq"}},
      {"a late space is used with word preference", u"abcdefg hijklmn"_s, 40, 250, 0, true, {"abcdefg", "hijklmn"}},
      {"balanced split at the middle clause mark", u"今天的天气很好，我们一起去公园，然后回家吃饭"_s, 55, 1000, 0,
       false, {"今天的天气很好，", "我们一起去公园，然后回家吃饭"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(strings(G::wrappedLines(c.line, c.size, c.maxWidth, c.spacing, c.preferWords)), c.expected) << c.name;
}

TEST(LineWrapping, BalancedPunctuationSplit) {
  using Halves = std::optional<std::pair<QString, QString>>;
  // 11 characters with two clause marks: too short.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三，四五六，七八九"_s, 55, 100, 0), Halves());
  // 12 characters, one mark.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三四五，六七八九十一"_s, 55, 100, 0), Halves());
  // Two marks, the nearer to the middle wins; ASCII marks count too.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三四五六, 七八九十;一二"_s, 55, 1000, 0),
            Halves(std::pair(u"一二三四五六,"_s, u"七八九十;一二"_s)));
  // Not wider than 0.52 of the line: no split.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三四五六，七八九十；一二"_s, 55, 2000, 0), Halves());
  // A cut leaving fewer than five characters on a side is not a candidate.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一，二三四五六七八九十一，"_s, 55, 100, 0), Halves());
  // A half wider than the line: none.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三四五六，七八九十一二三四五六七，"_s, 55, 300, 0), Halves());
  // Equal distance: the earlier cut.
  EXPECT_EQ(G::balancedPunctuationSplit(u"一二三四五，六，八九十一二三"_s, 55, 600, 0),
            Halves(std::pair(u"一二三四五，"_s, u"六，八九十一二三"_s)));
}

TEST(LineWrapping, TitleLines) {
  // Fits: the text itself; wraps: one element holding every line.
  EXPECT_EQ(strings(G::titleLines(u" 你好 "_s, 55, 1651, 0, {})), Lines{" 你好 "});
  EXPECT_EQ(strings(G::titleLines(u"一二三四五六"_s, 55, 200, 0, {})), Lines{"一二三\n四五六"});
  // Below one pixel the greedy split runs; each character overflows and cuts
  // at the nearest boundary.
  EXPECT_EQ(strings(G::titleLines(u"一二三四五六"_s, 55, 0, 0, {0, 2, 6})), (Lines{"一二", "三", "四", "五", "六"}));
}

TEST(LineWrapping, TitleSplitLooksBackForPunctuationThenForBoundaries) {
  const QString text = u"一二三四五六七八九十甲乙丙丁"_s;  // 14 characters, 55 px each
  struct Case {
    const char* name;
    QString text;
    std::set<int> boundaries;
    Lines expected;
  };
  // 440 px hold eight characters: the first line overflows at position 8.
  const Case cases[] = {
      {"no boundary: cut at the overflow", text, {}, {"一二三四五六七八", "九十甲乙丙丁"}},
      {"punctuation within six before the overflow", u"一二，四五六七八九十甲乙丙丁"_s, {}, {"一二，", "四五六七八九十甲", "乙丙丁"}},
      {"punctuation first, then a boundary", u"一二，四五六七八九十甲乙丙丁"_s, {7}, {"一二，", "四五六七", "八九十甲乙丙丁"}},
      {"punctuation seven before the overflow is too far", u"一，三四五六七八九十甲乙丙丁"_s, {},
       {"一，三四五六七八", "九十甲乙丙丁"}},
      {"a boundary before wins over one as far after", text, {5, 11}, {"一二三四五", "六七八九十甲", "乙丙丁"}},
      {"a boundary four after the overflow", text, {12}, {"一二三四五六七八九十甲乙", "丙丁"}},
      {"five after is too far", text, {13}, {"一二三四五六七八", "九十甲乙丙丁"}},
      {"the text's own end is no boundary", u"一二三四五六七八九十"_s, {10}, {"一二三四五六七八", "九十"}},
      {"a space is break punctuation; lines are trimmed", u"一二三四五六 八九十甲乙丙丁"_s, {}, {"一二三四五六", "八九十甲乙丙丁"}},
  };
  for (const Case& c : cases) EXPECT_EQ(strings(splitTitleText(c.text, 55, 440, 0, c.boundaries)), c.expected) << c.name;
}

}  // namespace
}  // namespace vorlane
