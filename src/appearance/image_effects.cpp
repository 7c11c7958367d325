#include "appearance/image_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorlane {
namespace {

constexpr double largestDirectRadius = 6;

// Box widths whose three passes approximate a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
  return radii;
}

#if !defined(__SSE2__)
// The three box passes along one line of `count` pixels, `stride` words
// apart, on unpacked channels held in `a` (with room for the widest window
// on both sides) and `b`; each end either clamps or is clear beyond.
void blurLineScalar(quint32* data, int count, int stride, const std::array<int, 3>& radii, bool clampLeft,
                    bool clampRight, std::vector<int>& a, std::vector<int>& b) {
  const int pad = *std::max_element(radii.begin(), radii.end()) + 1;
  const std::size_t size = std::size_t(count + 2 * pad) * 4;
  if (a.size() < size) a.resize(size), b.resize(size);
  for (int i = 0; i < count; ++i) {
    const quint32 p = data[std::size_t(i) * stride];
    int* v = &a[std::size_t(i + pad) * 4];
    v[0] = int(p >> 24), v[1] = int((p >> 16) & 0xff), v[2] = int((p >> 8) & 0xff), v[3] = int(p & 0xff);
  }
  for (int radius : radii) {
    if (radius <= 0) continue;
    for (int j = 0; j < pad; ++j) {
      for (int c = 0; c < 4; ++c) {
        a[std::size_t(j) * 4 + c] = clampLeft ? a[std::size_t(pad) * 4 + c] : 0;
        a[std::size_t(pad + count + j) * 4 + c] = clampRight ? a[std::size_t(pad + count - 1) * 4 + c] : 0;
      }
    }
    const int window = 2 * radius + 1;
    // (sum + radius) / window as a multiply and shift, exact for every sum a
    // window of bytes can reach: a division per channel and pixel dominated
    // the blur.
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 32) + std::uint64_t(window) - 1) / std::uint64_t(window);
    int sums[4] = {0, 0, 0, 0};
    for (int j = -radius; j <= radius; ++j)
      for (int c = 0; c < 4; ++c) sums[c] += a[std::size_t(pad + j) * 4 + c];
    for (int i = 0; i < count; ++i) {
      int* out = &b[std::size_t(i + pad) * 4];
      const int* enter = &a[std::size_t(pad + i + radius + 1) * 4];
      const int* leave = &a[std::size_t(pad + i - radius) * 4];
      for (int c = 0; c < 4; ++c) {
        out[c] = int((std::uint64_t(sums[c] + radius) * reciprocal) >> 32);
        sums[c] += enter[c] - leave[c];
      }
    }
    std::swap(a, b);
  }
  for (int i = 0; i < count; ++i) {
    const int* v = &a[std::size_t(i + pad) * 4];
    data[std::size_t(i) * stride] = quint32(v[0]) << 24 | quint32(v[1]) << 16 | quint32(v[2]) << 8 | quint32(v[3]);
  }
}

