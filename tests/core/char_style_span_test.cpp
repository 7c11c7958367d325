// Keeping per-character styles valid through clipping, edits, cuts, style
// changes and the display form of a line.

#include "core/char_style_span.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <optional>
#include <vector>

namespace vorlane {
using namespace Qt::StringLiterals;
namespace {

using Color = FCPXMLGenerator::FontColor;
using Spans = std::vector<CharStyleSpan>;

const Color red(1, 0, 0, 1);
const Color blue(0, 0, 1, 1);

// Leaves the size scale unset, so the span carries a colour and no other attribute.
CharStyleSpan colored(int offset, int length, const Color& c) { return CharStyleSpan(offset, length, std::nullopt, c); }
CharStyleSpan scaled(int offset, int length, double s) { return CharStyleSpan(offset, length, s); }

// "Not given" for every attribute of applying, so a case names only what changes.
struct Changes {
  // An attribute can be in three states here: an empty Change leaves it as it is, a Change holding
  // an empty optional removes it, and a Change holding a value sets it.
  CharStyleSpan::Change<double> sizeScale = std::nullopt;
  CharStyleSpan::Change<Color> color = std::nullopt;
  CharStyleSpan::Change<QString> fontName = std::nullopt;
  CharStyleSpan::Change<Color> strokeColor = std::nullopt;
  CharStyleSpan::Change<Color> glowColor = std::nullopt;
};

// Hands the fields over in the order applying takes them. The field order of Changes matters too,
// since removeAll below fills it by position.
Spans apply(const Spans& spans, int offset, int length, const Changes& c, int textLength) {
  return CharStyleSpan::applying(spans, offset, length, c.sizeScale, c.color, c.fontName, c.strokeColor, c.glowColor,
                                 textLength);
}

TEST(CharStyleSpanClamped, ClipsToTheTextAndDropsStylelessSpans) {
  // Six spans against a text of five characters: (3, 10) is cut to (3, 2), (5, 2) starts at the
  // end and goes, (-2, 4) loses its two characters before the text and becomes (0, 2), and the
  // style-less, zero-length and negative-length ones go. The survivors stay in input order, not
  // sorted by offset.
  const Spans in{colored(3, 10, red), colored(5, 2, red), colored(-2, 4, red), CharStyleSpan(0, 2),
                 colored(1, 0, red), colored(4, -3, red)};
  EXPECT_EQ(CharStyleSpan::clamped(in, 5), (Spans{colored(3, 2, red), colored(0, 2, red)}));
  EXPECT_TRUE(CharStyleSpan::clamped(in, 0).empty());
  EXPECT_TRUE(CharStyleSpan::clamped(in, -4).empty());
  // Overflowing ends do not wrap around.
  EXPECT_EQ(CharStyleSpan::clamped({colored(2, INT_MAX, red)}, 5), (Spans{colored(2, 3, red)}));
}

TEST(CharStyleSpanApplying, SplitsAndMergesIntoANormalArray) {
  const Changes setRed{.color = red};
  const Spans first = apply({}, 0, 3, setRed, 5);
  EXPECT_EQ(first, (Spans{colored(0, 3, red)}));

  // Red covers 0 to 2 and the scale is set on 1 to 3, so the result has three runs: 0 with red, 1
  // to 2 with both, 3 with the scale alone. Setting one attribute leaves the others of the covered
  // characters in place.
  const Spans second = apply(first, 1, 3, {.sizeScale = 1.5}, 5);
  EXPECT_EQ(second,
            (Spans{colored(0, 1, red), CharStyleSpan(1, 2, 1.5, red), scaled(3, 1, 1.5)}));

  // Removing every attribute over the middle splits the span.
  const Changes removeAll{std::optional<double>(), std::optional<Color>(), std::optional<QString>(),
                          std::optional<Color>(), std::optional<Color>()};
  // Clearing characters 1 and 2 of a run over 0 to 4 leaves 0 and 3 to 4; the cleared part yields
  // no span at all rather than one without a style.
  EXPECT_EQ(apply({colored(0, 5, red)}, 1, 2, removeAll, 5), (Spans{colored(0, 1, red), colored(3, 2, red)}));
  // Given as absent removes only that attribute.
  EXPECT_EQ(apply({CharStyleSpan(0, 2, 2.0, red)}, 0, 2, {.color = std::optional<Color>()}, 4), (Spans{scaled(0, 2, 2)}));

  // The same colour next to a span of that colour merges.
  EXPECT_EQ(apply({colored(0, 2, red)}, 2, 2, setRed, 6), (Spans{colored(0, 4, red)}));
  // A colour differing only in alpha is a different style.
  EXPECT_EQ(apply({colored(0, 2, red)}, 2, 2, {.color = Color(1, 0, 0, 0.5)}, 6),
            (Spans{colored(0, 2, red), colored(2, 2, Color(1, 0, 0, 0.5))}));
}

TEST(CharStyleSpanApplying, LaterOverlappingSpanWinsForAllAttributes) {
  // Both spans cover characters 2 and 3. The later one replaces the whole style there, so red ends
  // at 1. The two calls set values those characters already have, red at 0 and scale 2.0 at 5,
  // which leaves the clean-up of the overlap as the one visible effect.
  const Spans overlapping{colored(0, 4, red), CharStyleSpan(2, 4, 2.0, blue)};
  const Spans expected{colored(0, 2, red), CharStyleSpan(2, 4, 2.0, blue)};
  EXPECT_EQ(apply(overlapping, 0, 1, {.color = red}, 6), expected);
  EXPECT_EQ(apply(overlapping, 5, 1, {.sizeScale = 2.0}, 6), expected);
}

TEST(CharStyleSpanApplying, EmptyOrOutsideRangesReturnTheInputUnchanged) {
  const Spans in{colored(-1, 3, red), colored(4, 9, blue)};  // deliberately not normal
  // None of these ranges touches a character of the text: zero length, negative length, a start at
  // the end, a start past it, a range ending before 0, and a text without characters. The input
  // then comes back as it was, without even being clamped or merged.
  struct Case {
    int offset, length, textLength;
  } cases[] = {{0, 0, 5}, {1, -2, 5}, {5, 1, 5}, {9, 3, 5}, {-5, 3, 5}, {0, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "," << c.length << "," << c.textLength);
    EXPECT_EQ(apply(in, c.offset, c.length, {.color = red}, c.textLength), in);
  }
  // A negative start reaching into the text is clipped to 0.
  EXPECT_EQ(apply({}, -2, 4, {.color = red}, 5), (Spans{colored(0, 2, red)}));
  // 3 + INT_MAX does not fit an int, so the end has to be clipped without forming that sum; two
  // characters remain.
  EXPECT_EQ(apply({}, 3, INT_MAX, {.color = red}, 5), (Spans{colored(3, 2, red)}));
}

// What from and to share at their start and end keeps its styling, and the stretch between them is
// what changed. For "abcd" to "aXd" the shared parts are "a" and "d": the new X has no style, and
// d moves from 3 to 2 with its red. Offsets count whole grapheme clusters, so in the emoji row b
// stands at 2 before the edit and at 3 after it, though the emoji takes several UTF-16 units.
TEST(CharStyleSpanAdjusting, CarriesSpansAcrossEdits) {
  struct Case {
    const char* name;
    Spans spans;
    QString from, to;
    Spans expected;
  } cases[] = {
      {"comma typed inside a run splits it", {colored(0, 4, red)}, u"你好世界"_s, u"你好，世界"_s,
       {colored(0, 2, red), colored(3, 2, red)}},
      {"deleting inside a run re-joins it", {colored(0, 5, red)}, u"你好，世界"_s, u"你好世界"_s,
       {colored(0, 4, red)}},
      {"leading spaces trimmed shift left", {colored(0, 3, red), colored(3, 1, blue)}, u"  你好"_s, u"你好"_s,
       {colored(0, 1, red), colored(1, 1, blue)}},
      {"trailing newline trimmed", {colored(1, 3, red)}, u"你好\n"_s, u"你好"_s, {colored(1, 1, red)}},
      {"span wholly in removed lead is dropped", {colored(0, 2, red)}, u"  你好"_s, u"你好"_s, {}},
      {"replacement drops the replaced styling", {colored(0, 4, red)}, u"abcd"_s, u"aXd"_s,
       {colored(0, 1, red), colored(2, 1, red)}},
      {"text appended after a run", {colored(0, 2, red)}, u"ab"_s, u"abcd"_s, {colored(0, 2, red)}},
      {"text prepended shifts the run", {colored(0, 2, red)}, u"ab"_s, u"xyab"_s, {colored(2, 2, red)}},
      {"repeated characters: prefix and suffix do not overlap", {colored(0, 3, red)}, u"aaa"_s, u"aa"_s,
       {colored(0, 2, red)}},
      {"different attributes stay apart", {colored(0, 2, red), colored(3, 2, blue)}, u"ab,cd"_s, u"abcd"_s,
       {colored(0, 2, red), colored(2, 2, blue)}},
      {"everything deleted", {colored(0, 2, red)}, u"ab"_s, QString(), {}},
      {"emoji counts as one character", {colored(2, 1, red)}, u"a👍🏽b"_s, u"a👍🏽xb"_s, {colored(3, 1, red)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharStyleSpan::adjusting(c.spans, c.from, c.to), c.expected);
  }
}

TEST(CharStyleSpanAdjusting, IdenticalTextOrNoSpansReturnsTheInputAsItWas) {
  // Clamping to three characters would drop both spans, one for lying past the text and one for
  // having no style. Getting them back shows that equal texts skip all clean-up.
  const Spans outside{colored(10, 5, red), CharStyleSpan(0, 1)};
  EXPECT_EQ(CharStyleSpan::adjusting(outside, u"abc"_s, u"abc"_s), outside);
  EXPECT_TRUE(CharStyleSpan::adjusting({}, u"abc"_s, u"x"_s).empty());
}

TEST(CharStyleSpanSlice, RebasesTheSpansInsideTheRange) {
  // The last two arguments are a start and an exclusive end, not a length. The span over 0 to 3
  // meets the range 2 to 4 in two characters, and its offset is then counted from the start of the
  // range.
  EXPECT_EQ(CharStyleSpan::slice({colored(0, 4, red)}, 2, 5), (Spans{colored(0, 2, red)}));
  EXPECT_TRUE(CharStyleSpan::slice({colored(4, 2, red)}, 0, 3).empty());
  EXPECT_TRUE(CharStyleSpan::slice({colored(0, 4, red)}, 3, 1).empty());
  // Style-less spans are kept; order is preserved.
  EXPECT_EQ(CharStyleSpan::slice({colored(5, 3, red), CharStyleSpan(1, 5)}, 2, 7),
            (Spans{colored(3, 2, red), CharStyleSpan(0, 4)}));
  // A negative start is clipped, not used to shift the spans.
  EXPECT_EQ(CharStyleSpan::slice({colored(1, 2, red)}, -3, 5), (Spans{colored(1, 2, red)}));
}

TEST(CharStyleSpanStyleAt, FirstCoveringSpanWins) {
  // The spans overlap at 2 and 3, and the first one wins, whereas applying lets the later one win;
  // the two agree once the spans no longer overlap. The covering span is returned whole, not cut
  // to the position asked for, and its end is exclusive, so 4 has no style.
  const Spans spans{colored(0, 4, red), colored(2, 2, blue)};
  EXPECT_EQ(CharStyleSpan::styleAt(spans, 3), colored(0, 4, red));
  EXPECT_EQ(CharStyleSpan::styleAt({colored(0, 2, red), colored(2, 2, blue)}, 2), colored(2, 2, blue));
  EXPECT_FALSE(CharStyleSpan::styleAt(spans, 4));
  EXPECT_FALSE(CharStyleSpan::styleAt(spans, -1));
  EXPECT_FALSE(CharStyleSpan::styleAt({}, 0));
}

TEST(CharStyleSpanDisplayMapping, MapsDisplayCharactersToStoredPositions) {
  using M = std::vector<std::optional<int>>;
  const std::optional<int> none;
  struct Case {
    const char* name;
    QString original, display;
    // One entry per display character: its position in the stored text, or none if it has no
    // counterpart. In "a \t b" the b stands at 4 after three whitespace characters. In "a123b"
    // three other characters come before the b and it is still found; in "a12345b" there are five,
    // which is too far. The accented e in the last row is one character, so x is at 2.
    M expected;
  } cases[] = {
      {"space became a line break", u"你好 世界"_s, u"你好\n世界"_s, {0, 1, none, 3, 4}},
      {"comma became a space", u"你好，世界"_s, u"你好 世界"_s, {0, 1, none, 3, 4}},
      {"inserted line break keeps the cursor", u"你好世界"_s, u"你好\n世界"_s, {0, 1, none, 2, 3}},
      {"whitespace skipped to the match", u"a \t b"_s, u"ab"_s, {0, 4}},
      {"trailing punctuation dropped", u"你好。"_s, u"你好"_s, {0, 1}},
      {"look-ahead of at most four", u"a12345b"_s, u"ab"_s, {0, none}},
      {"look-ahead finds within four", u"a123b"_s, u"ab"_s, {0, 4}},
      {"display longer than stored", u"ab"_s, u"abc"_s, {0, 1, none}},
      {"empty stored text", QString(), u"ab"_s, {none, none}},
      {"grapheme clusters", u"e\u0301 x"_s, u"e\u0301\nx"_s, {0, none, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharStyleSpan::displayMapping(c.original, c.display), c.expected);
  }
}

// Decoding accepts any int offset and length, so stored items may reach far
// past any text; every operation must stay in range (no overflow, no
// allocation by length) and return spans inside the text.
TEST(CharStyleSpanStoredExtremes, EveryOperationStaysInsideTheText) {
  Spans stored;
  // The items cover an end that overflows, an end exactly at INT_MAX, a start far past the text, a
  // range wholly before it, and a negative length.
  for (const char* item : {R"({"offset":1,"length":2147483647})", R"({"offset":0,"length":2147483647})",
                           R"({"offset":2147483647,"length":2147483647})",
                           R"({"offset":-2147483648,"length":2147483647})", R"({"offset":3,"length":-2147483648})"}) {
    nlohmann::json j = nlohmann::json::parse(item);
    // The colour keeps the items from being style-less. Those are dropped by clamped, and the
    // checks below would then pass over empty results.
    j["color"] = {{"red", 1}, {"green", 0}, {"blue", 0}, {"alpha", 1}};
    stored.push_back(j.get<CharStyleSpan>());
  }
  // The end is summed as long long because offset + length may not fit an int, and a wrapped sum
  // would pass as small.
  auto expectInside = [](const Spans& spans, long long textLength) {
    for (const CharStyleSpan& s : spans) {
      EXPECT_GE(s.offset, 0);
      EXPECT_GT(s.length, 0);
      EXPECT_LE(static_cast<long long>(s.offset) + s.length, textLength);
    }
  };
  // No text here has surrogate pairs or combining marks, so size() equals the number of characters
  // and can serve as the bound for offsets.
  const QString texts[] = {u"你好世界"_s, u"  你好世界"_s, u"你好，世界"_s, u"你世界"_s, u"ab"_s, QString()};
  for (size_t k = 0; k < stored.size(); ++k) {
    SCOPED_TRACE(k);
    const Spans one{stored[k]};
    for (const QString& from : texts)
      for (const QString& to : texts) {
        // Equal texts return the spans untouched, so a stored item reaching past the text would
        // rightly fail expectInside.
        if (from == to) continue;
        SCOPED_TRACE((from + u" → "_s + to).toStdString());
        expectInside(CharStyleSpan::adjusting(one, from, to), to.size());
        // A red neighbour at 0 gives the stored item something to merge with: the item starting at
        // 1 follows it directly and has the same colour.
        expectInside(CharStyleSpan::adjusting({colored(0, 1, red), stored[k]}, from, to), to.size());
      }
    expectInside(CharStyleSpan::clamped(one, 4), 4);
    expectInside(CharStyleSpan::slice(one, 0, 4), 4);
    // The cost of applying follows the spans, not the lengths they claim.
    expectInside(apply(one, 0, INT_MAX, {.sizeScale = 2.0}, 4), 4);
    expectInside(apply(one, 1, 2, {.color = blue}, INT_MAX), INT_MAX);
  }
  // Two neighbouring runs of one colour re-joined by a deletion: the joined
  // run's length does not wrap around.
  EXPECT_EQ(CharStyleSpan::adjusting({colored(0, 2, red), colored(2, INT_MAX, red)}, u"abcd"_s, u"abd"_s),
            (Spans{colored(0, 3, red)}));
  // The span starts past both texts, so nothing of it is left to shift.
  EXPECT_EQ(CharStyleSpan::adjusting({colored(INT_MAX, INT_MAX, red)}, u"ab"_s, u"abc"_s), Spans{});
  // Blue takes character 0. The red run starts at 1 and is cut to INT_MAX - 1 characters, so that
  // it ends exactly at the text length INT_MAX.
  EXPECT_EQ(apply({colored(1, INT_MAX, red)}, 0, 1, {.color = blue}, INT_MAX),
            (Spans{colored(0, 1, blue), colored(1, INT_MAX - 1, red)}));
}

TEST(CharStyleSpanEquality, ComparesEverything) {
  EXPECT_EQ(CharStyleSpan(1, 2, 1.5, red, u"F"_s), CharStyleSpan(1, 2, 1.5, red, u"F"_s));
  EXPECT_NE(colored(1, 2, red), colored(1, 2, Color(1, 0, 0, 0.9)));
  EXPECT_NE(CharStyleSpan(1, 2), CharStyleSpan(1, 2, std::nullopt, std::nullopt, u""_s));
  EXPECT_NE(CharStyleSpan(1, 2), CharStyleSpan(1, 3));
}

}  // namespace
}  // namespace vorlane
