#include "export/text_raster.h"

#include "platform/language/count_limited_cache.h"
#include "platform/text/font_text_measurer.h"
#include "platform/text/outline_rasterizer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Glyph outlines by face, size and glyph: an export draws thousands of lines
// from a few thousand distinct characters, and loading an outline costs
// about as much as rasterising it.
struct GlyphKey {
  QRawFont font;
  quint32 glyph = 0;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const noexcept { return qHash(key.font, key.glyph); }
};

QPainterPath glyphOutline(const QRawFont& font, quint32 glyph) {
  static CountLimitedCache<GlyphKey, QPainterPath, GlyphKeyHash> cache(8192);
  return cache.valueOr(GlyphKey{font, glyph}, [](const GlyphKey& key) { return key.font.pathForGlyph(key.glyph); });
}

// One glyph's coverage, filled or stroked, at a scale and a quarter-pixel
// offset, with the pixel of its top-left corner relative to the pen position.
struct GlyphMaskKey {
  QRawFont font;
  quint32 glyph = 0;
  double scale = 1;
  double stroke = 0;  // pixels; 0: filled
  int quarterX = 0;
  int quarterY = 0;
  bool operator==(const GlyphMaskKey&) const = default;
};
struct GlyphMaskKeyHash {
  std::size_t operator()(const GlyphMaskKey& key) const noexcept {
    return qHashMulti(qHash(key.font), key.glyph, key.scale, key.stroke, key.quarterX, key.quarterY);
  }
};
struct GlyphMask {
  QImage mask;  // Format_Alpha8; null for an empty glyph
  QPoint origin;
};

GlyphMask rasterisedGlyph(const GlyphMaskKey& key) {
  QTransform placement;
  placement.translate(key.quarterX / 4.0, key.quarterY / 4.0);
  placement.scale(key.scale, key.scale);
  const QPainterPath outline = placement.map(glyphOutline(key.font, key.glyph));
  if (outline.isEmpty()) return {};
  const double grow = key.stroke / 2 + 2;
  const QRect box = outline.boundingRect().adjusted(-grow, -grow, grow, grow).toAlignedRect();
  GlyphMask glyph{QImage(box.size(), QImage::Format_Alpha8), box.topLeft()};
  if (glyph.mask.isNull()) return {};
  glyph.mask.fill(0);
  const QPainterPath local = outline.translated(-box.topLeft());
  if (key.stroke > 0) OutlineRasterizer::stroke(local, key.stroke, glyph.mask);
  else OutlineRasterizer::fill(local, glyph.mask);
  return glyph;
}

// Rasterised glyphs are kept the same way: a line's characters mostly
// appeared in earlier lines. Large outline masks are about 15 kB, so the
// limit keeps the cache to some 15 MB.
GlyphMask glyphMask(const GlyphMaskKey& key) {
  static CountLimitedCache<GlyphMaskKey, GlyphMask, GlyphMaskKeyHash> cache(1024);
  return cache.valueOr(key, rasterisedGlyph);
}

// Each pixel keeps the larger of its coverage and the glyph's.
void addGlyph(QImage& mask, const GlyphMask& glyph, QPoint at) {
  const QRect area = QRect(at, glyph.mask.size()).intersected(mask.rect());
  const int width = area.width();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uchar* in = glyph.mask.constScanLine(y - at.y()) + (area.left() - at.x());
    uchar* out = mask.scanLine(y) + area.left();
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
      const __m128i theirs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      const __m128i ours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_max_epu8(ours, theirs));
    }
#endif
    for (; x < width; ++x) out[x] = std::max(out[x], in[x]);
  }
}

// The glyphs of one pass as placed by the layout (positions in points from
// the drawing rectangle's corner), their joint bounding box, and the runs
// for drawing straight onto a painter when no picture can be made.
struct PlacedGlyph {
  QRawFont font;
  quint32 glyph = 0;
  QPointF position;
};
struct Glyphs {
  QList<QGlyphRun> runs;
  std::vector<PlacedGlyph> placed;
  QRectF bounds;
};

