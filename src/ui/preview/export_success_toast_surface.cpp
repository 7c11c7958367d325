/*
 * Paints a filled capsule over its cached shadow, inset from the item's edges. The setters emit
 * `changed` only for a new colour, and that signal also schedules the repaint.
 */
#include "ui/preview/export_success_toast_surface.h"

#include "appearance/continuous_corners.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

ExportSuccessToastSurface::ExportSuccessToastSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &ExportSuccessToastSurface::changed, this, [this] { update(); });
}

void ExportSuccessToastSurface::setFill(const QColor& fill) {
  if (fill_ == fill) return;
  fill_ = fill;
  Q_EMIT changed();
}

void ExportSuccessToastSurface::setShadowColor(const QColor& color) {
  if (shadowColor_ == color) return;
  shadowColor_ = color;
  Q_EMIT changed();
}

void ExportSuccessToastSurface::paint(QPainter* painter) {
  // An item of 232 × 72 leaves a body of 200 × 40, whose corner radius is then 20.
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  // At 32 or less in either direction the margins use up the item.
  if (body.isEmpty()) return;
  const QPainterPath capsule = continuousRoundedRect(body, body.height() / 2);
  painter->setRenderHint(QPainter::Antialiasing);
  if (shadowColor_.isValid() && shadowColor_.alpha() > 0) {
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Drawn before the fill, so the capsule covers the shadow beneath it.
    shadow_.draw(*painter, size(), capsule, ButtonShadow{shadowColor_, shadowRadius, QPointF(0, shadowOffsetY)}, ratio);
  }
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill_);
  painter->drawPath(capsule);
}

}  // namespace vorlane
