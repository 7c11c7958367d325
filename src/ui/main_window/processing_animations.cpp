/*
 * Computes the decorations as plain functions of time and paints them. The clock value becomes a
 * position in a two-second cycle; gunRecoil() turns it into a kick and muzzleFrame() into shapes,
 * both built around 0.44, so illustration and muzzle fire together. paintGunAction() combines them
 * with a picture keyed by removeFlatBackdrop(). The cache of keyed pictures is what carries over
 * between calls.
 */
#include "ui/main_window/processing_animations.h"

#include "appearance/pixel_rgb.h"
#include "appearance/resource_image.h"
#include "appearance/skin_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlane {

namespace {

// Eases 0…1 to 0…1 with no slope at either end. x is not clamped, so callers keep it in range.
double smoothStep(double x) { return (3 - 2 * x) * x * x; }

const std::array<QColor, 6>& particlePalette() {
  static const std::array<QColor, 6> palette{
      QColor::fromRgbF(0.98f, 0.66f, 0.14f), QColor::fromRgbF(0.2f, 0.82f, 0.48f),
      QColor::fromRgbF(0.14f, 0.72f, 0.92f), QColor::fromRgbF(0.96f, 0.3f, 0.42f),
      QColor::fromRgbF(0.68f, 0.38f, 0.94f), QColor::fromRgbF(0.96f, 0.48f, 0.16f)};
  return palette;
}

}  // namespace

double recoilCyclePosition(double t) {
  // fmod keeps the sign of t, so a time before the clock's zero is moved up by one period: t =
  // -0.5 gives 1.5 and the position 0.75.
  double m = std::fmod(t, 2.0);
  if (m < 0) m += 2;
  return m / 2;
}

FloatingLabelLook floatingLabelLook(double t, bool reduceMotion) {
  FloatingLabelLook look;
  look.bob = reduceMotion ? 0 : std::sin(2.35 * t) * 2.2;
  // With motion reduced the pulse rests at its midpoint, which fixes the scale at 0.99, the
  // symbol's opacity at 0.86 and the shadow radius at 6.
  look.pulse = reduceMotion ? 0.5 : (std::sin(3.1 * t) + 1) * 0.5;
  look.symbolScale = 0.94 + 0.1 * look.pulse;
  look.symbolOpacity = 0.72 + 0.28 * look.pulse;
  look.shadowOpacity = 0.16 + 0.1 * look.pulse;
  look.shadowRadius = 5 + 2 * look.pulse;
  return look;
}

double gunRecoil(double c, bool reduceMotion) {
  if (reduceMotion) return 0;
  const double e = c - 0.44;
  if (e < 0 || e >= 0.16) return 0;
  if (e < 0.035) return smoothStep(e / 0.035);
  // The factor 8 is 1 / (0.16 - 0.035), so the settle reaches 0 just where the window closes. Half
  // way, at c = 0.5375, the recoil is 1 - smoothStep(0.5) = 0.5.
  return 1 - smoothStep((e - 0.035) * 8);
}

MuzzleFrame muzzleFrame(double f, QSizeF canvas) {
  MuzzleFrame frame;
  const double m = canvas.height() / 2;
  // A triangle in time: 1 at f = 0.44, 0.5 at 0.4675 and 0 from 0.495 on.
  frame.flash = std::max(0.0, 1 - std::abs(f - 0.44) / 0.055);
  // The edges (0.385 and 0.495) are flash-free, whatever the rounding says.
  if (frame.flash < 1e-9) frame.flash = 0;
  frame.burst = (f >= 0.42 && f <= 0.92) ? (f - 0.42) * 2 : -1;
  const double flash = frame.flash;
  if (flash > 0) {
    QPainterPath path(QPointF(10, m));
    path.lineTo(62 * flash + 10, m - 12 * flash);
    path.lineTo(44 * flash + 10, m);
    path.lineTo(67 * flash + 10, m + 10 * flash);
    path.closeSubpath();
    frame.flashPath = path;
  }
  if (frame.burst >= 0) {
    const double burst = frame.burst;
    if (burst < 0.16) frame.glow = (1 - burst / 0.16) * 0.72;
    for (int i = 0; i < 16; ++i) {
      // Starts are staggered in five steps, and dividing by (1 - d) lets the late ones travel
      // faster, so all arrive as the burst ends. For i = 4, d is 0.112 and a burst of 0.556 gives
      // l = 0.444 / 0.888 = 0.5.
      const double d = (i % 5) * 0.028;
      double l = (burst - d) / (1 - d);
      if (l <= 0) continue;
      l = std::min(l, 1.0);
      const double h = (i % 4) * 2.2 + 7;
      const double g = i % 2 == 0 ? 7 : -5;
      // x and y are the particle's centre less half its size. The l * l term bends even particles
      // down and odd ones up, while (i - 7) fans them out about the axis.
      const double x = (i * 7.4 + 70) * l + 14 - h / 2;
      const double y = l * l * g + (i - 7) * 2.25 * l + m - h / 2;
      // A base that is dimmer for later starters, times a fade-out over the last 0.22 of the
      // flight, times a fade-in over its first 0.08. For i = 0 at l = 0.89 that is 0.98 * 0.5 * 1
      // = 0.49.
      const double opacity = std::max(
          0.0, (0.98 - 0.045 * (i % 5)) * (1 - std::max(0.0, (l - 0.78) / 0.22)) * std::min(1.0, l / 0.08));
      frame.particles.append({QRectF(x, y, h, h), particlePalette()[std::size_t(i % 6)], opacity});
    }
  }
  if (flash > 0.08) {
    for (int i = 0; i < 6; ++i) {
      const double o = i % 2 == 1 ? 3 * i + 9 : -(3 * i + 9);
      frame.sparks.append(QRectF(i * 18 * flash + 44, m + o * flash, 4, 4));
    }
    frame.sparkOpacity = 0.88 * flash;
  }
  return frame;
}

