// The FCPXML generator value and the passes that prepare its title timeline.

#include "core/subtitle_item.h"
#include "export/fcpxml_cue_timeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using G = FCPXMLGenerator;
using FR = G::FrameRate;
using Spans = std::vector<std::pair<std::int64_t, std::int64_t>>;

G generator(G::Mode mode = G::Mode::zh, FR rate = FR::integer(25)) {
  return G(mode, std::move(rate), 1920, 1080, G::Style(), u"项目"_s);
}

G::Cue cue(std::int64_t sf, std::int64_t ef, QString zh = u"字幕"_s, QString en = {}) {
  G::Cue c;
  c.sf = sf;
  c.ef = ef;
  c.zh = std::move(zh);
  c.en = std::move(en);
  return c;
}

Spans spansOf(const std::vector<G::Cue>& cues) {
  Spans out;
  for (const G::Cue& c : cues) out.emplace_back(c.sf, c.ef);
  return out;
}

// The default position depends on the mode, -520 against -460, until the style sets one. A maxW of
// 0 counts as set and is not replaced by the derived 1651.
TEST(FCPXMLGenerator, DerivedValuesFramesAndTimeNotation) {
  G g = generator();
  EXPECT_EQ(g.effectivePosY(), -520);
  EXPECT_EQ(generator(G::Mode::bilingual).effectivePosY(), -460);
  EXPECT_EQ(g.effectiveMaxWidth(), 1651);
  g.style.posY = -300;
  g.style.maxW = 0;
  EXPECT_EQ(g.effectivePosY(), -300);
  EXPECT_EQ(g.effectiveMaxWidth(), 0);

  EXPECT_EQ(g.frames(0.02), 0);  // 0.5 frame rounds to even
  EXPECT_EQ(g.frames(0.06), 2);  // 1.5 frames
  EXPECT_EQ(g.frames(-0.2), -5);
  // NaN and values too large for 64 bits give frame 0, because converting them to an integer
  // directly would be undefined.
  EXPECT_EQ(g.frames(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(g.frames(1e300), 0);

  // 50 frames of 100/2500 s are written as 5000/2500s. The fraction is not reduced, so the
  // denominator is the same for each time of a rate, even for frame 0.
  EXPECT_EQ(g.fcpxmlRationalTime(50), u"5000/2500s"_s);
  EXPECT_EQ(g.fcpxmlRationalTime(0), u"0/2500s"_s);
  EXPECT_EQ(g.fcpxmlRationalTime(-3), u"-300/2500s"_s);
  EXPECT_EQ(generator(G::Mode::zh, FR::ntsc23_976()).fcpxmlRationalTime(1), u"1001/24000s"_s);
  // Beyond 64 bits the product saturates instead of wrapping around.
  EXPECT_EQ(g.fcpxmlRationalTime(std::numeric_limits<std::int64_t>::max() / 10),
            u"9223372036854775807/2500s"_s);
}

// Each expected gap is the smallest whole number of frames lasting at least 0.08 s: 2 frames at 25
// fps, but 2.4 rounded up to 3 at 30 fps and 4.8 rounded up to 5 at 60 fps. Without the paste
// anchor there is no gap.
TEST(FCPXMLGenerator, AnchorGapFramesPerRate) {
  struct Case {
    FR rate;
    std::int64_t gap;
  };
  const Case cases[] = {{FR::ntsc23_976(), 2}, {FR::integer(24), 2}, {FR::integer(25), 2},
                        {FR::ntsc29_97(), 3},  {FR::integer(30), 3}, {FR::integer(50), 4},
                        {FR::ntsc59_94(), 5},  {FR::integer(60), 5}};
  for (const Case& c : cases) {
    G g = generator(G::Mode::zh, c.rate);
    EXPECT_EQ(g.anchorGapFrames(), 0) << c.rate.label.toStdString();
    g.includesPasteAnchor = true;
    EXPECT_EQ(g.anchorGapFrames(), c.gap) << c.rate.label.toStdString();
  }
}

// Attributes need their double quotes escaped and text does not. The apostrophe stays in both,
// which is allowed because the attributes are written in double quotes.
TEST(FCPXMLGenerator, Escaping) {
  EXPECT_EQ(G::attributeEscaped(u"A&B \"x\" <y> 'z'"_s), u"A&amp;B &quot;x&quot; &lt;y&gt; 'z'"_s);
  EXPECT_EQ(G::textEscaped(u"A&B \"x\" <y>\n"_s), u"A&amp;B \"x\" &lt;y&gt;\n"_s);
  // Characters XML cannot hold are dropped; tab, line feed and emoji stay.
  EXPECT_EQ(G::textEscaped(u"a\u000Bb\u0000c\uFFFEd\t\n😀"_s), u"abcd\t\n😀"_s);
  // Half a surrogate pair alone is no character and is dropped, while the emoji above, a complete
  // pair, is kept.
  EXPECT_EQ(G::attributeEscaped(u"x"_s + QChar(0xD800) + u"y"_s), u"xy"_s);
}

// Ten characters over 100 frames give ten frames each, so pieces of 4, 4 and 2 characters take 40,
// 40 and 20. With 7 frames for three characters the fraction is dropped, giving 2 and 2, and the
// last piece runs on to the end at 17, so no frame is lost.
TEST(FCPXMLCueTimeline, DividedCueSharesFramesByCharacters) {
  EXPECT_EQ(spansOf(dividedCue(cue(100, 200, u"一二三四五六七八九十"_s), {u"一二三四"_s, u"五六七八"_s, u"九十"_s})),
            (Spans{{100, 140}, {140, 180}, {180, 200}}));
  EXPECT_EQ(spansOf(dividedCue(cue(10, 17, u"一二三"_s), {u"一"_s, u"二"_s, u"三"_s})),
            (Spans{{10, 12}, {12, 14}, {14, 17}}));

  // A trimmed piece is found in the text, so its styles stay on its characters;
  // a piece not found takes them from the search position.
  G::Cue styled = cue(0, 10, u"一二  三四"_s);
  // The two spaces count, so 三 is at 4 and 四 at 5. The piece 三四 is found at 4, which turns the
  // span start 5 into 1 within that piece.
  styled.chars = {CharStyleSpan(5, 1, 1.5)};  // on 四
  styled.style = G::Style();
  const auto found = dividedCue(styled, {u"一二"_s, u"三四"_s});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0].chars.empty());
  EXPECT_EQ(found[1].chars, std::vector<CharStyleSpan>{CharStyleSpan(1, 1, 1.5)});
  EXPECT_EQ(found[1].zh, u"三四"_s);
  EXPECT_TRUE(found[1].style.has_value());
  // 一 is found at 0 and moves the search to 1. XY is not in the text, so it takes the two
  // characters from there, which carry no style.
  const auto lost = dividedCue(styled, {u"一"_s, u"XY"_s, u"四"_s});
  EXPECT_TRUE(lost[1].chars.empty());  // slice 1..3
  EXPECT_EQ(lost[2].chars, std::vector<CharStyleSpan>{CharStyleSpan(0, 1, 1.5)});  // 四 found at 5
}