Glyphs glyphsOf(const QList<QGlyphRun>& runs) {
  Glyphs glyphs{runs, {}, {}};
  for (const QGlyphRun& run : glyphs.runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const QRectF box = glyphOutline(raw, indexes[i]).boundingRect();
      if (box.isEmpty()) continue;
      glyphs.bounds |= box.translated(positions[i]);
      glyphs.placed.push_back({raw, indexes[i], positions[i]});
    }
  }
  return glyphs;
}

double strokePoints(const TextPass& pass) {
  if (!pass.strokeColor) return 0;
  return (pass.strokeFontSize > 0 ? pass.strokeFontSize : pass.font.pixelSize()) * pass.strokeWidth / 100.0;
}

// The body of a pass painted straight onto a painter (the fallback).
void drawPassBody(QPainter& painter, const TextPass& pass, const Glyphs& glyphs) {
  if (pass.strokeColor) {
    QPainterPath outlines;
    for (const PlacedGlyph& g : glyphs.placed) outlines.addPath(glyphOutline(g.font, g.glyph).translated(g.position));
    painter.strokePath(outlines, QPen(*pass.strokeColor, strokePoints(pass), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  } else if (pass.fill.alpha() > 0) {
    painter.setPen(pass.fill);
    for (const QGlyphRun& run : glyphs.runs) painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

// sum / width, rounded, as a multiplication (the blur's inner loops would
// otherwise spend most of their time dividing).
struct Divider {
  explicit Divider(int width) : reciprocal((std::uint64_t{1} << 32) / static_cast<std::uint64_t>(width)) {}
  int operator()(long sum) const {
    return static_cast<int>((static_cast<std::uint64_t>(sum) * reciprocal + (std::uint64_t{1} << 31)) >> 32);
  }
  std::uint64_t reciprocal;
};

// One box pass of the given radius along a run of values (outside is 0).
void boxPass(int* values, int count, std::ptrdiff_t stride, int radius, std::vector<int>& scratch) {
  scratch.resize(static_cast<std::size_t>(count));
  long sum = 0;
  for (int i = 0; i <= std::min(radius, count - 1); ++i) sum += values[i * stride];
  const Divider divide(2 * radius + 1);
  for (int i = 0; i < count; ++i) {
    scratch[static_cast<std::size_t>(i)] = divide(sum);
    if (i - radius >= 0) sum -= values[(i - radius) * stride];
    if (i + radius + 1 < count) sum += values[(i + radius + 1) * stride];
  }
  for (int i = 0; i < count; ++i) values[i * stride] = scratch[static_cast<std::size_t>(i)];
}

// Three box passes per direction over a coverage mask (Format_Alpha8):
// close to a Gaussian whose standard deviation is the radius in pixels. The
// columns are walked row by row, keeping one running sum per column, to stay
// in the cache.
void blurMask(QImage& mask, int radius) {
  if (radius < 1) return;
  const int w = mask.width();
  const int h = mask.height();
  std::vector<int> alpha(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uchar* row = mask.constScanLine(y);
    std::copy(row, row + w, alpha.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  std::vector<int> scratch;
  for (int y = 0; y < h; ++y)
    for (int k = 0; k < 3; ++k) boxPass(alpha.data() + static_cast<std::ptrdiff_t>(y) * w, w, 1, radius, scratch);
  std::vector<long> sums(static_cast<std::size_t>(w));
  std::vector<int> out(alpha.size());
  const Divider divide(2 * radius + 1);
  for (int k = 0; k < 3; ++k) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= std::min(radius, h - 1); ++y)
      for (int x = 0; x < w; ++x) sums[static_cast<std::size_t>(x)] += alpha[static_cast<std::size_t>(y) * w + x];
    for (int y = 0; y < h; ++y) {
      int* target = out.data() + static_cast<std::ptrdiff_t>(y) * w;
      for (int x = 0; x < w; ++x) target[x] = divide(sums[static_cast<std::size_t>(x)]);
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
    uchar* row = mask.scanLine(y);
    const int* values = alpha.data() + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(values[x]);
  }
}

// The mask at 1/factor of its size, each pixel the mean of its block
// (blocks past the edge count the missing pixels as clear).
QImage reduced(const QImage& mask, int factor) {
  const int w = (mask.width() + factor - 1) / factor;
  const int h = (mask.height() + factor - 1) / factor;
  QImage small(w, h, QImage::Format_Alpha8);
  if (small.isNull()) return mask.copy();
  const int fullWidth = mask.width(), fullHeight = mask.height();
  // Each block's rows are summed down first, sixteen columns at a time,
  // then each run of `factor` columns across.
  std::vector<std::uint16_t> columns(static_cast<std::size_t>(w) * factor, 0);
  const int area = factor * factor;
  // The rounded mean as a shift: the factors are powers of two.
  const bool powerOfTwo = (area & (area - 1)) == 0;
  const int shift = std::countr_zero(static_cast<unsigned>(area));
  for (int y = 0; y < h; ++y) {
    std::fill(columns.begin(), columns.end(), 0);
    for (int dy = 0; dy < factor && y * factor + dy < fullHeight; ++dy) {
      const uchar* row = mask.constScanLine(y * factor + dy);
      std::uint16_t* sum = columns.data();
      int x = 0;
#if defined(__SSE2__)
      const __m128i zero = _mm_setzero_si128();
      for (; x + 16 <= fullWidth; x += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        auto* low = reinterpret_cast<__m128i*>(sum + x);
        auto* high = reinterpret_cast<__m128i*>(sum + x + 8);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
        _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
      }
#endif
      for (; x < fullWidth; ++x) sum[x] = static_cast<std::uint16_t>(sum[x] + row[x]);
    }
    uchar* out = small.scanLine(y);
    const std::uint16_t* sum = columns.data();
    for (int x = 0; x < w; ++x) {
      int block = 0;
      for (int k = 0; k < factor; ++k) block += sum[x * factor + k];
      out[x] = static_cast<uchar>(powerOfTwo ? (block + area / 2) >> shift : (block + area / 2) / area);
    }
  }
  return small;
}

// The mask in one colour, premultiplied.
QImage tinted(const QImage& mask, const QColor& colour) {
  QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  const QRgb premultiplied = qPremultiply(colour.rgba());
  const int channels[4] = {qAlpha(premultiplied), qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied)};
  // One colour per coverage value.
  QRgb table[256];
  for (int m = 0; m < 256; ++m) {
    const auto scaled = [&](int channel) { return (channel * m + 127) / 255; };
    table[m] = qRgba(scaled(channels[1]), scaled(channels[2]), scaled(channels[3]), scaled(channels[0]));
  }
  const int w = mask.width();
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* in = mask.constScanLine(y);
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    int x = 0;
#if defined(__SSE2__)
    // Masks are mostly clear or fully covered: sixteen pixels of one of
    // those are written at once.
    const __m128i clear = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(static_cast<char>(0xff));
    const __m128i fullColour = _mm_set1_epi32(static_cast<int>(table[255]));
    for (; x + 16 <= w; x += 16) {
      const __m128i coverage = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
      auto* target = reinterpret_cast<__m128i*>(out + x);
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(coverage, clear)) == 0xffff) {
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(target + k, clear);
      } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(coverage, full)) == 0xffff) {
        for (int k = 0; k < 4; ++k) _mm_storeu_si128(target + k, fullColour);
      } else {
        for (int k = 0; k < 16; ++k) out[x + k] = table[in[x + k]];
      }
    }
#endif
    for (; x < w; ++x) out[x] = table[in[x]];
  }
  return image;
}

