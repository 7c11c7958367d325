// Whole FCPXML documents: golden texts for the spine forms, and every
// document well-formed (xmllint) with a structure that reads back.

#include "core/subtitle_item.h"
#include "fcpxml_check.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using G = FCPXMLGenerator;

// Starts the GUI application before a generator exists, so tests that take their generator from
// here need no setup of their own. The fixed 25 fps is why one frame is 100/2500 s in the expected
// texts.
G generator(G::Mode mode = G::Mode::zh) {
  test::ensureGuiApplication();
  return G(mode, G::FrameRate::integer(25), 1920, 1080, G::Style(), u"片名"_s);
}

// The two checks complement each other: xmllint judges only whether the text is well-formed, the
// read-back also nesting, references and frame times. Comparing with an empty string makes a
// failure print the problems found.
void expectValid(const G::Result& result, const G& g) {
  EXPECT_EQ(test::xmllintProblems(result.xml).toStdString(), "");
  EXPECT_EQ(test::fcpxmlProblems(result.xml, g.frameRate).toStdString(), "");
}

// Stops with the resources element still open, so that an asset can follow before project() closes
// it. The uid is inserted as it is and must already be escaped.
std::string head(const QString& uid = u"UID"_s) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.11\">\n  <resources>\n"
         "    <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" width=\"1920\" "
         "height=\"1080\" colorSpace=\"1-1-1 (Rec. 709)\" />\n    <effect id=\"r2\" name=\"Basic Title\" uid=\"" +
         uid.toStdString() + "\" />\n";
}

// The duration belongs to the sequence and is the total length, including the two seconds after
// the last cue. The spine is left open for the caller's elements, and kTail closes what head() and
// this function opened.
std::string project(const std::string& duration) {
  return "  </resources>\n  <library>\n    <event name=\"字幕\">\n      <project name=\"片名\">\n        <sequence "
         "format=\"r1\" tcStart=\"0s\" tcFormat=\"NDF\" duration=\"" +
         duration + "\">\n          <spine>\n";
}

const std::string kTail = "          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n";

// The default-style title element of a text, as FCPXMLTitles pins it.
std::string titleOf(const std::string& text, int index, const std::string& offset, const std::string& duration,
                    int lane = 1, const std::string& position = "0 -520") {
  // The index becomes part of the style id, "ts0a" for the first title, and must match the title's
  // place in the document. The text is inserted twice without escaping, as name and as content, so
  // callers pass plain text only.
  return "              <title ref=\"r2\" lane=\"" + std::to_string(lane) + "\" offset=\"" + offset + "\" name=\"" +
         text + "\" start=\"0s\" duration=\"" + duration +
         "\">\n                <param name=\"Position\" key=\"9999/999166631/999166633/1/100/101\" value=\"" + position +
         "\"/>\n                <text><text-style ref=\"ts" + std::to_string(index) + "a\">" + text +
         "</text-style></text>\n                <text-style-def id=\"ts" + std::to_string(index) +
         "a\"><text-style font=\"PingFangSC-Medium\" fontSize=\"55\" kerning=\"0\" fontColor=\"1 1 1 1\" bold=\"0\" "
         "strokeColor=\"0 0 0 0\" strokeWidth=\"0\" shadowColor=\"0 0 0 0.9\" shadowOffset=\"0 0\" "
         "shadowBlurRadius=\"2\" alignment=\"center\" /></text-style-def>\n              </title>\n";
}

// Without cues the document still has a gap of 50 frames, the two seconds of an empty timeline.
// The anchor is switched on but not written, as there is no title for it to align.
TEST(FCPXMLDocument, EmptyDocument) {
  G g = generator();
  g.includesPasteAnchor = true;
  const G::Result result = g.generate({}, std::nullopt, u"UID"_s, {});
  EXPECT_EQ(result.xml.toStdString(),
            head() + project("5000/2500s") +
                "            <gap name=\"Gap\" offset=\"0s\" start=\"0s\" duration=\"5000/2500s\">\n"
                "            </gap>\n" +
                kTail);
  EXPECT_EQ(result.titleCount, 0);
  expectValid(result, g);
}

