// The burned-in subtitle plan (pictures, placement, plate, visibility) and
// the pictures the QPainter renderer draws from it.

#include "export/burned_subtitle_layers.h"
#include "export/subtitle_font_preview.h"
#include "export/subtitle_horizontal_layout.h"
#include "support/gui_application.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;
using Kind = BurnedSubtitleLayer::Kind;

class BurnedSubtitles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }
};

TEST_F(BurnedSubtitles, MarginsScalesAndShadows) {
  struct Row {
    bool outline;
    bool glow;
    double margin, scale, blur, offsetY;
  };
  const std::vector<Row> rows{{false, false, 5, 1, 1.375, -1.1}, {true, false, 8, 2, 1.375, -1.1},
                              {false, true, 17, 2, 8, 0}};
  for (const Row& row : rows) {
    Style style;
    style.zhStrokeEnabled = row.outline;
    style.glowEnabled = row.glow;
    const TextRaster r = TextRaster::plan(u"你好"_s, TextRaster::Kind::chinese, style, 600);
    EXPECT_EQ(r.drawingRect.x(), row.margin);
    EXPECT_EQ(r.drawingRect.y(), row.margin);
    EXPECT_EQ(r.drawingRect.width(), 600);
    EXPECT_EQ(r.size, QSizeF(600 + 2 * row.margin, 2 * row.margin + r.drawingRect.height()));
    EXPECT_EQ(r.scale, row.scale);
    ASSERT_EQ(r.drawingPasses.size(), row.outline ? 2u : 1u);
    const TextPass& fill = r.drawingPasses.back();
    EXPECT_NEAR(fill.shadow.blurRadius, row.blur, 1e-9);
    EXPECT_NEAR(fill.shadow.offset.y(), row.offsetY, 1e-9);
    if (row.outline) {
      EXPECT_NEAR(r.drawingPasses.front().strokeWidth, 5.1, 1e-9);
      EXPECT_EQ(r.drawingPasses.front().fill.alpha(), 0);
    }
  }
  Style tiny;
  tiny.zhSize = 6;
  EXPECT_EQ(TextRaster::plan(u"小"_s, TextRaster::Kind::chinese, tiny, 100).drawingPasses.front().font.pixelSize(), 8);
  Style none;
  none.zhFillEnabled = false;
  EXPECT_TRUE(TextRaster::plan(u"空"_s, TextRaster::Kind::chinese, none, 100).drawingPasses.empty());
}

// The text area of a picture layer in canvas points, y up from the bottom.
QRectF textArea(const BurnedSubtitleLayer& layer) {
  const TextRaster& r = *layer.raster;
  return QRectF(layer.frame.x() + r.drawingRect.x(), layer.frame.y() + r.size.height() - r.drawingRect.bottom(),
                r.drawingRect.width(), r.drawingRect.height());
}

