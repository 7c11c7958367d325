#include "ui/timeline/timing_fine_tune_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace vorlane {

TimingFineTuneSurface::TimingFineTuneSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void TimingFineTuneSurface::paint(QPainter* painter) { paintSurface(*painter, size()); }

void TimingFineTuneSurface::paintSurface(QPainter& painter, QSizeF size) {
  if (size.isEmpty()) return;
  const bool forest = AppSkin::current() == AppSkin::forest;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF rect(QPointF(0, 0), size);
  const QPainterPath shape = continuousRoundedRect(rect, kRadius);
  // The panel lies over the timeline's lanes: an opaque base in the skin's
  // panel colour keeps their blocks and labels from showing through, under
  // the material's translucent fill and tint.
  painter.fillPath(shape, skinPanelFillColor());
  painter.fillPath(shape, skinPanelFill());
  painter.fillPath(shape, forest ? at(Color::forestDeep2(), 0.88) : QColor::fromRgbF(0.6f, 0.6f, 0.62f, 0.18f));
  QLinearGradient border(rect.topLeft(), rect.bottomRight());
  border.setColorAt(0, at(QColor(Qt::white), forest ? 0.22 : 0.64));
  border.setColorAt(1, at(skinAccentAlt(), forest ? 0.66 : 0.52));
  QPen pen(QBrush(border), 1);
  painter.setOpacity(0.44);
  painter.strokePath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5), pen);
  painter.restore();
}

}  // namespace vorlane
