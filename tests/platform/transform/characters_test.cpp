// Characters as users see them (grapheme clusters), scalars, and the
// Simplified/Traditional transliterators.

#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace vorlane {
using namespace Qt::StringLiterals;
namespace {

// Runs one table through four helpers, so that clusters, count, boundaries and prefixes can't
// disagree with one another. The table includes an odd number of regional indicators, where the
// last one has no partner and stands alone.
TEST(Characters, GraphemeClustersCountAsOneCharacter) {
  struct Case {
    const char* name;
    QString text;
    QStringList clusters;
  } cases[] = {
      {"empty", QString(), {}},
      {"ascii", u"ab c"_s, {u"a"_s, u"b"_s, u" "_s, u"c"_s}},
      {"CJK", u"你好"_s, {u"你"_s, u"好"_s}},
      {"combining accent", u"e\u0301x"_s, {u"e\u0301"_s, u"x"_s}},
      {"CR LF is one", u"a\r\nb"_s, {u"a"_s, u"\r\n"_s, u"b"_s}},
      {"skin tone", u"👍🏽!"_s, {u"👍🏽"_s, u"!"_s}},
      {"ZWJ family", u"👨‍👩‍👧x"_s, {u"👨‍👩‍👧"_s, u"x"_s}},
      {"flag", u"🇨🇳🇯🇵"_s, {u"🇨🇳"_s, u"🇯🇵"_s}},
      {"flags among text", u"中🇨🇳🇯🇵🇨文"_s, {u"中"_s, u"🇨🇳"_s, u"🇯🇵"_s, u"🇨"_s, u"文"_s}},
      {"joined emoji after a sign", u"中©‍👍文"_s, {u"中"_s, u"©‍👍"_s, u"文"_s}},
      {"extension-B ideograph", u"𠀀中"_s, {u"𠀀"_s, u"中"_s}},
      {"Hangul jamo", u"\u1100\u1161\u11A8"_s, {u"\u1100\u1161\u11A8"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(graphemeClusters(c.text), c.clusters);
    EXPECT_EQ(characterCount(c.text), c.clusters.size());
    std::vector<int> boundaries{0};
    for (const QString& cluster : c.clusters) boundaries.push_back(boundaries.back() + int(cluster.size()));
    EXPECT_EQ(graphemeBoundaries(c.text), boundaries);
    // Goes one past the number of clusters, to show that asking for too many characters gives the
    // whole text.
    for (int n = 0; n <= c.clusters.size() + 1; ++n)
      EXPECT_EQ(leadingCharacters(c.text, n), c.clusters.mid(0, n).join(QString())) << n;
  }
}

// Qt's own boundary finder is an independent reading of the same Unicode
// rules; random mixes of CJK text, punctuation, marks, emoji and controls must
// split the same way, whichever path the helpers take.
TEST(Characters, AgreeWithQtOnRandomMixedText) {
  const char16_t pool[] = {u'a', u' ', u'\r', u'\n', u'\t', 0x00E9, 0x0301, 0x0308, 0x200D, 0x200C, 0x2014, 0x201C,
                           0x2026, 0x3001, 0x3002, 0x302A, 0x3099, 0x4E2D, 0x6587, 0x9FA5, 0xFF0C, 0xFF01, 0xFE0F,
                           0xAC00, 0x1100, 0x1161, 0x11A8, 0x0600, 0x00A9};
  // A fixed seed makes each run produce the same texts, so a failure can be repeated.
  QRandomGenerator random(20240611);
  for (int round = 0; round < 3000; ++round) {
    QString text;
    // Long enough for several stretches of plain text between the others.
    const int length = random.bounded(1, round % 2 ? 12 : 40);
    for (int i = 0; i < length; ++i) {
      // About one pick in ten adds a two-unit string, and the rest add one unit from the pool.
      const int pick = random.bounded(20);
      if (pick == 0) {
        text += u"👍"_s;  // a surrogate pair, also an emoji base
      } else if (pick == 1) {
        text += u"中文"_s;  // text that stands alone between the others
      } else {
        text += QChar(pool[random.bounded(int(std::size(pool)))]);
      }
    }
    // The finder starts at 0 and reports only later boundaries, so 0 is put in first. It returns
    // -1 once it has passed the end of the text.
    std::vector<int> expected{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype b = finder.toNextBoundary(); b != -1; b = finder.toNextBoundary()) expected.push_back(int(b));
    ASSERT_EQ(graphemeBoundaries(text), expected) << text.toStdString();
    ASSERT_EQ(characterCount(text), int(expected.size()) - 1);
    // Every offset is tried, the end included, so positions inside surrogate pairs and between a
    // base and its mark must be refused too.
    for (int pos = 0; pos <= text.size(); ++pos) {
      const bool boundary = std::find(expected.begin(), expected.end(), pos) != expected.end();
      ASSERT_EQ(isCharacterBoundary(text, pos), boundary) << text.toStdString() << " at " << pos;
    }
  }
}

TEST(Characters, BoundariesPrefixesAndSuffixes) {
  // Five units but four characters: the accent at offset 4 belongs to the e at 3. Offset 5 is the
  // end and counts as a boundary, while 6 and -1 lie outside and give false without an error.
  const QString accented = u"cafe\u0301"_s;
  EXPECT_TRUE(isCharacterBoundary(accented, 0));
  EXPECT_TRUE(isCharacterBoundary(accented, 3));
  EXPECT_FALSE(isCharacterBoundary(accented, 4));
  EXPECT_TRUE(isCharacterBoundary(accented, 5));
  EXPECT_FALSE(isCharacterBoundary(accented, 6));
  EXPECT_FALSE(isCharacterBoundary(accented, -1));
  EXPECT_FALSE(isCharacterBoundary(u"a\r\nb"_s, 2));
  // "cafe" matches the first four units, but the match would end inside the last character, so it
  // isn't a prefix. For the same reason the bare accent is not a suffix below.
  EXPECT_FALSE(hasCharacterPrefix(accented, u"cafe"_s));
  EXPECT_TRUE(hasCharacterPrefix(accented, u"caf"_s));
  EXPECT_FALSE(hasCharacterSuffix(accented, u"\u0301"_s));
  EXPECT_TRUE(hasCharacterSuffix(accented, u"e\u0301"_s));
  EXPECT_TRUE(hasCharacterSuffix(u"好啊"_s, u"啊"_s));
  EXPECT_FALSE(hasCharacterSuffix(u"好啊"_s, u"呢"_s));
}

TEST(Characters, ScalarsDecodeSurrogatePairsAndReplaceLoneHalves) {
  // Six units make five scalars: the pair becomes one, and each lone half becomes U+FFFD. The high
  // half is followed by b, so it finds no partner.
  const QString text = u"a𠀀"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00);
  EXPECT_EQ(unicodeScalars(text), (std::vector<char32_t>{U'a', 0x20000, 0xFFFD, U'b', 0xFFFD}));
  // Well-formed text survives the round trip through scalars; a lone half would not, as it has
  // already been replaced.
  QString rebuilt;
  for (char32_t s : unicodeScalars(u"x𠀀你"_s)) appendScalar(rebuilt, s);
  EXPECT_EQ(rebuilt, u"x𠀀你"_s);
}

TEST(Characters, NumbersAreEqualExactlyWhenTheCharactersAre) {
  // Units with and without a case, ones whose lower case is another unit
  // (Kelvin sign, dotted capital I, titlecase digraph), composed and
  // decomposed letters, and a character outside the first plane.
  const std::vector<QString> characters = {
      u"A"_s, u"a"_s, u"k"_s, u"\u212A"_s, u"\u0130"_s, u"i\u0307"_s, u"I\u0307"_s, u"i"_s, u"\u03A3"_s,
      u"\u03C3"_s, u"\u03C2"_s, u"\u00C9"_s, u"\u00E9"_s, u"e\u0301"_s, u"E\u0301"_s, u"\u01C4"_s,
      u"\u01C5"_s, u"\u01C6"_s, u"\u1E9E"_s, u"\u00DF"_s, u"你"_s, u"𠀀"_s, u"1"_s, u"，"_s};
  // Numbers mean something only within the object that gave them, so all calls of one kind go to
  // the same object.
  CharacterNumbering exact;
  CharacterNumbering caseless;
  for (const QString& x : characters) {
    for (const QString& y : characters) {
      SCOPED_TRACE((x + u" / "_s + y).toStdString());
      // Compares the units as they are, with no normalisation: the composed and decomposed forms
      // of é must get different numbers.
      EXPECT_EQ(exact.number(x) == exact.number(y), x == y);
      EXPECT_EQ(caseless.numberIgnoringCase(x) == caseless.numberIgnoringCase(y), x.toLower() == y.toLower());
    }
  }
  // Every unit of the first plane against its lower case as a string: the
  // units that skip building a string must not skip a mapping.
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    // A lone surrogate is not a character, so it has no case mapping to check.
    if (QChar::isSurrogate(u)) continue;
    const QString unit = QChar(char16_t(u));
    const QString lower = unit.toLower();
    // When the lower case is a single unit, its value is the number: "A" gives 0x61, and the
    // Kelvin sign gives 0x6B like "k". Longer results, such as dotted capital I, are numbered from
    // 0x10000 up, where they can't collide with a unit.
    if (lower.size() == 1) EXPECT_EQ(caseless.numberIgnoringCase(unit), lower.front().unicode()) << std::hex << u;
    else EXPECT_GE(caseless.numberIgnoringCase(unit), 0x10000u) << std::hex << u;
  }
}

// A window is a run of consecutive values of the given length. Fewer values than that contain no
// window, so the count is 0.
TEST(Characters, DistinctWindowsAreCountedAsASetWouldCountThem) {
  EXPECT_EQ(distinctWindowCount({}, 3), 0u);
  EXPECT_EQ(distinctWindowCount({1, 2}, 3), 0u);
  EXPECT_EQ(distinctWindowCount({1, 2, 3}, 3), 1u);
  // Fifty equal values hold 39 windows of length 12, all the same.
  EXPECT_EQ(distinctWindowCount(std::vector<uint32_t>(50, 7), 12), 1u);
  // The six windows alternate between (1,2) and (2,1), which leaves 2 distinct ones.
  EXPECT_EQ(distinctWindowCount({1, 2, 1, 2, 1, 2, 1}, 2), 2u);
  // Small alphabets and large values, so windows repeat and share slots.
  QRandomGenerator random(42);
  for (int round = 0; round < 200; ++round) {
    const int window = 1 + int(random.bounded(12));
    const uint32_t alphabet = 1 + random.bounded(3u);
    std::vector<uint32_t> values(random.bounded(300u));
    // Yields at most six different values, some of them above 16 bits, so repeats are common and
    // the high bits matter.
    for (uint32_t& v : values) v = 0x10000u * random.bounded(alphabet) + random.bounded(2u);
    std::set<std::vector<uint32_t>> windows;
    // Adding the window to i, not subtracting it from the size, keeps the unsigned arithmetic from
    // wrapping when there are fewer values than the window.
    for (std::size_t i = 0; i + std::size_t(window) <= values.size(); ++i)
      windows.insert(std::vector<uint32_t>(values.begin() + qsizetype(i), values.begin() + qsizetype(i) + window));
    EXPECT_EQ(distinctWindowCount(values, window), windows.size()) << round;
  }
}

TEST(ChineseScriptConverter, ConvertsBothWaysAndLeavesOtherTextAlone) {
  EXPECT_EQ(ChineseScriptConverter::toTraditional(u"简体中文，测试。abc"_s), u"簡體中文，測試。abc"_s);
  EXPECT_EQ(ChineseScriptConverter::toSimplified(u"簡體中文，測試。abc"_s), u"简体中文，测试。abc"_s);
  EXPECT_EQ(ChineseScriptConverter::toSimplified(QString()), QString());
}

// Runs conversion and character counting on eight threads at once, to catch state shared between
// them that would spoil a result.
TEST(ChineseScriptConverter, EachThreadUsesItsOwnTransliterator) {
  std::vector<std::thread> threads;
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. Each
    // thread writes only its own element of ok, so no lock is needed.
    threads.emplace_back([&ok, t] {
      for (int i = 0; i < 200; ++i) {
        if (ChineseScriptConverter::toSimplified(u"這是測試"_s) == u"这是测试"_s && characterCount(u"e\u0301你"_s) == 2)
          ++ok[t];
      }
    });
  }
  // All threads are joined before ok is read, which makes their writes visible here.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 200) << t;
}

}  // namespace
}  // namespace vorlane