TEST(FCPXMLCueTimeline, ChineseLinesBelowOneScreenLineAreDividedBilingualNever) {
  G g = generator();
  g.style.maxW = 0;  // every character overflows: cut at word boundaries
  const auto zh = prepareCueTimeline(g, {cue(0, 100, u"今天天气很好"_s, u"Nice day"_s)});
  // The number of pieces depends on where the word boundaries fall, so the test asks for at least
  // two and then checks what holds for any cut: the outer ends stay, each piece starts where the
  // last one ended, and the joined text is the original.
  ASSERT_GE(zh.mainCues.size(), 2u);
  EXPECT_EQ(zh.mainCues.front().sf, 0);
  EXPECT_EQ(zh.mainCues.back().ef, 100);
  QString joined;
  for (std::size_t i = 0; i < zh.mainCues.size(); ++i) {
    joined += zh.mainCues[i].zh;
    EXPECT_TRUE(zh.mainCues[i].en.isEmpty());
    if (i > 0) EXPECT_EQ(zh.mainCues[i].sf, zh.mainCues[i - 1].ef);
  }
  EXPECT_EQ(joined, u"今天天气很好"_s);

  G b = generator(G::Mode::bilingual);
  b.style.maxW = 0;
  const auto bi = prepareCueTimeline(b, {cue(0, 100, u"今天天气很好"_s, u"Nice day"_s)});
  // The same width of 0 leaves the bilingual cue whole, so the two languages stay together.
  ASSERT_EQ(bi.mainCues.size(), 1u);
  EXPECT_EQ(bi.mainCues[0].en, u"Nice day"_s);

  // A line that wraps within one title stays one cue, its text unwrapped.
  const auto kept = prepareCueTimeline(generator(), {cue(0, 100, QString(40, u'字'), u"x"_s)});
  ASSERT_EQ(kept.mainCues.size(), 1u);
  EXPECT_EQ(kept.mainCues[0].zh, QString(40, u'字'));
  EXPECT_TRUE(kept.mainCues[0].en.isEmpty());
}