#else
// The three box passes with the four channels of a pixel held as 16-bit
// words (a window of bytes sums to at most 13 · 255). The division is a
// multiply by 2^16 / window rounded up, kept as its high word, which
// truncates to (sum + radius) / window exactly for every window up to 15
// pixels (these are at most 13 wide), so the picture is the scalar one.
void blurLineSse2(quint32* data, int count, int stride, const std::array<int, 3>& radii, bool clampLeft,
                  bool clampRight, std::vector<quint64>& lines, std::vector<quint64>& spare) {
  const int pad = *std::max_element(radii.begin(), radii.end()) + 1;
  const std::size_t size = std::size_t(count + 2 * pad);
  if (lines.size() < size) lines.resize(size), spare.resize(size);
  quint64* a = lines.data();
  quint64* b = spare.data();
  const __m128i zero = _mm_setzero_si128();
  auto load = [](const quint64* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](quint64* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); };
  for (int i = 0; i < count; ++i)
    store(a + i + pad, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(data[std::size_t(i) * stride])), zero));
  for (int radius : radii) {
    if (radius <= 0) continue;
    const quint64 first = clampLeft ? a[pad] : 0;
    const quint64 last = clampRight ? a[pad + count - 1] : 0;
    for (int j = 0; j < pad; ++j) {
      a[j] = first;
      a[pad + count + j] = last;
    }
    const int window = 2 * radius + 1;
    Q_ASSERT(window <= 15);  // blurs wider than largestDirectRadius work on a smaller copy
    const __m128i reciprocal = _mm_set1_epi16(short(((1 << 16) + window - 1) / window));
    const __m128i bias = _mm_set1_epi16(short(radius));
    __m128i sums = zero;
    for (int j = -radius; j <= radius; ++j) sums = _mm_add_epi16(sums, load(a + pad + j));
    const quint64* enter = a + pad + radius + 1;
    const quint64* leave = a + pad - radius;
    quint64* out = b + pad;
    for (int i = 0; i < count; ++i) {
      store(out + i, _mm_mulhi_epu16(_mm_add_epi16(sums, bias), reciprocal));
      sums = _mm_add_epi16(sums, _mm_sub_epi16(load(enter + i), load(leave + i)));
    }
    std::swap(a, b);
  }
  for (int i = 0; i < count; ++i)
    data[std::size_t(i) * stride] = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(load(a + i + pad), zero)));
}
#endif

// Scratch lines of one blur.
struct LineBuffers {
#if defined(__SSE2__)
  std::vector<quint64> a, b;
#else
  std::vector<int> a, b;
#endif
};

void blurSegment(quint32* data, int count, int stride, const std::array<int, 3>& radii, bool clampLeft, bool clampRight,
                 LineBuffers& buffers) {
#if defined(__SSE2__)
  blurLineSse2(data, count, stride, radii, clampLeft, clampRight, buffers.a, buffers.b);
#else
  blurLineScalar(data, count, stride, radii, clampLeft, clampRight, buffers.a, buffers.b);
#endif
}

void blurLine(quint32* data, int count, int stride, const std::array<int, 3>& radii, bool clamp, LineBuffers& buffers) {
  // A clear line stays clear under either edge rule; shadow layers are
  // mostly clear margin.
  bool clear = true;
  for (int i = 0; i < count && clear; ++i) clear = data[std::size_t(i) * stride] == 0;
  if (clear) return;
  // A pixel whose three windows lie inside a run of one colour keeps that
  // colour, and flat shapes are mostly such runs: the line is blurred in
  // pieces that stop `reach` into each run longer than twice that, each
  // piece clamped there (what lies beyond stays the run's colour through
  // every pass the piece needs), and the middle of the run is left as it is.
  int reach = 0;
  for (int radius : radii) reach += std::max(radius, 0);
  if (reach == 0) return;
  const int overlap = reach;
  int start = 0;
  bool clampStart = clamp;
  for (int i = 0; i < count;) {
    const quint32 colour = data[std::size_t(i) * stride];
    int end = i + 1;
    while (end < count && data[std::size_t(end) * stride] == colour) ++end;
    if (end - i > 2 * overlap) {
      const int stop = i + overlap;
      if (stop > start) blurSegment(data + std::size_t(start) * stride, stop - start, stride, radii, clampStart, true, buffers);
      start = end - overlap;
      clampStart = true;
    }
    i = end;
  }
  if (start < count) blurSegment(data + std::size_t(start) * stride, count - start, stride, radii, clampStart, clamp, buffers);
}

