#include "export/text_raster.h"

#include "platform/language/count_limited_cache.h"
#include "platform/text/font_text_measurer.h"
#include "platform/text/outline_rasterizer.h"
#include "platform/threads/thread_hand_off.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSemaphore>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlane {
namespace {

// Code the process runs elsewhere (libraries' AVX routines) can leave the
// upper halves of the vector registers in use; every SSE instruction below
// then waits on them, several times slower on some processors. Clearing
// them before the loops costs next to nothing.
void clearUpperVectorHalves() {
#if defined(__x86_64__) && !defined(__AVX__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) __asm__ volatile("vzeroupper");
#endif
}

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

// Per row of a picture, the columns [from, to) outside which it is clear.
struct RowSpans {
  std::vector<int> from, to;
  RowSpans(int rows, int width)
      : from(static_cast<std::size_t>(rows), width), to(static_cast<std::size_t>(rows), 0) {}
  void add(int row, int left, int right) {
    from[static_cast<std::size_t>(row)] = std::min(from[static_cast<std::size_t>(row)], left);
    to[static_cast<std::size_t>(row)] = std::max(to[static_cast<std::size_t>(row)], right);
  }
};

// Each pixel keeps the larger of its coverage and the glyph's; the rows'
// spans grow to hold the glyph.
void addGlyph(QImage& mask, const GlyphMask& glyph, QPoint at, RowSpans& spans) {
  const QRect area = QRect(at, glyph.mask.size()).intersected(mask.rect());
  if (area.isEmpty()) return;
  const int width = area.width();
  const uchar* from = glyph.mask.constBits();
  uchar* to = mask.bits();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    spans.add(y, area.left(), area.right() + 1);
    const uchar* in = from + (y - at.y()) * glyph.mask.bytesPerLine() + (area.left() - at.x());
    uchar* out = to + y * mask.bytesPerLine() + area.left();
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

// The glyph runs of the pass's ranges (none: all of the text), line by line.
// The layout's own glyphRuns() merges the lines' runs by copying what it
// has gathered at every line: a time square in the text's length.
QList<QGlyphRun> glyphRunsOf(const QTextLayout& layout, std::vector<std::pair<int, int>> ranges) {
  std::sort(ranges.begin(), ranges.end());
  QList<QGlyphRun> runs;
  std::size_t next = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    if (ranges.empty()) {
      runs += line.glyphRuns();
      continue;
    }
    const int start = line.textStart(), end = start + line.textLength();
    // Ranges that end before this line end before every later one.
    while (next < ranges.size() && ranges[next].first + ranges[next].second <= start) ++next;
    for (std::size_t r = next; r < ranges.size() && ranges[r].first < end; ++r)
      if (ranges[r].first + ranges[r].second > start) runs += line.glyphRuns(ranges[r].first, ranges[r].second);
  }
  return runs;
}

// `near`: only the glyphs whose box meets it are placed (points from the
// drawing rectangle's corner); the bounds are all the glyphs' still, so a
// part of a picture is cut from the same grid as the whole.
Glyphs glyphsOf(const QList<QGlyphRun>& runs, const QRectF& near) {
  Glyphs glyphs{runs, {}, {}};
  for (const QGlyphRun& run : glyphs.runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      const QRectF box = glyphOutline(raw, indexes[i]).boundingRect().translated(positions[i]);
      if (box.isEmpty()) continue;
      glyphs.bounds |= box;
      if (box.intersects(near)) glyphs.placed.push_back({raw, indexes[i], positions[i]});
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
  std::int64_t operator()(std::int64_t sum) const {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(sum) * reciprocal + (std::uint64_t{1} << 31)) >> 32);
  }
  std::uint64_t reciprocal;
};

// The widest box whose means float arithmetic rounds as the divider does.
// The values are whole numbers below 2^24, so their sums are exact; the box
// is odd, so no mean lies halfway between two whole numbers and the
// nearest ones are 1/(2 width) apart from a rounding step, far more than
// float's error up to this width.
constexpr int kWidestFloatBox = 1023;