// The first line covers frames 25 to 50 but has to end two frames before the next one, at 48, so
// it lasts 23 frames, 2300/2500s. The last line keeps its 25 frames. The total is 75 + 50 = 125
// frames, 12500/2500s.
TEST(FCPXMLDocument, ChineseOnlyWithThePasteAnchor) {
  G g = generator();
  g.includesPasteAnchor = true;
  const std::vector<SubtitleItem> items{SubtitleItem(u"你好"_s, 1.0, 2.0), SubtitleItem(u"再见"_s, 2.0, 3.0)};
  const G::Result result = g.generate(items, QStringList{u"ignored"_s}, u"UID"_s, {});
  const std::string anchor =
      "              <title ref=\"r2\" lane=\"1\" offset=\"0/2500s\" name=\"▶ 对齐点（0秒，随字幕一起复制）\" "
      "start=\"0s\" duration=\"100/2500s\">\n"
      "                <text><text-style ref=\"tsAnchor\">.</text-style></text>\n"
      "                <text-style-def id=\"tsAnchor\"><text-style font=\"Helvetica\" fontSize=\"1\" fontColor=\"0 0 0 "
      "0\" alignment=\"center\" /></text-style-def>\n              </title>\n";
  EXPECT_EQ(result.xml.toStdString(),
            head() + project("12500/2500s") +
                "            <gap name=\"Gap\" offset=\"0s\" start=\"0s\" duration=\"12500/2500s\">\n" + anchor +
                titleOf("你好", 0, "2500/2500s", "2300/2500s") + titleOf("再见", 1, "5000/2500s", "2500/2500s") +
                "            </gap>\n" + kTail);
  // The anchor is a title element but is not counted. The translation passed in is ignored in
  // Chinese mode, so nothing is reported as missing either.
  EXPECT_EQ(result.titleCount, 2);
  EXPECT_TRUE(result.missingEN.empty());
  expectValid(result, g);

  // The anchor needs the gap before the first title: at frame 2 there is none.
  const G::Result early = g.generate({SubtitleItem(u"你好"_s, 0.08, 1.0)}, std::nullopt, u"UID"_s, {});
  EXPECT_EQ(early.xml.indexOf(u"tsAnchor"_s), -1);
  // 0.12 s is frame 3, the first start that leaves room for the anchor's one frame and the two
  // frames of spacing after it.
  EXPECT_NE(g.generate({SubtitleItem(u"你好"_s, 0.12, 1.0)}, std::nullopt, u"UID"_s, {}).xml.indexOf(u"tsAnchor"_s), -1);
}

TEST(FCPXMLDocument, BilingualWithSourceMedia) {
  G g = generator(G::Mode::bilingual);
  g.includesPasteAnchor = true;  // ignored with source media
  // The medium lasts 10 s, 250 frames, and starts at 0 on the timeline. Its channel count of 0
  // must come out as 1 in the asset below.
  g.sourceMedia = G::SourceMedia(u"/tmp/media dir/clip.name.mp4"_s, 10, true, true, 0, 48000, 0, 0);
  const std::vector<SubtitleItem> items{SubtitleItem(u"一"_s, 1.0, 2.0), SubtitleItem(u"二"_s, 10.0, 11.0)};
  const G::Result atZero = g.generate(items, QStringList{u"One"_s}, u"UID"_s, {});
  // Only the last extension is removed from the name, so clip.name stays, and the space in the
  // path becomes %20 in the URL.
  const std::string asset =
      "    <asset id=\"r3\" name=\"clip.name\" start=\"0/2500s\" duration=\"25000/2500s\" hasVideo=\"1\" "
      "format=\"r1\" videoSources=\"1\" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"1\" audioRate=\"48000\">\n"
      "      <media-rep kind=\"original-media\" src=\"file:///tmp/media%20dir/clip.name.mp4\"/>\n    </asset>\n";
  const std::string xml = atZero.xml.toStdString();
  EXPECT_EQ(xml.substr(0, head().size() + asset.size()), head() + asset);
  // The last line ends at frame 275, and two more seconds make 325. The clip covers the first 250,
  // which leaves 75 frames, 7500/2500s, for the trailing gap.
  EXPECT_NE(xml.find(project("32500/2500s")), std::string::npos);
  const auto clip = xml.find(
      "            <asset-clip ref=\"r3\" offset=\"0/2500s\" name=\"clip.name\" start=\"0/2500s\" "
      "duration=\"25000/2500s\" format=\"r1\" tcFormat=\"NDF\" audioRole=\"dialogue\">\n");
  const auto trailing = xml.find("            <gap name=\"Gap\" offset=\"25000/2500s\" start=\"0s\" duration=\"7500/2500s\">\n");
  ASSERT_NE(clip, std::string::npos);
  ASSERT_NE(trailing, std::string::npos);
  EXPECT_EQ(xml.find("<gap name=\"Gap\" offset=\"0s\""), std::string::npos);  // no leading gap
  EXPECT_EQ(xml.find("tsAnchor"), std::string::npos);
  // "一" inside the clip; "二" starts at clipEnd, so in the trailing gap at its start.
  const auto first = xml.find("offset=\"2500/2500s\" name=\"一\"");
  // A title's offset is relative to the element that holds it. The second line starts at frame
  // 250, where the clip has just ended, so it sits at 0 within the trailing gap.
  const auto second = xml.find("offset=\"0/2500s\" name=\"二\"");
  EXPECT_TRUE(clip < first && first < trailing && trailing < second);
  EXPECT_EQ(atZero.missingEN, std::vector<int>{2});
  expectValid(atZero, g);

  // At 2.0 s a leading gap of 50 frames holds what starts before the clip.
  g.sourceMedia->timelineOffset = 2.0;
  const std::string shifted = g.generate(items, QStringList{u"One"_s, u"Two"_s}, u"UID"_s, {}).xml.toStdString();
  const auto leading = shifted.find("            <gap name=\"Gap\" offset=\"0s\" start=\"0s\" duration=\"5000/2500s\">\n");
  const auto shiftedClip = shifted.find("<asset-clip ref=\"r3\" offset=\"5000/2500s\"");
  ASSERT_NE(leading, std::string::npos);
  ASSERT_NE(shiftedClip, std::string::npos);
  EXPECT_TRUE(leading < shifted.find("offset=\"2500/2500s\" name=\"一\"") &&
              shifted.find("offset=\"2500/2500s\" name=\"一\"") < shiftedClip);
  EXPECT_NE(shifted.find("offset=\"20000/2500s\" name=\"二\""), std::string::npos);  // 250 + 0 − 50
  EXPECT_NE(shifted.find("<gap name=\"Gap\" offset=\"30000/2500s\" start=\"0s\" duration=\"2500/2500s\">\n            </gap>"),
            std::string::npos);

  // A 0.01 s medium is one frame long; audio alone writes no video attributes.
  g.sourceMedia = G::SourceMedia(u"/m/a.wav"_s, 0.01, false, true, 2, 0, 0, 0);
  const G::Result tiny = g.generate(items, std::nullopt, u"UID"_s, {});
  EXPECT_NE(tiny.xml.indexOf(u"<asset id=\"r3\" name=\"a\" start=\"0/2500s\" duration=\"100/2500s\" hasAudio=\"1\" "
                             u"audioSources=\"1\" audioChannels=\"2\" audioRate=\"1\">"_s),
            -1);
  EXPECT_NE(tiny.xml.indexOf(u"duration=\"100/2500s\" tcFormat=\"NDF\" audioRole=\"dialogue\">"_s), -1);
  expectValid(tiny, g);
}

