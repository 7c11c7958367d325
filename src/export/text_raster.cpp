#include "export/text_raster.h"

#include "platform/text/font_text_measurer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {
namespace {

float unit(double v) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); }

// The text laid out centred with character wrapping; lines include leading.
struct Laid {
  std::unique_ptr<QTextLayout> layout;
  double height = 0;
};

Laid layOut(const QString& text, const QFont& font, double width,
           const QList<QTextLayout::FormatRange>& formats = {}) {
  QString content = text;
  content.replace(u'\n', QChar::LineSeparator);
  Laid laid{std::make_unique<QTextLayout>(content, font), 0};
  if (!formats.isEmpty()) laid.layout->setFormats(formats);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAnywhere);
  laid.layout->setTextOption(option);
  laid.layout->beginLayout();
  for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    line.setPosition(QPointF(0, laid.height));
    laid.height += line.height();
  }
  laid.layout->endLayout();
  return laid;
}

// The outlines of the glyphs of runs, in points from the drawing rectangle's corner.
QPainterPath glyphOutlines(const QList<QGlyphRun>& runs) {
  QPainterPath path;
  for (const QGlyphRun& run : runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) path.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i]));
  }
  return path;
}

// The glyphs of one pass: outlines for the stroke and the shadow's extent,
// runs for the fill (the font engine's cached glyph images draw far faster
// than filling the outlines).
struct Glyphs {
  QList<QGlyphRun> runs;
  QPainterPath outlines;
};

void drawPassBody(QPainter& painter, const TextPass& pass, const Glyphs& glyphs) {
  if (pass.strokeColor) {
    const double width = (pass.strokeFontSize > 0 ? pass.strokeFontSize : pass.font.pixelSize()) * pass.strokeWidth / 100.0;
    painter.strokePath(glyphs.outlines,
                       QPen(*pass.strokeColor, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else if (pass.fill.alpha() > 0) {
    painter.setPen(pass.fill);
    for (const QGlyphRun& run : glyphs.runs) painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

// One box pass of the given radius along a run of values (outside is 0).
void boxPass(int* values, int count, std::ptrdiff_t stride, int radius, std::vector<int>& scratch) {
  scratch.resize(static_cast<std::size_t>(count));
  long sum = 0;
  for (int i = 0; i <= std::min(radius, count - 1); ++i) sum += values[i * stride];
  const int width = 2 * radius + 1;
  for (int i = 0; i < count; ++i) {
    scratch[static_cast<std::size_t>(i)] = static_cast<int>(sum / width);
    if (i - radius >= 0) sum -= values[(i - radius) * stride];
    if (i + radius + 1 < count) sum += values[(i + radius + 1) * stride];
  }
  for (int i = 0; i < count; ++i) values[i * stride] = scratch[static_cast<std::size_t>(i)];
}

// Three box passes per direction over the alpha channel: close to a Gaussian
// whose standard deviation is the radius in pixels. The columns are walked
// row by row, keeping one running sum per column, to stay in the cache.
void blurAlpha(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width();
  const int h = image.height();
  std::vector<int> alpha(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = qAlpha(row[x]);
  }
  std::vector<int> scratch;
  for (int y = 0; y < h; ++y)
    for (int k = 0; k < 3; ++k) boxPass(alpha.data() + static_cast<std::ptrdiff_t>(y) * w, w, 1, radius, scratch);
  std::vector<long> sums(static_cast<std::size_t>(w));
  std::vector<int> out(alpha.size());
  const int width = 2 * radius + 1;
  for (int k = 0; k < 3; ++k) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= std::min(radius, h - 1); ++y)
      for (int x = 0; x < w; ++x) sums[static_cast<std::size_t>(x)] += alpha[static_cast<std::size_t>(y) * w + x];
    for (int y = 0; y < h; ++y) {
      int* target = out.data() + static_cast<std::ptrdiff_t>(y) * w;
      for (int x = 0; x < w; ++x) target[x] = static_cast<int>(sums[static_cast<std::size_t>(x)] / width);
      if (y - radius >= 0) {
        const int* leaving = alpha.data() + static_cast<std::ptrdiff_t>(y - radius) * w;
        for (int x = 0; x < w; ++x) sums[static_cast<std::size_t>(x)] -= leaving[x];
      }
      if (y + radius + 1 < h) {
        const int* entering = alpha.data() + static_cast<std::ptrdiff_t>(y + radius + 1) * w;
        for (int x = 0; x < w; ++x) sums[static_cast<std::size_t>(x)] += entering[x];
      }
    }
    alpha.swap(out);
  }
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y) * w + x]);
  }
}