void paintMuzzle(QPainter& painter, const MuzzleFrame& frame, AppSkin skin) {
  const QColor gold = skinGoldInk(skin);
  // The glow is placed by the default canvas height, so the frame must have been built for that
  // canvas, or the glow leaves the flash's axis.
  const double m = muzzleCanvasSize.height() / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (frame.flash > 0) painter.fillPath(frame.flashPath, at(gold, 0.82 * frame.flash));
  if (frame.glow) {
    painter.setBrush(at(gold, *frame.glow));
    painter.drawEllipse(QRectF(8, m - 8, 16, 16));
  }
  for (const MuzzleParticle& particle : frame.particles) {
    painter.setBrush(at(particle.color, particle.opacity));
    painter.drawEllipse(particle.rect);
  }
  painter.setBrush(at(gold, frame.sparkOpacity));
  for (const QRectF& spark : frame.sparks) painter.drawEllipse(spark);
  painter.restore();
}

std::optional<QImage> removeFlatBackdrop(const QImage& source) {
  if (source.isNull() || source.width() < 5 || source.height() < 5) return std::nullopt;
  // Premultiplied, so that scaling all four channels by one factor fades a pixel and keeps its
  // colour.
  QImage image = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull()) return std::nullopt;
  const int w = image.width();
  const int h = image.height();
  // Four bytes a pixel, so the rows lie back to back as the pixel reader expects.
  const std::span<const std::uint8_t> bytes(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
  const QPoint corners[] = {{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}};
  double backdrop[3] = {0, 0, 0};
  for (const QPoint& p : corners) {
    const std::optional<std::array<double, 3>> rgb = pixelRGB(p.x(), p.y(), w, bytes);
    if (!rgb) return std::nullopt;
    for (int c = 0; c < 3; ++c) backdrop[c] += (*rgb)[std::size_t(c)] * 0.25;
  }
  for (int y = 0; y < h; ++y) {
    uchar* px = image.scanLine(y);
    for (int x = 0; x < w; ++x, px += 4) {
      const double dr = px[0] - backdrop[0];
      const double dg = px[1] - backdrop[1];
      const double db = px[2] - backdrop[2];
      const double dist = std::sqrt(dr * dr + dg * dg + db * db);
      // Judged by colour alone, wherever the pixel lies. Below 28 it is cleared, above 60 it is
      // kept, and between them it is ramped: a distance of 44 gives (44 - 28) / 32 = 0.5.
      if (dist < 28) {
        px[0] = px[1] = px[2] = px[3] = 0;
      } else if (dist <= 60) {
        const double factor = (dist - 28) / 32;
        for (int c = 0; c < 4; ++c) px[c] = uchar(px[c] * factor);
      }
    }
  }
  return image;
}

std::optional<QImage> backgroundRemovedAssetImage(const QString& name) {
  if (const QImage* cached = keyedAssetImageCache().find(name)) return *cached;
  const std::optional<QImage> picture = resourceImage(name);
  if (!picture) return std::nullopt;
  std::optional<QImage> keyed = removeFlatBackdrop(*picture);
  if (!keyed) return std::nullopt;
  keyedAssetImageCache().insert(name, *keyed);
  return keyed;
}

void paintGunAction(QPainter& painter, const std::optional<QImage>& picture, double t, double scale,
                    double muzzleOpacity, bool reduceMotion, AppSkin skin) {
  const double c = recoilCyclePosition(t);
  const double k = gunRecoil(c, reduceMotion);
  const QPointF anchor(0, 310);  // the frame's bottom-leading corner
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scale about the anchor, then the offset, then the rotation about it.
  const double s = scale - 0.006 * k;
  // Each call acts inside the ones before it, so the offset is scaled too: at rest with k = 1, s
  // is 1.114 and the shift of 6.5 to the left shows as about 7.2. The muzzle is drawn under the
  // same transform and kicks with the picture.
  painter.translate(anchor);
  painter.scale(s, s);
  painter.translate(-anchor);
  painter.translate(-6.5 * k, 1.4 * k);
  painter.translate(anchor);
  painter.rotate(-1.15 * k);
  painter.translate(-anchor);
  if (picture && !picture->isNull()) {
    QSizeF fitted = QSizeF(picture->size()).scaled(QSizeF(310, 168), Qt::KeepAspectRatio);
    painter.setOpacity(0.94);
    painter.drawImage(QRectF(QPointF(170 - fitted.width() / 2, 226 - fitted.height() / 2), fitted), *picture);
    painter.setOpacity(1);
  }
  if (muzzleOpacity > 0) {
    painter.translate(236, 160);
    painter.setOpacity(muzzleOpacity);
    // The muzzle keeps its own, slower clock: 24 frames a second.
    const double muzzleTime = std::floor(t * 24) / 24;
    paintMuzzle(painter, muzzleFrame(recoilCyclePosition(muzzleTime)), skin);
  }
  painter.restore();
}

}  // namespace vorlane
