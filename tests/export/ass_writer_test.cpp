// The ASS writer's text: header, style line, events with their override
// tags, glow and background layers, escaping, colours and timestamps.

#include "export/ass.h"
#include "export/subtitle_horizontal_layout.h"
#include "fixed_text_measurer.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;
using Color = FCPXMLGenerator::FontColor;

// Shared by every test that calls the render helper. The expected heights below rest on the 1.3 em
// line height it reports, so changing it moves the background numbers.
const test::FixedTextMeasurer fixed;
const std::vector<SubtitleItem> hello{SubtitleItem(u"你好"_s, 1.0, 2.5)};

// The canvas is fixed at 1920 × 1080, so its centre is (960,540) and an expected \pos is (960 +
// posX, 540 − posY). Passing nullopt as second gives the Chinese-only placement; a list, even an
// empty one, gives the bilingual one.
std::string render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& second,
                   const Style& style = Style(), bool secondFirst = false) {
  return ASS::render(items, second, secondFirst, 1920, 1080, style, fixed).toStdString();
}

// The lines of the text that start with the prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  // rfind with start 0 can match at the beginning alone, so this is a starts-with test. The text
  // ends in a newline, so split yields a last empty piece, which no prefix used here matches. File
  // order is kept, and the tests index into the result.
  for (const QString& line : QString::fromStdString(text).split(u'\n'))
    if (line.toStdString().rfind(prefix, 0) == 0) out.push_back(line.toStdString());
  return out;
}

// Ends right after the Format line, so the Style line follows directly. PlayResX and PlayResY
// equal the canvas given to render, which makes positions plain canvas pixels. WrapStyle 2 turns
// off automatic wrapping, so lines break just where \N is written.
const std::string kHeader =
    "[Script Info]\nScriptType: v4.00+\nWrapStyle: 2\nScaledBorderAndShadow: yes\nPlayResX: 1920\nPlayResY: 1080\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\n";
// Text is the last of the ten fields, so commas inside a subtitle need no escaping.
const std::string kEventsFormat =
    "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
// ASS alpha is inverted: 00 is opaque and FF is invisible. The fill is thus solid white, while
// outline and shadow are hidden. Each language part carries its full set of tags, so the second
// part inherits nothing from the first.
const std::string kZhPart =
    "{\\fnPingFangSC-Medium\\fs55\\1c&HFFFFFF&\\1a&H00&\\3c&H000000&\\3a&HFF&\\4a&HFF&\\bord0}你好";

// The height appears twice and must agree: 340 below the centre is \pos y 540 + 340 = 880, and
// MarginV in the style line is 1080 − 880 = 200.
TEST(ASSWriter, DefaultStyleChineseOnly) {
  EXPECT_EQ(render(hello, std::nullopt),
            kHeader +
                "Style: Default,PingFangSC-Medium,55,&H00FFFFFF,&H000000FF,&HFF000000,&H80000000,0,0,0,0,100,100,0,"
                "0,1,0,2,2,40,40,200,1\n" +
                kEventsFormat + "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(960,880)}" + kZhPart +
                "\n");
  // With no items the header, style and events format are still written, so the result remains a
  // complete file.
  EXPECT_EQ(render({}, std::nullopt), kHeader +
                                          "Style: Default,PingFangSC-Medium,55,&H00FFFFFF,&H000000FF,&HFF000000,&"
                                          "H80000000,0,0,0,0,100,100,0,0,1,0,2,2,40,40,200,1\n" +
                                          kEventsFormat);
}

TEST(ASSWriter, BilingualEvents) {
  const std::vector<SubtitleItem> items{SubtitleItem(u"你好"_s, 1.0, 2.5), SubtitleItem(u"你好"_s, 3, 4)};
  const std::string enPart =
      "{\\fnInaiMathi\\fs40\\1c&HFFFFFF&\\1a&H00&\\3c&H000000&\\3a&HFF&\\4a&HFF&\\bord0}Hello";
  const std::string text = render(items, QStringList{u"Hello"_s});
  // The last 11 characters are the margins and encoding. Bilingual text sits 300 below the centre:
  // y is 840 and MarginV is 1080 − 840 = 240.
  EXPECT_EQ(linesStarting(text, "Style:")[0].substr(linesStarting(text, "Style:")[0].size() - 11), "40,40,240,1");
  const auto events = linesStarting(text, "Dialogue:");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(960,840)}" + kZhPart + "\\N" + enPart);
  // No translation for the second item: bilingual placement, Chinese alone.
  EXPECT_EQ(events[1], "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\an5\\pos(960,840)}" + kZhPart);
  // Second language first.
  EXPECT_EQ(linesStarting(render(hello, QStringList{u"Hello"_s}, Style(), true), "Dialogue:")[0],
            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(960,840)}" + enPart + "\\N" + kZhPart);
  // Even an empty list selects the bilingual placement.
  EXPECT_EQ(linesStarting(render(hello, QStringList{}), "Dialogue:")[0],
            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(960,840)}" + kZhPart);
}