// One pass drawn on the painter: the body is drawn once into a picture of
// the glyphs' box (grown by the stroke and the blur's reach); the shadow is
// that picture's alpha blurred, tinted and offset, under it.
void drawPass(QPainter& painter, const TextPass& pass, const Glyphs& glyphs, const QRectF& drawingRect, QSizeF size,
              double scale) {
  const QPainterPath& outlines = glyphs.outlines;
  if (outlines.isEmpty()) return;
  const double stroke =
      pass.strokeColor ? (pass.strokeFontSize > 0 ? pass.strokeFontSize : pass.font.pixelSize()) * pass.strokeWidth / 100.0
                       : 0;
  const double reach = stroke + 2 * pass.shadow.blurRadius + 1;
  const QRectF area = outlines.boundingRect()
                          .translated(drawingRect.topLeft())
                          .adjusted(-reach, -reach, reach, reach)
                          .intersected(QRectF(QPointF(0, 0), size));
  if (area.isEmpty()) return;
  const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
  const QRectF target(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
  QImage body(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  if (body.isNull()) {
    // Too large for a picture: the body straight onto the painter, unshadowed.
    painter.save();
    painter.translate(drawingRect.topLeft());
    drawPassBody(painter, pass, glyphs);
    painter.restore();
    return;
  }
  body.fill(Qt::transparent);
  {
    QPainter p(&body);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-pixels.topLeft());
    p.scale(scale, scale);
    p.translate(drawingRect.topLeft());
    drawPassBody(p, pass, glyphs);
  }
  if (pass.shadow.color.alpha() > 0) {
    QImage shadow = body.copy();
    // CoreGraphics' blur radius is about two standard deviations.
    blurAlpha(shadow, static_cast<int>(std::lround(pass.shadow.blurRadius / 2.0 * scale)));
    {
      QPainter tint(&shadow);
      tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
      tint.fillRect(shadow.rect(), pass.shadow.color);
    }
    painter.save();
    painter.translate(pass.shadow.offset.x(), -pass.shadow.offset.y());  // y up in the plan
    painter.drawImage(target, shadow);
    painter.restore();
  }
  painter.drawImage(target, body);
}

}  // namespace

QColor TextRaster::colour(const FCPXMLGenerator::FontColor& c) {
  return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

double TextRaster::textHeight(const QString& text, const QFont& font, double maxWidth,
                              const QList<QTextLayout::FormatRange>& formats) {
  const Laid laid = layOut(text, font, maxWidth, formats);
  return std::max(1.0, std::ceil(laid.height - 1e-9));
}

TextRaster TextRaster::plan(const QString& text, Kind kind, const FCPXMLGenerator::Style& style, double maxWidth) {
  const bool zh = kind == Kind::chinese;
  const int size = std::max(8, zh ? style.zhSize : style.enSize);
  const bool fill = zh ? style.zhFillEnabled : style.enFillEnabled;
  const bool outline = zh ? style.zhStrokeEnabled : style.enStrokeEnabled;
  const QColor fillColour = colour(zh ? style.zhColor : style.enColor);
  const QColor strokeColour = colour(zh ? style.zhStrokeColor : style.enStrokeColor);

  TextShadow shadow;
  if (style.glowEnabled) {
    shadow = TextShadow{colour(style.glowColor), std::max(2.0, static_cast<double>(style.glowRadius)), QPointF(0, 0)};
  } else {
    shadow = TextShadow{QColor::fromRgbF(0, 0, 0, 0.54), std::max(0.8, size * 0.025), QPointF(0, -std::max(0.8, size * 0.02))};
  }
  // FontCatalogue sets a name no installed font carries in the semibold system face.
  const QFont font = FontTextMeasurer::font(zh ? style.zhFont : style.enFont, size, style.fontSpacing);
  const double height = textHeight(text, font, maxWidth);
  const double strokePercent = std::max(1, style.strokeWidth) * 1.7;

  TextRaster raster;
  if (outline) raster.drawingPasses.push_back(TextPass{text, font, Qt::transparent, strokeColour, strokePercent, shadow});
  if (fill) raster.drawingPasses.push_back(TextPass{text, font, fillColour, std::nullopt, 0, shadow});
  const double outlineExtent = outline ? strokePercent * size / 100.0 : 0;
  const double margin =
      std::ceil(std::max(3.0, std::abs(shadow.offset.y()) + 2 * shadow.blurRadius + outlineExtent + 1) - 1e-9);
  raster.size = QSizeF(std::ceil(maxWidth + 2 * margin - 1e-9), 2 * margin + height);
  raster.drawingRect = QRectF(margin, margin, maxWidth, height);
  raster.scale = outline || style.glowEnabled ? 2 : 1;
  return raster;
}

void TextRaster::draw(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const TextPass& pass : drawingPasses) {
    const Laid laid = layOut(pass.text, pass.font, drawingRect.width(), pass.formats);
    QList<QGlyphRun> runs;
    if (pass.ranges.empty())
      runs = laid.layout->glyphRuns();
    else
      for (const auto& [from, length] : pass.ranges) runs += laid.layout->glyphRuns(from, length);
    const Glyphs glyphs{runs, glyphOutlines(runs)};
    drawPass(painter, pass, glyphs, drawingRect, size, scale);
  }
  painter.restore();
}

QImage TextRaster::render() const {
  const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
                     std::max(1, static_cast<int>(std::ceil(size.height() * scale))));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  draw(painter);
  painter.end();
  image.setDevicePixelRatio(scale);
  return image;
}

}  // namespace vorlane