// Bilingual mode is used because its cues are never divided by width, so the spans show only the
// repair of starts and ends.
TEST(FCPXMLCueTimeline, StartRepairAndEndLimiting) {
  struct Case {
    const char* name;
    bool anchor;
    std::vector<G::Cue> cues;
    Spans expected;
  };
  // Equal starts are pushed apart by one frame each, to 10, 11 and 12, and each end is then cut to
  // the next start. With the anchor a cue ends two frames earlier at 25 fps: 100 - 2 = 98. When
  // the next cue starts at frame 1 that would be -1, so the minimum length of one frame wins and
  // the cue is {0, 1}. Ends are only cut, never extended, so {0, 50} before 100 stays.
  const Case cases[] = {
      {"equal starts", false, {cue(10, 20), cue(10, 20), cue(10, 20)}, {{10, 11}, {11, 12}, {12, 20}}},
      {"negative start", false, {cue(-5, 3)}, {{0, 3}}},
      {"end before start", false, {cue(50, 40)}, {{50, 51}}},
      {"overlap without the anchor", false, {cue(0, 120), cue(100, 150)}, {{0, 100}, {100, 150}}},
      {"overlap with the anchor", true, {cue(0, 120), cue(100, 150)}, {{0, 98}, {100, 150}}},
      {"next at frame 1 with the anchor", true, {cue(0, 120), cue(1, 150)}, {{0, 1}, {1, 150}}},
      {"a gap wider than the spacing stays", true, {cue(0, 50), cue(100, 150)}, {{0, 50}, {100, 150}}},
  };
  for (const Case& c : cases) {
    G g = generator(G::Mode::bilingual);
    g.includesPasteAnchor = c.anchor;
    EXPECT_EQ(spansOf(prepareCueTimeline(g, c.cues).mainCues), c.expected) << c.name;
  }
}