// One pass drawn on the painter: the body's coverage is rasterised once
// into a mask of the glyphs' box (grown by the stroke and the blur's reach);
// the body is that mask in the pass's colour, the shadow the mask blurred,
// tinted and offset, under it.
void drawPass(QPainter& painter, const TextPass& pass, const Glyphs& glyphs, const QRectF& drawingRect, QSizeF size,
              double scale) {
  if (glyphs.placed.empty()) return;
  const bool stroked = pass.strokeColor.has_value();
  if (!stroked && pass.fill.alpha() == 0) return;
  const double stroke = strokePoints(pass);
  const double reach = stroke + 2 * pass.shadow.blurRadius + 1;
  const QRectF area = glyphs.bounds.translated(drawingRect.topLeft())
                          .adjusted(-reach, -reach, reach, reach)
                          .intersected(QRectF(QPointF(0, 0), size));
  if (area.isEmpty()) return;
  const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
  const QRectF target(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
  QImage mask(pixels.size(), QImage::Format_Alpha8);
  if (mask.isNull()) {
    // Too large for a picture: the body straight onto the painter, unshadowed.
    painter.save();
    painter.translate(drawingRect.topLeft());
    drawPassBody(painter, pass, glyphs);
    painter.restore();
    return;
  }
  mask.fill(0);
  for (const PlacedGlyph& g : glyphs.placed) {
    // The pen position in the mask's pixels, split into whole pixels and quarters.
    const QPointF pen = (g.position + drawingRect.topLeft()) * scale - QPointF(pixels.topLeft());
    const long long qx = std::llround(pen.x() * 4), qy = std::llround(pen.y() * 4);
    const long long wholeX = qx >= 0 ? qx / 4 : -((-qx + 3) / 4), wholeY = qy >= 0 ? qy / 4 : -((-qy + 3) / 4);
    const GlyphMask glyph = glyphMask(GlyphMaskKey{g.font, g.glyph, scale, stroked ? stroke * scale : 0,
                                                   static_cast<int>(qx - wholeX * 4), static_cast<int>(qy - wholeY * 4)});
    if (!glyph.mask.isNull())
      addGlyph(mask, glyph, QPoint(static_cast<int>(wholeX), static_cast<int>(wholeY)) + glyph.origin);
  }
  if (pass.shadow.color.alpha() > 0) {
    // CoreGraphics' blur radius is about two standard deviations.
    const int radius = static_cast<int>(std::lround(pass.shadow.blurRadius / 2.0 * scale));
    // A wide blur is as smooth at a lower resolution: blurred there and
    // drawn back up, it costs a fraction of the full-size one.
    const int factor = radius >= 8 ? 4 : radius >= 4 ? 2 : 1;
    QImage shadow = factor > 1 ? reduced(mask, factor) : mask.copy();
    blurMask(shadow, static_cast<int>(std::lround(static_cast<double>(radius) / factor)));
    const QRectF shadowTarget(target.topLeft(), QSizeF(shadow.size()) * factor / scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(pass.shadow.offset.x(), -pass.shadow.offset.y());  // y up in the plan
    painter.drawImage(shadowTarget, tinted(shadow, pass.shadow.color));
    painter.restore();
  }
  const QImage body = tinted(mask, stroked ? *pass.strokeColor : pass.fill);
  // The mask's pixels are the device's pixels when the painter only scales
  // by `scale` and moves by whole pixels: the picture is then copied as it
  // is, which gives what drawing it through the scale gives, much faster.
  const QTransform device = painter.deviceTransform();
  const QPointF corner = device.map(target.topLeft());
  const bool wholePixels = device.type() <= QTransform::TxScale && device.m11() == scale && device.m22() == scale &&
                           corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y()) &&
                           std::abs(corner.x()) < 1e6 && std::abs(corner.y()) < 1e6 && painter.opacity() == 1 &&
                           !painter.hasClipping() && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!wholePixels) {
    painter.drawImage(target, body);
    return;
  }
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  painter.save();
  painter.resetTransform();
  painter.scale(1 / ratio, 1 / ratio);
  painter.drawImage(corner, body);
  painter.restore();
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
    drawPass(painter, pass, glyphsOf(runs), drawingRect, size, scale);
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
