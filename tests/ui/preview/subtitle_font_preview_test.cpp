#include "export/text_raster.h"
#include "platform/text/font_catalogue.h"
#include "platform/text/font_text_measurer.h"
#include "support/gui_application.h"
#include "export/subtitle_font_preview.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

using FontColor = FCPXMLGenerator::FontColor;

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

SubtitleFontPreview line(QString text) {
  SubtitleFontPreview preview;
  preview.text = std::move(text);
  preview.fontName = u"PingFangSC-Semibold"_s;
  preview.fontSize = 40;
  return preview;
}

// The run covering UTF-16 position `at`.
const SubtitleTextRun& runAt(const std::vector<SubtitleTextRun>& runs, int at) {
  for (const SubtitleTextRun& run : runs)
    if (at >= run.start && at < run.start + run.length) return run;
  static const SubtitleTextRun none;
  ADD_FAILURE() << "no run at " << at;
  return none;
}

class SubtitleFontPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureGuiApplication(); }
};

}  // namespace

TEST_F(SubtitleFontPreviewTest, FillOutlineAndShadowCases) {
  const QColor clear(Qt::transparent);
  {  // Nothing on: invisible, no shadow; terms still show.
    SubtitleFontPreview p = line(u"重点在这里"_s);
    p.fillEnabled = false;
    p.emphasisTerms = {u"重点"_s};
    const SubtitleTextAttributes a = buildSubtitleTextAttributes(p);
    EXPECT_FALSE(a.outline.has_value());
    EXPECT_EQ(runAt(a.main, 0).foreground, subtitleEmphasisColor());
    EXPECT_EQ(runAt(a.main, 3).foreground, clear);
    for (const auto& run : a.main) EXPECT_FALSE(run.shadow.has_value());
  }
  {  // Fill on, default outline under it, both with the soft shadow.
    const SubtitleTextAttributes a = buildSubtitleTextAttributes(line(u"字幕"_s));
    ASSERT_TRUE(a.outline.has_value());
    ASSERT_EQ(a.outline->size(), 1u);
    EXPECT_EQ(a.outline->front().strokeColor, rgb(0, 0, 0, 0.82));
    EXPECT_EQ(a.outline->front().strokeWidth, 1.6);
    EXPECT_EQ(a.outline->front().foreground, clear);
    const SubtitleTextShadow soft{rgb(0, 0, 0, 0.72), 0.035 * 40};
    EXPECT_EQ(a.outline->front().shadow, soft);
    ASSERT_EQ(a.main.size(), 1u);
    EXPECT_EQ(a.main.front().shadow, soft);
    EXPECT_EQ(a.main.front().foreground, QColor(Qt::white));
    SubtitleFontPreview small = line(u"字幕"_s);
    small.fontSize = 20;
    EXPECT_EQ(buildSubtitleTextAttributes(small).main.front().shadow->blurRadius, 1);
  }
  {  // Outline width 0 draws as 1; glow blur at least 2, a span's at least 8.
    SubtitleFontPreview p = line(u"字幕行"_s);
    p.strokeEnabled = true;
    p.strokeColor = FontColor(0.2, 0.4, 0.6, 1);
    p.glowEnabled = true;
    p.glowColor = FontColor(1, 0, 0, 1);
    p.charStyles = {CharStyleSpan(1, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  FontColor(0, 1, 0, 1))};
    const SubtitleTextAttributes a = buildSubtitleTextAttributes(p);
    EXPECT_EQ(a.outline->front().strokeWidth, 1.7);
    EXPECT_EQ(a.outline->front().strokeColor, rgb(0.2, 0.4, 0.6));
    EXPECT_EQ(runAt(a.main, 0).shadow, (SubtitleTextShadow{rgb(1, 0, 0), 2}));
    EXPECT_EQ(runAt(a.main, 1).shadow, (SubtitleTextShadow{rgb(0, 1, 0), 8}));
  }
  {  // Only the span with an outline colour outlines.
    SubtitleFontPreview p = line(u"字幕行"_s);
    p.addsDefaultOutline = false;
    p.strokeWidth = 2;
    p.charStyles = {CharStyleSpan(2, 1, std::nullopt, std::nullopt, std::nullopt, FontColor(1, 1, 0, 1))};
    const SubtitleTextAttributes a = buildSubtitleTextAttributes(p);
    ASSERT_TRUE(a.outline.has_value());
    EXPECT_EQ(runAt(*a.outline, 0).strokeColor, clear);
    EXPECT_EQ(runAt(*a.outline, 2).strokeColor, rgb(1, 1, 0));
    EXPECT_DOUBLE_EQ(runAt(*a.outline, 2).strokeWidth, 3 * 1.7);
    // The span's outline colour stays out of the main string.
    EXPECT_FALSE(runAt(a.main, 2).strokeColor.has_value());
  }
}