// One box pass down the columns of an image of h rows of `stride` values:
// each value becomes the rounded mean of the 2 radius + 1 values around it
// in its column, those outside counting as 0. Walked row by row with one
// running sum per column, the inner loop runs along contiguous memory. The
// stride is a multiple of 4.
template <class T>
void boxDown(const T* __restrict in, T* __restrict out, int stride, int h, int radius, T* __restrict sums,
             const T* __restrict zero) {
  const int width = 2 * radius + 1;
  std::fill(sums, sums + stride, T(0));
  for (int y = 0; y <= std::min(radius, h - 1); ++y) {
    const T* row = in + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < stride; ++x) sums[x] += row[x];
  }
  const Divider divide(width);
  for (int y = 0; y < h; ++y) {
    T* __restrict target = out + static_cast<std::ptrdiff_t>(y) * stride;
    const T* __restrict leaving = y - radius >= 0 ? in + static_cast<std::ptrdiff_t>(y - radius) * stride : zero;
    const T* __restrict entering =
        y + radius + 1 < h ? in + static_cast<std::ptrdiff_t>(y + radius + 1) * stride : zero;
    int x = 0;
    if constexpr (std::is_same_v<T, float>) {
#if defined(__SSE2__)
      const __m128 inverse = _mm_set1_ps(1.0f / static_cast<float>(width));
      const __m128 half = _mm_set1_ps(0.5f);
      for (; x < stride; x += 4) {
        const __m128 sum = _mm_loadu_ps(sums + x);
        const __m128 mean = _mm_add_ps(_mm_mul_ps(sum, inverse), half);
        _mm_storeu_ps(target + x, _mm_cvtepi32_ps(_mm_cvttps_epi32(mean)));
        _mm_storeu_ps(sums + x, _mm_add_ps(_mm_sub_ps(sum, _mm_loadu_ps(leaving + x)), _mm_loadu_ps(entering + x)));
      }
#endif
      const float inverse1 = 1.0f / static_cast<float>(width);
      for (; x < stride; ++x) {
        target[x] = static_cast<float>(static_cast<int>(sums[x] * inverse1 + 0.5f));
        sums[x] += entering[x] - leaving[x];
      }
    } else {
      for (; x < stride; ++x) {
        target[x] = divide(sums[x]);
        sums[x] += entering[x] - leaving[x];
      }
    }
  }
}

// A float buffer of at least n values, kept by the thread between blurs.
float* blurBuffer(int which, std::size_t n) {
  thread_local std::vector<float> buffers[3];
  std::vector<float>& buffer = buffers[which];
  if (buffer.size() < n) buffer.resize(n);
  return buffer.data();
}

int roundedUpTo4(int n) { return (n + 3) & ~3; }

// Three box passes along the rows, then three down the columns. The rows'
// passes run on the transposed image, so that they too walk down columns.
// Columns past the image's width (the rows' padding to a multiple of 4)
// are computed but never read.
void blurMaskInFloats(QImage& mask, int radius) {
  const int w = mask.width();
  const int h = mask.height();
  const int stride = roundedUpTo4(w), across = roundedUpTo4(h);
  const std::size_t size = static_cast<std::size_t>(std::max(stride * h, across * w));
  float* a = blurBuffer(0, size);
  float* b = blurBuffer(1, size);
  float* sums = blurBuffer(2, static_cast<std::size_t>(2 * std::max(stride, across)));
  float* zero = sums + std::max(stride, across);
  std::fill(zero, zero + std::max(stride, across), 0.0f);
  // Transposed as it is read, 16 × 16 pixels at a time.
  constexpr int tile = 16;
  const uchar* bits = mask.constBits();
  for (int y0 = 0; y0 < h; y0 += tile)
    for (int x0 = 0; x0 < w; x0 += tile)
      for (int y = y0; y < std::min(y0 + tile, h); ++y) {
        const uchar* row = bits + y * mask.bytesPerLine();
        for (int x = x0; x < std::min(x0 + tile, w); ++x) a[static_cast<std::ptrdiff_t>(x) * across + y] = row[x];
      }
  for (int x = 0; x < w; ++x) std::fill(a + static_cast<std::ptrdiff_t>(x) * across + h, a + (x + 1) * across, 0.0f);
  for (int k = 0; k < 3; ++k) {
    boxDown(a, b, across, w, radius, sums, zero);
    std::swap(a, b);
  }
  for (int x0 = 0; x0 < w; x0 += tile)
    for (int y0 = 0; y0 < h; y0 += tile)
      for (int x = x0; x < std::min(x0 + tile, w); ++x)
        for (int y = y0; y < std::min(y0 + tile, h); ++y)
          b[static_cast<std::ptrdiff_t>(y) * stride + x] = a[static_cast<std::ptrdiff_t>(x) * across + y];
  for (int y = 0; y < h; ++y) std::fill(b + static_cast<std::ptrdiff_t>(y) * stride + w, b + (y + 1) * stride, 0.0f);
  std::swap(a, b);
  for (int k = 0; k < 3; ++k) {
    boxDown(a, b, stride, h, radius, sums, zero);
    std::swap(a, b);
  }
  for (int y = 0; y < h; ++y) {
    uchar* row = mask.scanLine(y);
    const float* values = a + static_cast<std::ptrdiff_t>(y) * stride;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 8 <= w; x += 8) {
      const __m128i low = _mm_cvttps_epi32(_mm_loadu_ps(values + x));
      const __m128i high = _mm_cvttps_epi32(_mm_loadu_ps(values + x + 4));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(_mm_packs_epi32(low, high), low));
    }
