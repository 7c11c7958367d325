/*
 * Renders a shape's blurred shadow into an image through drawBlurred and repaints from that image
 * until an input that affects the picture changes.
 */
#include "app/appearance/cached_shadow.h"

#include "app/appearance/image_effects.h"

namespace vorlane {

void CachedShadow::draw(QPainter& painter, QSizeF layer, const QPainterPath& shape, const ButtonShadow& shadow,
                        double ratio) {
  if (shadow.color.alpha() == 0) return;
  const QRectF bounds = shape.boundingRect();
  if (image_.isNull() || layer_ != layer || bounds_ != bounds || color_ != shadow.color ||
      radius_ != shadow.radius || ratio_ != ratio) {
    image_ = transparentLayer(layer, ratio);
    QPainter target(&image_);
    target.setRenderHint(QPainter::Antialiasing);
    drawBlurred(target, bounds, ratio, shadow.radius, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(shadow.color);
      p.drawPath(shape);
    });
    layer_ = layer;
    bounds_ = bounds;
    color_ = shadow.color;
    radius_ = shadow.radius;
    ratio_ = ratio;
  }
  // The offset is not compared above: it only moves the finished picture, so a shadow that shifts
  // reuses the same blur.
  painter.drawImage(QRectF(shadow.offset, layer), image_);
}

}  // namespace vorlane