TEST_F(SubtitleFontPreviewTest, SpanFontsAndColours) {
  SubtitleFontPreview p = line(u"一二三四"_s);
  p.charStyles = {
      CharStyleSpan(0, 1, 1.5),
      CharStyleSpan(1, 1, std::nullopt, FontColor(1, 0, 0, 1)),
      CharStyleSpan(2, 1, 1.2, std::nullopt, u"NoSuchFontAnywhere"_s),
  };
  const SubtitleTextAttributes a = buildSubtitleTextAttributes(p);
  const QFont lineFont = FontTextMeasurer::font(u"PingFangSC-Semibold"_s, 40);
  EXPECT_EQ(runAt(a.main, 0).font.pixelSize(), 60);
  EXPECT_EQ(runAt(*a.outline, 0).font.pixelSize(), 60);  // both strings
  EXPECT_EQ(runAt(a.main, 1).font, lineFont);             // a colour-only span keeps the font
  EXPECT_EQ(runAt(a.main, 1).foreground, rgb(1, 0, 0));
  EXPECT_EQ(runAt(a.main, 2).font.family(), lineFont.family());  // a missing font: the line's
  EXPECT_EQ(runAt(a.main, 2).font.pixelSize(), 48);
  EXPECT_EQ(runAt(a.main, 3).font, lineFont);

  p.fillEnabled = false;  // span colours are ignored without fill
  EXPECT_EQ(runAt(buildSubtitleTextAttributes(p).main, 1).foreground, QColor(Qt::transparent));
  // A line font that is missing too ends at the semibold system face.
  p.fontName = u"AlsoMissingFont"_s;
  EXPECT_EQ(runAt(buildSubtitleTextAttributes(p).main, 2).font.family(),
            FontCatalogue::shared().semiboldFallback().family);
}

TEST_F(SubtitleFontPreviewTest, TermsAndSpanPlacement) {
  EXPECT_EQ(emphasisOccurrences(u"Apple and APPLE, aPPle"_s, {u"apple"_s}),
            (std::vector<std::pair<int, int>>{{0, 5}, {10, 5}, {17, 5}}));
  EXPECT_EQ(emphasisOccurrences(u"好好好好"_s, {u"好好"_s}), (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}}));
  EXPECT_TRUE(emphasisOccurrences(u"字幕"_s, {u""_s, u"没有"_s}).empty());

  // Three stored characters shown with a space after each of the first two.
  const auto all = placeCharStyleSpans(u"甲 乙 丙"_s, u"甲乙丙"_s, {CharStyleSpan(0, 3, 1.2)});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].start, 0);
  EXPECT_EQ(all[0].length, 5);
  const auto first = placeCharStyleSpans(u"甲 乙 丙"_s, u"甲乙丙"_s, {CharStyleSpan(0, 1, 1.2)});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].length, 1);
  // Out of the stored text: dropped.
  EXPECT_TRUE(placeCharStyleSpans(u"甲乙"_s, u"甲乙"_s, {CharStyleSpan(5, 2, 1.2)}).empty());

  // Emphasis over a span replaces its font and colour in the main string.
  SubtitleFontPreview p = line(u"注意这里"_s);
  p.charStyles = {CharStyleSpan(0, 2, 1.5, FontColor(0, 0, 1, 1))};
  p.emphasisTerms = {u"注意"_s};
  const SubtitleTextAttributes a = buildSubtitleTextAttributes(p);
  EXPECT_EQ(runAt(a.main, 0).foreground, subtitleEmphasisColor());
  EXPECT_EQ(runAt(a.main, 0).font.pixelSize(), 40);
}