TEST_F(BurnedSubtitles, VerticalPlacementIsThePreviews) {
  const std::vector<SubtitleItem> items{SubtitleItem(u"第一句字幕"_s, 1, 3)};
  // Chinese only: the preview's default, 340 below the centre of 1080.
  const auto zh = BurnedSubtitleLayers::plan(items, std::nullopt, Style(), 1920, 1080, 10);
  ASSERT_EQ(zh.size(), 1u);
  EXPECT_DOUBLE_EQ(textArea(zh[0]).center().y(), 200);
  EXPECT_DOUBLE_EQ(textArea(zh[0]).center().x(), 960);

  // Bilingual: 300 below the centre; the second line under the Chinese, 2 points apart.
  const QStringList english{u"The first line"_s};
  for (const bool onTop : {false, true}) {
    Style style;
    style.secondLanguageOnTop = onTop;
    const auto bi = BurnedSubtitleLayers::plan(items, english, style, 1920, 1080, 10);
    ASSERT_EQ(bi.size(), 2u);
    ASSERT_EQ(bi[0].kind, Kind::chinese);
    ASSERT_EQ(bi[1].kind, Kind::second);
    const QRectF zhArea = textArea(bi[0]), enArea = textArea(bi[1]);
    EXPECT_DOUBLE_EQ((std::min(zhArea.top(), enArea.top()) + std::max(zhArea.bottom(), enArea.bottom())) / 2, 240);
    if (onTop)
      EXPECT_DOUBLE_EQ(enArea.top(), zhArea.bottom() + 2);
    else
      EXPECT_DOUBLE_EQ(zhArea.top(), enArea.bottom() + 2);
  }
  // A blank second line: no picture and no gap.
  const auto blank = BurnedSubtitleLayers::plan(items, QStringList{u"  "_s}, Style(), 1920, 1080, 10);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_DOUBLE_EQ(textArea(blank[0]).center().y(), 240);

  // A position far off is limited as the preview limits it (540 − 35 − 40
  // below the centre), and a block taller than that estimate still ends at
  // the canvas's bottom edge.
  Style low;
  low.posY = -2000;
  const auto limited = BurnedSubtitleLayers::plan(items, std::nullopt, low, 1920, 1080, 10);
  EXPECT_DOUBLE_EQ(textArea(limited[0]).center().y(), 75);
  const std::vector<SubtitleItem> tall{SubtitleItem(u"一\n二\n三\n四"_s, 1, 3)};
  const auto kept = BurnedSubtitleLayers::plan(tall, std::nullopt, low, 1920, 1080, 10);
  EXPECT_DOUBLE_EQ(textArea(kept[0]).bottom() - textArea(kept[0]).height(), 0);
}

TEST_F(BurnedSubtitles, EachLineHasItsOwnStyleAndSpans) {
  Style own;
  own.posY = 100;
  own.zhSize = 80;
  SubtitleItem styled(u"自己的样式"_s, 0, 2);
  styled.styleOverride = own;
  styled.charStyles = {CharStyleSpan(0, 2, 1.5, FCPXMLGenerator::FontColor(1, 0, 0, 1))};
  const std::vector<SubtitleItem> items{SubtitleItem(u"项目样式"_s, 0, 2), styled};
  const auto layers = BurnedSubtitleLayers::plan(items, std::nullopt, Style(), 1920, 1080, 10);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_DOUBLE_EQ(textArea(layers[0]).center().y(), 200);
  EXPECT_DOUBLE_EQ(textArea(layers[1]).center().y(), 640);
  // The spans' colour is drawn: some pass fills red.
  const TextRaster& r = *layers[1].raster;
  EXPECT_TRUE(std::any_of(r.drawingPasses.begin(), r.drawingPasses.end(),
                          [](const TextPass& pass) { return pass.fill == QColor(255, 0, 0); }));
  EXPECT_GT(r.drawingRect.height(), textArea(layers[0]).height() * 1.4);  // 80 px with a 1.5 × span
}

// Overlay-track lines as the preview draws them: alone (no plate, no second
// line), in their own style at their own style's place, limited by that
// style's sizes; shown only within the video.
TEST_F(BurnedSubtitles, OverlayLinesAreDrawnAloneAtTheirOwnPlace) {
  Style project;
  project.backgroundEnabled = true;
  Style own;
  own.posY = 330;
  own.zhSize = 80;
  SubtitleItem high(u"叠加标题"_s, 1, 3, own, true, 3);
  SubtitleItem plain(u"第二轨"_s, 2, 4, std::nullopt, true);
  SubtitleItem far(u"很远"_s, 2, 4, std::nullopt, true);
  Style off = project;
  off.posY = 2000;
  far.styleOverride = off;
  const std::vector<SubtitleItem> overlays{high, plain, far, SubtitleItem(u"视频之后"_s, 12, 13, std::nullopt, true)};
  for (const bool bilingual : {false, true}) {
    const auto layers = BurnedSubtitleLayers::planOverlays(overlays, project, bilingual, 1920, 1080, 10);
    ASSERT_EQ(layers.size(), 3u) << bilingual;
    for (const BurnedSubtitleLayer& layer : layers) EXPECT_EQ(layer.kind, Kind::chinese);
    EXPECT_DOUBLE_EQ(textArea(layers[0]).center().y(), 540 + 330);
    EXPECT_EQ(layers[0].start, 1);
    EXPECT_EQ(layers[0].end, 3);
    // No position of its own: the project's default place, -300 or -340.
    EXPECT_DOUBLE_EQ(textArea(layers[1]).center().y(), bilingual ? 240 : 200);
    // Limited by its own style's sizes (and the second line's in a bilingual task).
    const double limit = 540 - int((55 * 1.28 + (bilingual ? 40 * 1.28 + 8 : 0)) * 0.5) - 40;
    EXPECT_DOUBLE_EQ(textArea(layers[2]).center().y(), 540 + limit);
  }
}