TEST(ASSWriter, OutlineFillAndPlacement) {
  Style style;
  style.zhStrokeEnabled = true;
  // An enabled outline of width 0 is still written as 1, both in the style line and as \bord1.
  style.strokeWidth = 0;
  // Turning the fill off keeps its colour and sets its alpha to FF.
  style.zhFillEnabled = false;
  // Colours are written blue, green, red: 0.5 × 255 rounds to 128 (80), then 00, then FF. Opacity
  // 0.5 is inverted to alpha 80, giving &H808000FF.
  style.zhStrokeColor = Color(1, 0, 0.5, 0.5);
  // The horizontal shift reaches the event, 960 + 100 = 1060, while the style line's side margins
  // stay at 40.
  style.posX = 100;
  style.posY = -300;
  const std::string text = render(hello, std::nullopt, style);
  EXPECT_EQ(linesStarting(text, "Style:")[0],
            "Style: Default,PingFangSC-Medium,55,&HFFFFFFFF,&H000000FF,&H808000FF,&H80000000,0,0,0,0,100,100,0,0,1,1,"
            "2,2,40,40,240,1");
  EXPECT_EQ(linesStarting(text, "Dialogue:")[0],
            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(1060,840)}{\\fnPingFangSC-Medium\\fs55\\1c&"
            "HFFFFFF&\\1a&HFF&\\3c&H8000FF&\\3a&H80&\\4a&HFF&\\bord1}你好");
  // A placement far below the frame is brought back as the preview shows it:
  // 1080 / 2 − 35 (half of 1.28 × 55) − 40 below the centre.
  style.posY = -2000;
  const std::string low = render(hello, std::nullopt, style);
  EXPECT_EQ(linesStarting(low, "Style:")[0].substr(linesStarting(low, "Style:")[0].size() - 10), "40,40,75,1");
  EXPECT_NE(linesStarting(low, "Dialogue:")[0].find("{\\an5\\pos(1060,1005)}"), std::string::npos);
}

TEST(ASSWriter, ColourEncodings) {
  EXPECT_EQ(ASS::styleColour(true, Color(1, 0.5, 0, 0.5)).toStdString(), "&H800080FF");
  EXPECT_EQ(ASS::styleColour(false, Color::white).toStdString(), "&HFFFFFFFF");
  // Components are limited to 0..1 before encoding: red 2 becomes FF, green −1 and a NaN blue
  // become 00, and opacity 1.5 counts as fully opaque, alpha 00.
  EXPECT_EQ(ASS::styleColour(true, Color(2, -1, std::nan(""), 1.5)).toStdString(), "&H000000FF");
  // 0.12, 0.86 and 0.96 of 255 round to 31, 219 and 245, or 1F, DB and F5. The colour's own alpha
  // is left out because an override tag carries it separately.
  EXPECT_EQ(ASS::overrideColour(Color(0.12, 0.86, 0.96, 0.92)).toStdString(), "&HF5DB1F&");
  EXPECT_EQ(ASS::overrideAlpha(true, 0.5).toStdString(), "&H80&");
  EXPECT_EQ(ASS::overrideAlpha(true, 1).toStdString(), "&H00&");
  EXPECT_EQ(ASS::overrideAlpha(false, 1).toStdString(), "&HFF&");
}

TEST(ASSWriter, EscapedText) {
  // U+2060, the invisible word joiner, goes after a literal backslash so that it cannot form a tag
  // or line break with the next character.
  const std::string wj = "\u2060";
  EXPECT_EQ(ASS::escapedText(u"a{b}\\c"_s, 0).toStdString(), "a\\{b\\}\\" + wj + "c");
  // CRLF counts as one break, not two; a lone CR or LF is also one.
  EXPECT_EQ(ASS::escapedText(u"一\r\n二\r三\n四"_s, 0).toStdString(), "一\\N二\\N三\\N四");
  EXPECT_EQ(ASS::escapedText(u"\\N"_s, 0).toStdString(), "\\" + wj + "N");
  // The joiner is an extra character, so the backslash and the joiner each get half the letter
  // spacing: 2 × 1.5 = 3. The full spacing is then restored for the text that follows.
  EXPECT_EQ(ASS::escapedText(u"x\\y"_s, 3).toStdString(), "x{\\fsp1.5}\\" + wj + "{\\fsp3}y");
  EXPECT_EQ(ASS::escapedText(u"\\"_s, 2).toStdString(), "{\\fsp1.0}\\" + wj + "{\\fsp2}");
  EXPECT_EQ(ASS::escapedText(u"\\"_s, -1).toStdString(), "{\\fsp-0.5}\\" + wj + "{\\fsp-1}");
}

