/*
 * Blurs a shape's shadow into a transparent image of the layer's size and draws that image again
 * whenever the same values come back. A hit and a miss both leave the wanted entry at the front,
 * which the final drawImage relies on. The offset is applied only there, so moving a shadow needs
 * no new blur.
 */
#include "appearance/cached_shadow.h"

#include "appearance/image_effects.h"

#include <algorithm>

namespace vorlane {

void CachedShadow::draw(QPainter& painter, QSizeF layer, const QPainterPath& shape, const ButtonShadow& shadow,
                        double ratio) {
  if (shadow.color.alpha() == 0) return;
  const QRectF bounds = shape.boundingRect();
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.layer == layer && e.bounds == bounds && e.color == shadow.color && e.radius == shadow.radius &&
           e.ratio == ratio;
  });
  if (found == entries_.end()) {
    Entry entry{transparentLayer(layer, ratio), layer, bounds, shadow.color, shadow.radius, ratio};
    QPainter target(&entry.image);
    target.setRenderHint(QPainter::Antialiasing);
    drawBlurred(target, bounds, ratio, shadow.radius, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(shadow.color);
      p.drawPath(shape);
    });
    target.end();
    if (entries_.size() >= capacity) entries_.pop_back();
    entries_.insert(entries_.begin(), std::move(entry));
  } else if (found != entries_.begin()) {
    // With `found` at index 2, [a b c d] becomes [c a b d], so the last entry stays the least
    // recently drawn and is evicted first.
    std::rotate(entries_.begin(), found, found + 1);
  }
  painter.drawImage(QRectF(shadow.offset, layer), entries_.front().image);
}

}  // namespace vorlane