TEST_F(BurnedSubtitles, BackgroundPlateIsThePreviewsBox) {
  Style style;
  style.backgroundEnabled = true;
  style.posY = -200;
  const std::vector<SubtitleItem> items{SubtitleItem(u"背景"_s, 0, 2)};
  const auto layers = BurnedSubtitleLayers::plan(items, std::nullopt, style, 1920, 1080, 10);
  ASSERT_EQ(layers.size(), 2u);
  ASSERT_EQ(layers[0].kind, Kind::background);
  const double height = textArea(layers[1]).height();
  const SubtitleHorizontalLayout layout(u"背景"_s, std::nullopt, style, 1920);
  EXPECT_DOUBLE_EQ(layers[0].frame.height(), height + 10);
  EXPECT_DOUBLE_EQ(layers[0].frame.width(), layout.blockWidth);
  EXPECT_DOUBLE_EQ(layers[0].frame.center().y(), 340);
  EXPECT_DOUBLE_EQ(layers[0].cornerRadius, 7);
  EXPECT_NEAR(layers[0].backgroundColor.alphaF(), 0.56, 1e-3);
}

TEST_F(BurnedSubtitles, TimesAreClampedAndFade) {
  const std::vector<SubtitleItem> items{SubtitleItem(u"之前"_s, -1, 1),   SubtitleItem(u"太短"_s, 2, 2.001),
                                        SubtitleItem(u"短"_s, 3, 3.2),   SubtitleItem(u"超出"_s, 9, 12),
                                        SubtitleItem(u"之后"_s, 10.5, 11)};
  const auto layers = BurnedSubtitleLayers::plan(items, std::nullopt, Style(), 1920, 1080, 10);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].start, 0);
  EXPECT_EQ(layers[0].end, 1);
  EXPECT_EQ(layers[2].start, 9);
  EXPECT_EQ(layers[2].end, 10);
  const auto v = [](double s, double e, double t) { return BurnedSubtitleLayers::visibility(s, e, 10, t); };
  // A 1 s line fades over 0.06 s each way; a 0.2 s line over 0.05 s.
  EXPECT_EQ(v(4, 5, 3.99), 0);
  EXPECT_NEAR(v(4, 5, 4.03), 0.5, 1e-6);
  EXPECT_NEAR(v(4, 5, 4.06), 1, 1e-6);
  EXPECT_NEAR(v(4, 5, 4.97), 0.5, 1e-6);
  EXPECT_EQ(v(4, 5, 5.01), 0);
  EXPECT_NEAR(v(3, 3.2, 3.025), 0.5, 1e-6);
  EXPECT_NEAR(v(3, 3.2, 3.1), 1, 1e-6);
}

// Pixel probes of rendered pictures.
struct Coverage {
  int opaque = 0;                                  // pixels with alpha above 200
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // any alpha
  QColor strongest;
};

Coverage coverage(const QImage& image) {
  Coverage c;
  int best = 0;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QColor px = argb.pixelColor(x, y);
      if (px.alpha() == 0) continue;
      c.left = std::min(c.left, x);
      c.top = std::min(c.top, y);
      c.right = std::max(c.right, x);
      c.bottom = std::max(c.bottom, y);
      if (px.alpha() > 200) ++c.opaque;
      if (px.alpha() > best) {
        best = px.alpha();
        c.strongest = px;
      }
    }
  return c;
}