#endif
    for (; x < w; ++x) row[x] = static_cast<uchar>(values[x]);
  }
}

// The same in whole numbers, for boxes too wide for float's rounding.
void blurMaskInIntegers(QImage& mask, int radius) {
  const int w = mask.width();
  const int h = mask.height();
  const std::size_t size = static_cast<std::size_t>(w) * h;
  std::vector<std::int64_t> a(size), b(size), sums(static_cast<std::size_t>(std::max(w, h))),
      zero(static_cast<std::size_t>(std::max(w, h)), 0);
  for (int y = 0; y < h; ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(x) * h + y] = row[x];
  }
  for (int k = 0; k < 3; ++k) {
    boxDown(a.data(), b.data(), h, w, radius, sums.data(), zero.data());
    a.swap(b);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[static_cast<std::size_t>(y) * w + x] = a[static_cast<std::size_t>(x) * h + y];
  a.swap(b);
  for (int k = 0; k < 3; ++k) {
    boxDown(a.data(), b.data(), w, h, radius, sums.data(), zero.data());
    a.swap(b);
  }
  for (int y = 0; y < h; ++y) {
    uchar* row = mask.scanLine(y);
    for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(a[static_cast<std::size_t>(y) * w + x]);
  }
}

// Three box passes per direction over a coverage mask (Format_Alpha8):
// close to a Gaussian whose standard deviation is the radius in pixels.
void blurMask(QImage& mask, int radius) {
  if (radius < 1 || mask.isNull()) return;
  if (2 * radius + 1 <= kWidestFloatBox)
    blurMaskInFloats(mask, radius);
  else
    blurMaskInIntegers(mask, radius);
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
    int x = 0;
#if defined(__SSE2__)
    // Four blocks at a time: pairs of columns added by one multiply-add,
    // and for blocks of four the pairs' sums again.
    if (factor == 2 || factor == 4) {
      const __m128i ones = _mm_set1_epi16(1);
      const __m128i half = _mm_set1_epi32(area / 2);
      for (; x + 4 <= w; x += 4) {
        const std::uint16_t* columnsOf = sum + x * factor;
        __m128i blocks = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columnsOf)), ones);
        if (factor == 4) {
          const __m128i more = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columnsOf + 8)), ones);
          blocks = _mm_madd_epi16(_mm_packs_epi32(blocks, more), ones);
        }
        const __m128i means = _mm_srli_epi32(_mm_add_epi32(blocks, half), shift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(means, means), means);
        const int four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + x, &four, 4);
      }
    }
#endif
    for (; x < w; ++x) {
      int block = 0;
      for (int k = 0; k < factor; ++k) block += sum[x * factor + k];
      out[x] = static_cast<uchar>(powerOfTwo ? (block + area / 2) >> shift : (block + area / 2) / area);
    }
  }
  return small;
}

// The premultiplied colour of each coverage value, rounded as `tinted` draws it.
void tintTable(const QColor& colour, QRgb table[256]) {
  const QRgb premultiplied = qPremultiply(colour.rgba());
  const int channels[4] = {qAlpha(premultiplied), qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied)};
  for (int m = 0; m < 256; ++m) {
    const auto scaled = [&](int channel) { return (channel * m + 127) / 255; };
    table[m] = qRgba(scaled(channels[1]), scaled(channels[2]), scaled(channels[3]), scaled(channels[0]));
  }
}

// The mask in one colour, premultiplied.
QImage tinted(const QImage& mask, const QColor& colour) {
  QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  QRgb table[256];
  tintTable(colour, table);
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

// Premultiplied pixels source-over others, rounded as Qt's raster engine
// rounds: s + d × (255 − alpha of s) / 255, each channel's product divided
// by 255 as (t + t / 256 + 128) / 256.
std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t rest = 255 - (s >> 24);
  std::uint32_t rb = (d & 0xff00ff) * rest;
  rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  std::uint32_t ag = ((d >> 8) & 0xff00ff) * rest;
  ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return s + (rb | ag);
}

