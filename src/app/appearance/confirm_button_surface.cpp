/*
 * Paints a capsule button body from confirmButtonLook(), which is asked again at each use with the
 * current skin and the active, pressed and hovering flags. No look is stored, so a change of flag
 * or skin emits lookChanged, for QML to reread scale and label colour, and calls update() for a
 * repaint.
 */
#include "app/appearance/confirm_button_surface.h"

#include "app/appearance/button_styles.h"
#include "app/appearance/continuous_corners.h"
#include "app/appearance/skin_controller.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

ConfirmButtonSurface::ConfirmButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    Q_EMIT lookChanged();
    update();
  });
}

// An unchanged value returns before the signal, so a binding that writes the same state again
// causes neither a reread nor a repaint.
void ConfirmButtonSurface::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  Q_EMIT lookChanged();
  update();
}

void ConfirmButtonSurface::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  Q_EMIT lookChanged();
  update();
}

void ConfirmButtonSurface::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Q_EMIT lookChanged();
  update();
}

double ConfirmButtonSurface::buttonScale() const {
  return confirmButtonLook(AppSkin::current(), active_, pressed_, hovering_).scale;
}

QColor ConfirmButtonSurface::labelColor() const {
  return confirmButtonLook(AppSkin::current(), active_, pressed_, hovering_).label;
}

void ConfirmButtonSurface::paint(QPainter* painter) {
  const QRectF body =
      QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  const ConfirmButtonLook look = confirmButtonLook(AppSkin::current(), active_, pressed_, hovering_);
  const double radius = body.height() / 2;
  const QPainterPath capsule = continuousRoundedRect(body, radius);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);

  shadow_.draw(*painter, QSizeF(width(), height()), capsule, look.shadow, ratio);

  QLinearGradient fill(body.topLeft(), body.bottomRight());
  fill.setColorAt(0, look.body[0]);
  fill.setColorAt(1, look.body[1]);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawPath(capsule);

  // The gradient ends at mid-height and pads with its last colour, so the lower half of the
  // capsule gets no sheen.
  QLinearGradient sheen(body.topLeft(), QPointF(body.left(), body.center().y()));
  QColor clear = look.sheen;
  clear.setAlpha(0);
  sheen.setColorAt(0, look.sheen);
  sheen.setColorAt(1, clear);
  painter->setBrush(sheen);
  painter->drawPath(capsule);

  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(look.border, 1));
  // A 1-unit pen straddles its path, so the path sits 0.5 inside the body to keep the stroke
  // within it; the radius shrinks by the same 0.5.
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

}  // namespace vorlane