TEST(ASSWriter, Timestamps) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Rounding to centiseconds comes before the split into fields, so 59.999 carries over to a full
  // minute instead of showing 60 seconds. Hours are not padded and may grow to two digits.
  // Negative, non-finite and absurdly large times become zero.
  const Case cases[] = {{-1, "0:00:00.00"},          {59.999, "0:01:00.00"},
                        {3725.456, "1:02:05.46"},    {0.005, "0:00:00.01"},
                        {36000, "10:00:00.00"},      {std::numeric_limits<double>::quiet_NaN(), "0:00:00.00"},
                        {1e300, "0:00:00.00"},       {std::numeric_limits<double>::infinity(), "0:00:00.00"}};
  for (const Case& c : cases) EXPECT_EQ(ASS::timestamp(c.seconds).toStdString(), c.text) << c.seconds;
}

TEST(ASSWriter, GlowAndBackgroundLayers) {
  Style style;
  style.backgroundEnabled = true;
  style.glowEnabled = true;
  const auto events = linesStarting(render(hello, std::nullopt, style), "Dialogue:");
  // Layers stack from background to glow to main text. The plate is 71.5 + 2 × 5 = 81.5 high and
  // centred on the text's position, so its top left corner is (960 − 69, 880 − 40.75) = (891,
  // 839.25).
  ASSERT_EQ(events.size(), 3u);
  // Line height 1.3 em (the fixed measurer) over 1.24 em: 71.5 px; pad 5; block 138 px.
  EXPECT_EQ(events[0],
            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,Background,0,0,0,,{\\an7\\pos(891.00,839.25)\\bord0\\shad0\\1c&"
            "H000000&\\1a&H70&\\3a&HFF&\\4a&HFF&\\p1}m 0 0 l 138.00 0 l 138.00 81.50 l 0 81.50{\\p0}");
  // The glow is the same text again at the same position, in the glow colour and blurred. Alpha 14
  // is 20 of 255, an opacity of about 0.92.
  EXPECT_EQ(events[1],
            "Dialogue: 1,0:00:01.00,0:00:02.50,Default,Glow,0,0,0,,{\\an5\\pos(960,880)}{\\fnPingFangSC-Medium\\fs55\\1c&"
            "HF5DB1F&\\1a&H14&\\3c&HF5DB1F&\\3a&HFF&\\4a&HFF&\\bord0\\blur8\\shad0}你好");
  EXPECT_EQ(events[2], "Dialogue: 2,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an5\\pos(960,880)}" + kZhPart);

  // An invisible glow is left out; the main event sits on the background.
  Style clearGlow = style;
  clearGlow.glowColor.alpha = 0;
  Style nothingDrawn = style;
  // With neither fill nor outline there is no shape to glow, so the glow event is dropped. The
  // main event is still written and moves down to layer 1, keeping the layer numbers without a
  // gap.
  nothingDrawn.zhFillEnabled = false;
  for (const Style& s : {clearGlow, nothingDrawn}) {
    const auto e = linesStarting(render(hello, std::nullopt, s), "Dialogue:");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].substr(0, 12), "Dialogue: 0,");
    EXPECT_EQ(e[1].substr(0, 12), "Dialogue: 1,");
  }
  // A visible second line keeps the glow when the Chinese draws nothing.
  EXPECT_EQ(linesStarting(render(hello, QStringList{u"Hi"_s}, nothingDrawn), "Dialogue:").size(), 3u);

  // Bilingual glow parts in display order, with the outline's blur and border.
  Style bilingual;
  bilingual.glowEnabled = true;
  // A radius of 1 comes out as \blur2.
  bilingual.glowRadius = 1;
  bilingual.enStrokeEnabled = true;
  bilingual.strokeWidth = 4;
  // Without a background the glow takes layer 0, so this prefix selects it alone.
  const auto glow = linesStarting(render(hello, QStringList{u"Hi"_s}, bilingual, true), "Dialogue: 0");
  ASSERT_EQ(glow.size(), 1u);
  EXPECT_EQ(glow[0],
            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,Glow,0,0,0,,{\\an5\\pos(960,840)}{\\fnInaiMathi\\fs40\\1c&HF5DB1F&"
            "\\1a&H14&\\3c&HF5DB1F&\\3a&H14&\\4a&HFF&\\bord4\\blur2\\shad0}Hi\\N{\\fnPingFangSC-Medium\\fs55\\1c&"
            "HF5DB1F&\\1a&H14&\\3c&HF5DB1F&\\3a&HFF&\\4a&HFF&\\bord0\\blur2\\shad0}你好");
}