#if defined(__SSE2__)
__m128i over(__m128i s, __m128i d) {
  const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
  const __m128i half = _mm_set1_epi16(0x80);
  __m128i rest = _mm_srli_epi32(s, 24);
  rest = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(rest, _mm_slli_epi32(rest, 16)));
  __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, lowBytes), rest);
  __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), rest);
  rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
  ag = _mm_andnot_si128(lowBytes, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
  return _mm_add_epi8(s, _mm_or_si128(rb, ag));
}
#endif

// Where the painter's smooth scaling of a picture by a factor of 1, 2 or 4
// onto whole device pixels samples it along one axis: pixel k (from the
// scaled picture's edge) mixes source pixels `first` and first + 1, the
// second weighted `weight` 256ths. Qt takes the pixel's centre in 16.16
// fixed point, nudged back by one unit before it truncates, so every
// weight is a little below the centre's; at factor 1 it copies the picture.
struct Sample {
  int first;
  int weight;
};
Sample sample(int k, int factor) {
  if (factor == 1) return {k, 0};
  const std::int64_t fixed = ((2 * static_cast<std::int64_t>(k) + 1) << 15) / factor - 1 - (1 << 15);
  return {static_cast<int>(fixed >> 16), static_cast<int>((fixed & 0xffff) >> 8)};
}

#if defined(__SSE2__)
constexpr bool kFourAtOnce = true;
#else
constexpr bool kFourAtOnce = false;
#endif

// A pass's shadow as the painter draws its tinted small picture scaled up
// smoothly by a whole factor at whole device pixels: each channel mixed
// between two rows, then between two columns, each step rounding down and
// the edges extended (Qt's bilinear fetch for a plain scale), a row at a
// time and only where the picture is not clear.
class ScaledShadow {
 public:
  ScaledShadow(const QImage& blurred, const QRgb* table, int factor)
      : w_(blurred.width()), h_(blurred.height()), factor_(factor), stride_((((w_ + 2) * 4) + 7) & ~7),
        spans_(h_, w_) {
    // Each row's pixels as four 16-bit channels in memory order, with a
    // copy of the first and the last pixel before and after.
    std::uint64_t wide[256];
    for (int m = 0; m < 256; ++m) {
      wide[m] = 0;
      for (int c = 0; c < 4; ++c) wide[m] |= static_cast<std::uint64_t>((table[m] >> (8 * c)) & 0xff) << (16 * c);
    }
    channels_.assign(static_cast<std::size_t>(stride_) * h_, 0);
    for (int y = 0; y < h_; ++y) {
      const uchar* in = blurred.constScanLine(y);
      std::uint16_t* out = channels_.data() + static_cast<std::ptrdiff_t>(y) * stride_;
      for (int x = 0; x < w_; ++x) std::memcpy(out + 4 * (x + 1), &wide[in[x]], 8);
      std::memcpy(out, out + 4, 8);
      std::memcpy(out + 4 * (w_ + 1), out + 4 * w_, 8);
      int from = 0, to = w_;
      while (from < to && in[from] == 0) ++from;
      while (to > from && in[to - 1] == 0) --to;
      if (from < to) spans_.add(y, from, to);
    }
    // Each scaled column's samples, where four at a time are not mixed.
    if (!kFourAtOnce || factor_ != 4)
      for (int k = 0; k < width(); ++k) columns_.push_back(sample(k, factor_));
  }

  int width() const { return w_ * factor_; }
  int height() const { return h_ * factor_; }
  // The scratch row() needs.
  std::vector<std::uint16_t> scratch() const { return std::vector<std::uint16_t>(static_cast<std::size_t>(stride_)); }