// All three lines start at the same frame, so only the lanes order them. The overlays are passed
// with track 4 first, yet track 3 gets lane 2 and comes before it in the document. The blank
// overlay takes no lane and is not counted.
TEST(FCPXMLDocument, OverlaysWithEqualStartsFollowTheMainTitles) {
  G g = generator();
  const std::vector<SubtitleItem> overlays{SubtitleItem(u"叠加甲"_s, 1, 2, std::nullopt, true, 4),
                                           SubtitleItem(u"叠加乙"_s, 1, 2, std::nullopt, true, 3),
                                           SubtitleItem(u"  "_s, 1, 2, std::nullopt, true, 3)};
  const G::Result result = g.generate({SubtitleItem(u"主"_s, 1, 2)}, std::nullopt, u"UID"_s, overlays);
  const std::string xml = result.xml.toStdString();
  const auto main = xml.find("lane=\"1\" offset=\"2500/2500s\" name=\"主\"");
  const auto three = xml.find("lane=\"2\" offset=\"2500/2500s\" name=\"叠加乙\"");
  const auto four = xml.find("lane=\"3\" offset=\"2500/2500s\" name=\"叠加甲\"");
  ASSERT_NE(main, std::string::npos);
  ASSERT_NE(three, std::string::npos);
  ASSERT_NE(four, std::string::npos);
  EXPECT_TRUE(main < three && three < four);
  EXPECT_EQ(result.titleCount, 3);
  expectValid(result, g);

  // Setting the overlay cues and calling the short form gives the same document.
  G preset = g;
  // Converts each item with overlayCue(), so both ways of passing overlays must lead to the same
  // text.
  for (const SubtitleItem& item : overlays) preset.overlayCues.push_back(g.overlayCue(item));
  EXPECT_EQ(preset.generate({SubtitleItem(u"主"_s, 1, 2)}, std::nullopt, u"UID"_s).xml, result.xml);
}

