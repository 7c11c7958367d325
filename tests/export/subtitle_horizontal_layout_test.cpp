// The bilingual horizontal layout: wrapping width, the measured pass, block
// width and the clamped position; rules with a fixed measurer, a few cases on
// the installed fonts.

#include "export/subtitle_horizontal_layout.h"
#include "fixed_text_measurer.h"
#include "platform/text/font_text_measurer.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;
using Layout = SubtitleHorizontalLayout;

const test::FixedTextMeasurer estimateLike;

TEST(SubtitleHorizontalLayout, MaximumWidthFromTheStyleAndCanvas) {
  Style style;
  EXPECT_DOUBLE_EQ(Layout(u"你好"_s, std::nullopt, style, 1920, estimateLike).maxWidth, 1651);
  style.maxW = 5000;
  EXPECT_DOUBLE_EQ(Layout(u"你好"_s, std::nullopt, style, 1920, estimateLike).maxWidth, 1843.2);
  style.maxW = 20;
  const Layout narrow(u"你好"_s, std::nullopt, style, 1920, estimateLike);
  EXPECT_DOUBLE_EQ(narrow.blockWidth, 20);  // never wider than maxWidth, even below 36
  style.maxW = 0;
  const Layout single(u"你好吗"_s, u"Hi yo"_s, style, 1920, estimateLike);
  EXPECT_DOUBLE_EQ(single.maxWidth, 1);
  EXPECT_EQ(single.chinese, u"你\n好\n吗"_s);
  EXPECT_EQ(single.second, u"H\ni\ny\no"_s);
  EXPECT_DOUBLE_EQ(single.blockWidth, 1);
}

TEST(SubtitleHorizontalLayout, SecondTextOnlyWhenItHasContent) {
  const Style style;
  EXPECT_EQ(Layout(u"你好"_s, std::nullopt, style, 1920, estimateLike).second, std::nullopt);
  EXPECT_EQ(Layout(u"你好"_s, u" \n\t \r\n"_s, style, 1920, estimateLike).second, std::nullopt);
  EXPECT_EQ(Layout(u"你好"_s, u" Hello "_s, style, 1920, estimateLike).second, u"Hello"_s);
}