  // Row k of the scaled picture: the columns [from, to) outside which it is
  // clear, their pixels in out[from, to).
  std::pair<int, int> row(int k, std::uint32_t* out, std::uint16_t* __restrict mixed) const {
    Sample rows = sample(k, factor_);
    int second = rows.first + 1;
    if (rows.first < 0) {
      rows.first = second = 0;
    } else if (rows.first >= h_ - 1) {
      rows.first = second = h_ - 1;
    }
    const auto at = [](const std::vector<int>& v, int i) { return v[static_cast<std::size_t>(i)]; };
    const int left = std::min(at(spans_.from, rows.first), at(spans_.from, second));
    const int right = std::max(at(spans_.to, rows.first), at(spans_.to, second));
    if (left >= right) return {0, 0};
    // Source columns j − 1 … j + 1 make scaled pixels f j … f j + f − 1.
    const int firstColumn = std::max(0, left - 1), endColumn = std::min(w_, right + 1);
    const int from = factor_ * firstColumn, to = factor_ * endColumn;

    // The two rows mixed over padded pixels firstColumn … endColumn + 1.
    const std::uint16_t* __restrict top = channels_.data() + static_cast<std::ptrdiff_t>(rows.first) * stride_;
    const std::uint16_t* __restrict bottom = channels_.data() + static_cast<std::ptrdiff_t>(second) * stride_;
    const int below = rows.weight, above = 256 - rows.weight;
    const int mixFrom = (4 * firstColumn) & ~7, mixTo = std::min(stride_, (4 * (endColumn + 2) + 7) & ~7);
    int i = mixFrom;
#if defined(__SSE2__)
    const __m128i aboveWeight = _mm_set1_epi16(static_cast<short>(above));
    const __m128i belowWeight = _mm_set1_epi16(static_cast<short>(below));
    for (; i < mixTo; i += 8) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
      const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(t, aboveWeight), _mm_mullo_epi16(b, belowWeight));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + i), _mm_srli_epi16(sum, 8));
    }
#endif
    for (; i < mixTo; ++i) mixed[i] = static_cast<std::uint16_t>((top[i] * above + bottom[i] * below) >> 8);

    int x = from;
#if defined(__SSE2__)
    if (factor_ == 4) {
      // Four scaled pixels per source column j, mixing j − 1, j and j + 1
      // (padded j, j + 1, j + 2) by fixed weights.
      const __m128i firstLeft = _mm_setr_epi16(97, 97, 97, 97, 33, 33, 33, 33);
      const __m128i firstRight = _mm_setr_epi16(159, 159, 159, 159, 223, 223, 223, 223);
      const __m128i secondLeft = _mm_setr_epi16(225, 225, 225, 225, 161, 161, 161, 161);
      const __m128i secondRight = _mm_setr_epi16(31, 31, 31, 31, 95, 95, 95, 95);
      for (int j = firstColumn; j < endColumn; ++j, x += 4) {
        const __m128i pc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + 4 * j));
        const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + 4 * j + 8));
        const __m128i p = _mm_unpacklo_epi64(pc, pc), c = _mm_unpackhi_epi64(pc, pc),
                      n = _mm_unpacklo_epi64(next, next);
        const __m128i low =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, firstLeft), _mm_mullo_epi16(c, firstRight)), 8);
        const __m128i high =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, secondLeft), _mm_mullo_epi16(n, secondRight)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
      }
    }
#endif
    for (; x < to; ++x) {
      const Sample s = columns_[static_cast<std::size_t>(x)];
      const std::uint16_t* a = mixed + (s.first + 1) * 4;
      const std::uint16_t* b = a + 4;
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel |= static_cast<std::uint32_t>((a[c] * (256 - s.weight) + b[c] * s.weight) >> 8) << (8 * c);
      out[x] = pixel;
    }
    return {from, to};
  }

 private:
  int w_, h_, factor_, stride_;
  RowSpans spans_;
  std::vector<std::uint16_t> channels_;
  std::vector<Sample> columns_;
};

// A run of device pixels: the shadow's pixels (none: clear) source-over,
// then the body's coverage (none: clear) in its colour source-over.
void composite(std::uint32_t* __restrict target, const std::uint32_t* __restrict shade,
               const uchar* __restrict coverage, const QRgb* body, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i clear = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(static_cast<int>(body[255]));
  const bool opaque = qAlpha(body[255]) == 255;
  for (; x + 4 <= count; x += 4) {
    const __m128i s = shade ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(shade + x)) : clear;
    std::uint32_t m = 0;
    if (coverage) std::memcpy(&m, coverage + x, 4);
    const bool shaded = _mm_movemask_epi8(_mm_cmpeq_epi8(s, clear)) != 0xffff;
    if (!shaded && m == 0) continue;
    auto* pixels = reinterpret_cast<__m128i*>(target + x);
    if (m == 0xffffffff && opaque) {
      _mm_storeu_si128(pixels, full);
      continue;
    }
    __m128i d = _mm_loadu_si128(pixels);
    // Over a clear picture the shadow's pixels are the result.
    if (shaded) d = _mm_movemask_epi8(_mm_cmpeq_epi8(d, clear)) == 0xffff ? s : over(s, d);
    if (m == 0xffffffff) {
      d = over(full, d);
    } else if (m != 0) {
      const auto inkOf = [&](int k) { return static_cast<int>(body[coverage[x + k]]); };
      const __m128i ink = _mm_setr_epi32(inkOf(0), inkOf(1), inkOf(2), inkOf(3));
      d = over(ink, d);
    }
    _mm_storeu_si128(pixels, d);
  }