TEST_F(BurnedSubtitles, PicturesByPixels) {
  Style fill;
  fill.zhColor = {1, 0, 0, 1};
  const QImage filled = TextRaster::plan(u"国口"_s, TextRaster::Kind::chinese, fill, 300).render();
  ASSERT_FALSE(filled.isNull());
  const Coverage f = coverage(filled);
  EXPECT_GT(f.opaque, 200);
  EXPECT_EQ(f.strongest.red(), 255);
  EXPECT_EQ(f.strongest.blue(), 0);

  Style outline = fill;
  outline.zhFillEnabled = false;
  outline.zhStrokeEnabled = true;
  outline.zhStrokeColor = {0, 0, 1, 1};
  const TextRaster outlinePlan = TextRaster::plan(u"国口"_s, TextRaster::Kind::chinese, outline, 300);
  const QImage stroked = outlinePlan.render();
  EXPECT_EQ(stroked.width(), static_cast<int>(outlinePlan.size.width() * 2));  // drawn at 2 pixels per point
  const Coverage o = coverage(stroked);
  EXPECT_GT(o.opaque, 100);
  EXPECT_EQ(o.strongest.blue(), 255);
  EXPECT_EQ(o.strongest.red(), 0);
  // Only the edges: the middle of the wide stroke-free inside of 口 stays clear.
  const QImage argb = stroked.convertToFormat(QImage::Format_ARGB32);
  int clearInside = 0;
  for (int x = o.left; x <= o.right; ++x)
    if (argb.pixelColor(x, (o.top + o.bottom) / 2).alpha() == 0) ++clearInside;
  EXPECT_GT(clearInside, 10);

  Style neither = fill;
  neither.zhFillEnabled = false;
  EXPECT_EQ(coverage(TextRaster::plan(u"国口"_s, TextRaster::Kind::chinese, neither, 300).render()).right, -1);

  Style glow = fill;
  glow.glowEnabled = true;
  const TextRaster glowPlan = TextRaster::plan(u"国口"_s, TextRaster::Kind::chinese, glow, 300);
  const Coverage g = coverage(glowPlan.render());
  // In points: the glyphs sit 12 points further in (margin 17 against 5);
  // the glow reaches beyond them on both sides, the soft shadow barely.
  EXPECT_LT(g.left / 2.0, f.left + 12 - 2.0);
  EXPECT_GT(g.right / 2.0, f.right + 12 + 2.0);
}

// A picture drawn at whole device pixels is copied straight onto the
// target; drawn where it cannot be (a clip, half a point off) it goes
// through the painter's transform. Both give the same pixels.
TEST_F(BurnedSubtitles, APictureCopiedAtWholePixelsIsTheOneDrawnThroughTheScale) {
  Style style;
  style.glowEnabled = true;
  style.zhStrokeEnabled = true;
  const TextRaster plan = TextRaster::plan(u"今天我们来聊一聊"_s, TextRaster::Kind::chinese, style, 700);
  const QSize pixels = plan.render().size();
  auto drawn = [&](bool clipped, QPointF at) {
    QImage image(pixels + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 60, 90, 180));
    QPainter painter(&image);
    if (clipped) painter.setClipRect(image.rect());
    painter.translate(at);
    painter.scale(plan.scale, plan.scale);
    plan.draw(painter);
    return image;
  };
  EXPECT_EQ(drawn(false, QPointF(2, 1)), drawn(true, QPointF(2, 1)));
  // Off the whole pixels both draw through the scale, as before.
  EXPECT_EQ(drawn(false, QPointF(1.5, 1)), drawn(true, QPointF(1.5, 1)));
}