void boxBlur(QImage& image, const std::array<int, 3>& radii, bool clamp) {
  const int w = image.width();
  const int h = image.height();
  const int stride = int(image.bytesPerLine() / 4);
  LineBuffers buffers;
  auto* bits = reinterpret_cast<quint32*>(image.bits());
  for (int y = 0; y < h; ++y) blurLine(bits + std::size_t(y) * stride, w, 1, radii, clamp, buffers);
  // The columns are blurred as rows of a transposed copy: walking a column
  // in place misses the cache on every pixel.
  std::vector<quint32> columns(std::size_t(w) * std::size_t(h));
  constexpr int block = 32;
  auto transpose = [&](bool back) {
    for (int y0 = 0; y0 < h; y0 += block)
      for (int x0 = 0; x0 < w; x0 += block)
        for (int y = y0; y < std::min(h, y0 + block); ++y)
          for (int x = x0; x < std::min(w, x0 + block); ++x) {
            quint32& pixel = bits[std::size_t(y) * stride + std::size_t(x)];
            quint32& moved = columns[std::size_t(x) * std::size_t(h) + std::size_t(y)];
            if (back)
              pixel = moved;
            else
              moved = pixel;
          }
  };
  transpose(false);
  for (int x = 0; x < w; ++x) blurLine(columns.data() + std::size_t(x) * std::size_t(h), h, 1, radii, clamp, buffers);
  transpose(true);
}

}  // namespace

