// JSON forms of the subtitle records: exact key sets, defaults for missing
// keys, clear failures for missing required keys and wrong types.

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"
#include "core/json_coding.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace vorlane {
using namespace Qt::StringLiterals;
namespace {

using nlohmann::json;
using Color = FCPXMLGenerator::FontColor;
using Style = FCPXMLGenerator::Style;

// Returns a sorted set, so comparisons ignore the order of keys. Call it with JSON objects only:
// nlohmann's `key()` throws on the elements of an array.
std::set<std::string> keysOf(const json& j) {
  std::set<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.insert(it.key());
  return keys;
}

// Decoding must fail with a JSONCodingError of the given problem naming path.
template <class T>
void expectDecodeFailure(const json& j, JSONCodingError::Problem problem, const std::string& path) {
  // Only `JSONCodingError` is caught. An exception of another type leaves this helper and fails
  // the whole test, which is how a raw nlohmann error that slipped through the decoder would show
  // up.
  try {
    (void)j.get<T>();
    // `ADD_FAILURE` does not stop the test, so a table that calls this helper still runs its
    // remaining rows.
    ADD_FAILURE() << "decoded without error: " << j.dump();
  } catch (const JSONCodingError& e) {
    EXPECT_EQ(e.problem(), problem) << j.dump();
    EXPECT_EQ(e.path(), path) << j.dump();
    EXPECT_FALSE(e.message().isEmpty());
  }
}

// The usual lane is 2, and `track` is left out only for that value. Lane 0 is therefore written,
// since a reader would otherwise turn the missing key into 2.
TEST(SubtitleItemJSON, WritesOnlyTheKeysThatDifferFromTheUsualValues) {
  Style style;
  style.zhSize = 60;
  struct Case {
    const char* name;
    SubtitleItem item;
    std::set<std::string> keys;
  } cases[] = {
      {"plain main-track line", SubtitleItem(u"你好"_s, 1.5, 2.25), {"end", "start", "text"}},
      {"overlay on lane 2", SubtitleItem(u"a"_s, 0, 1, std::nullopt, true, 2), {"end", "isOverlay", "start", "text"}},
      {"lane 3", SubtitleItem(u"a"_s, 0, 1, std::nullopt, false, 3), {"end", "start", "text", "track"}},
      {"lane 0 is not the default", SubtitleItem(u"a"_s, 0, 1, std::nullopt, false, 0),
       {"end", "start", "text", "track"}},
      {"style and spans", SubtitleItem(u"abc"_s, 0, 1, style, false, 2, {CharStyleSpan(0, 1, 1.5)}),
       {"charStyles", "end", "start", "styleOverride", "text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json j = c.item;
    // Comparing whole sets catches a key written needlessly as well as one left out.
    EXPECT_EQ(keysOf(j), c.keys);
    if (j.contains("isOverlay")) EXPECT_EQ(j["isOverlay"], true);
    if (j.contains("track")) EXPECT_EQ(j["track"], c.item.track);

    // Goes through text rather than straight from the JSON value, so printing and parsing of the
    // numbers and the Chinese text are covered as well.
    const SubtitleItem back = json::parse(j.dump()).get<SubtitleItem>();
    EXPECT_EQ(back.text, c.item.text);
    EXPECT_EQ(back.start, c.item.start);
    EXPECT_EQ(back.end, c.item.end);
    EXPECT_EQ(back.styleOverride, c.item.styleOverride);
    EXPECT_EQ(back.isOverlay, c.item.isOverlay);
    EXPECT_EQ(back.track, c.item.track);
    EXPECT_EQ(back.charStyles, c.item.charStyles);
    // An item that was saved and loaded again must keep its preview key, which also covers the
    // style override and the spans in one check.
    EXPECT_EQ(back.previewKey(), c.item.previewKey());
  }
}

// Three inputs must decode alike: optional keys absent, optional keys present as null, and an
// unknown key next to the required ones. The last one means a record with extra keys is still
// readable.
TEST(SubtitleItemJSON, MissingOrNullOptionalKeysTakeTheirDefaults) {
  for (const char* text : {R"({"text":"x","start":0,"end":1})",
                           R"({"text":"x","start":0,"end":1,"track":null,"isOverlay":null,"charStyles":null,"styleOverride":null})",
                           R"({"text":"x","start":0,"end":1,"somethingNew":[1,2]})"}) {
    SCOPED_TRACE(text);
    const SubtitleItem item = json::parse(text).get<SubtitleItem>();
    EXPECT_EQ(item.track, 2);
    EXPECT_FALSE(item.isOverlay);
    EXPECT_TRUE(item.charStyles.empty());
    EXPECT_FALSE(item.styleOverride.has_value());
  }
}

// Paths join members with dots and list positions with zero-based brackets, so a second span
// without a length is reported as `charStyles[1].length`. A fault in the outermost value has an
// empty path. Null in a required key counts as a missing key, not as a wrong type.
TEST(SubtitleItemJSON, RequiredKeysAndTypesAreEnforcedWithThePathOfTheFault) {
  using P = JSONCodingError::Problem;
  struct Case {
    const char* json;
    P problem;
    const char* path;
  } cases[] = {
      {R"({"start":0,"end":1})", P::keyNotFound, "text"},
      {R"({"text":null,"start":0,"end":1})", P::keyNotFound, "text"},
      {R"({"text":"x","end":1})", P::keyNotFound, "start"},
      {R"({"text":"x","start":0})", P::keyNotFound, "end"},
      {R"({"text":"x","start":"0","end":1})", P::typeMismatch, "start"},
      {R"({"text":1,"start":0,"end":1})", P::typeMismatch, "text"},
      {R"({"text":"x","start":0,"end":1,"track":"3"})", P::typeMismatch, "track"},
      {R"({"text":"x","start":0,"end":1,"track":2.5})", P::typeMismatch, "track"},
      {R"({"text":"x","start":0,"end":1,"isOverlay":1})", P::typeMismatch, "isOverlay"},
      {R"({"text":"x","start":0,"end":1,"charStyles":{}})", P::typeMismatch, "charStyles"},
      {R"({"text":"x","start":0,"end":1,"charStyles":[{"offset":0,"length":1},{"offset":1}]})", P::keyNotFound,
       "charStyles[1].length"},
      {R"({"text":"x","start":0,"end":1,"charStyles":[{"offset":0,"length":1,"color":{"red":1,"green":1,"blue":1}}]})",
       P::keyNotFound, "charStyles[0].color.alpha"},
      {R"({"text":"x","start":0,"end":1,"styleOverride":{"zhSize":"55"}})", P::typeMismatch, "styleOverride.zhSize"},
      {R"([1,2])", P::typeMismatch, ""},
  };
  for (const Case& c : cases) expectDecodeFailure<SubtitleItem>(json::parse(c.json), c.problem, c.path);
}

// Whether a track is acceptable depends on its value and not on how JSON spells it: 3.0 decodes to
// 3, while 2.5 is a type mismatch.
TEST(SubtitleItemJSON, WholeNumberTrackWrittenAsFloatIsAccepted) {
  EXPECT_EQ(json::parse(R"({"text":"x","start":0,"end":1,"track":3.0})").get<SubtitleItem>().track, 3);
}

// nlohmann's `dump` prints NaN and infinity as null, and the decoder reads null as a missing key.
// Without a refusal at encoding time, a bad `start` would be saved quietly and surface only when
// the record is loaded.
TEST(RecordJSON, NonFiniteNumbersAreRefusedInsteadOfWrittenAsNull) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Takes the encoding step as a callable so that it runs inside the `try`. The conversion to
  // `json` has to throw by itself; nothing here calls `dump`.
  auto expectRefused = [](auto&& encode, const std::string& path) {
    try {
      encode();
      ADD_FAILURE() << "encoded " << path;
    } catch (const JSONCodingError& e) {
      EXPECT_EQ(e.problem(), JSONCodingError::Problem::nonFiniteNumber);
      EXPECT_EQ(e.path(), path);
    }
  };
  expectRefused([&] { json j = SubtitleItem(u"x"_s, nan, 1); }, "start");
  expectRefused([&] { json j = SubtitleItem(u"x"_s, 0, inf); }, "end");
  expectRefused([&] { json j = SubtitleItem(u"x"_s, 0, -inf); }, "end");
  expectRefused([&] { json j = TimedWord(u"x"_s, 0, 1, nan); }, "confidence");
  expectRefused([&] { json j = TimedWord(u"x"_s, -inf, 1); }, "start");
  expectRefused(
      [&] {
        // The first span is valid, so the index 1 in the expected path shows that the position of
        // the faulty span is reported and not just the list.
        json j = SubtitleItem(u"ab"_s, 0, 1, std::nullopt, false, 2,
                              {CharStyleSpan(0, 1), CharStyleSpan(1, 1, std::nullopt, Color(nan, 0, 0, 1))});
      },
      "charStyles[1].color.red");
  // The fault sits two levels down, so the path has to be extended at each level: the item adds
  // `styleOverride`, the style adds `glowColor`, and the colour adds `alpha`.
  Style style;
  style.glowColor.alpha = inf;
  expectRefused([&] { json j = SubtitleItem(u"x"_s, 0, 1, style); }, "styleOverride.glowColor.alpha");
}

// A word without a confidence leaves the key out instead of writing null, yet null is accepted on
// reading and gives the same empty value.
TEST(TimedWordJSON, ConfidenceOnlyWhenPresentAndRequiredKeysEnforced) {
  const json without = TimedWord(u"好"_s, 0.5, 0.75);
  EXPECT_EQ(keysOf(without), (std::set<std::string>{"end", "start", "text"}));
  const json with = TimedWord(u"好"_s, 0.5, 0.75, 0.875);
  EXPECT_EQ(with["confidence"], 0.875);

  const TimedWord back = with.get<TimedWord>();
  EXPECT_EQ(back.text, u"好"_s);
  EXPECT_EQ(back.start, 0.5);
  EXPECT_EQ(back.end, 0.75);
  EXPECT_EQ(back.confidence, 0.875);
  EXPECT_FALSE(json::parse(R"({"text":"a","start":0,"end":1,"confidence":null})").get<TimedWord>().confidence);

  expectDecodeFailure<TimedWord>(json::parse(R"({"text":"a","start":0})"), JSONCodingError::Problem::keyNotFound,
                                 "end");
  expectDecodeFailure<TimedWord>(json::parse(R"({"text":"a","start":0,"end":1,"confidence":"high"})"),
                                 JSONCodingError::Problem::typeMismatch, "confidence");
}

TEST(CharStyleSpanJSON, AttributesOnlyWhenPresent) {
  const CharStyleSpan bare(2, 3);
  const json j = bare;
  // Offset and length are written even when no attribute is set; they are what the decoder
  // requires of a span.
  EXPECT_EQ(keysOf(j), (std::set<std::string>{"length", "offset"}));
  EXPECT_EQ(j.get<CharStyleSpan>(), bare);

  const CharStyleSpan full(0, 4, 1.25, Color(1, 0, 0, 0.5), u"Noto Sans CJK SC"_s, Color::black, Color::white);
  const json f = full;
  EXPECT_EQ(keysOf(f), (std::set<std::string>{"color", "fontName", "glowColor", "length", "offset", "sizeScale",
                                              "strokeColor"}));
  EXPECT_EQ(keysOf(f["color"]), (std::set<std::string>{"alpha", "blue", "green", "red"}));
  EXPECT_EQ(json::parse(f.dump()).get<CharStyleSpan>(), full);

  // Null attributes must compare equal to attributes that were never given, so the decoder may not
  // fill in a value such as 0 for `sizeScale`.
  const CharStyleSpan nulls =
      json::parse(R"({"offset":1,"length":2,"sizeScale":null,"color":null,"fontName":null})").get<CharStyleSpan>();
  EXPECT_EQ(nulls, CharStyleSpan(1, 2));
}

TEST(StyleJSON, DefaultStyleHasTwentyKeysAndOptionalsOnlyWhenSet) {
  const json j = Style();
  // Adding a field to the style changes this count and the 23 below; both are exact so that a
  // field forgotten in the encoder, or written when it should be optional, is noticed.
  EXPECT_EQ(j.size(), 20u);
  for (const char* key : {"posX", "posY", "maxW"}) EXPECT_FALSE(j.contains(key)) << key;
  EXPECT_EQ(j.get<Style>(), Style());

  Style placed;
  // Zero is a real position, different from no position. All three optionals are set here, so the
  // size must be 20 + 3 = 23, which fails if `posX` is tested for its value instead of its
  // presence.
  placed.posX = 0;
  placed.posY = -520;
  placed.maxW = 1500;
  const json p = placed;
  EXPECT_EQ(p.size(), 23u);
  EXPECT_EQ(p.get<Style>(), placed);
  EXPECT_NE(placed, Style());
}

// Takes `b` through text and back, then compares the printed forms byte for byte. This needs a
// fixed key order and numbers that survive printing: 0.1 must come back as the same double, or the
// second dump could differ.
TEST(StyleJSON, EqualStylesEncodeToEqualBytes) {
  Style a;
  a.zhFont = u"Noto Serif CJK SC"_s;
  a.glowColor = Color(0.1, 0.2, 0.3, 0.4);
  Style b = json::parse(json(a).dump()).get<Style>();
  EXPECT_EQ(a, b);
  EXPECT_EQ(json(a).dump(), json(b).dump());
}

// Leniency stops at the style's own keys. A style may lack `zhColor` altogether, but a `zhColor`
// that is present needs its four components, so one without alpha fails with the path
// `zhColor.alpha`.
TEST(StyleJSON, MissingKeysKeepTheirDefaultsButWrongTypesFail) {
  // A style stored without some keys (an older project) stays readable.
  const Style partial = json::parse(R"({"zhSize":70,"glowEnabled":true,"maxW":null})").get<Style>();
  Style expected;
  expected.zhSize = 70;
  expected.glowEnabled = true;
  EXPECT_EQ(partial, expected);
  // An empty object is the extreme case: nothing is given, so the result is the default style.
  EXPECT_EQ(json::object().get<Style>(), Style());

  using P = JSONCodingError::Problem;
  expectDecodeFailure<Style>(json::parse(R"({"zhSize":"55"})"), P::typeMismatch, "zhSize");
  expectDecodeFailure<Style>(json::parse(R"({"zhFillEnabled":"yes"})"), P::typeMismatch, "zhFillEnabled");
  // Positions are whole numbers, so -520.5 is refused rather than rounded.
  expectDecodeFailure<Style>(json::parse(R"({"posY":-520.5})"), P::typeMismatch, "posY");
  expectDecodeFailure<Style>(json::parse(R"({"zhColor":[1,1,1,1]})"), P::typeMismatch, "zhColor");
  expectDecodeFailure<Style>(json::parse(R"({"zhColor":{"red":1,"green":1,"blue":1}})"), P::keyNotFound,
                             "zhColor.alpha");
  expectDecodeFailure<Style>(json::parse(R"({"zhFont":5})"), P::typeMismatch, "zhFont");
}

// These values are part of the stored format as well: a key missing from a saved style takes its
// default when read. Changing one here changes how such styles look when they are loaded.
TEST(StyleDefaults, MatchTheApplicationDefaults) {
  const Style s;
  EXPECT_EQ(s.zhFont, u"PingFangSC-Medium"_s);
  EXPECT_EQ(s.enFont, u"InaiMathi"_s);
  EXPECT_EQ(s.zhColor, Color::white);
  EXPECT_EQ(s.enColor, Color::white);
  EXPECT_TRUE(s.zhFillEnabled && s.enFillEnabled);
  EXPECT_FALSE(s.zhStrokeEnabled || s.enStrokeEnabled || s.backgroundEnabled || s.glowEnabled ||
               s.secondLanguageOnTop);
  EXPECT_EQ(s.zhStrokeColor, Color::black);
  EXPECT_EQ(s.enStrokeColor, Color::black);
  EXPECT_EQ(s.strokeWidth, 3);
  EXPECT_EQ(s.backgroundColor, Color(0, 0, 0, 0.56));
  EXPECT_EQ(s.glowColor, Color(0.12, 0.86, 0.96, 0.92));
  EXPECT_EQ(s.glowRadius, 8);
  EXPECT_EQ(s.zhSize, 55);
  EXPECT_EQ(s.enSize, 40);
  EXPECT_EQ(s.fontSpacing, 0);
  // The three are optionals, so the test asks whether a value is present; a position of 0 would
  // fail it.
  EXPECT_FALSE(s.posX || s.posY || s.maxW);
}

TEST(FontColor, FcpxmlStringClampsAndTrimsZeros) {
  struct Case {
    Color color;
    const char* text;
  } cases[] = {
      {Color::white, "1 1 1 1"},
      {Color::clear, "0 0 0 0"},
      {Color(0.12, 0.86, 0.96, 0.92), "0.12 0.86 0.96 0.92"},
      {Color(0, 0, 0, 0.56), "0 0 0 0.56"},
      {Color(1, 0.5, 0.25, 1), "1 0.5 0.25 1"},
      {Color(1.2, -0.1, 0.33333, 1), "1 0 0.3333 1"},
      {Color(0.99999, 0.00001, 0.123456, 0.5), "1 0 0.1235 0.5"},
      {Color(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1), "0 0 0 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.fcpxmlString().toStdString(), c.text);
}

// A colour has no defaults for its parts, unlike a style: each of the four must be present and
// numeric. Unknown keys beside them are ignored.
TEST(FontColorJSON, AllFourComponentsRequired) {
  EXPECT_EQ(json::parse(R"({"red":0.5,"green":0,"blue":1,"alpha":1,"extra":"x"})").get<Color>(), Color(0.5, 0, 1, 1));
  expectDecodeFailure<Color>(json::parse(R"({"red":0.5,"green":0,"alpha":1})"), JSONCodingError::Problem::keyNotFound,
                             "blue");
  expectDecodeFailure<Color>(json::parse(R"({"red":"0.5","green":0,"blue":0,"alpha":1})"),
                             JSONCodingError::Problem::typeMismatch, "red");
}

// `integer` keeps a numerator of 100, while `exact` snaps near the 1001-based rates and otherwise
// reduces to lowest terms. 23.97 and 23.98 lie within 0.007 of 24000/1001 (about 23.976) and snap
// to it; 23.96 is about 0.016 away, so it stays 2396/100, reduced to 599/25. Zero, negative and
// NaN inputs to `exact` become 0.001 frames per second.
TEST(FrameRate, PresetsIntegerAndExact) {
  using FR = FCPXMLGenerator::FrameRate;
  struct Case {
    const char* name;
    FR rate;
    // The fraction is the length of one frame in seconds, not the rate: 100/2500 is 1/25 of a
    // second, and `fps` is the denominator divided by the numerator.
    std::int64_t numerator, denominator;
    double fps;
    // The rate's digits without the decimal point, so 12.5 gives 125 and 0.001 gives 0001. Both
    // 23.97 and 23.98 give 2398, since they end up as the same rate.
    const char* label;
  } cases[] = {
      {"default", FR(), 100, 2500, 25.0, "25"},
      {"integer(25)", FR::integer(25), 100, 2500, 25.0, "25"},
      {"integer(30)", FR::integer(30), 100, 3000, 30.0, "30"},
      {"exact(23.98)", FR::exact(23.98), 1001, 24000, 24000.0 / 1001.0, "2398"},
      {"exact(23.97)", FR::exact(23.97), 1001, 24000, 24000.0 / 1001.0, "2398"},
      {"exact(29.97)", FR::exact(29.97), 1001, 30000, 30000.0 / 1001.0, "2997"},
      {"exact(59.94)", FR::exact(59.94), 1001, 60000, 60000.0 / 1001.0, "5994"},
      {"exact(23.96)", FR::exact(23.96), 25, 599, 23.96, "2396"},
      {"exact(25)", FR::exact(25), 1, 25, 25.0, "25"},
      {"exact(24)", FR::exact(24), 1, 24, 24.0, "24"},
      {"exact(12.5)", FR::exact(12.5), 2, 25, 12.5, "125"},
      {"exact(0)", FR::exact(0), 1000, 1, 0.001, "0001"},
      {"exact(-5)", FR::exact(-5), 1000, 1, 0.001, "0001"},
      {"exact(NaN)", FR::exact(std::numeric_limits<double>::quiet_NaN()), 1000, 1, 0.001, "0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rate.numerator, c.numerator);
    EXPECT_EQ(c.rate.denominator, c.denominator);
    EXPECT_DOUBLE_EQ(c.rate.fps, c.fps);
    EXPECT_EQ(c.rate.label.toStdString(), c.label);
  }
  // `integer` throws on zero, where `exact` falls back to its smallest rate.
  EXPECT_THROW(FR::integer(0), Error);
  // The denominator is the rate times 100, so a tenth of the 64-bit maximum would overflow by a
  // factor of ten. The rate must be refused before that multiplication.
  EXPECT_THROW(FR::integer(std::numeric_limits<std::int64_t>::max() / 10), Error);
}

// Matching is case-sensitive, and an unknown text gives an empty result rather than a default
// mode.
TEST(Mode, RawTextsRoundTrip) {
  EXPECT_EQ(toString(FCPXMLGenerator::Mode::bilingual), u"bilingual"_s);
  EXPECT_EQ(toString(FCPXMLGenerator::Mode::zh), u"zh"_s);
  EXPECT_EQ(modeFromString(u"zh"_s), FCPXMLGenerator::Mode::zh);
  EXPECT_EQ(modeFromString(u"bilingual"_s), FCPXMLGenerator::Mode::bilingual);
  EXPECT_FALSE(modeFromString(u"ZH"_s));
  EXPECT_FALSE(modeFromString(QString()));
}

}  // namespace
}  // namespace vorlane
