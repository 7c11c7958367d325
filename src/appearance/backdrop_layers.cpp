/*
 * Paints the backdrop's picture and glow layers into a painter that works in points. A picture
 * layer loads its resource, places it in an image of the whole frame at device resolution, runs
 * colour matrices over it, blurs it and hands it to composite(). The bubble figure does this twice
 * and merges both masked copies in a group image first, while the chromatic glow needs no resource
 * and blurs plain ellipses. Nothing is kept between calls.
 */
#include "appearance/backdrop_layers.h"

#include "appearance/image_effects.h"
#include "appearance/resource_image.h"
#include "appearance/skin_palette.h"

#include <QtMath>

#include <algorithm>
#include <vector>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// A linear mask from stops (location, opacity), top to bottom.
double gradientMask(const std::vector<std::pair<double, double>>& stops, double t) {
  // Stops must be non-empty and ascending. Outside their range the end opacities hold; between two
  // stops the value is linear: with the figure's mask, t = 0.88 lies halfway from 0.82 to 0.94,
  // giving 1 + 0.5 × (0.62 - 1) = 0.81.
  if (t <= stops.front().first) return stops.front().second;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      const double span = stops[i].first - stops[i - 1].first;
      const double f = span > 0 ? (t - stops[i - 1].first) / span : 1;
      return stops[i - 1].second + f * (stops[i].second - stops[i - 1].second);
    }
  }
  return stops.back().second;
}

void composite(QPainter& painter, QSizeF size, const QImage& layer, double opacity,
               QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver, QPointF offset = {}) {
  painter.save();
  // Multiplied, not set, so a painter that is already partly faded keeps its own opacity as a
  // factor.
  painter.setOpacity(painter.opacity() * opacity);
  painter.setCompositionMode(mode);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(offset, size), layer);
  painter.restore();
}

}  // namespace

void WindSweptGrassLayer::paint(QPainter& painter, QSizeF size, double ratio) const {
  const std::optional<QImage> picture = resourceImage(QStringLiteral("grass-field-texture.jpg"));
  if (!picture || size.isEmpty()) return;
  const QRectF frame(QPointF(0, 0), size);
  QRectF rect = aspectRect(picture->size(), frame, true);
  const QPointF centre = rect.center();
  // Grows the rectangle by 8% about its centre (0.54 is half of 1.08), then moves it 16 points
  // down. A 1000 × 600 rectangle at the origin becomes 1080 × 648 with its top left at (-40, -8).
  rect = QRectF(centre - QPointF(rect.width() * 0.54, rect.height() * 0.54), rect.size() * 1.08).translated(0, 16);
  QImage layer = placedPicture(*picture, size, ratio, rect);
  const std::array steps{ColorMatrix::saturation(saturation()), ColorMatrix::contrast(contrast()),
                         ColorMatrix::brightness(brightness())};
  applyColorSteps(layer, steps);
  // The radius is in points, the layer in pixels: at ratio 2 the dark radius 10 becomes 20.
  gaussianBlur(layer, blur() * ratio);
  painter.save();
  painter.setClipRect(frame);
  composite(painter, size, layer, opacity);
  painter.restore();
}

// `dark` is tested before `business`, so it wins when both are set. Reduced progress blur lowers
// the radius and touches nothing else.
DreamBubbleFigureLayer::Copy DreamBubbleFigureLayer::glow() const {
  Copy copy;
  copy.scale = 1.05;
  copy.screen = true;
  copy.offset = QPointF(0.01, 0.02);
  if (dark) {
    copy.contrast = 1.08, copy.multiply = rgb(0.3, 0.62, 0.48), copy.blur = reduceProgressBlur ? 17 : 24, copy.opacity = 0.46;
  } else if (business) {
    copy.contrast = 1.18, copy.multiply = rgb(0.72, 0.76, 0.84), copy.hueRotation = 20;
    copy.blur = reduceProgressBlur ? 24 : 34, copy.opacity = 0.28;
  } else {
    copy.contrast = 1.18, copy.multiply = rgb(0.92, 0.62, 0.74), copy.blur = reduceProgressBlur ? 15 : 21, copy.opacity = 0.52;
  }
  return copy;
}

