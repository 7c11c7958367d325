/*
 * Paints an action button in layers taken from greenActionButtonLook(): shadows, frosted base,
 * body, gloss, rim, then border. The look is computed afresh from the skin, fields_ and the
 * pressed and hovering flags, both in paint() and in the getters QML reads. Setters and skin
 * changes meet in changed(), which makes QML reread the getters and schedules the repaint.
 */
#include "app/appearance/green_action_button_surface.h"

#include "app/appearance/continuous_corners.h"
#include "app/appearance/skin_controller.h"
#include "app/appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

GreenActionButtonSurface::GreenActionButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &GreenActionButtonSurface::changed);
}

void GreenActionButtonSurface::changed() {
  Q_EMIT lookChanged();
  update();
}

void GreenActionButtonSurface::setProminent(bool prominent) {
  if (prominent == fields_.prominent) return;
  fields_.prominent = prominent;
  changed();
}

void GreenActionButtonSurface::setTranslucent(bool translucent) {
  if (translucent == fields_.translucent) return;
  fields_.translucent = translucent;
  changed();
}

void GreenActionButtonSurface::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  changed();
}

void GreenActionButtonSurface::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  changed();
}

GreenActionButtonLook GreenActionButtonSurface::look() const {
  return greenActionButtonLook(AppSkin::current(), fields_, pressed_, hovering_);
}

double GreenActionButtonSurface::buttonScale() const { return look().scale; }
double GreenActionButtonSurface::buttonOffsetY() const { return look().offsetY; }
QColor GreenActionButtonSurface::labelColor() const { return look().label; }

void GreenActionButtonSurface::paint(QPainter* painter) {
  const QRectF body =
      QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  const GreenActionButtonLook look = this->look();
  const QPainterPath bodyShape = continuousRoundedRect(body, look.bodyRadius);
  const QPainterPath shape = continuousRoundedRect(body, 13);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);

  // Each shadow keeps its own cache at its index; sharing one would make the two overwrite each
  // other and blur again at every paint. A fully transparent shadow leaves its cache untouched.
  for (int i = 0; i < 2; ++i) {
    if (look.shadows[i].color.alpha() > 0) {
      shadows_[i].draw(*painter, QSizeF(width(), height()), bodyShape, look.shadows[i], ratio);
    }
  }

  painter->setPen(Qt::NoPen);
  if (look.frostedBody) {
    // No backdrop behind this item: the material falls back to the page colour.
    painter->setBrush(at(skinPageBackground(), look.frostedMaterialOpacity));
    painter->drawPath(shape);
  }
  painter->setBrush(look.body);
  painter->drawPath(bodyShape);

  if (look.gloss) {
    QLinearGradient gloss(body.topLeft(), body.bottomLeft());
    gloss.setColorAt(0, at(Qt::white, 0.16));
    gloss.setColorAt(0.5, QColor(0, 0, 0, 0));
    gloss.setColorAt(1, at(Qt::black, 0.1));
    painter->setBrush(gloss);
    painter->drawPath(shape);
  }
  // Everything below is stroked only; without this the last fill would be painted again inside
  // each outline.
  painter->setBrush(Qt::NoBrush);
  if (look.rim) {
    // The soft highlight and shade inside the edge, kept within the body.
    painter->save();
    // The dark line needs this clip: at the bottom its centre lies 0.1 inside the body (-1 + 2 -
    // 1.1), so a 2.2 pen would reach 1.0 past the edge.
    painter->setClipPath(shape);
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    painter->setPen(QPen(at(Qt::white, 0.4), 1.4));
    // Shifting the outline up by 1 puts the stroke at 0 to 1.4 below the top edge, but 2 to 3.4
    // above the bottom one. The radius follows the insets: 13 - 1 - 0.7 = 11.3, and 10.9 for the
    // dark line.
    painter->drawPath(continuousRoundedRect(inner.translated(0, -1).adjusted(0.7, 0.7, -0.7, -0.7), 11.3));
    painter->setPen(QPen(at(Qt::black, 0.26), 2.2));
    painter->drawPath(continuousRoundedRect(inner.translated(0, 2).adjusted(1.1, 1.1, -1.1, -1.1), 10.9));
    painter->restore();
  }
  painter->setPen(QPen(look.border, 1));
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 12.5));
}

}  // namespace vorlane