TEST(FCPXMLDocument, HostileInputStillGivesAWellFormedDocument) {
  G g = generator(G::Mode::bilingual);
  g.projectName = u"A&B \"x\" <y>\u000B"_s;
  g.style.zhFont = u"F\"<&"_s;
  const double huge = 1e300;
  // The huge start of the second line becomes frame 0, where the first line starts too, so the
  // start repair has to part them. The control characters and markup test the escaping of titles.
  const std::vector<SubtitleItem> items{
      SubtitleItem(u"第一\u000B行 <&> \"引号\""_s, 0, 1),
      SubtitleItem(u"巨大"_s, huge, huge * 2),
      SubtitleItem(u"负"_s, -huge, std::numeric_limits<double>::quiet_NaN()),
      SubtitleItem(u"远"_s, 3.6e14, 3.7e14),  // frame indexes near the end of 64 bits
  };
  const G::Result result = g.generate(items, QStringList{u"Line\u0001 one"_s}, u"\"<&uid"_s, {});
  expectValid(result, g);
  EXPECT_NE(result.xml.indexOf(u"uid=\"&quot;&lt;&amp;uid\""_s), -1);
  EXPECT_NE(result.xml.indexOf(u"<project name=\"A&amp;B &quot;x&quot; &lt;y&gt;\">"_s), -1);
  // Searches the whole document, so it covers the control characters of the project name, the
  // titles and the translation at once.
  EXPECT_EQ(result.xml.indexOf(QChar(0x0B)), -1);
  EXPECT_EQ(result.xml.indexOf(QChar(0x01)), -1);

  // Cues called in directly at the ends of the 64-bit range: saturated, not wrapped.
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  G::Cue last;
  last.sf = top - 1;
  last.ef = top;
  last.zh = u"末"_s;
  G::Cue first = last;
  // The cue is a copy of the last one with its times moved to the low end of the range, so its
  // negative start has to be raised without wrapping.
  first.sf = std::numeric_limits<std::int64_t>::min();
  first.ef = std::numeric_limits<std::int64_t>::min() + 5;
  G direct = g;
  direct.overlayCues = {G::OverlayCue{top, top, u"叠"_s, {}, std::nullopt, 3, {}}};
  const G::Result extreme = direct.render({first, last}, u"UID"_s);
  // Only syntax is checked here. A saturated time ends in 07 and is no multiple of 100, so the
  // read-back would rightly call it no frame time.
  EXPECT_EQ(test::xmllintProblems(extreme.xml).toStdString(), "");
  EXPECT_EQ(extreme.titleCount, 2);  // the overlay at the very last frame has no room for one frame

  // Source media with absurd numbers as well.
  g.sourceMedia = G::SourceMedia(u"/m/<&>.mov"_s, huge, true, false, -3, -1, -huge, huge);
  expectValid(g.generate(items, std::nullopt, u"UID"_s, {}), g);
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// Tests the checker itself. If fcpxmlProblems() found nothing in a faulty document, the tests
// above would pass without proving anything, so each case damages a good document in one way and
// expects the matching message.
TEST(FCPXMLReadBack, CatchesWhatItChecks) {
  const G::FrameRate rate = G::FrameRate::integer(25);
  const QString good = generator().generate({SubtitleItem(u"你好"_s, 1, 2)}, std::nullopt, u"UID"_s, {}).xml;
  // Has to hold first, so that a problem reported later can only come from the replacement.
  ASSERT_EQ(test::fcpxmlProblems(good, rate), QString());
  struct Case {
    QString from, to;
    const char* problem;
  };
  // The time 2550/2500s is 25 and a half frames. The second pattern ends in ">" and so changes the
  // reference but not the definition, which leaves ts9a without a target.
  const Case cases[] = {
      {u"offset=\"2500/2500s\""_s, u"offset=\"2550/2500s\""_s, "no frame time"},
      {u"ref=\"ts0a\">"_s, u"ref=\"ts9a\">"_s, "unresolved text-style"},
      {u"ref=\"r2\""_s, u"ref=\"r7\""_s, "unresolved ref"},
      {u"lane=\"1\""_s, u"lane=\"0\""_s, "lane"},
      {u"</gap>"_s, u"</gap></gap>"_s, "not well-formed"},
      {u"<spine>"_s, u"<spine><title/>"_s, "title inside spine"},
  };
  for (const Case& c : cases) {
    QString broken = good;
    broken.replace(c.from, c.to);
    // Looks for one message among possibly several: the empty title in the spine also lacks a lane
    // and a ref. If a pattern no longer occurs in the generated text, the document stays valid and
    // the case fails, which shows that the pattern needs updating.
    EXPECT_TRUE(test::fcpxmlProblems(broken, rate).contains(QString::fromUtf8(c.problem))) << c.problem;
  }
  // A second root element is not well-formed, so this shows that xmllint really runs and rejects.
  EXPECT_NE(test::xmllintProblems(good + u"<extra/>"_s), QString());
}

}  // namespace
}  // namespace vorlane
