/*
 * Blurs, recolours and masks images on the CPU, working on premultiplied ARGB pixels. drawBlurred
 * and CachedBlur::draw both let a callback paint into a temporary transparent layer, blur it with
 * gaussianBlur and stretch it over the target; CachedBlur keeps the layer between calls. The
 * Gaussian is approximated by three box passes along rows and then columns, and large radii are
 * handled at reduced resolution. Colour matrices are built separately and run in sequence by
 * applyColorSteps.
 */
#include "app/appearance/image_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vorlane {
namespace {

constexpr double largestDirectRadius = 6;

// Box widths whose three passes approximate a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma) {
  // This is the single width that would give the wanted variance in three passes. Widths must be
  // odd to have a centre pixel, so the odd widths around it are mixed, and m says how many passes
  // take the smaller one. For sigma 6, ideal is 12.04, lower 11, upper 13 and m rounds 1.5 to 2,
  // giving radii 5, 5 and 6.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
  return radii;
}

// The three box passes along one line of `count` pixels, `stride` words
// apart, on unpacked channels held in `a` (with room for the widest window
// on both sides) and `b`.
void blurLine(quint32* data, int count, int stride, const std::array<int, 3>& radii, bool clamp, std::vector<int>& a,
              std::vector<int>& b) {
  // The extra 1 is for the sliding window: after the last pixel it still reads the sample at count
  // + radius, which must lie inside the buffer.
  const int pad = *std::max_element(radii.begin(), radii.end()) + 1;
  const std::size_t size = std::size_t(count + 2 * pad) * 4;
  if (a.size() < size) a.resize(size), b.resize(size);
  for (int i = 0; i < count; ++i) {
    const quint32 p = data[std::size_t(i) * stride];
    int* v = &a[std::size_t(i + pad) * 4];
    v[0] = int(p >> 24), v[1] = int((p >> 16) & 0xff), v[2] = int((p >> 8) & 0xff), v[3] = int(p & 0xff);
  }
  for (int radius : radii) {
    // Small sigmas give radii of 0, a one-pixel window that changes nothing; sigma 1 gives 0, 0
    // and 1.
    if (radius <= 0) continue;
    // The margins are filled again for every pass, because the swap below brings in a buffer whose
    // margins were not written by the pass before. Clamping repeats the edge pixel outwards;
    // otherwise transparent black bleeds in.
    for (int j = 0; j < pad; ++j) {
      for (int c = 0; c < 4; ++c) {
        a[std::size_t(j) * 4 + c] = clamp ? a[std::size_t(pad) * 4 + c] : 0;
        a[std::size_t(pad + count + j) * 4 + c] = clamp ? a[std::size_t(pad + count - 1) * 4 + c] : 0;
      }
    }
    const int window = 2 * radius + 1;
    int sums[4] = {0, 0, 0, 0};
    for (int j = -radius; j <= radius; ++j)
      for (int c = 0; c < 4; ++c) sums[c] += a[std::size_t(pad + j) * 4 + c];
    for (int i = 0; i < count; ++i) {
      int* out = &b[std::size_t(i + pad) * 4];
      const int* enter = &a[std::size_t(pad + i + radius + 1) * 4];
      const int* leave = &a[std::size_t(pad + i - radius) * 4];
      for (int c = 0; c < 4; ++c) {
        // Adding radius, half the window rounded down, rounds to nearest: with radius 1 a sum of 5
        // gives (5 + 1) / 3 = 2. All four channels round alike, so no colour exceeds its alpha and
        // the pixel stays validly premultiplied.
        out[c] = (sums[c] + radius) / window;
        // Moving the window by one pixel costs one addition and one subtraction per channel,
        // whatever the radius.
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

void boxBlur(QImage& image, const std::array<int, 3>& radii, bool clamp) {
  const int w = image.width();
  const int h = image.height();
  // Rows may be padded, so stepping down a column uses the row length in 32-bit words and not the
  // width.
  const int stride = int(image.bytesPerLine() / 4);
  std::vector<int> a, b;
  auto* bits = reinterpret_cast<quint32*>(image.bits());
  for (int y = 0; y < h; ++y) blurLine(bits + std::size_t(y) * stride, w, 1, radii, clamp, a, b);
  for (int x = 0; x < w; ++x) blurLine(bits + x, h, stride, radii, clamp, a, b);
}

}  // namespace

// Changes the image in place and returns false only for a null image. A zero, negative or NaN
// radius counts as success and leaves the pixels as they are. Other formats are converted first,
// since the passes read each pixel as one 32-bit premultiplied word.
bool gaussianBlur(QImage& image, double radiusPixels, BlurEdges edges) {
  if (image.isNull()) return false;
  if (!(radiusPixels > 0)) return true;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const bool clamp = edges == BlurEdges::clamp;
  if (radiusPixels > largestDirectRadius) {
    // Shrinking the image shrinks the blur with it. A radius of 24 on 400 by 200 pixels gives
    // scale 0.25, so a 100 by 50 copy is blurred at 6, and enlarging it fourfold restores the
    // reach of 24.
    const double scale = largestDirectRadius / radiusPixels;
    const QSize small(std::max(1, int(std::lround(image.width() * scale))), std::max(1, int(std::lround(image.height() * scale))));
    QImage copy = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlur(copy, boxRadii(largestDirectRadius), clamp);
    const double ratio = image.devicePixelRatio();
    image = copy.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return true;
  }
  boxBlur(image, boxRadii(radiusPixels), clamp);
  return true;
}

// Sizes round up and are at least one pixel, so an empty size still gives an image that can be
// painted. The image's own device pixel ratio is not set, which leaves any scaling to the caller.
QImage transparentLayer(QSizeF size, double devicePixelRatio) {
  const QSize pixels(std::max(1, int(std::ceil(size.width() * devicePixelRatio))),
                     std::max(1, int(std::ceil(size.height() * devicePixelRatio))));
  QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  return layer;
}

namespace {

// The blurred layer of drawBlurred and where it goes.
QImage blurredLayer(QRectF bounds, double devicePixelRatio, double radius, const std::function<void(QPainter&)>& paint,
                    QRectF& area) {
  // A Gaussian has practically faded out at three sigmas, so this margin keeps the blur from being
  // cut off at the layer's edge.
  const double spread = 3 * std::max(0.0, radius);
  area = bounds.adjusted(-spread, -spread, spread, spread);
  const double radiusPixels = std::max(0.0, radius * devicePixelRatio);
  // Paint straight at the resolution the blur keeps.
  const double scale = radiusPixels > largestDirectRadius ? devicePixelRatio * largestDirectRadius / radiusPixels
                                                          : devicePixelRatio;
  QImage layer = transparentLayer(area.size(), scale);
  {
    // The inner scope ends this painter before the blur reads and rewrites the layer's pixels.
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

// The paint callback cannot be compared, so key has to stand for everything it draws: if that
// changes while key and the numbers stay equal, the old picture is shown.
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

// Each row's weights add up to 1, so greys keep their value. Amount 1 is the identity, and 0 turns
// all three channels into the luminance, making pure red 0.2126 grey.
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
  // The offset keeps mid-grey fixed: with c = 2 it is -0.5, so 0.5 stays 0.5 while 0.75 becomes 1
  // and 0.25 becomes 0.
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

void applyColorSteps(QImage& image, std::span<const ColorMatrix> steps) {
  if (image.isNull() || steps.empty()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      const int alpha = qAlpha(p);
      // Skipped because the next line divides by alpha; a fully transparent pixel therefore stays
      // so even if a step adds to alpha.
      if (alpha == 0) continue;
      float v[4] = {qRed(p) / float(alpha), qGreen(p) / float(alpha), qBlue(p) / float(alpha), alpha / 255.0f};
      // Steps work on colours with alpha divided out, and each result is clamped to 0..1 before
      // the next one, so their order matters and cut-off values cannot be recovered.
      for (const ColorMatrix& step : steps) {
        float o[4];
        for (int r = 0; r < 4; ++r) {
          const float* m = &step.m[std::size_t(r) * 5];
          o[r] = std::clamp(m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3] * v[3] + m[4], 0.0f, 1.0f);
        }
        std::copy_n(o, 4, v);
      }
      const float a = v[3];
      // qRgba only packs the numbers, so the colours are multiplied by the new alpha here to be
      // premultiplied again.
      row[x] = qRgba(int(std::lround(v[0] * a * 255)), int(std::lround(v[1] * a * 255)),
                     int(std::lround(v[2] * a * 255)), int(std::lround(a * 255)));
    }
  }
}

void applyVerticalMask(QImage& image, const std::function<double(double)>& mask) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int h = image.height();
  for (int y = 0; y < h; ++y) {
    // The mask is sampled at row centres from top to bottom: 4 rows ask for 0.125, 0.375, 0.625
    // and 0.875. Scaling all four channels by the same factor keeps the pixel premultiplied.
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