DreamBubbleFigureLayer::Copy DreamBubbleFigureLayer::figure() const {
  Copy copy;
  copy.secondContrast = 0.82;
  copy.offset = QPointF(0, 0.05);
  if (dark) {
    copy.contrast = 1.16, copy.multiply = rgb(0.34, 0.66, 0.52), copy.brightness = -0.06;
    copy.blur = reduceProgressBlur ? 2.4 : 4.0, copy.opacity = 0.68;
  } else if (business) {
    copy.contrast = 1.28, copy.multiply = rgb(0.74, 0.78, 0.86), copy.brightness = 0.08, copy.hueRotation = 14;
    copy.blur = reduceProgressBlur ? 4.5 : 7.0, copy.opacity = 0.48;
  } else {
    copy.contrast = 1.28, copy.multiply = rgb(0.96, 0.68, 0.78), copy.brightness = 0.08;
    copy.blur = reduceProgressBlur ? 2.0 : 3.2, copy.opacity = 0.82;
  }
  return copy;
}

void DreamBubbleFigureLayer::paint(QPainter& painter, QSizeF size, double ratio) const {
  const std::optional<QImage> picture = resourceImage(QStringLiteral("bubble-figure-clean.png"));
  if (!picture || size.isEmpty()) return;
  const QRectF frame(QPointF(0, 0), size);
  // Fitted inside W × H and resting on the bottom edge.
  QRectF fitted = aspectRect(picture->size(), frame, false);
  fitted.moveBottom(size.height());

  // Both copies meet in a transparent group of their own. Drawn straight to the painter, the
  // glow's Screen mode would blend with whatever lies beneath this layer.
  QImage group = transparentLayer(size, ratio);
  QPainter groupPainter(&group);
  groupPainter.scale(ratio, ratio);
  const std::vector<std::pair<double, double>> glowMask{{0.7, 0}, {0.79, 0.14}, {0.9, 0.7}, {0.97, 0.38}, {1.0, 0}};
  const std::vector<std::pair<double, double>> figureMask{{0, 1}, {0.82, 1}, {0.94, 0.62}, {1.0, 0}};
  for (const auto& [copy, stops] : {std::pair{glow(), glowMask}, std::pair{figure(), figureMask}}) {
    QRectF rect = fitted;
    if (copy.scale != 1) {
      // Scaling about the bottom centre keeps the copy on the bottom edge. A 400 × 600 fit with
      // its top left at (300, 200) has its anchor at (500, 800); at 1.05 it becomes 420 × 630 from
      // (290, 170), and the bottom stays at 800.
      const QPointF anchor(rect.center().x(), rect.bottom());
      rect = QRectF(anchor + (rect.topLeft() - anchor) * copy.scale, rect.size() * copy.scale);
    }
    QImage layer = placedPicture(*picture, size, ratio, rect);
    // Saturation drops to 0 before the multiply, so the tint colours a grey picture; the other way
    // round the tint would be greyed out too.
    std::vector<ColorMatrix> steps{ColorMatrix::saturation(0), ColorMatrix::contrast(copy.contrast),
                                   ColorMatrix::multiply(copy.multiply.redF(), copy.multiply.greenF(), copy.multiply.blueF())};
    // Steps still at their neutral defaults are left out, which is how the glow skips the second
    // contrast.
    if (copy.secondContrast != 1) steps.push_back(ColorMatrix::contrast(copy.secondContrast));
    if (copy.brightness != 0) steps.push_back(ColorMatrix::brightness(copy.brightness));
    if (copy.hueRotation != 0) steps.push_back(ColorMatrix::hueRotation(copy.hueRotation));
    applyColorSteps(layer, steps);
    gaussianBlur(layer, copy.blur * ratio);
    // The offset moves the drawing, not the mask, which stays on the frame.
    QImage moved = transparentLayer(size, ratio);
    {
      QPainter movedPainter(&moved);
      movedPainter.scale(ratio, ratio);
      movedPainter.drawImage(QRectF(QPointF(copy.offset.x() * size.width(), copy.offset.y() * size.height()), size), layer);
    }
    // Through a reference: clang before 16 cannot capture a structured binding.
    const std::vector<std::pair<double, double>>& mask = stops;
    applyVerticalMask(moved, [&mask](double t) { return gradientMask(mask, t); });
    composite(groupPainter, size, moved, copy.opacity,
              copy.screen ? QPainter::CompositionMode_Screen : QPainter::CompositionMode_SourceOver);
  }
  groupPainter.end();
  painter.save();
  painter.setClipRect(frame);
  composite(painter, size, group, 1);
  painter.restore();
}

