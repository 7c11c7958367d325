#include "appearance/frost_grain.h"

#include <QImage>
#include <QMutex>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace vorlane {

std::array<FrostGrainDot, kFrostGrainDotCount> frostGrainDots(QSizeF size, AppSkin skin) {
  const QColor light = QColor::fromRgbF(1, 1, 1, 0.11f);
  const QColor dark = skin == AppSkin::business ? QColor::fromRgbF(0.2f, 0.23f, 0.28f, 0.075f)
                                                : QColor::fromRgbF(0.12f, 0.15f, 0.06f, 0.075f);
  std::array<FrostGrainDot, kFrostGrainDotCount> dots;
  for (int i = 0; i < kFrostGrainDotCount; ++i) {
    // Whole-number remainders first, scaled afterwards.
    const double x = double((29 + 397 * i) % 997) * size.width() / 997;
    const double y = double((71 + 613 * i) % 991) * size.height() / 991;
    const double w = i % 9 == 0 ? 1.1 : 0.58;
    const double h = i % 7 == 0 ? 0.92 : 0.52;
    dots[std::size_t(i)] = {QRectF(x, y, w, h), i % 3 == 0 ? light : dark};
  }
  return dots;
}

namespace {

// The two paths of one grain, the dark dots and the light ones.
std::pair<QPainterPath, QPainterPath> grainPaths(const QRectF& rect) {
  const auto dots = frostGrainDots(rect.size(), AppSkin::business);
  QPainterPath dark, light;
  dark.setFillRule(Qt::WindingFill);
  light.setFillRule(Qt::WindingFill);
  for (std::size_t i = 0; i < dots.size(); ++i)
    (i % 3 == 0 ? light : dark).addEllipse(dots[i].ellipse.translated(rect.topLeft()));
  return {std::move(dark), std::move(light)};
}

// One device pixel a colour's dots reach and how much of it they cover, as
// the painter's rasteriser works it out (0…255).
struct Touch {
  int x = 0;
  int y = 0;
  uchar coverage = 0;
};

// The pixels a grain of one size touches, per colour, at one scale and
// fraction of a device pixel; placed at the whole pixels of the target.
struct GrainCoverage {
  QSizeF size;
  QTransform at;  // the device transform, less its whole pixels
  QPainter::RenderHints hints;
  std::vector<Touch> dark;
  std::vector<Touch> light;
};

// The coverage of both paths, rasterised once by the painter onto a clear
// layer through `fraction` and the grain's own clip, and read back around
// each dot (each pixel read is cleared, so a pixel two dots share is taken
// once and the layer is clear again for the other colour).
GrainCoverage measureCoverage(QSizeF size, const QTransform& fraction, QPainter::RenderHints hints) {
  GrainCoverage coverage{size, fraction, hints, {}, {}};
  const QRectF local(QPointF(0, 0), size);
  const QRect bounds = fraction.mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2);
  const QTransform toLayer = fraction * QTransform::fromTranslate(-bounds.left(), -bounds.top());
  const auto dots = frostGrainDots(size, AppSkin::business);
  const auto [darkPath, lightPath] = grainPaths(local);
  QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return coverage;
  layer.fill(Qt::transparent);
  auto measure = [&](const QPainterPath& path, bool light, std::vector<Touch>& touches) {
    {
      QPainter painter(&layer);
      painter.setRenderHints(hints);
      painter.setTransform(toLayer);
      painter.setClipRect(local);
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::white);
      painter.drawPath(path);
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
      if ((i % 3 == 0) != light) continue;
      const QRect around = toLayer.mapRect(dots[i].ellipse).toAlignedRect().adjusted(-1, -1, 1, 1) & layer.rect();
      for (int y = around.top(); y <= around.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = around.left(); x <= around.right(); ++x) {
          if (const int a = qAlpha(line[x]); a > 0) touches.push_back({x + bounds.left(), y + bounds.top(), uchar(a)});
          line[x] = 0;
        }
      }
    }
  };
  measure(darkPath, false, coverage.dark);
  measure(lightPath, true, coverage.light);
  return coverage;
}

// The last few grains measured: the surfaces of a workbench in a skin or two
// share a handful of sizes. A size is measured the second time it is asked
// for: a window being resized asks for a new one every frame, and filling
// the paths once costs less than measuring them. Nothing (the caller fills
// the paths) the first time. Items may paint on the render thread.
const GrainCoverage* grainCoverage(QSizeF size, const QTransform& fraction, QPainter::RenderHints hints,
                                   std::shared_ptr<const GrainCoverage>& keep) {
  struct Seen {
    QSizeF size;
    QTransform at;
    QPainter::RenderHints hints;
  };
  static QMutex mutex;
  static std::deque<std::shared_ptr<const GrainCoverage>> kept;
  static std::deque<Seen> seen;
  constexpr std::size_t capacity = 6, seenCapacity = 12;
  {
    QMutexLocker lock(&mutex);
    for (const auto& entry : kept)
      if (entry->size == size && entry->at == fraction && entry->hints == hints) return (keep = entry).get();
    const auto once = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
      return s.size == size && s.at == fraction && s.hints == hints;
    });
    if (once == seen.end()) {
      if (seen.size() >= seenCapacity) seen.pop_front();
      seen.push_back({size, fraction, hints});
      return nullptr;
    }
    seen.erase(once);
  }
  auto measured = std::make_shared<const GrainCoverage>(measureCoverage(size, fraction, hints));
  QMutexLocker lock(&mutex);
  if (kept.size() >= capacity) kept.pop_front();
  kept.push_back(measured);
  return (keep = measured).get();
}

