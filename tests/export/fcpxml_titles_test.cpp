// FCPXML title elements: name, position, style runs and text-style definitions.

#include "export/fcpxml_title.h"
#include "fixed_text_measurer.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using G = FCPXMLGenerator;
using Color = G::FontColor;

// One instance can serve every test here because its methods are const and keep nothing between
// calls.
const test::FixedTextMeasurer fixed;

// Returns a generator at 25 fps with the default style. Tests change the style on their own copy
// before rendering, so no setting leaks from one test to the next.
G generator(G::Mode mode = G::Mode::zh, int width = 1920, int height = 1080) {
  return G(mode, G::FrameRate::integer(25), width, height, G::Style(), u"项目"_s);
}

// The cue runs from frame 0 to 50, two seconds at 25 fps, which a title writes as 5000/2500s.
G::Cue cue(QString zh, QString en = {}, std::vector<CharStyleSpan> chars = {}) {
  G::Cue c;
  c.sf = 0;
  c.ef = 50;
  c.zh = std::move(zh);
  c.en = std::move(en);
  c.chars = std::move(chars);
  return c;
}

// The index becomes part of the style ids: index 0 gives ts0a for Chinese and ts0b for the second
// language, index 3 gives ts3a.
std::string title(const G& g, const G::Cue& c, int index = 0, int lane = 1) {
  return renderFCPXMLTitle(g, c, index, lane, fixed).element.toStdString();
}

// The text-style attributes of the definition with the given id.
std::string definition(const std::string& element, const std::string& id) {
  // The closing quote after the id keeps ts0a from matching ts0a0, the definition of a span.
  const std::string open = "<text-style-def id=\"" + id + "\"><text-style ";
  const auto at = element.find(open);
  // A marker in place of an empty string lets a test tell a missing definition from one without
  // attributes.
  if (at == std::string::npos) return "<none>";
  // The result stops before the alignment attribute, so expected strings end with the shadow
  // radius.
  const auto end = element.find(" alignment=", at);
  return element.substr(at + open.size(), end - at - open.size());
}

// Returns the runs between the text tags, leaving out the definitions that follow, so that the
// split into runs can be compared by itself.
std::string content(const std::string& element) {
  const auto at = element.find("<text>");
  return element.substr(at + 6, element.find("</text>\n") - at - 6);
}

TEST(FCPXMLTitles, DefaultChineseTitle) {
  // The whole element is compared, so indentation, attribute order and line ends are fixed here;
  // the other tests look only at parts. The offset is still a placeholder at this stage, not a
  // time.
  EXPECT_EQ(title(generator(), cue(u"你好"_s)),
            "              <title ref=\"r2\" lane=\"1\" offset=\"__VORL_TITLE_OFFSET__\" name=\"你好\" start=\"0s\" "
            "duration=\"5000/2500s\">\n"
            "                <param name=\"Position\" key=\"9999/999166631/999166633/1/100/101\" value=\"0 -520\"/>\n"
            "                <text><text-style ref=\"ts0a\">你好</text-style></text>\n"
            "                <text-style-def id=\"ts0a\"><text-style font=\"PingFangSC-Medium\" fontSize=\"55\" "
            "kerning=\"0\" fontColor=\"1 1 1 1\" bold=\"0\" strokeColor=\"0 0 0 0\" strokeWidth=\"0\" "
            "shadowColor=\"0 0 0 0.9\" shadowOffset=\"0 0\" shadowBlurRadius=\"2\" alignment=\"center\" "
            "/></text-style-def>\n"
            "              </title>");
}

TEST(FCPXMLTitles, NameIsTheFirstThirtyCharactersEscaped) {
  // Five characters, two of them quotes, plus 35 more.
  const QString line = u"他说\"好\""_s + QString(35, u'字');  // 40 characters
  const std::string element = title(generator(), cue(line), 3, 2);
  EXPECT_NE(element.find("lane=\"2\""), std::string::npos);
  // The cut to 30 comes before the escaping: 5 + 25 characters remain, and each quote counts as
  // one although it is written as six.
  EXPECT_NE(element.find("name=\"他说&quot;好&quot;" + QString(25, u'字').toStdString() + "\""), std::string::npos);
  EXPECT_NE(element.find("<text-style ref=\"ts3a\">他说\"好\""), std::string::npos);  // quotes kept in the text
}

TEST(FCPXMLTitles, PortraitFramesScaleSizesAndPositions) {
  // The factor for this frame is 1080/1920 = 0.5625, and 55 × 0.5625 = 30.94 rounds to 31.
  EXPECT_EQ(G::scaledFontSize(55, 1080, 1920), 31);
  EXPECT_EQ(G::scaledLength(-520, 1080, 1920), -293);  // -292.5 rounds away from zero
  EXPECT_EQ(G::scaledLength(-520, 3840, 2160), -520);
  EXPECT_EQ(G::scaledFontSize(55, 3840, 2160), 55);
  EXPECT_EQ(G::scaledLength(100, 1080, 1000), 100);  // portrait but not taller than 1080
  // A quarter of size 1 would round to 0, so a font size never drops below 1 here.
  EXPECT_EQ(G::scaledFontSize(1, 1080, 4320), 1);

  // The same factor has to reach the rendered element, in both the position and the font size.
  const std::string element = title(generator(G::Mode::zh, 1080, 1920), cue(u"你好"_s));
  EXPECT_NE(element.find("value=\"0 -293\""), std::string::npos);
  EXPECT_NE(definition(element, "ts0a").find("fontSize=\"31\""), std::string::npos);
}

