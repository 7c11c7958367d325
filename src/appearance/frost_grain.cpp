#include "appearance/frost_grain.h"

#include <QPainterPath>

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

void drawFrostGrain(QPainter& painter, const QRectF& rect, AppSkin skin, double opacity) {
  if (rect.isEmpty() || opacity <= 0) return;
  // No canvas the size of the surface: the two paths are the canvas.
  const auto dots = frostGrainDots(rect.size(), skin);
  QPainterPath light, dark;
  light.setFillRule(Qt::WindingFill);
  dark.setFillRule(Qt::WindingFill);
  for (std::size_t i = 0; i < dots.size(); ++i)
    (i % 3 == 0 ? light : dark).addEllipse(dots[i].ellipse.translated(rect.topLeft()));
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dots[1].color);
  painter.drawPath(dark);
  painter.setBrush(dots[0].color);
  painter.drawPath(light);
  painter.restore();
}

}  // namespace vorlane