// Drawn at whole device pixels, the shadow and the body are written straight
// into the image's pixels; under a clip the painter draws them. The two are
// the same pixels for shadows blurred at each resolution, offset by whole
// pixels, translucent or none, partly off the image's edges and on a
// high-density image; off the whole pixels both go through the painter.
TEST_F(BurnedSubtitles, PicturesWrittenStraightAreThePaintersPixels) {
  struct Row {
    const char* name;
    int glowRadius;  // 0: the soft shadow
    bool outline;
    int size;
    FCPXMLGenerator::FontColor glow, fill;
    QPointF at;
    double ratio;
    bool shadowless = false;
  };
  const FCPXMLGenerator::FontColor cyan{0.12, 0.86, 0.96, 0.92}, white{1, 1, 1, 1};
  const std::vector<Row> rows{
      {"glow blurred at a quarter", 8, true, 55, cyan, white, QPointF(2, 1), 1},
      {"glow blurred at a half", 5, true, 40, {1, 0.4, 0, 0.6}, white, QPointF(3, 4), 1},
      {"glow blurred at full size", 2, false, 30, {0.2, 1, 0.3, 1}, {0.9, 0.8, 0.3, 0.85}, QPointF(0, 0), 1},
      {"wide glow", 30, false, 90, white, {0, 0, 0, 1}, QPointF(1, 2), 1},
      {"soft shadow a whole pixel down", 0, false, 50, white, {1, 0.5, 0.5, 1}, QPointF(4, 4), 1},
      {"soft shadow two pixels down", 0, true, 50, white, white, QPointF(4, 4), 1},
      {"off the top left", 8, true, 55, cyan, white, QPointF(-60, -40), 1},
      {"off the bottom right", 8, true, 55, {1, 1, 1, 0.5}, {0.3, 0.3, 1, 0.7}, QPointF(260, 70), 1},
      {"high-density image", 8, true, 55, cyan, white, QPointF(2, 1), 2},
      {"half a pixel off", 8, true, 55, cyan, white, QPointF(1.5, 1), 1},
      {"no shadow", 8, true, 55, cyan, {0.9, 0.8, 0.3, 0.85}, QPointF(2, 3), 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Style style;
    style.glowEnabled = row.glowRadius > 0;
    style.glowRadius = row.glowRadius;
    style.glowColor = row.glow;
    style.zhStrokeEnabled = row.outline;
    style.zhSize = row.size;
    style.zhColor = row.fill;
    TextRaster plan = TextRaster::plan(u"国口今天聊"_s, TextRaster::Kind::chinese, style, 420);
    if (row.shadowless)
      for (TextPass& pass : plan.drawingPasses) pass.shadow.color = Qt::transparent;
    auto drawn = [&](bool clipped) {
      QImage image(QSize(560, 240) * row.ratio, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(row.ratio);
      image.fill(QColor(30, 60, 90, 180));
      QPainter painter(&image);
      if (clipped) painter.setClipRect(QRectF(0, 0, 560, 240));
      painter.translate(row.at / row.ratio);
      painter.scale(plan.scale / row.ratio, plan.scale / row.ratio);
      plan.draw(painter);
      return image;
    };
    const QImage straight = drawn(false), painted = drawn(true);
    QImage ground(straight.size(), straight.format());
    ground.setDevicePixelRatio(row.ratio);
    ground.fill(QColor(30, 60, 90, 180));
    EXPECT_NE(straight, ground);  // the line is drawn
    EXPECT_EQ(straight, painted);
  }
}

// What is seen of a line (a frame cutting through its wrapped text) is
// drawn alone, with only the glyphs that reach it, in the pixels the whole
// picture has there: for shadows blurred at each resolution, outlines, and
// cuts at odd points; a line inside the frame is the whole picture.
TEST_F(BurnedSubtitles, WhatIsSeenOfALineIsDrawnAloneInTheWholePicturesPixels) {
  struct Row {
    const char* name;
    int glowRadius;  // 0: the soft shadow
    bool outline;
    int size;
  };
  const Row rows[] = {
      {"glow blurred at a quarter", 8, true, 40},
      {"glow blurred at a half", 5, false, 30},
      {"glow blurred at full size", 2, true, 24},
      {"soft shadow", 0, false, 36},
      {"soft shadow and outline", 0, true, 28},
      {"spans and key terms", 0, false, 0},
  };
  QString text;
  for (int i = 0; i < 12; ++i) text += u"今天我们在这里讨论字幕的长度与画面的关系，"_s;
  // Also a preview line whose passes draw ranges: coloured and enlarged
  // characters across the lines, highlighted key terms.
  SubtitleFontPreview spanned;
  spanned.text = text;
  spanned.fontSize = 30;
  spanned.glowEnabled = true;
  spanned.glowRadius = 6;
  spanned.charStyles = {CharStyleSpan(15, 40, 1.3, FCPXMLGenerator::FontColor(1, 0, 0, 1)),
                        CharStyleSpan(150, 60, std::nullopt, FCPXMLGenerator::FontColor(0, 1, 0, 1))};
  spanned.emphasisTerms = {u"字幕"_s};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Style style;
    style.glowEnabled = row.glowRadius > 0;
    style.glowRadius = row.glowRadius;
    style.glowColor = {0.12, 0.86, 0.96, 0.92};
    style.zhStrokeEnabled = row.outline;
    style.zhSize = row.size;
    const TextRaster plan = row.size > 0 ? TextRaster::plan(text, TextRaster::Kind::chinese, style, 330)
                                         : subtitlePreviewRaster(spanned, 330, 2);
    const QImage whole = plan.render();
    ASSERT_FALSE(whole.isNull());
    ASSERT_GT(plan.size.height(), 300) << "the text is not several lines";
    const QRectF cuts[] = {
        QRectF(0, plan.size.height() / 3 + 0.3, plan.size.width(), 97.6),  // across the middle
        QRectF(41.5, -20, 150.25, 133),                                   // the top, from the side
        QRectF(-5, plan.size.height() - 88.8, 400, 200),                  // the bottom, past the edges
    };
    for (const QRectF& visible : cuts) {
      SCOPED_TRACE(QStringLiteral("%1, %2 %3 × %4").arg(visible.x()).arg(visible.y()).arg(visible.width()).arg(visible.height()).toStdString());
      const TextRaster::Part part = plan.renderPart(visible);
      ASSERT_FALSE(part.image.isNull());
      EXPECT_FALSE(part.whole);
      EXPECT_EQ(part.image.devicePixelRatio(), plan.scale);
      const QPoint corner = (part.origin * plan.scale).toPoint();
      EXPECT_EQ(QPointF(corner) / plan.scale, part.origin) << "not at whole pixels";
      // It covers what is seen of the picture and no more.
      const QRect seen = QRectF((visible & QRectF(QPointF(0, 0), plan.size)).topLeft() * plan.scale,
                                (visible & QRectF(QPointF(0, 0), plan.size)).size() * plan.scale)
                             .toAlignedRect() &
                         whole.rect();
      EXPECT_EQ(QRect(corner, part.image.size()), seen);
      QImage expected = whole.copy(QRect(corner, part.image.size()));
      expected.setDevicePixelRatio(plan.scale);
      EXPECT_TRUE(part.image == expected) << "the part differs from the whole picture there";
      EXPECT_GT(coverage(part.image).opaque, 0);
    }
    // Inside the frame: the whole picture, as render() gives it.
    const TextRaster::Part all = plan.renderPart(QRectF(-10, -10, plan.size.width() + 20, plan.size.height() + 20));
    EXPECT_TRUE(all.whole);
    EXPECT_EQ(all.origin, QPointF(0, 0));
    EXPECT_TRUE(all.image == whole);
    // Off it: nothing.
    EXPECT_TRUE(plan.renderPart(QRectF(0, plan.size.height() + 5, 100, 100)).image.isNull());
  }
}

// A cue of a megabyte wraps into thousands of lines: what a frame shows of
// it is a frame-sized picture, not one of hundreds of megabytes.
TEST_F(BurnedSubtitles, ALineOfAMegabyteIsRasterisedOnlyWhereItIsSeen) {
  QString text;
  while (text.size() < 350000) text += u"今天我们在这里讨论字幕的长度与画面的关系，"_s;
  Style style;
  style.glowEnabled = true;
  style.glowRadius = 8;
  style.zhStrokeEnabled = true;
  const TextRaster plan = TextRaster::plan(text, TextRaster::Kind::chinese, style, 1000);
  ASSERT_GT(plan.size.height(), 100000);
  const QRectF frame(0, plan.size.height() / 2, 1920, 1080);
  const TextRaster::Part part = plan.renderPart(frame);
  ASSERT_FALSE(part.image.isNull());
  EXPECT_LE(part.image.width(), std::ceil(plan.size.width() * plan.scale));
  EXPECT_LE(part.image.height(), 1080 * plan.scale + 1);
  EXPECT_GT(coverage(part.image).opaque, 1000);
}

}  // namespace
}  // namespace vorlane