TEST(FCPXMLTitles, StrokeWidthsAndShadows) {
  struct Case {
    const char* name;
    bool stroke, fill, glow;
    // The width set in the style, not the one written. With a fill the written width is negative,
    // and a width of 0 still gives a stroke of 1. Without a fill it stays positive, and without a
    // stroke it is 0 whatever is set here.
    int width;
    // The shadow stays while either fill or stroke is drawn and turns transparent when neither is.
    // Glow replaces its colour and widens its blur radius from 2 to 8.
    const char* attributes;
  };
  const Case cases[] = {
      {"outline around the fill", true, true, false, 0,
       "fontColor=\"1 1 1 1\" bold=\"0\" strokeColor=\"0 0 0 1\" strokeWidth=\"-1\" shadowColor=\"0 0 0 0.9\" "
       "shadowOffset=\"0 0\" shadowBlurRadius=\"2\""},
      {"outline alone", true, false, false, 4,
       "fontColor=\"0 0 0 0\" bold=\"0\" strokeColor=\"0 0 0 1\" strokeWidth=\"4\" shadowColor=\"0 0 0 0.9\" "
       "shadowOffset=\"0 0\" shadowBlurRadius=\"2\""},
      {"nothing drawn", false, false, false, 3,
       "fontColor=\"0 0 0 0\" bold=\"0\" strokeColor=\"0 0 0 0\" strokeWidth=\"0\" shadowColor=\"0 0 0 0\" "
       "shadowOffset=\"0 0\" shadowBlurRadius=\"2\""},
      {"glow", false, true, true, 3,
       "fontColor=\"1 1 1 1\" bold=\"0\" strokeColor=\"0 0 0 0\" strokeWidth=\"0\" shadowColor=\"0.12 0.86 0.96 "
       "0.92\" shadowOffset=\"0 0\" shadowBlurRadius=\"8\""},
  };
  for (const Case& c : cases) {
    G g = generator();
    g.style.zhStrokeEnabled = c.stroke;
    g.style.zhFillEnabled = c.fill;
    g.style.glowEnabled = c.glow;
    g.style.strokeWidth = c.width;
    const std::string d = definition(title(g, cue(u"你好"_s)), "ts0a");
    EXPECT_NE(d.find(c.attributes), std::string::npos) << c.name << ": " << d;
  }
}

TEST(FCPXMLTitles, SpanDefinitions) {
  G g = generator();
  // The default style draws no stroke, yet the second span's stroke colour switches one on for its
  // own run, written as -3 with this setting.
  g.style.strokeWidth = 2;
  g.style.glowRadius = 8;
  const std::vector<CharStyleSpan> spans{
      CharStyleSpan(0, 1, 1.5, Color(1, 0, 0, 1), u"Noto Sans CJK SC"_s),
      CharStyleSpan(1, 1, std::nullopt, std::nullopt, std::nullopt, Color(0, 0, 1, 1)),
      CharStyleSpan(2, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Color(1, 1, 0, 0.5)),
      CharStyleSpan(9, 4, 2.0)};  // beyond the text: clamped away
  const std::string element = title(g, cue(u"一二三四"_s, {}, spans));
  // Span definitions add the span's number to the base id. The scale applies to the base size: 55
  // × 1.5 = 82.5, rounded to 83.
  EXPECT_EQ(definition(element, "ts0a0"),
            "font=\"Noto Sans CJK SC\" fontFace=\"Regular\" fontSize=\"83\" kerning=\"0\" fontColor=\"1 0 0 1\" "
            "bold=\"0\" strokeColor=\"0 0 0 0\" strokeWidth=\"0\" shadowColor=\"0 0 0 0.9\" shadowOffset=\"0 0\" "
            "shadowBlurRadius=\"2\"");
  EXPECT_NE(definition(element, "ts0a1").find("strokeColor=\"0 0 1 1\" strokeWidth=\"-3\""), std::string::npos);
  EXPECT_NE(definition(element, "ts0a2").find("shadowColor=\"1 1 0 0.5\" shadowOffset=\"0 0\" shadowBlurRadius=\"8\""),
            std::string::npos);
  // The glow of the third span must not spread to the base style, which keeps the plain shadow
  // radius.
  EXPECT_NE(definition(element, "ts0a").find("shadowBlurRadius=\"2\""), std::string::npos);
  // The fourth span starts at character 9 of a text with four, so it gets no definition at all.
  EXPECT_EQ(definition(element, "ts0a3"), "<none>");
  // The last character is covered by no span and falls back to the base style.
  EXPECT_EQ(content(element),
            "<text-style ref=\"ts0a0\">一</text-style><text-style ref=\"ts0a1\">二</text-style><text-style "
            "ref=\"ts0a2\">三</text-style><text-style ref=\"ts0a\">四</text-style>");
}

