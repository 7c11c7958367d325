// Text utilities: character classes, display width and form, alignment view,
// Simplified/Traditional share, filler and pronoun normalisation, regular
// expression matches, quantity endings and edit distance.

#include "core/alphanumeric_characters.h"
#include "core/remove_file_ignoring_errors.h"
#include "core/string_matches.h"
#include "core/text_util.h"
#include "core/word_breaker_quantity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
using namespace Qt::StringLiterals;
namespace {

// Copies up to the terminating zero, which is left out, so U"" gives an empty vector.
std::vector<char32_t> scalars(const char32_t* s) { return std::vector<char32_t>(s, s + std::char_traits<char32_t>::length(s)); }

TEST(TextUtilCJK, OnlyTheUnifiedBlockCounts) {
  // Both ends of the block, 0x4E00 and 0x9FFF, are inside it and their outer neighbours are not.
  // The other rows are an Extension A, a compatibility and an Extension B ideograph, a Latin
  // letter and the ideographic full stop.
  struct Case {
    char32_t scalar;
    bool cjk;
  } cases[] = {{0x4E00, true}, {0x9FFF, true}, {0x4DFF, false}, {0xA000, false}, {0x3400, false},
               {0xF900, false}, {0x20000, false}, {U'a', false}, {0x3002, false}};
  for (const Case& c : cases) EXPECT_EQ(TextUtil::isCJK(c.scalar), c.cjk) << std::hex << uint32_t(c.scalar);

  EXPECT_EQ(TextUtil::cnLen(u"ABC中文123"_s), 2);
  EXPECT_EQ(TextUtil::onlyCN(u"ABC中文123"_s), u"中文"_s);
  // An extension-B ideograph (a surrogate pair) and a compatibility ideograph do not count.
  EXPECT_EQ(TextUtil::cnLen(u"𠀀\uF900中"_s), 1);
  EXPECT_FALSE(TextUtil::containsCJK(u"𠀀 abc，。"_s));
  EXPECT_TRUE(TextUtil::containsCJK(u"abc的"_s));
  EXPECT_TRUE(TextUtil::isCJKCharacter(u"中"_s));
  // The combining accent makes this two scalars, although it displays as one character; a lone
  // ideograph is required.
  EXPECT_FALSE(TextUtil::isCJKCharacter(u"中\u0301"_s));
  EXPECT_FALSE(TextUtil::isCJKCharacter(QString()));
}

TEST(TextUtilAlignment, LowerCasedAlphanumericScalars) {
  struct Case {
    QString text;
    QString alignment;
  } cases[] = {
      {u"Hello, 世界 2024!"_s, u"hello世界2024"_s},
      {u"“你好”，——世界。"_s, u"你好世界"_s},
      {u"ÉCOLE Straße"_s, u"écolestraße"_s},
      {u"ΟΔΟΣ"_s, u"οδος"_s},  // final sigma keeps its context form
      {u"e\u0301"_s, u"e\u0301"_s},  // marks are alphanumeric
      {u"①②Ⅲ"_s, u"①②ⅲ"_s},
      {u"  \n\t"_s, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(TextUtil::alignmentText(c.text), c.alignment);
    // Lengths are counted in code points, so the expected text is converted to UTF-32 first;
    // QString::size() would count a surrogate pair as two.
    EXPECT_EQ(TextUtil::alignmentLen(c.text), static_cast<int>(c.alignment.toStdU32String().size()));
    const std::u32string expected = c.alignment.toStdU32String();
    EXPECT_EQ(TextUtil::alignmentScalars(c.text), std::vector<char32_t>(expected.begin(), expected.end()));
  }
}

TEST(TextUtilContent, SomeAlphanumericScalar) {
  EXPECT_TRUE(TextUtil::containsSubtitleContent(u"，嗯。"_s));
  EXPECT_TRUE(TextUtil::containsSubtitleContent(u"…3"_s));
  EXPECT_FALSE(TextUtil::containsSubtitleContent(u"，。！？…  —— \n"_s));
  // An emoji is a symbol, neither letter, mark nor number, so a line holding nothing else has no
  // content.
  EXPECT_FALSE(TextUtil::containsSubtitleContent(u"👍"_s));
  EXPECT_FALSE(TextUtil::containsSubtitleContent(QString()));
}

TEST(TextUtilStrip, TrimsUnicodeWhitespaceAndLineBreaks) {
  EXPECT_EQ(TextUtil::strip(u"\u3000 \t你好 世界\r\n\u00A0"_s), u"你好 世界"_s);
  // QString compares null and empty as equal, so this does not tell which of the two comes back.
  EXPECT_EQ(TextUtil::strip(u" \n "_s), QString());
  EXPECT_EQ(TextUtil::strip(u"a"_s), u"a"_s);
}

TEST(TextUtilDisplayWidth, FullWidthOneWhitespaceZeroOthersHalf) {
  // The length is the width with a remaining half rounded up. "你好，world" has three full-width
  // characters and five half-width ones: 3 + 2.5 = 5.5, hence 6. A lone thumbs-up is 0.5 wide and
  // still takes length 1.
  struct Case {
    QString text;
    double width;
    int length;
  } cases[] = {
      {u"你好，world"_s, 5.5, 6},
      {u"你好世界"_s, 4, 4},
      {u"    "_s, 0, 0},
      {u"\u3000\n"_s, 0, 0},  // the ideographic space is whitespace
      {u"👍"_s, 0.5, 1},      // one scalar outside the full-width ranges
      {u"👍🏽"_s, 1, 1},     // two scalars
      {u"e\u0301"_s, 1, 1},   // a combining mark counts on its own
      {u"—…“”‘’"_s, 6, 6},
      {u"“\""_s, 1.5, 2},
      {u"한글"_s, 2, 2},
      {u"ＡＢ"_s, 2, 2},
      {u"𠀀"_s, 1, 1},
      {u"ｱ"_s, 0.5, 1},  // half-width katakana U+FF71 is past U+FF60
      {QString(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_DOUBLE_EQ(TextUtil::subtitleDisplayWidth(c.text), c.width);
    EXPECT_EQ(TextUtil::subtitleDisplayLength(c.text), c.length);
  }
}

TEST(TextUtilDisplayText, SeparatorsBecomeSingleSpaces) {
  // A comma stays when both neighbours are numeric: in "共1,000人，" the first comma sits between 1
  // and 0, while the last one is trailing and goes. In "a,1" the left neighbour is a letter, so
  // the comma turns into a space.
  struct Case {
    QString stored;
    QString display;
  } cases[] = {
      {u"你好，世界。"_s, u"你好 世界"_s},
      {u"共1,000人，"_s, u"共1,000人"_s},
      {u"一,千"_s, u"一,千"_s},              // Chinese numerals are numeric too
      {u"a,1"_s, u"a 1"_s},
      {u"，你好"_s, u"你好"_s},              // no leading space
      {u"你好， 世界"_s, u"你好 世界"_s},     // separator and space collapse
      {u"你好  世界"_s, u"你好 世界"_s},
      {u"你好；;世界"_s, u"你好 世界"_s},
      {u"你好，\n世界"_s, u"你好 \n世界"_s},  // line breaks are copied
      {u"“你好。”"_s, u"“你好”"_s},         // closing quote kept after the full stop goes
      {u"（好！）。"_s, u"（好！）"_s},  // the bracket ends the punctuation walk
      {u"好吗？！」』"_s, u"好吗」』"_s},
      {u"\t你好\t"_s, u"你好"_s},
      {u"。，"_s, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    EXPECT_EQ(TextUtil::subtitleDisplayText(c.stored), c.display);
  }
}

TEST(TextUtilTrailingPunctuation, KeepsClosingMarksInOrder) {
  // The expected texts follow from this order: outer whitespace goes, closing marks at the very
  // end are set aside, the punctuation before them is dropped, and the marks are put back. For "好
  // 。”" the mark ” is set aside, 。 goes, then the space left behind goes, giving "好”".
  struct Case {
    QString in, out;
  } cases[] = {
      {u"你好。"_s, u"你好"_s},
      {u"  你好？！ \n"_s, u"你好"_s},
      {u"他说：“好。”）"_s, u"他说：“好”）"_s},
      {u"wait...!?"_s, u"wait"_s},
      {u"好 。”"_s, u"好”"_s},
      {u"好。 ”"_s, u"好。”"_s},  // a space stops the punctuation walk
      {u"”"_s, u"”"_s},
      {u"“你好”"_s, u"“你好”"_s},
      {u"。"_s, QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::removingTrailingSubtitlePunctuation(c.in), c.out) << c.in.toStdString();
}

TEST(TextUtilScript, ConversionBothWays) {
  EXPECT_EQ(TextUtil::toSimplified(u"這是測試"_s), u"这是测试"_s);
  EXPECT_EQ(TextUtil::toTraditional(u"这是测试"_s), u"這是測試"_s);
  EXPECT_EQ(TextUtil::toSimplified(u"abc 123"_s), u"abc 123"_s);
}

TEST(TextUtilScript, MostlyTraditionalAboveFivePercent) {
  // 20 ideographs that conversion leaves alone, then one or two of them swapped for Traditional ones.
  const QString same = u"我们今天一起去公园里走走看看大家好不好"_s.left(19) + u"人"_s;
  // The shares below depend on this count: with 20 ideographs one swap is exactly 5%, which must
  // not be enough, and two are 10%.
  ASSERT_EQ(TextUtil::cnLen(same), 20);
  QString one = same;
  one[0] = u'們';
  // Starts from `one`, so 們 at place 0 is still there and 這 at place 2 makes the second
  // Traditional character.
  QString two = one;
  two[2] = u'這';
  struct Case {
    const char* name;
    QString text;
    bool traditional;
  } cases[] = {
      {"no ideographs", u"Hello, world 123！"_s, false},
      {"empty", QString(), false},
      {"all simplified", same, false},
      {"one of twenty (5%)", one, false},
      {"two of twenty (10%)", two, true},
      {"fully traditional", u"這個問題很簡單，我們會處理。"_s, true},
      {"punctuation and Latin do not dilute", u"abc，這個，def"_s, true},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::isMostlyTraditional(c.text), c.traditional) << c.name;
}

TEST(TextUtilScript, OnlyTheFirstTwoThousandCharactersCount) {
  const QString simplified = QString(2000, u'人');
  EXPECT_FALSE(TextUtil::isMostlyTraditional(simplified + QString(500, u'們')));
  // Ten 們 fall within the first 2000 characters, a share of 0.5%. Over the whole text it would be
  // 200 of 2190, about 9%, and the answer would flip.
  EXPECT_FALSE(TextUtil::isMostlyTraditional(QString(1990, u'人') + QString(200, u'們')));
  // The opposite case: 200 of the first 2000 is 10%, while 200 of all 5000 would be 4% and fall
  // below the threshold.
  EXPECT_TRUE(TextUtil::isMostlyTraditional(QString(1800, u'人') + QString(200, u'們') + QString(3000, u'人')));
}

TEST(TextUtilPronoun, ReplacesOutsideProtectingWords) {
  // Protection belongs to a place, not to the whole text: in 吉他他弹 the first 他 is part of 吉他 and
  // stays, the second is replaced. 它 may be the replacement, as in the row for 利他主义, but is not
  // itself replaced.
  struct Case {
    QString in;
    QString pronoun;
    QString out;
  } cases[] = {
      {u"他说其他人"_s, u"她"_s, u"她说其他人"_s},
      {u"它们和它"_s, u"她"_s, u"它们和它"_s},  // 它 names no person
      {u"它被认为是下一代技术"_s, u"她"_s, u"它被认为是下一代技术"_s},
      {u"他说它很好"_s, u"她"_s, u"她说它很好"_s},
      {u"吉他他弹"_s, u"她"_s, u"吉他她弹"_s},
      {u"其他他人"_s, u"她"_s, u"其他他人"_s},  // overlapping words protect both
      {u"她和他"_s, u"他"_s, u"他和他"_s},
      {u"利他主义与他"_s, u"它"_s, u"利他主义与它"_s},
      {u"没有代词"_s, u"她"_s, u"没有代词"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::normalizingThirdPersonPronoun(c.in, c.pronoun), c.out);
  EXPECT_EQ(TextUtil::normalizingThirdPersonPronoun(u"他来了"_s), u"她来了"_s);
  EXPECT_EQ(QString(TextUtil::defaultThirdPersonPronoun), u"她"_s);
}

TEST(TextUtilFillers, LeadingFillerAndTrailingParticlePerLine) {
  // A particle is dropped only if at least two characters remain, so 好啊 stays whole while 好啊呢
  // loses 呢. In the row with line breaks, the first line empties after its filler goes and the
  // last one after trimming, yet all three breaks survive.
  struct Case {
    QString in, out;
  } cases[] = {
      {u"嗯，今天天气好啊"_s, u"今天天气好"_s},
      {u"好啊"_s, u"好啊"_s},
      {u"啊，"_s, QString()},
      {u"呃,我想想呢"_s, u"我想想"_s},
      {u"嗯今天好"_s, u"嗯今天好"_s},              // no comma after the filler
      {u"  哦， 对啊  "_s, u"对啊"_s},              // "对" alone would be too short
      {u"好啊呢"_s, u"好啊"_s},                    // one particle at most
      {u"嗯，\n\n你好呀\n  "_s, u"\n\n你好\n"_s},  // empty lines kept
      {u"啊啊啊"_s, u"啊啊"_s},
  };
  for (const Case& c : cases) EXPECT_EQ(TextUtil::removingUninformativeFillers(c.in), c.out) << c.in.toStdString();
}

TEST(StringMatches, GroupOneOrWholeMatch) {
  EXPECT_EQ(matches(u"第1集和第23集"_s, u"第(\\d+)集"_s), (QStringList{u"1"_s, u"23"_s}));
  EXPECT_EQ(matches(u"a1b22c333"_s, u"\\d+"_s), (QStringList{u"1"_s, u"22"_s, u"333"_s}));
  EXPECT_EQ(matches(u"中文abc汉字"_s, u"\\p{Han}+"_s), (QStringList{u"中文"_s, u"汉字"_s}));
  // Group 1 exists but takes no part in the match, so the entry is an empty string, not the whole
  // match "b".
  EXPECT_EQ(matches(u"ab"_s, u"(x)?b"_s), (QStringList{QString()}));
  // Matches do not overlap: the search resumes after each one, which gives two results and not
  // three.
  EXPECT_EQ(matches(u"aaaa"_s, u"aa"_s), (QStringList{u"aa"_s, u"aa"_s}));
  // A pattern that does not compile gives an empty list, the same answer as a pattern that finds
  // nothing.
  EXPECT_TRUE(matches(u"abc"_s, u"(unclosed"_s).isEmpty());
  EXPECT_TRUE(matches(u"abc"_s, u"[z-a]"_s).isEmpty());
  EXPECT_TRUE(matches(u"abc"_s, u"x"_s).isEmpty());
  // The cache does not confuse a failed pattern with a good one.
  EXPECT_EQ(matches(u"abc"_s, u"b"_s), (QStringList{u"b"_s}));
}

// The scanners for marked and Latin terms read what these regular
// expressions find; each case compares the two on an awkward text.
TEST(StringMatches, MarkedAndLatinTermsAsTheirExpressionsFindThem) {
  const QString surrogatePair = QString::fromUcs4(U"\U00020000");
  const QString twentyOne = QString(21, u'字');
  // Twenty code points but 40 UTF-16 units. Inside 《》 this is exactly the longest title allowed,
  // and one more pair makes it too long; a scanner counting units would reject both.
  const QString twentyPairs = surrogatePair.repeated(20);
  // Some results worth knowing: "《甲《乙》丙》《丁" yields 甲《乙, since an opening mark may stand inside a
  // term. Terms may span line breaks. "1ab" yields ab and "ab€cd" yields ab and cd, as no word
  // boundary is asked for. The 50-character run gives its first 32 characters, up to the digit 5,
  // then skips 6789+._- and gives abcdefghij.
  const QString texts[] = {
      u"我们今天讲《三体》和「黑暗森林」，还有“面壁者”与【注】。"_s,
      u"《》《一》「一」「一二」“一”“一二”【】【一】"_s,  // too short
      u"《"_s + twentyOne + u"》《"_s + QString(20, u'字') + u"》"_s,  // too long, longest
      u"「"_s + QString(17, u'字') + u"」「"_s + QString(16, u'字') + u"」"_s,
      u"《"_s + twentyPairs + u"》《"_s + twentyPairs + surrogatePair + u"》"_s,  // code points, not units
      u"《甲《乙》丙》《丁"_s,  // the first close ends a title; an open never closed
      u"《第一行\n第二行》「跨\n行」"_s,
      u"》《「」“”【】"_s,
      u"《"_s,
      u"iPhone 15 Pro、C++、a1、x、GPT-4o、Node.js、A.B.C、_a1、1ab、é9a、ab€cd"_s,
      u"abcdefghijklmnopqrstuvwxyz0123456789+._-abcdefghij"_s,  // 32 at most, then the rest
      u"A"_s,
      u"中文ok中文Ok9中文"_s,
      QString(),
  };
  const QStringList patterns = {u"《([^》]{1,20})》"_s, u"「([^」]{2,16})」"_s, u"“([^”]{2,16})”"_s,
                                u"【([^】]{1,20})】"_s};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QStringList expected;
    // The expected list is grouped by kind of mark, with 《》 terms first and 【】 terms last,
    // whatever their order in the text.
    for (const QString& pattern : patterns) expected += matches(text, pattern);
    EXPECT_EQ(markedTerms(text), expected);
    QStringList latin;
    forEachLatinTerm(text, [&](QStringView term) { latin.append(term.toString()); });
    EXPECT_EQ(latin, matches(text, u"[A-Za-z][A-Za-z0-9][A-Za-z0-9+._-]{0,30}"_s));
  }
}

TEST(WordBreakerQuantity, NumberWithAQuantityUnit) {
  // 倍 passes without a numeral, while 个 needs one. The unit has to end the text, apart from
  // trailing whitespace, so 三小时以后 fails. The last two rows differ by one 好 and sit on either side
  // of the distance within which a numeral counts.
  struct Case {
    QString text;
    bool quantity;
  } cases[] = {
      {u"三个"_s, true},   {u"3天"_s, true},      {u"这个"_s, false},    {u"每天"_s, false},
      {u"翻了一倍"_s, true}, {u"倍"_s, true},      {u"涨了两个百分点"_s, true},
      {u"五个小时"_s, true}, {u"十分钟"_s, true},   {u"第一次"_s, true},   {u"３位"_s, true},
      {u"几个"_s, true},   {u"三个 \n"_s, true},   {u"个"_s, false},     {QString(), false},
      {u"三小时以后"_s, false},
      {u"三好好好好好好好个"_s, false},  // the numeral is more than 8 characters back
      {u"三好好好好好好个"_s, true},
  };
  for (const Case& c : cases) EXPECT_EQ(WordBreaker::hasQuantityComplementEnding(c.text), c.quantity) << c.text.toStdString();
}

TEST(EditDistance, Levenshtein) {
  // ab and ba are 2 apart because swapping neighbours is no single edit here.
  struct Case {
    const char32_t* a;
    const char32_t* b;
    int distance;
  } cases[] = {
      {U"", U"", 0},          {U"abc", U"", 3},         {U"", U"abc", 3},        {U"kitten", U"sitting", 3},
      {U"你好世界", U"你好", 2}, {U"你好世界", U"您好世界", 1}, {U"flaw", U"lawn", 2}, {U"ab", U"ba", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editDistance(scalars(c.a), scalars(c.b)), c.distance);
    EXPECT_EQ(editDistance(scalars(c.b), scalars(c.a)), c.distance);
    // Within a limit: the distance itself up to the limit, one more beyond it.
    for (int limit = 0; limit <= 8; ++limit) {
      SCOPED_TRACE(limit);
      // A result of limit + 1 means "more than the limit", not a distance. For kitten and sitting,
      // 3 apart, limit 0 gives 1, limit 1 gives 2, and limits from 2 up give 3; callers have to
      // compare the result with the limit.
      const int expected = std::min(c.distance, limit + 1);
      EXPECT_EQ(editDistanceWithin(scalars(c.a), scalars(c.b), limit), expected);
      EXPECT_EQ(editDistanceWithin(scalars(c.b), scalars(c.a), limit), expected);
    }
  }
}

TEST(EditDistance, BandedDistanceAgreesWithTheFullOneOnRandomTexts) {
  // Small alphabets make long common stretches, repeats and shifted copies:
  // the cases where a band cut too tight would go wrong.
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps modulo 2^32, and the seed is fixed, so each run produces the same
  // texts and a failing round can be repeated.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 400; ++round) {
    std::vector<char32_t> a(next() % 40), b;
    for (char32_t& s : a) s = U'a' + next() % 3;
    b = a;
    for (int edits = int(next() % 8); edits > 0; --edits) {
      // An emptied `b` must not reach the modulo, which would divide by zero. An insertion then
      // goes to the front; the other two edits do nothing.
      const size_t at = b.empty() ? 0 : next() % b.size();
      switch (next() % 3) {
        case 0: b.insert(b.begin() + long(std::min(at, b.size())), U'a' + next() % 3); break;
        case 1: if (!b.empty()) b.erase(b.begin() + long(at)); break;
        default: if (!b.empty()) b[at] = U'a' + next() % 3;
      }
    }
    const int full = editDistance(a, b);
    // At most seven edits were made, so the full distance is at most 7, while the limit runs from
    // 0 to 9. Rounds can therefore fall within the limit or beyond it.
    const int limit = int(next() % 10);
    ASSERT_EQ(editDistanceWithin(a, b, limit), std::min(full, limit + 1)) << round;
  }
}

TEST(AlphanumericCharacters, KeepsCharactersWithALetterMarkOrNumber) {
  EXPECT_EQ(charactersWithAlphanumericScalars(u"“你好，a1！”"_s), (QStringList{u"你"_s, u"好"_s, u"a"_s, u"1"_s}));
  // The accent stays with its letter: the result is one entry of two scalars, not two entries.
  EXPECT_EQ(charactersWithAlphanumericScalars(u"e\u0301!"_s), (QStringList{u"e\u0301"_s}));
  EXPECT_TRUE(charactersWithAlphanumericScalars(u"，。！…  "_s).isEmpty());
  EXPECT_TRUE(charactersWithAlphanumericScalars(QString()).isEmpty());
}

TEST(RemoveFileIgnoringErrors, RemovesFilesAndFoldersAndNeverFollowsLinks) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString folder = root.filePath(u"chunks"_s);
  ASSERT_TRUE(QDir().mkpath(folder + u"/nested"_s));
  QFile f(folder + u"/nested/a.wav"_s);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString keep = root.filePath(u"keep"_s);
  ASSERT_TRUE(QDir().mkpath(keep));
  QFile k(keep + u"/precious.txt"_s);
  ASSERT_TRUE(k.open(QIODevice::WriteOnly));
  k.close();
  // The link lies inside the folder to be removed and points to one outside it. Removal must take
  // away the link itself; descending through it would delete precious.txt.
  ASSERT_TRUE(QFile::link(keep, folder + u"/link"_s));

  removeFileIgnoringErrors(folder);
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(keep + u"/precious.txt"_s));

  const QString file = root.filePath(u"single.out"_s);
  QFile s(file);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.close();
  removeFileIgnoringErrors(file);
  EXPECT_FALSE(QFileInfo::exists(file));

  // A path that does not exist and an empty path must both return quietly, leaving the
  // neighbouring folder alone.
  removeFileIgnoringErrors(root.filePath(u"missing"_s));
  removeFileIgnoringErrors(QString());
  EXPECT_TRUE(QFileInfo::exists(keep));
}

}  // namespace
}  // namespace vorlane