TEST(ASSWriter, BackgroundOfTwoLanguagesAndWrappedLines) {
  Style style;
  style.backgroundEnabled = true;
  // The plate's padding follows this width, 8 above and below, although neither outline is
  // enabled.
  style.strokeWidth = 8;
  style.backgroundColor = Color(0.2, 0.4, 0.6, 1);
  const SubtitleHorizontalLayout layout(u"你好"_s, u"Hello\nworld"_s, style, 1920, fixed);
  // zh 71.5 + en 2 × 52 (1.3 em) + 2 × 8 = 191.5 high, centred on 912.25: top 912.25 − 95.75.
  EXPECT_EQ(ASS::backgroundEvent(u"S"_s, u"E"_s, layout, style, 1920, 912.25, fixed).toStdString(),
            "Dialogue: 0,S,E,Default,Background,0,0,0,,{\\an7\\pos(891.00,816.50)\\bord0\\shad0\\1c&H996633&\\1a&H00&"
            "\\3a&HFF&\\4a&HFF&\\p1}m 0 0 l 138.00 0 l 138.00 191.50 l 0 191.50{\\p0}\n");
  // Sizes below 8 are looked up at 8; a line is at least 1.24 em high.
  EXPECT_DOUBLE_EQ(ASS::textBlockHeight(u"a\nb\nc"_s, u"x"_s, 4, fixed), 3 * 1.3 * 8);
  // The measurer reports 0.5 em, or 25 px at size 50. The 1.24 em minimum wins: 62 px a line, 124
  // for two.
  EXPECT_DOUBLE_EQ(ASS::textBlockHeight(u"a\nb"_s, u"x"_s, 50, test::FixedTextMeasurer(1, 0.5)), 2 * 1.24 * 50);
}

// ASS renderers read a size as the font's line height: the written sizes are
// the style's sizes times the measured line height per em.
class LineHeightMeasurer : public test::FixedTextMeasurer {
 public:
  // Scales the written font size and leaves the inherited measurements alone: 55 becomes 79.64 and
  // 40 becomes 57.92.
  double assFontSize(const QString&, double emPixels) const override { return emPixels * 1.448; }
};

TEST(ASSWriter, SizesAreWrittenAsLineHeights) {
  const LineHeightMeasurer measurer;
  const std::string text =
      ASS::render(hello, QStringList{u"Hi"_s}, false, 1920, 1080, Style(), measurer).toStdString();
  EXPECT_EQ(linesStarting(text, "Style:")[0].rfind("Style: Default,PingFangSC-Medium,79.64,", 0), 0u);
  const std::string event = linesStarting(text, "Dialogue:")[0];
  EXPECT_NE(event.find("\\fs79.64\\"), std::string::npos) << event;
  EXPECT_NE(event.find("\\fs57.92\\"), std::string::npos) << event;
}

TEST(ASSWriter, ControlCharactersAreDropped) {
  // The literal is split after \x01 because a hex escape would otherwise take the following c as
  // another digit.
  const QString text = u"a"_s + QChar(0) + u"b\x01" u"c\td\x1f"_s;
  // The tab turns into a space; the other control characters vanish.
  EXPECT_EQ(ASS::escapedText(text, 0).toStdString(), "abc d");
  const std::string file =
      render({SubtitleItem(text, 1, 2)}, QStringList{QString(QChar(0)) + u"Hi"_s}, Style());
  EXPECT_EQ(file.find('\0'), std::string::npos);
  EXPECT_NE(linesStarting(file, "Dialogue:")[0].find("}abc d\\N{"), std::string::npos);
  EXPECT_NE(linesStarting(file, "Dialogue:")[0].find("}Hi"), std::string::npos);
}

TEST(ASSWriter, FontNamesCannotBreakTheFileStructure) {
  Style style;
  // Each character here could do harm in its place: the comma adds a style field, the newline
  // starts a new section, and braces or backslash end or open override tags.
  style.zhFont = u"Evil, Font\n[Events]{\\b1}"_s;
  const std::string text = render(hello, std::nullopt, style);
  const auto styleLines = linesStarting(text, "Style:");
  ASSERT_EQ(styleLines.size(), 1u);
  // The Format line names 23 fields, so a surviving comma would make 24.
  EXPECT_EQ(QString::fromStdString(styleLines[0]).split(u',').size(), 23);
  EXPECT_EQ(linesStarting(text, "[Events]").size(), 1u);
  EXPECT_NE(linesStarting(text, "Dialogue:")[0].find("{\\fnEvil Font[Events]b1\\fs55"), std::string::npos);
}

}  // namespace
}  // namespace vorlane