std::array<TopChromaticGlowLayer::Ellipse, 3> TopChromaticGlowLayer::ellipses() const {
  const QSizeF frames[3] = {{0.66, 0.42}, {0.58, 0.38}, {0.44, 0.28}};
  const double blurs[3] = {92, 96, 86};
  const QPointF offsets[3] = {{-0.31, -0.18}, {0.35, -0.15}, {0.06, -0.2}};
  QColor fills[3];
  if (dark) {
    fills[0] = at(Color::forestGreen(), 0.2), fills[1] = at(Color::forestMintLight(), 0.06);
    fills[2] = at(Color::forestMintLight(), 0.08);
  } else if (business) {
    fills[0] = rgb(0.58, 0.58, 0.58, 0.025), fills[1] = rgb(0, 0, 0, 0), fills[2] = rgb(0, 0, 0, 0);
  } else {
    fills[0] = rgb(0.22, 0.52, 1.0, 0.2), fills[1] = rgb(0.78, 0.78, 0.8, 0.12), fills[2] = rgb(0.72, 0.76, 0.84, 0.1);
  }
  std::array<Ellipse, 3> result;
  for (int i = 0; i < 3; ++i) result[std::size_t(i)] = {fills[i], frames[i], blurs[i], offsets[i]};
  return result;
}

void TopChromaticGlowLayer::paint(QPainter& painter, QSizeF size, double ratio) const {
  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), size));
  for (const Ellipse& ellipse : ellipses()) {
    // Saves a blur for fills that would show nothing, such as two of the business ones. The test
    // reads the 8-bit alpha, where the business grey at 0.025 still counts as about 6.
    if (ellipse.fill.alpha() == 0) continue;
    const QSizeF frame(ellipse.frame.width() * size.width(), ellipse.frame.height() * size.height());
    // On a 1000 × 800 frame the first ellipse has its centre at (190, 256) and measures 660 × 336,
    // so it starts at x = -140 and the clip cuts its left side.
    const QPointF centre(size.width() * (0.5 + ellipse.offset.x()), size.height() * (0.5 + ellipse.offset.y()));
    const QRectF rect(centre - QPointF(frame.width() / 2, frame.height() / 2), frame);
    drawBlurred(painter, rect, ratio, ellipse.blur, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(ellipse.fill);
      p.drawEllipse(rect);
    });
  }
  painter.restore();
}

void SoftWorkbenchFigureLayer::paint(QPainter& painter, QSizeF size, double ratio) const {
  // Tested before the picture is loaded: business without `dark` has opacity 0 and returns at
  // once.
  if (opacity() <= 0 || size.isEmpty()) return;
  const std::optional<QImage> picture = resourceImage(QStringLiteral("subtitle-workbench-character-38.jpg"));
  if (!picture) return;
  // The figure is fitted into a box at the layer's top left, and the offset given to composite()
  // then moves the whole layer. At width 1000 the box lands on 630 to 1130; no clip is set here,
  // so cutting at the right edge is left to the caller.
  const QRectF frame(QPointF(0, 0), QSizeF(0.5 * size.width(), 0.4 * size.height()));
  QImage layer = placedPicture(*picture, size, ratio, aspectRect(picture->size(), frame, false));
  const std::array steps{ColorMatrix::saturation(saturation())};
  applyColorSteps(layer, steps);
  gaussianBlur(layer, blur * ratio);
  composite(painter, size, layer, opacity(), QPainter::CompositionMode_Multiply,
            QPointF(0.63 * size.width(), 0.01 * size.height()));
}

}  // namespace vorlane