#endif
  for (; x < count; ++x) {
    std::uint32_t d = target[x];
    if (shade) d = over(shade[x], d);
    if (coverage) d = over(body[coverage[x]], d);
    target[x] = d;
  }
}

// Threads for drawing the rows of large pictures in bands, as Qt's raster
// engine fills large areas.
Q_GLOBAL_STATIC(QThreadPool, bandThreads)

// draw(top, end) over the rows [top, end) in bands of at least 32 rows,
// the first on this thread and the others at the same time on others.
void inBands(int top, int end, const std::function<void(int, int)>& draw) {
  QThreadPool* pool = bandThreads();
  const int bands = std::min((end - top) / 32, pool ? pool->maxThreadCount() + 1 : 1);
  if (bands <= 1 || pool->contains(QThread::currentThread())) {
    draw(top, end);
    return;
  }
  QSemaphore done;
  // The bands meet through Qt's pool and semaphore: marked for ThreadSanitizer.
  handOff::release(&done);
  int from = top + (end - top) / bands;
  for (int band = 1; band < bands; ++band) {
    const int to = top + static_cast<int>(static_cast<std::int64_t>(end - top) * (band + 1) / bands);
    pool->start([&draw, &done, from, to] {
      handOff::acquire(&done);
      draw(from, to);
      handOff::release(&done);
      done.release();
    });
    from = to;
  }
  draw(top, top + (end - top) / bands);
  done.acquire(bands - 1);
  handOff::acquire(&done);
}

// The shadow (scaled up from its small picture, its corner at shadowAt) and
// then the body (the mask in its colour, its corner at bodyAt) drawn
// source-over straight into the device's pixels: what the painter draws
// for the two pictures, pixel for pixel, without making the full-size ones.
// Only the mask's rows' spans are read.
void drawStraight(QImage& device, const QImage& mask, const RowSpans& inked, QPoint bodyAt, const QRgb* body,
                  const ScaledShadow* shadow, QPoint shadowAt) {
  const QRect bounds = device.rect();
  const QRect bodyRect = QRect(bodyAt, mask.size()) & bounds;
  const QRect shadowRect = shadow ? QRect(shadowAt, QSize(shadow->width(), shadow->height())) & bounds : QRect();
  const QRect rows = bodyRect | shadowRect;
  if (rows.isEmpty()) return;
  uchar* bits = device.bits();
  const qsizetype line = device.bytesPerLine();
  inBands(rows.top(), rows.bottom() + 1, [&](int top, int end) {
    clearUpperVectorHalves();
    std::vector<std::uint32_t> shade(shadow ? static_cast<std::size_t>(shadow->width()) : 0);
    std::vector<std::uint16_t> scratch = shadow ? shadow->scratch() : std::vector<std::uint16_t>();
    for (int y = top; y < end; ++y) {
      auto* target = reinterpret_cast<std::uint32_t*>(bits + y * line);
      // The row's shaded and inked columns, in device pixels.
      int shadeFrom = 0, shadeTo = 0, inkFrom = 0, inkTo = 0;
      if (!shadowRect.isEmpty() && y >= shadowRect.top() && y <= shadowRect.bottom()) {
        const auto [from, to] = shadow->row(y - shadowAt.y(), shade.data(), scratch.data());
        shadeFrom = std::max(shadowRect.left(), shadowAt.x() + from);
        shadeTo = std::min(shadowRect.right() + 1, shadowAt.x() + to);
      }
      const uchar* coverage = nullptr;
      if (!bodyRect.isEmpty() && y >= bodyRect.top() && y <= bodyRect.bottom()) {
        const std::size_t r = static_cast<std::size_t>(y - bodyAt.y());
        coverage = mask.constScanLine(y - bodyAt.y());
        inkFrom = std::max(bodyRect.left(), bodyAt.x() + inked.from[r]);
        inkTo = std::min(bodyRect.right() + 1, bodyAt.x() + inked.to[r]);
      }
      if (shadeFrom >= shadeTo) shadeFrom = shadeTo = inkFrom;
      if (inkFrom >= inkTo) inkFrom = inkTo = shadeFrom;
      // The row in runs between the edges of the two spans.
      int edges[4] = {shadeFrom, shadeTo, inkFrom, inkTo};
      std::sort(std::begin(edges), std::end(edges));
      for (int e = 0; e + 1 < 4; ++e) {
        const int from = edges[e], to = edges[e + 1];
        if (from >= to) continue;
        const bool inShade = from >= shadeFrom && to <= shadeTo;
        const bool inBody = from >= inkFrom && to <= inkTo;
        if (!inShade && !inBody) continue;
        composite(target + from, inShade ? shade.data() + (from - shadowAt.x()) : nullptr,
                  inBody ? coverage + (from - bodyAt.x()) : nullptr, body, to - from);
      }
    }
  });
}