namespace {

// The downscaled copy a wide blur works on, already blurred.
QImage blurredSmallCopy(const QImage& image, double radiusPixels, bool clamp) {
  const double scale = largestDirectRadius / radiusPixels;
  const QSize small(std::max(1, int(std::lround(image.width() * scale))), std::max(1, int(std::lround(image.height() * scale))));
  QImage copy = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  boxBlur(copy, boxRadii(largestDirectRadius), clamp);
  return copy;
}

QImage enlarged(const QImage& small, QSize size) {
  return small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// How many times `small` goes into `large` when that is a power of two.
std::optional<int> powerOfTwoFactor(int small, int large) {
  if (small <= 0 || large % small != 0) return std::nullopt;
  const int factor = large / small;
  if ((factor & (factor - 1)) != 0) return std::nullopt;
  return factor;
}

}  // namespace

bool gaussianBlur(QImage& image, double radiusPixels, BlurEdges edges) {
  if (image.isNull()) return false;
  if (!(radiusPixels > 0)) return true;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const bool clamp = edges == BlurEdges::clamp;
  if (radiusPixels > largestDirectRadius) {
    const QImage copy = blurredSmallCopy(image, radiusPixels, clamp);
    const double ratio = image.devicePixelRatio();
    image = enlarged(copy, image.size());
    image.setDevicePixelRatio(ratio);
    return true;
  }
  boxBlur(image, boxRadii(radiusPixels), clamp);
  return true;
}

QImage gaussianBlurred(const QImage& image, double radiusPixels, BlurEdges edges, QRect keep) {
  if (image.isNull() || keep.isEmpty()) return {};
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (!(radiusPixels > largestDirectRadius) || !source.rect().contains(keep)) {
    gaussianBlur(source, radiusPixels, edges);
    return source.copy(keep);
  }
  const QImage small = blurredSmallCopy(source, radiusPixels, edges == BlurEdges::clamp);
  const std::optional<int> fx = powerOfTwoFactor(small.width(), source.width());
  const std::optional<int> fy = powerOfTwoFactor(small.height(), source.height());
  if (!fx || !fy) return enlarged(small, source.size()).copy(keep);
  // Enlarging by a power of two places every pixel the same way in a piece
  // of the picture as in the whole, away from the piece's own edges: only
  // the piece under `keep`, two small pixels wider on every side, is enlarged.
  constexpr int margin = 2;
  const int left = std::max(0, keep.left() / *fx - margin);
  const int top = std::max(0, keep.top() / *fy - margin);
  const int right = std::min(small.width(), (keep.right() + 1 + *fx - 1) / *fx + margin);
  const int bottom = std::min(small.height(), (keep.bottom() + 1 + *fy - 1) / *fy + margin);
  const QImage piece = enlarged(small.copy(left, top, right - left, bottom - top),
                                QSize((right - left) * *fx, (bottom - top) * *fy));
  return piece.copy(keep.translated(-left * *fx, -top * *fy));
}

QImage transparentLayer(QSizeF size, double devicePixelRatio) {
  const QSize pixels(std::max(1, int(std::ceil(size.width() * devicePixelRatio))),
                     std::max(1, int(std::ceil(size.height() * devicePixelRatio))));
  QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  return layer;
}

QRectF aspectRect(QSizeF picture, QRectF frame, bool fill) {
  if (picture.isEmpty()) return frame;
  QSizeF scaled = picture.scaled(frame.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  return QRectF(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

QImage placedPicture(const QImage& picture, QSizeF size, double devicePixelRatio, QRectF rect) {
  QImage layer = transparentLayer(size, devicePixelRatio);
  QPainter painter(&layer);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.scale(devicePixelRatio, devicePixelRatio);
  painter.drawImage(rect, picture);
  return layer;
}

namespace {

// The blurred layer of drawBlurred and where it goes.
QImage blurredLayer(QRectF bounds, double devicePixelRatio, double radius, const std::function<void(QPainter&)>& paint,
                    QRectF& area) {
  const double spread = 3 * std::max(0.0, radius);
  area = bounds.adjusted(-spread, -spread, spread, spread);
  const double radiusPixels = std::max(0.0, radius * devicePixelRatio);
  // Paint straight at the resolution the blur keeps.
  const double scale = radiusPixels > largestDirectRadius ? devicePixelRatio * largestDirectRadius / radiusPixels
                                                          : devicePixelRatio;
  QImage layer = transparentLayer(area.size(), scale);
  {
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(-area.topLeft());
    paint(painter);
  }
  gaussianBlur(layer, std::min(radiusPixels, largestDirectRadius));
  return layer;
}

void drawLayer(QPainter& target, const QRectF& area, const QImage& layer) {
  target.save();
  target.setRenderHint(QPainter::SmoothPixmapTransform);
  target.drawImage(area, layer);
  target.restore();
}

}  // namespace

void drawBlurred(QPainter& target, QRectF bounds, double devicePixelRatio, double radius,
                 const std::function<void(QPainter&)>& paint) {
  if (bounds.isEmpty()) return;
  QRectF area;
  const QImage layer = blurredLayer(bounds, devicePixelRatio, radius, paint, area);
  drawLayer(target, area, layer);
}

void CachedBlur::draw(QPainter& target, const QString& key, QRectF bounds, double devicePixelRatio, double radius,
                      const std::function<void(QPainter&)>& paint) {
  if (bounds.isEmpty()) return;
  if (layer_.isNull() || key_ != key || bounds_ != bounds || ratio_ != devicePixelRatio || radius_ != radius) {
    layer_ = blurredLayer(bounds, devicePixelRatio, radius, paint, area_);
    key_ = key;
    bounds_ = bounds;
    ratio_ = devicePixelRatio;
    radius_ = radius;
  }
  drawLayer(target, area_, layer_);
}

void drawBlurredBand(QPainter& target, QRectF bounds, double band, double devicePixelRatio, double radius,
                     const std::function<void(QPainter&)>& paint) {
  if (bounds.isEmpty()) return;
  const double spread = 3 * std::max(0.0, radius);
  const QRectF area = bounds.adjusted(-spread, -spread, spread, spread);
  const double radiusPixels = std::max(0.0, radius * devicePixelRatio);
  // A rim blurred this softly keeps no detail finer than a few pixels: wider
  // blurs work at a lower resolution, as drawBlurred's widest do.
  constexpr double finestKept = 2.5;
  const double scale = radiusPixels > finestKept ? devicePixelRatio * finestKept / radiusPixels : devicePixelRatio;
  const double blurPixels = radius * scale;
  // The layer drawBlurred would make, in pixels; it is never made whole.
  const int width = std::max(1, int(std::ceil(area.width() * scale)));
  const int height = std::max(1, int(std::ceil(area.height() * scale)));
  // The rim lies within `edge` pixels of the layer's border, its blur within `edge + reach`.
  const int edge = int(std::ceil((spread + band) * scale)) + 1;
  const int reach = int(std::ceil(spread * scale)) + 1;
  if (2 * (edge + reach) >= std::min(width, height)) {
    drawBlurred(target, bounds, devicePixelRatio, radius, paint);
    return;
  }
  const QRect layerRect(0, 0, width, height);
  // The four sides of the rim, which split its content, and the four pieces
  // of the ring, which split its blur; both frame the empty middle.
  auto frame = [&](int thickness) {
    return std::array{QRect(0, 0, width, thickness), QRect(0, height - thickness, width, thickness),
                      QRect(0, thickness, thickness, height - 2 * thickness),
                      QRect(width - thickness, thickness, thickness, height - 2 * thickness)};
  };
  const auto sides = frame(edge);
  const auto pieces = frame(edge + reach);
  std::array<QImage, 4> sums;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    sums[i] = QImage(pieces[i].size(), QImage::Format_ARGB32_Premultiplied);
    sums[i].fill(Qt::transparent);
  }
  for (const QRect& side : sides) {
    const QRect part = side.adjusted(-reach, -reach, reach, reach).intersected(layerRect);
    QImage layer(part.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter painter(&layer);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(-part.topLeft());
      painter.setClipRect(side);
      painter.scale(scale, scale);
      painter.translate(-area.topLeft());
      paint(painter);
    }
    gaussianBlur(layer, blurPixels);
    // Blurs add up: each side's blur is added into the pieces it reaches.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const QRect overlap = part.intersected(pieces[i]);
      if (overlap.isEmpty()) continue;
      QPainter adder(&sums[i]);
      adder.setCompositionMode(QPainter::CompositionMode_Plus);
      adder.drawImage(overlap.topLeft() - pieces[i].topLeft(), layer, overlap.translated(-part.topLeft()));
    }
  }
  target.save();
  target.setRenderHint(QPainter::SmoothPixmapTransform);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const QRectF to(area.topLeft() + QPointF(pieces[i].topLeft()) / scale, QSizeF(pieces[i].size()) / scale);
    target.drawImage(to, sums[i]);
  }
  target.restore();
}

ColorMatrix ColorMatrix::saturation(double amount) {
  const float s = float(amount);
  const float lr = 0.2126f, lg = 0.7152f, lb = 0.0722f;
  return {{lr * (1 - s) + s, lg * (1 - s), lb * (1 - s), 0, 0,
           lr * (1 - s), lg * (1 - s) + s, lb * (1 - s), 0, 0,
           lr * (1 - s), lg * (1 - s), lb * (1 - s) + s, 0, 0,
           0, 0, 0, 1, 0}};
}

ColorMatrix ColorMatrix::contrast(double amount) {
  const float c = float(amount);
  const float t = 0.5f * (1 - c);
  return {{c, 0, 0, 0, t, 0, c, 0, 0, t, 0, 0, c, 0, t, 0, 0, 0, 1, 0}};
}

ColorMatrix ColorMatrix::brightness(double amount) {
  const float b = float(amount);
  return {{1, 0, 0, 0, b, 0, 1, 0, 0, b, 0, 0, 1, 0, b, 0, 0, 0, 1, 0}};
}

ColorMatrix ColorMatrix::multiply(double red, double green, double blue, double alpha) {
  return {{float(red), 0, 0, 0, 0, 0, float(green), 0, 0, 0, 0, 0, float(blue), 0, 0, 0, 0, 0, float(alpha), 0}};
}

ColorMatrix ColorMatrix::hueRotation(double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  const float c = float(std::cos(a)), s = float(std::sin(a));
  return {{0.213f + c * 0.787f - s * 0.213f, 0.715f - c * 0.715f - s * 0.715f, 0.072f - c * 0.072f + s * 0.928f, 0, 0,
           0.213f - c * 0.213f + s * 0.143f, 0.715f + c * 0.285f + s * 0.140f, 0.072f - c * 0.072f - s * 0.283f, 0, 0,
           0.213f - c * 0.213f - s * 0.787f, 0.715f - c * 0.715f + s * 0.715f, 0.072f + c * 0.928f + s * 0.072f, 0, 0,
           0, 0, 0, 1, 0}};
}

namespace {

#if !defined(__SSE2__)
QRgb colorStepped(QRgb p, std::span<const ColorMatrix> steps) {
  const int alpha = qAlpha(p);
  float v[4] = {qRed(p) / float(alpha), qGreen(p) / float(alpha), qBlue(p) / float(alpha), alpha / 255.0f};
  for (const ColorMatrix& step : steps) {
    float o[4];
    for (int r = 0; r < 4; ++r) {
      const float* m = &step.m[std::size_t(r) * 5];
      o[r] = std::clamp(m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3] * v[3] + m[4], 0.0f, 1.0f);
    }
    std::copy_n(o, 4, v);
  }
  const float a = v[3];
  return qRgba(int(std::lround(v[0] * a * 255)), int(std::lround(v[1] * a * 255)), int(std::lround(v[2] * a * 255)),
               int(std::lround(a * 255)));
}
#else
// One matrix as four columns (and the constant) in the pixel's own lane
// order: blue, green, red, alpha.
struct LaneMatrix {
  __m128 columns[5];
};

LaneMatrix laneMatrix(const ColorMatrix& step) {
  LaneMatrix lanes;
  for (std::size_t j = 0; j < 5; ++j)
    lanes.columns[j] = _mm_setr_ps(step.m[2 * 5 + j], step.m[1 * 5 + j], step.m[0 * 5 + j], step.m[3 * 5 + j]);
  return lanes;
}

// The scalar arithmetic lane by lane: the same quotients, the sums in the
// same order, the same clamps, and rounding half away from zero.
QRgb colorStepped(QRgb p, const std::vector<LaneMatrix>& steps) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(int(p));
  const __m128 channels = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
  const float alpha = float(qAlpha(p));
  __m128 v = _mm_div_ps(channels, _mm_setr_ps(alpha, alpha, alpha, 255.0f));
  const __m128 low = _mm_setzero_ps();
  const __m128 high = _mm_set1_ps(1.0f);
  for (const LaneMatrix& step : steps) {
    // Inputs in the matrix's order: red (lane 2), green, blue (lane 0), alpha.
    __m128 sum = _mm_mul_ps(step.columns[0], _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
    sum = _mm_add_ps(sum, _mm_mul_ps(step.columns[1], _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))));
    sum = _mm_add_ps(sum, _mm_mul_ps(step.columns[2], _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0))));
    sum = _mm_add_ps(sum, _mm_mul_ps(step.columns[3], _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))));
    sum = _mm_add_ps(sum, step.columns[4]);
    v = _mm_min_ps(_mm_max_ps(sum, low), high);
  }
  // Colour times alpha times 255; alpha itself only times 255.
  const float a = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
  const __m128 scaled = _mm_mul_ps(_mm_mul_ps(v, _mm_setr_ps(a, a, a, 1.0f)), _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(scaled);
  const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
  const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
  const __m128i rounded = _mm_sub_epi32(whole, up);
  const __m128i words = _mm_packs_epi32(rounded, zero);
  return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
}
#endif

}  // namespace

void applyColorSteps(QImage& image, std::span<const ColorMatrix> steps) {
  if (image.isNull() || steps.empty()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
#if defined(__SSE2__)
  std::vector<LaneMatrix> lanes;
  lanes.reserve(steps.size());
  for (const ColorMatrix& step : steps) lanes.push_back(laneMatrix(step));
#endif
  // Pictures treated here are smooth: a pixel often repeats the one before.
  QRgb lastIn = 0, lastOut = 0;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      if (qAlpha(p) == 0) continue;
      if (p != lastIn) {
        lastIn = p;
#if defined(__SSE2__)
        lastOut = colorStepped(p, lanes);
#else
        lastOut = colorStepped(p, steps);
#endif
      }
      row[x] = lastOut;
    }
  }
}

void applyVerticalMask(QImage& image, const std::function<double(double)>& mask) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int h = image.height();
  for (int y = 0; y < h; ++y) {
    const double factor = std::clamp(mask((y + 0.5) / h), 0.0, 1.0);
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      row[x] = qRgba(int(std::lround(qRed(p) * factor)), int(std::lround(qGreen(p) * factor)),
                     int(std::lround(qBlue(p) * factor)), int(std::lround(qAlpha(p) * factor)));
    }
  }
}

}  // namespace vorlane
