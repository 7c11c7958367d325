/*
 * Paints the blurred shadow of a rounded shape inside an item larger than that shape. Setters
 * schedule a repaint on a real change, and paint() hands the geometry, shadow values and pixel
 * ratio to the cached shadow.
 */
#include "appearance/shape_shadow.h"

#include "appearance/continuous_corners.h"

#include <QQuickWindow>

namespace vorlane {

ShapeShadowItem::ShapeShadowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void ShapeShadowItem::set(double& field, double value) {
  // An equal value stops here, so a binding that is evaluated again costs no repaint or signal.
  if (field == value) return;
  field = value;
  update();
  Q_EMIT changed();
}

void ShapeShadowItem::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
  Q_EMIT changed();
}

void ShapeShadowItem::setBlur(double blur) { set(blur_, blur); }
void ShapeShadowItem::setOffsetX(double x) { set(offsetX_, x); }
void ShapeShadowItem::setOffsetY(double y) { set(offsetY_, y); }
void ShapeShadowItem::setShapeRadius(double radius) { set(shapeRadius_, radius); }

void ShapeShadowItem::paint(QPainter* painter) {
  if (color_.alpha() == 0) return;
  const double m = margin();
  // With the margin of 32, a 164 by 104 item leaves a 100 by 40 shape; an item of 64 or less on a
  // side leaves nothing to draw.
  const QRectF shapeRect = boundingRect().adjusted(m, m, -m, -m);
  if (shapeRect.isEmpty()) return;
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  shadow_.draw(*painter, size(), continuousRoundedRect(shapeRect, shapeRadius_),
               ButtonShadow{color_, blur_, QPointF(offsetX_, offsetY_)}, ratio);
}

}  // namespace vorlane