// The painter's own solid colour for `color` at `opacity`, premultiplied,
// as it fills with it: taken from a one-pixel fill, so the rounding is its own.
QRgb solidColor(const QColor& color, double opacity) {
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  pixel.fill(Qt::transparent);
  {
    QPainter painter(&pixel);
    painter.setOpacity(opacity);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRect(QRect(0, 0, 1, 1));
  }
  return reinterpret_cast<const QRgb*>(pixel.constScanLine(0))[0];
}

inline int div255(int x) { return (x + (x >> 8) + 0x80) >> 8; }

// The overlay of a solid premultiplied source on one channel, in the
// raster painter's integer steps.
inline int overlayChannel(int dst, int src, int da, int sa) {
  const int rest = src * (255 - da) + dst * (255 - sa);
  if (2 * dst < da) return div255(2 * src * dst + rest);
  return div255(sa * da - 2 * (da - dst) * (sa - src) + rest);
}

// x·a + y·b over 255 on all four channels at once, rounded as the painter does.
inline QRgb interpolate255(QRgb x, uint a, QRgb y, uint b) {
  uint t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

void overlayTouches(QImage& image, const std::vector<Touch>& touches, QPoint whole, QRgb color) {
  const int sa = qAlpha(color), sr = qRed(color), sg = qGreen(color), sb = qBlue(color);
  const int width = image.width(), height = image.height();
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (const Touch& touch : touches) {
    const int x = touch.x + whole.x(), y = touch.y + whole.y();
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    QRgb& d = reinterpret_cast<QRgb*>(bits + y * stride)[x];
    const int da = qAlpha(d);
    const QRgb blended = qRgba(overlayChannel(qRed(d), sr, da, sa), overlayChannel(qGreen(d), sg, da, sa),
                               overlayChannel(qBlue(d), sb, da, sa), 255 - div255((255 - sa) * (255 - da)));
    d = touch.coverage == 255 ? blended : interpolate255(blended, touch.coverage, d, 255u - touch.coverage);
  }
}

// The painter's target when the grain can be laid into its pixels as the
// painter would: a premultiplied image of its own painted by the raster
// engine, without rotation.
QImage* directTarget(QPainter& painter) {
  if (painter.paintEngine() == nullptr || painter.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  if (painter.device() == nullptr || painter.device()->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(painter.device());
  if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached()) return nullptr;
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || !std::isfinite(device.dx()) || !std::isfinite(device.dy()) ||
      std::abs(device.dx()) > 1e6 || std::abs(device.dy()) > 1e6)
    return nullptr;
  return image;
}

}  // namespace

void drawFrostGrainPaths(QPainter& painter, const QRectF& rect, AppSkin skin, double opacity) {
  if (rect.isEmpty() || opacity <= 0) return;
  const auto dots = frostGrainDots(QSizeF(1, 1), skin);
  const auto [darkPath, lightPath] = grainPaths(rect);
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setClipRect(rect, Qt::ReplaceClip);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dots[1].color);
  painter.drawPath(darkPath);
  painter.setBrush(dots[0].color);
  painter.drawPath(lightPath);
  painter.restore();
}

void drawFrostGrain(QPainter& painter, const QRectF& rect, AppSkin skin, double opacity) {
  if (rect.isEmpty() || opacity <= 0) return;
  QImage* target = directTarget(painter);
  if (target == nullptr) {
    drawFrostGrainPaths(painter, rect, skin, opacity);
    return;
  }
  // The dots are laid straight into the target's pixels, each covered as
  // the painter covers it and overlaid in its integer steps: no paths are
  // built or rasterised but once per size, scale and fraction of a pixel.
  const QTransform device = QTransform::fromTranslate(rect.left(), rect.top()) * painter.deviceTransform();
  const double wholeX = std::floor(device.dx()), wholeY = std::floor(device.dy());
  const QTransform fraction(device.m11(), 0, 0, device.m22(), device.dx() - wholeX, device.dy() - wholeY);
  std::shared_ptr<const GrainCoverage> keep;
  const GrainCoverage* coverage = grainCoverage(rect.size(), fraction, painter.renderHints(), keep);
  if (coverage == nullptr) {
    drawFrostGrainPaths(painter, rect, skin, opacity);
    return;
  }
  const auto dots = frostGrainDots(QSizeF(1, 1), skin);
  const double alpha = painter.opacity() * opacity;
  const QPoint whole{int(wholeX), int(wholeY)};
  overlayTouches(*target, coverage->dark, whole, solidColor(dots[1].color, alpha));
  overlayTouches(*target, coverage->light, whole, solidColor(dots[0].color, alpha));
}

}  // namespace vorlane