// The image the painter draws on when its pixels may be written straight:
// a premultiplied ARGB image of the raster engine, shared with no other
// QImage, small enough for the engine's fixed-point sampling.
QImage* straightImage(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image || !painter.paintEngine() ||
      painter.paintEngine()->type() != QPaintEngine::Raster)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached() || image->width() > 16384 ||
      image->height() > 16384)
    return nullptr;
  return image;
}

// A point of whole device pixels near the image, or none.
std::optional<QPoint> wholePoint(QPointF p) {
  if (!(std::abs(p.x()) < 8192 && std::abs(p.y()) < 8192) || p.x() != std::round(p.x()) || p.y() != std::round(p.y()))
    return std::nullopt;
  return QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

// One pass drawn on the painter: the body's coverage is rasterised once
// into a mask of the glyphs' box (grown by the stroke and the blur's reach);
// the body is that mask in the pass's colour, the shadow the mask blurred,
// tinted and offset, under it.
// How far a pass's ink reaches past its glyphs' outlines: the stroke and the
// shadow's blur, in points.
double reachOf(const TextPass& pass) { return strokePoints(pass) + 2 * pass.shadow.blurRadius + 1; }

void drawPass(QPainter& painter, const TextPass& pass, const Glyphs& glyphs, const QRectF& drawingRect, QSizeF size,
              double scale, const QRectF& visible) {
  if (glyphs.placed.empty()) return;
  clearUpperVectorHalves();
  const bool stroked = pass.strokeColor.has_value();
  if (!stroked && pass.fill.alpha() == 0) return;
  const double stroke = strokePoints(pass);
  const double reach = reachOf(pass);
  const QRectF area = glyphs.bounds.translated(drawingRect.topLeft())
                          .adjusted(-reach, -reach, reach, reach)
                          .intersected(QRectF(QPointF(0, 0), size));
  if (area.isEmpty()) return;
  QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
  const QRectF near = visible.adjusted(-reach, -reach, reach, reach);
  if (!near.contains(area)) {
    // Only what can reach the visible part, on the whole mask's grid of four
    // pixels (the shadow's reduction): what is seen comes out the same.
    const QRect needed = QRectF(near.topLeft() * scale, near.size() * scale).toAlignedRect() & pixels;
    if (needed.isEmpty()) return;
    const QPoint corner(pixels.left() + (needed.left() - pixels.left()) / 4 * 4,
                        pixels.top() + (needed.top() - pixels.top()) / 4 * 4);
    pixels = QRect(corner, needed.bottomRight());
  }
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
  RowSpans inked(mask.height(), mask.width());
  for (const PlacedGlyph& g : glyphs.placed) {
    // The pen position in the mask's pixels, split into whole pixels and quarters.
    const QPointF pen = (g.position + drawingRect.topLeft()) * scale - QPointF(pixels.topLeft());
    const long long qx = std::llround(pen.x() * 4), qy = std::llround(pen.y() * 4);
    const long long wholeX = qx >= 0 ? qx / 4 : -((-qx + 3) / 4), wholeY = qy >= 0 ? qy / 4 : -((-qy + 3) / 4);
    const GlyphMask glyph = glyphMask(GlyphMaskKey{g.font, g.glyph, scale, stroked ? stroke * scale : 0,
                                                   static_cast<int>(qx - wholeX * 4), static_cast<int>(qy - wholeY * 4)});
    if (!glyph.mask.isNull())
      addGlyph(mask, glyph, QPoint(static_cast<int>(wholeX), static_cast<int>(wholeY)) + glyph.origin, inked);
  }
  // The mask's pixels are the device's pixels when the painter only scales
  // by `scale` and moves by whole pixels: the pictures are then drawn as
  // they are, which gives what drawing them through the scale gives, much
  // faster, and straight into an image's pixels when it allows.
  const QTransform device = painter.deviceTransform();
  const QPointF corner = device.map(target.topLeft());
  const bool wholePixels = device.type() <= QTransform::TxScale && device.m11() == scale && device.m22() == scale &&
                           corner.x() == std::round(corner.x()) && corner.y() == std::round(corner.y()) &&
                           std::abs(corner.x()) < 1e6 && std::abs(corner.y()) < 1e6 && painter.opacity() == 1 &&
                           !painter.hasClipping() && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  QImage* straight = wholePixels ? straightImage(painter) : nullptr;
  const std::optional<QPoint> bodyAt = wholePoint(corner);
  const QColor bodyColour = stroked ? *pass.strokeColor : pass.fill;
  QRgb bodyTable[256];
  tintTable(bodyColour, bodyTable);
  if (pass.shadow.color.alpha() > 0) {
    // CoreGraphics' blur radius is about two standard deviations.
    const int radius = static_cast<int>(std::lround(pass.shadow.blurRadius / 2.0 * scale));
    // A wide blur is as smooth at a lower resolution: blurred there and
    // drawn back up, it costs a fraction of the full-size one.
    const int factor = radius >= 8 ? 4 : radius >= 4 ? 2 : 1;
    QImage shadow = factor > 1 ? reduced(mask, factor) : mask.copy();
    blurMask(shadow, static_cast<int>(std::lround(static_cast<double>(radius) / factor)));
    // y up in the plan
    const QPointF offset(pass.shadow.offset.x(), -pass.shadow.offset.y());
    const std::optional<QPoint> shadowAt = wholePoint(corner + offset * scale);
    if (straight && bodyAt && shadowAt && !shadow.isNull()) {
      QRgb shadowTable[256];
      tintTable(pass.shadow.color, shadowTable);
      ScaledShadow scaled(shadow, shadowTable, factor);
      drawStraight(*straight, mask, inked, *bodyAt, bodyTable, &scaled, *shadowAt);
      return;
    }
    const QRectF shadowTarget(target.topLeft(), QSizeF(shadow.size()) * factor / scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(offset);
    painter.drawImage(shadowTarget, tinted(shadow, pass.shadow.color));
    painter.restore();
  } else if (straight && bodyAt) {
    drawStraight(*straight, mask, inked, *bodyAt, bodyTable, nullptr, QPoint());
    return;
  }
  const QImage body = tinted(mask, bodyColour);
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
  const double far = std::numeric_limits<double>::max() / 4;
  draw(painter, QRectF(-far, -far, 2 * far, 2 * far));
}

void TextRaster::draw(QPainter& painter, const QRectF& visible) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Passes of one text in one font share its layout: most lines draw an
  // outline and a fill of the same text.
  Laid laid;
  const TextPass* laidFor = nullptr;
  for (const TextPass& pass : drawingPasses) {
    if (!laidFor || pass.text != laidFor->text || pass.font != laidFor->font || pass.formats != laidFor->formats) {
      laid = layOut(pass.text, pass.font, drawingRect.width(), pass.formats);
      laidFor = &pass;
    }
    const QList<QGlyphRun> runs = glyphRunsOf(*laid.layout, pass.ranges);
    // Only the glyphs whose ink can reach what is seen are drawn.
    const double reach = reachOf(pass);
    const QRectF near = visible.adjusted(-reach, -reach, reach, reach).translated(-drawingRect.topLeft());
    drawPass(painter, pass, glyphsOf(runs, near), drawingRect, size, scale, visible);
  }
  painter.restore();
}

TextRaster::Part TextRaster::renderPart(const QRectF& visible) const {
  const QRectF all(QPointF(0, 0), size);
  if (visible.contains(all)) return {render(), QPointF(0, 0), true};
  const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * scale))),
                     std::max(1, static_cast<int>(std::ceil(size.height() * scale))));
  const QRectF seen = visible & all;
  const QRect area = QRectF(seen.topLeft() * scale, seen.size() * scale).toAlignedRect() & QRect(QPoint(0, 0), pixels);
  if (seen.isEmpty() || area.isEmpty()) return {};
  Part part{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), QPointF(area.topLeft()) / scale, false};
  if (part.image.isNull()) return {};
  part.image.fill(Qt::transparent);
  QPainter painter(&part.image);
  painter.translate(-area.topLeft());
  painter.scale(scale, scale);
  draw(painter, QRectF(part.origin, QSizeF(area.size()) / scale));
  painter.end();
  part.image.setDevicePixelRatio(scale);
  return part;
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
