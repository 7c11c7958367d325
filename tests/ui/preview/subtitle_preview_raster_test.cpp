/*
 * Checks the pictures drawn from a subtitle preview line against two standards: the raster the
 * export plans for the same text and style, and a stored reference image. The first test builds
 * one style, plans it through both routes, and compares pass count, geometry and then pixels. The
 * second looks into the ordered drawing passes, where outlines come before fills. Pixels are
 * compared only after both pictures are laid on the same opaque ground.
 */
#include "export/text_raster.h"
#include "support/gui_application.h"
#include "support/view/view_test.h"
#include "export/subtitle_font_preview.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

using FontColor = FCPXMLGenerator::FontColor;

// The share of pixels whose channels differ by more than `channel`.
double differingShare(const QImage& a, const QImage& b, int channel = 3) {
  // Pictures of different sizes count as wholly different, which also keeps the loop from reading
  // outside b.
  if (a.size() != b.size()) return 1;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // A pixel counts once however many channels differ, and a difference of exactly `channel`
      // still passes: with 3, red 100 against 103 matches and 100 against 104 does not.
      if (std::abs(qRed(p) - qRed(q)) > channel || std::abs(qGreen(p) - qGreen(q)) > channel ||
          std::abs(qBlue(p) - qBlue(q)) > channel || std::abs(qAlpha(p) - qAlpha(q)) > channel)
        ++differing;
    }
  // Two empty pictures give 0/0, which is NaN, and that fails an EXPECT_LE instead of passing as
  // equal.
  return double(differing) / (a.width() * a.height());
}

// Fields not copied here keep the preview's defaults, so a test that sets another style property
// must add it here or the two routes draw different lines.
SubtitleFontPreview previewOf(const QString& text, const FCPXMLGenerator::Style& style) {
  SubtitleFontPreview p;
  p.text = text;
  p.fontName = style.zhFont;
  p.fontSize = style.zhSize;
  p.fontSpacing = style.fontSpacing;
  p.fontColor = style.zhColor;
  p.fillEnabled = style.zhFillEnabled;
  p.strokeEnabled = style.zhStrokeEnabled;
  p.strokeColor = style.zhStrokeColor;
  p.strokeWidth = style.strokeWidth;
  p.glowEnabled = style.glowEnabled;
  p.glowColor = style.glowColor;
  p.glowRadius = style.glowRadius;
  return p;
}

// A picture on an opaque ground, so the comparison sees what a viewer sees.
QImage onGround(const QImage& picture) {
  QImage ground(picture.size(), QImage::Format_ARGB32_Premultiplied);
  ground.fill(QColor(60, 70, 80));
  QPainter p(&ground);
  p.drawImage(0, 0, picture);
  return ground;
}

}  // namespace

TEST(SubtitlePreviewRaster, APlainLineMatchesTheBurnedInExport) {
  test::ensureGuiApplication();
  FCPXMLGenerator::Style style;
  style.zhSize = 48;
  style.zhStrokeEnabled = true;
  style.zhStrokeColor = FontColor(0.1, 0.2, 0.5, 1);
  style.strokeWidth = 4;
  style.glowEnabled = true;
  style.glowColor = FontColor(1, 0.6, 0.2, 0.9);
  style.glowRadius = 6;
  const QString text = u"预览和导出一模一样"_s;
  const TextRaster exported = TextRaster::plan(text, TextRaster::Kind::chinese, style, 420);
  // The export's own scale is passed on, since another scale would change the pixel size and make
  // the comparison meaningless.
  const TextRaster previewed = subtitlePreviewRaster(previewOf(text, style), 420, exported.scale);
  ASSERT_EQ(previewed.drawingPasses.size(), exported.drawingPasses.size());
  EXPECT_EQ(previewed.size, exported.size);
  EXPECT_EQ(previewed.drawingRect, exported.drawingRect);
  const QImage a = onGround(exported.render());
  const QImage b = onGround(previewed.render());
  // At most 5 pixels in 10,000 may differ noticeably.
  EXPECT_LE(differingShare(a, b), 0.0005);
}

TEST(SubtitlePreviewRaster, SpansAndTermsDrawInTheirOwnPasses) {
  test::ensureGuiApplication();
  SubtitleFontPreview p;
  p.text = u"注意这一句的颜色"_s;
  p.fontName = u"PingFangSC-Semibold"_s;
  p.fontSize = 40;
  p.emphasisTerms = {u"注意"_s};
  // The text has 8 characters: the term covers 0–1 and the span covers 5–7, which leaves 2–4 in
  // the default white.
  p.charStyles = {CharStyleSpan(5, 3, 1.3, FontColor(0.3, 0.8, 1, 1), std::nullopt, FontColor(1, 0, 0.4, 1))};
  const TextRaster raster = subtitlePreviewRaster(p, 420, 1);
  // The default outline, the span's own outline, then the fills in text order: the term, white, the span.
  ASSERT_EQ(raster.drawingPasses.size(), 5u);
  EXPECT_EQ(raster.drawingPasses[1].strokeColor, QColor::fromRgbF(1, 0, 0.4f));
  EXPECT_EQ(raster.drawingPasses[2].fill, subtitleEmphasisColor());
  EXPECT_EQ(raster.drawingPasses[2].ranges, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_EQ(raster.drawingPasses[3].fill, QColor(Qt::white));
  // Ranges are start and length: {2, 3} stops just before the span at 5.
  EXPECT_EQ(raster.drawingPasses[3].ranges, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_TRUE(test::matchesReference(onGround(raster.render()), u"ui/preview/references/spans_and_terms.png"_s,
                                     {.channel = 4, .fraction = 0.002}));

  // Nothing visible: no passes at all (no shadow).
  SubtitleFontPreview hidden = p;
  hidden.fillEnabled = false;
  hidden.emphasisTerms.clear();
  hidden.charStyles.clear();
  EXPECT_TRUE(subtitlePreviewRaster(hidden, 420, 1).drawingPasses.empty());
}
