/*
 * Paints the confirm button's capsule and eases it from one look to the next. Three flags, active,
 * pressed and hovering, together with the current skin select a look; press and hover changes go
 * through ease(), while enabling, disabling and skin changes cancel the running transition and
 * show at once. The scale and label colour follow the same transition as the painted capsule, so
 * the button's content moves in step with it. Finished looks are kept as pictures, and the shadow
 * inside them is cached separately.
 */
#include "appearance/confirm_button_surface.h"

#include "appearance/button_styles.h"
#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

ConfirmButtonSurface::ConfirmButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    transition_.cancel();
    Q_EMIT lookChanged();
    update();
  });
  // The scale and label colour change on every step without a setter being called, so bindings
  // need this signal to read them again.
  connect(&transition_, &LookTransition::stepped, this, &ConfirmButtonSurface::lookChanged);
}

// Starts a transition from what is on screen now to the look after `change`. The order matters:
// the scale and label are read first, while the flags and any running transition still give the
// values shown, and `change` runs only after begin() has the old look. `shown` is captured by
// value because the flags are about to differ.
void ConfirmButtonSurface::ease(int durationMs, const std::function<void()>& change) {
  fromScale_ = buttonScale();
  fromLabel_ = labelColor();
  const Look shown{active_, pressed_, hovering_};
  transition_.begin(durationMs, [this, shown](QPainter& painter) { paintLook(painter, shown); });
  change();
  Q_EMIT lookChanged();
  update();
}

void ConfirmButtonSurface::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  ease(kButtonPressAnimationMs, [this, pressed] { pressed_ = pressed; });
}

void ConfirmButtonSurface::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  if (!active_) {  // a disabled button's look ignores hovering
    // The flag is still recorded, so a button enabled later under the pointer has the hover look
    // straight away.
    hovering_ = hovering;
    Q_EMIT lookChanged();
    update();
    return;
  }
  ease(kConfirmHoverAnimationMs, [this, hovering] { hovering_ = hovering; });
}

void ConfirmButtonSurface::setActive(bool active) {
  if (active == active_) return;
  // Disabling drops the shadow at once, whatever the pointer does.
  transition_.cancel();
  active_ = active;
  Q_EMIT lookChanged();
  update();
}

// Blends from the value stored by ease() towards the scale of the current flags, so a getter
// called midway returns an in-between value.
double ConfirmButtonSurface::buttonScale() const {
  return transition_.mix(fromScale_, confirmButtonLook(AppSkin::current(), active_, pressed_, hovering_).scale);
}

QColor ConfirmButtonSurface::labelColor() const {
  return transition_.mix(fromLabel_, confirmButtonLook(AppSkin::current(), active_, pressed_, hovering_).label);
}

void ConfirmButtonSurface::paint(QPainter* painter) {
  const Look target{active_, pressed_, hovering_};
  transition_.paint(*painter, [this, target](QPainter& p) { paintKept(p, target); });
}

void ConfirmButtonSurface::paintKept(QPainter& painter, const Look& state) {
  // Kept pictures stand for painting onto the cleared (transparent) item.
  if (fillColor().alpha() != 0) return paintLook(painter, state);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  QByteArray key;
  // An active button that is neither pressed nor hovered starts its key with "100"; the skin and
  // pixel ratio follow, since each changes the pixels. The size is passed to draw() on its own.
  for (bool field : {state.active, state.pressed, state.hovering}) key.append(field ? '1' : '0');
  key.append(AppSkin::current().rawValue().toUtf8());
  key.append(reinterpret_cast<const char*>(&ratio), sizeof ratio);
  pictures_.draw(painter, size(), key, [this, &state](QPainter& p) { paintLook(p, state); });
}

void ConfirmButtonSurface::paintLook(QPainter& p, const Look& state) {
  QPainter* painter = &p;
  const QRectF body =
      QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  // Uses the flags in `state` rather than the members, because a transition also paints the look
  // being left.
  const ConfirmButtonLook look = confirmButtonLook(AppSkin::current(), state.active, state.pressed, state.hovering);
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

  QLinearGradient sheen(body.topLeft(), QPointF(body.left(), body.center().y()));
  // The same colour at alpha 0 lets the sheen fade out by opacity alone, ending at the vertical
  // centre.
  QColor clear = look.sheen;
  clear.setAlpha(0);
  sheen.setColorAt(0, look.sheen);
  sheen.setColorAt(1, clear);
  painter->setBrush(sheen);
  painter->drawPath(capsule);

  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(look.border, 1));
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}

}  // namespace vorlane