TEST(FCPXMLCueTimeline, MissingSecondLanguageAndTotalLength) {
  const G b = generator(G::Mode::bilingual);
  const std::vector<SubtitleItem> items{SubtitleItem(u"一"_s, 0, 1), SubtitleItem(u"二"_s, 1, 2),
                                        SubtitleItem(u"三"_s, 2, 10)};
  EXPECT_EQ(b.generate(items, QStringList{u"One"_s, u" "_s}, u"uid"_s).missingEN, std::vector<int>{3});
  EXPECT_EQ(b.generate(items, std::nullopt, u"uid"_s).missingEN, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(generator().generate(items, std::nullopt, u"uid"_s).missingEN.empty());

  // Two seconds follow the last cue, in whole frames: 250 + 50 at 25 fps, and 250 + 48 at 23.976
  // fps, where two seconds are 47.95 frames. An empty timeline consists of those two seconds
  // alone.
  EXPECT_EQ(prepareCueTimeline(b, {cue(0, 250)}).totalFrames, 300);
  EXPECT_EQ(prepareCueTimeline(b, {}).totalFrames, 50);
  EXPECT_EQ(prepareCueTimeline(generator(G::Mode::zh, FR::ntsc23_976()), {cue(0, 250)}).totalFrames, 298);
  EXPECT_EQ(prepareCueTimeline(generator(G::Mode::zh, FR::ntsc29_97()), {}).totalFrames, 60);
}

TEST(FCPXMLCueTimeline, OverlayLanes) {
  const auto overlay = [](int track, std::int64_t sf, std::int64_t ef, QString zh = u"叠加"_s) {
    G::OverlayCue o;
    o.track = track;
    o.sf = sf;
    o.ef = ef;
    o.zh = std::move(zh);
    return o;
  };
  struct Case {
    const char* name;
    std::vector<G::OverlayCue> overlays;
    std::vector<int> lanes;  // after the one main cue on lane 1
    Spans spans;
  };
  // Lanes are handed out by ascending track. On track 3 the spans 0 to 50 and 20 to 60 overlap, so
  // that track takes lanes 2 and 3 and track 5 moves up to 4; without the overlap track 5 gets
  // lane 3. Tracks 7 and 100 give the same lanes as 3 and 5. A cue starting at 50 can follow one
  // ending at 50 on the same lane, and the start of -5 is raised to 0.
  const Case cases[] = {
      {"two overlapping on 3, one on 5", {overlay(3, 0, 50), overlay(5, 0, 10), overlay(3, 20, 60)}, {1, 2, 3, 4},
       {{0, 10}, {0, 50}, {20, 60}, {0, 10}}},
      {"one on 3, one on 5", {overlay(5, 0, 10), overlay(3, 0, 50)}, {1, 2, 3}, {{0, 10}, {0, 50}, {0, 10}}},
      {"only the order of track values counts", {overlay(100, 0, 10), overlay(7, 0, 50), overlay(7, 20, 60)},
       {1, 2, 3, 4}, {{0, 10}, {0, 50}, {20, 60}, {0, 10}}},
      {"touching cues share a lane, sorted by start", {overlay(3, 50, 60), overlay(3, -5, 50)}, {1, 2, 2},
       {{0, 10}, {0, 50}, {50, 60}}},
      {"blank overlays take no lane", {overlay(3, 0, 50, u" \n "_s), overlay(4, 0, 9)}, {1, 2}, {{0, 10}, {0, 9}}},
      {"an empty overlay end lasts one frame", {overlay(3, 30, 10)}, {1, 2}, {{0, 10}, {30, 31}}},
  };
  for (const Case& c : cases) {
    G g = generator();
    g.overlayCues = c.overlays;
    const auto timeline = prepareCueTimeline(g, {cue(0, 10)});
    EXPECT_EQ(timeline.lanes, c.lanes) << c.name;
    EXPECT_EQ(spansOf(timeline.combined), c.spans) << c.name;
  }

  // Tracks below 2 become 2; the overlay keeps its text, style and spans.
  const G g = generator();
  // At 25 fps the seconds 1 and 2 become frames 25 and 50. The spaces around the text must stay,
  // because the span counts characters from its beginning.
  SubtitleItem item(u" 标题 "_s, 1, 2, G::Style(), true, 0, {CharStyleSpan(0, 1, 2.0)});
  for (const int track : {-4, 0, 1, 2}) {
    item.track = track;
    const G::OverlayCue o = g.overlayCue(item);
    EXPECT_EQ(o.track, 2);
    EXPECT_EQ(o.sf, 25);
    EXPECT_EQ(o.ef, 50);
    EXPECT_EQ(o.zh, u" 标题 "_s);
    EXPECT_TRUE(o.style.has_value());
    EXPECT_EQ(o.chars.size(), 1u);
  }
}

}  // namespace
}  // namespace vorlane