TEST(FCPXMLTitles, RunsFollowSpansAcrossWrappedLines) {
  G g = generator();
  // The later span wins on the characters both cover.
  const std::string overlapping =
      content(title(g, cue(u"一二三四"_s, {}, {CharStyleSpan(0, 3, 1.2), CharStyleSpan(2, 2, 0.8)})));
  // The spans cover characters 0 to 2 and 2 to 3. Character 2 goes to the second, and neighbours
  // with the same style share one run.
  EXPECT_EQ(overlapping,
            "<text-style ref=\"ts0a0\">一二</text-style><text-style ref=\"ts0a1\">三四</text-style>");

  // A break inserted by the layout inside a styled range stays in that run.
  g.style.maxW = 120;  // two characters a line
  // Two characters take 110 of the 120 pixels and a third would need 165, so the line breaks after
  // the second. Span positions count characters of the cue's text; if the added break were
  // counted, the style would end one character early.
  EXPECT_EQ(content(title(g, cue(u"一二三四"_s, {}, {CharStyleSpan(1, 2, 1.2)}))),
            "<text-style ref=\"ts0a\">一</text-style><text-style ref=\"ts0a0\">二\n三</text-style><text-style "
            "ref=\"ts0a\">四</text-style>");
  // The flags are kept per language: only the Chinese text was broken, and this cue has no second
  // one.
  const FCPXMLTitle wrapped = renderFCPXMLTitle(g, cue(u"一二三四"_s), 0, 1, fixed);
  EXPECT_TRUE(wrapped.wrappedZH);
  EXPECT_FALSE(wrapped.wrappedEN);
}

TEST(FCPXMLTitles, SecondLanguageRuns) {
  G g = generator(G::Mode::bilingual);
  const std::string below = title(g, cue(u"你好"_s, u"Hello & bye"_s));
  // The line break between the languages belongs to the run of the upper one.
  EXPECT_EQ(content(below),
            "<text-style ref=\"ts0a\">你好\n</text-style><text-style ref=\"ts0b\">Hello &amp; bye</text-style>");
  // With two lines the title sits higher than the -520 of a single Chinese line.
  EXPECT_NE(below.find("value=\"0 -460\""), std::string::npos);
  EXPECT_EQ(definition(below, "ts0b"),
            "font=\"InaiMathi\" fontSize=\"40\" kerning=\"0\" fontColor=\"1 1 1 1\" bold=\"0\" strokeColor=\"0 0 0 0\" "
            "strokeWidth=\"0\" shadowColor=\"0 0 0 0.9\" shadowOffset=\"0 0\" shadowBlurRadius=\"2\"");

  g.style.secondLanguageOnTop = true;
  // The order of the runs changes, but span positions still count from the start of the Chinese
  // text: position 1 is its second character, not one in the English line above.
  EXPECT_EQ(content(title(g, cue(u"你好"_s, u"Hello"_s, {CharStyleSpan(1, 1, 2.0)}))),
            "<text-style ref=\"ts0b\">Hello\n</text-style><text-style ref=\"ts0a\">你</text-style><text-style "
            "ref=\"ts0a0\">好</text-style>");

  // In bilingual mode an empty second text must leave neither a run nor a definition behind.
  const std::string none = title(g, cue(u"你好"_s));
  EXPECT_EQ(definition(none, "ts0b"), "<none>");
  // The closing tag directly after the Chinese definition shows that nothing was written in
  // between.
  EXPECT_NE(none.find("alignment=\"center\" /></text-style-def>\n              </title>"), std::string::npos);
}

TEST(FCPXMLTitles, FontAttributes) {
  // A font known by its full or its hyphenated name is written as family and face. Other names go
  // into the font attribute alone, with quotes and ampersands escaped.
  EXPECT_EQ(G::fontAttributes(u"Noto Sans CJK SC"_s), u"font=\"Noto Sans CJK SC\" fontFace=\"Regular\""_s);
  EXPECT_EQ(G::fontAttributes(u"NotoSansCJKsc-Bold"_s), u"font=\"Noto Sans CJK SC\" fontFace=\"Bold\""_s);
  EXPECT_EQ(G::fontAttributes(u"PingFangSC-Medium"_s), u"font=\"PingFangSC-Medium\""_s);
  EXPECT_EQ(G::fontAttributes(u"My \"Font\" & Co"_s), u"font=\"My &quot;Font&quot; &amp; Co\""_s);
  // Found without regard to case, but neither name equals the one given: unchanged.
  EXPECT_EQ(G::fontAttributes(u"noto sans cjk sc"_s), u"font=\"noto sans cjk sc\""_s);
}

}  // namespace
}  // namespace vorlane