TEST(SubtitleHorizontalLayout, BlockWidthAndPosition) {
  Style style;
  const Layout plain(u"你好"_s, u"Hello"_s, style, 1920, estimateLike);
  EXPECT_DOUBLE_EQ(plain.blockWidth, 110 + 28);  // the wider line plus 14 px each side
  EXPECT_EQ(plain.posX, 0);
  EXPECT_DOUBLE_EQ(Layout(u"一"_s, std::nullopt, Style(), 1920, test::FixedTextMeasurer(0.1)).blockWidth, 83);
  EXPECT_DOUBLE_EQ(Layout(u""_s, std::nullopt, Style(), 1920, estimateLike).blockWidth, 36);
  style.posX = 10000;
  EXPECT_EQ(Layout(u"你好"_s, std::nullopt, style, 1920, estimateLike).posX, 960 - 69 - 24);
  style.posX = -10000;
  EXPECT_EQ(Layout(u"你好"_s, std::nullopt, style, 1920, estimateLike).posX, -(960 - 69 - 24));

  struct Case {
    int x;
    double canvas, block;
    int expected;
  };
  const Case cases[] = {{10000, 1920, 600, 636}, {-10000, 1920, 600, -636}, {5, 1920, 1900, 0},
                        {100, 1920, 600, 100},   {10000, 1921, 600, 637},   {-10000, 1921, 600, -637},
                        {7, 0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Layout::clampedPosition(c.x, c.canvas, c.block), c.expected) << c.x;
}

TEST(SubtitleHorizontalLayout, MeasuredPassSplitsWhatTheFontRendersTooWide) {
  // A font half again as wide as the estimate: "Hello world" fits by estimate
  // (232 px) but measures 348 px.
  const test::FixedTextMeasurer wide(1.5);
  Style style;
  style.maxW = 300;
  const Layout layout(u"你好"_s, u"Hello world"_s, style, 1920, wide);
  EXPECT_EQ(layout.second, u"Hello \nworld"_s);  // cut after the space, which stays
  EXPECT_EQ(layout.chinese, u"你好"_s);
  EXPECT_DOUBLE_EQ(layout.blockWidth, 183 + 28);  // "Hello " as measured

  // Without word preference the cut falls where the width runs out.
  EXPECT_EQ(Layout::measuredWrap(u"一二三四五"_s, u"x"_s, 55, 0, 180, false, wide), u"一二\n三四\n五"_s);
  // With it, a space in the second half of a segment is the cut; one in the first half is not.
  EXPECT_EQ(Layout::measuredWrap(u"ab cdefghij"_s, u"x"_s, 40, 0, 200, true, wide), u"ab \ncdefgh\nij"_s);
  EXPECT_EQ(Layout::measuredWrap(u"a bcdefghij"_s, u"x"_s, 40, 0, 200, true, wide), u"a bcde\nfghij"_s);
  // Fitting lines are left alone, spaces and all.
  EXPECT_EQ(Layout::measuredWrap(u" a \nb"_s, u"x"_s, 40, 0, 200, true, wide), u" a \nb"_s);
  // The block width takes the larger of estimate and measurement per line.
  EXPECT_DOUBLE_EQ(Layout::measuredBlockWidth(u"一二\r\n一"_s, u"x"_s, 55, 0, test::FixedTextMeasurer(0.5)), 110);
  EXPECT_DOUBLE_EQ(Layout::measuredBlockWidth(u"一\u2028一二三"_s, u"x"_s, 55, 0, wide), 247.5);
}

TEST(SubtitleHorizontalLayout, InstalledFonts) {
  test::ensureGuiApplication();
  Style style;
  style.zhFont = u"Noto Sans CJK SC"_s;
  const Layout chinese(u"你好"_s, std::nullopt, style, 1920);
  EXPECT_NEAR(chinese.blockWidth, 138, 2);

  // Capital W is far wider in Liberation Sans than the 0.55 em estimate.
  style.enFont = u"Liberation Sans"_s;
  style.maxW = 300;
  const Layout latin(u"你好"_s, u"WWWWWWWWWW"_s, style, 1920);
  ASSERT_TRUE(latin.second);
  const QStringList lines = latin.second->split(u'\n');
  EXPECT_EQ(lines.size(), 2);
  for (const QString& line : lines) EXPECT_LE(TextMeasurer::system().width(line, style.enFont, 40, 0), 300);
  EXPECT_GT(latin.blockWidth, 10 * 22 + 28);  // measured, not estimated
  EXPECT_LE(latin.blockWidth, 300);

  // An unknown font measures with the fallback; the layout still stands.
  style.zhFont = u"No Such Font"_s;
  const Layout fallback(u"你好"_s, u"Hello"_s, style, 1920);
  EXPECT_EQ(fallback.chinese, u"你好"_s);
  EXPECT_GE(fallback.blockWidth, 138);
}

// Layouts over the installed fonts are remembered within a scope: a change
// of any input must still give the layout of the new inputs, as one never
// laid out before.
TEST(SubtitleHorizontalLayout, RememberedLayoutsFollowEveryInput) {
  test::ensureGuiApplication();
  const Layout::RememberingScope remembering;
  const QString text = u"你好WWW世界"_s;  // one line: its measured width sets the block and the position
  Style base;
  base.zhFont = u"Noto Sans CJK SC"_s;
  base.enFont = u"Liberation Sans"_s;
  base.maxW = 900;
  base.posX = 500;
  const std::optional<QString> english = u"Hello WWWWWWWWWWWW"_s;  // wider than the Chinese line
  const auto change = [&](auto edit) {
    Style s = base;
    edit(s);
    return s;
  };
  const std::optional<QString> none;
  // Each case against the base layout with `against` as its second text.
  const struct {
    const char* what;
    Style style;
    std::optional<QString> second;
    double canvas;
    std::optional<QString> against;
  } cases[] = {
      {"base", base, english, 1920, english},
      {"chinese font", change([](Style& s) { s.zhFont = u"LXGW WenKai"_s; }), none, 1920, none},
      {"second font", change([](Style& s) { s.enFont = u"LXGW WenKai"_s; }), english, 1920, english},
      {"chinese size", change([](Style& s) { s.zhSize = 70; }), none, 1920, none},
      {"second size", change([](Style& s) { s.enSize = 60; }), english, 1920, english},
      {"spacing", change([](Style& s) { s.fontSpacing = 6; }), english, 1920, english},
      {"position", change([](Style& s) { s.posX = -300; }), english, 1920, english},
      {"no position", change([](Style& s) { s.posX.reset(); }), english, 1920, english},
      {"maximum width", change([](Style& s) { s.maxW = 600; }), english, 1920, english},
      {"no maximum width", change([](Style& s) { s.maxW.reset(); }), english, 1920, english},
      {"no second text", base, none, 1920, english},
      {"other second text", base, u"Hello WWWWWWWWWWWWWWW"_s, 1920, english},
      {"canvas", base, english, 1280, english},
  };
  const auto same = [](const Layout& a, const Layout& b) {
    return a.chinese == b.chinese && a.second == b.second && a.maxWidth == b.maxWidth &&
           a.blockWidth == b.blockWidth && a.posX == b.posX;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The base layout first, so that a remembered one is there to be wrongly found.
    const Layout original(text, c.against, base, 1920);
    // The installed fonts through a measurer of their own are never remembered.
    const Layout fresh(text, c.second, c.style, c.canvas, FontTextMeasurer());
    const Layout first(text, c.second, c.style, c.canvas);
    const Layout again(text, c.second, c.style, c.canvas);
    EXPECT_TRUE(same(first, fresh));
    EXPECT_TRUE(same(again, fresh));
    if (std::string(c.what) != "base") EXPECT_FALSE(same(fresh, original)) << "the change should move the layout";
  }
}

}  // namespace
}  // namespace vorlane
