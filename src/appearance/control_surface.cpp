/*
 * Draws a small control's body from plain properties, layering shadows, material, fill, gloss and
 * border in that order. Each setter ignores an equal value and otherwise goes through changed(),
 * which schedules the repaint and notifies bindings. Nothing is eased here, so a change shows at
 * the next paint. Each of the two shadow slots has its own cache, so they don't evict each other's
 * images.
 */
#include "appearance/control_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/frosted_material.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

namespace vorlane {

ControlSurface::ControlSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // Takes no mouse buttons, so presses go on to the control this surface decorates.
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  FrostedMaterial::follow(*this);
}

// All the writable properties share the one lookChanged signal, so a change to one makes bindings
// on the others read again too.
void ControlSurface::changed() {
  update();
  Q_EMIT lookChanged();
}

void ControlSurface::setRadius(double radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  changed();
}
void ControlSurface::setFill(const QColor& color) {
  if (fill_ == color) return;
  fill_ = color;
  changed();
}
void ControlSurface::setFillEnd(const QColor& color) {
  if (fillEnd_ == color) return;
  fillEnd_ = color;
  changed();
}
void ControlSurface::setGloss(const QColor& color) {
  if (gloss_ == color) return;
  gloss_ = color;
  changed();
}
void ControlSurface::setBorder(const QColor& color) {
  if (border_ == color) return;
  border_ = color;
  changed();
}
void ControlSurface::setBorderWidth(double width) {
  if (borderWidth_ == width) return;
  borderWidth_ = width;
  changed();
}
void ControlSurface::setMaterial(double opacity) {
  if (material_ == opacity) return;
  material_ = opacity;
  changed();
}
// `index` is not checked; the two inline setters pass 0 and 1, the only slots there are.
void ControlSurface::setShadowAt(std::size_t index, const QVariantMap& shadow) {
  if (shadowMaps_[index] == shadow) return;
  shadowMaps_[index] = shadow;
  changed();
}

// Missing numbers read as 0, so a map with just a colour gives an unblurred radius and no offset.
// A missing, invalid or fully transparent colour gives the default shadow, which paint() tests
// through its colour.
ButtonShadow ControlSurface::shadowOf(const QVariantMap& map) {
  const QColor color = map.value(QStringLiteral("color")).value<QColor>();
  if (!color.isValid() || color.alpha() == 0) return {};
  return {color, map.value(QStringLiteral("radius")).toDouble(),
          QPointF(map.value(QStringLiteral("offsetX")).toDouble(), map.value(QStringLiteral("offsetY")).toDouble())};
}

void ControlSurface::paint(QPainter* painter) {
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  // A 132 by 56 item has a 100 by 24 body, so a negative radius becomes 12 here. It is resolved
  // before the border needs it, as the border subtracts from it.
  const double radius = radius_ < 0 ? std::min(body.width(), body.height()) / 2 : radius_;
  const QPainterPath shape = continuousRoundedRect(body, radius);
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < shadows_.size(); ++i) {
    const ButtonShadow shadow = shadowOf(shadowMaps_[i]);
    if (shadow.color.isValid()) shadows_[i].draw(*painter, size(), shape, shadow, ratio);
  }
  FrostedMaterial::paint(*painter, *this, shape, material_);
  // A valid end colour selects the gradient even when `fill` is transparent, which then fades in
  // from the top left.
  if (fillEnd_.isValid()) {
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    gradient.setColorAt(0, fill_);
    gradient.setColorAt(1, fillEnd_);
    painter->fillPath(shape, gradient);
  } else if (fill_.alpha() > 0) {
    painter->fillPath(shape, fill_);
  }
  // An unset QColor is invalid yet reports full alpha, so the alpha test alone would let it
  // through and paint a black gloss.
  if (gloss_.isValid() && gloss_.alpha() > 0) {
    QLinearGradient gloss(body.topLeft(), QPointF(body.left(), body.center().y()));
    QColor clear = gloss_;
    clear.setAlpha(0);
    gloss.setColorAt(0, gloss_);
    gloss.setColorAt(1, clear);
    painter->fillPath(shape, gloss);
  }
  if (border_.isValid() && border_.alpha() > 0 && borderWidth_ > 0) {
    // The pen is centred on its path: a border of 2 on a radius of 12 is drawn 1 further in with
    // radius 11, which keeps it inside the body. The radius stops at 0 for borders thicker than
    // twice the corner.
    const double half = borderWidth_ / 2;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(border_, borderWidth_));
    painter->drawPath(continuousRoundedRect(body.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
  }
}

}  // namespace vorlane
