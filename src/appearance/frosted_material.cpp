/*
 * Fills a shape with the part of a window's blurred backdrop that lies under an item, and builds a
 * key for that same content. Painting and keying repeat the same lookup, blur radius and area
 * mapping, so they must change together or cached pictures go stale. Backdrop changes reach items
 * through one shared signal object.
 */
#include "appearance/frosted_material.h"

#include "appearance/backdrop_items.h"
#include "appearance/skin_palette.h"

#include <QQuickItem>

namespace vorlane::FrostedMaterial {

Signals& Signals::shared() {
  static Signals* signals = new Signals;  // lives as long as the process
  return *signals;
}

void follow(QQuickItem& item) {
  // The item is also the connection's context, so its destruction disconnects the lambda before
  // the captured reference can dangle.
  QObject::connect(&Signals::shared(), &Signals::changed, &item, [&item] { item.update(); });
}

MatteGradientBackgroundItem* backdropBehind(const QQuickItem& item) {
  if (item.window() == nullptr) return nullptr;
  const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
  const auto& backdrops = MatteGradientBackgroundItem::all();
  for (auto it = backdrops.rbegin(); it != backdrops.rend(); ++it) {
    MatteGradientBackgroundItem* backdrop = *it;
    if (backdrop->window() != item.window() || !backdrop->isVisible() || backdrop == &item) continue;
    // The centre is in scene coordinates, so each candidate maps it into its own before testing.
    if (backdrop->contains(backdrop->mapFromScene(centre))) return backdrop;
  }
  return nullptr;
}

void paint(QPainter& painter, const QQuickItem& item, const QPainterPath& shape, double opacity) {
  if (opacity <= 0 || shape.isEmpty()) return;
  MatteGradientBackgroundItem* backdrop = backdropBehind(item);
  const QImage blurred = backdrop != nullptr ? backdrop->blurredPicture(blurRadius) : QImage();
  if (blurred.isNull()) {
    painter.fillPath(shape, at(skinPageBackground(), opacity));
    return;
  }
  // The blurred picture laid over the backdrop's area (in the item's
  // coordinates) as the texture the shape is filled with.
  const QRectF area = item.mapRectFromItem(backdrop, QRectF(0, 0, backdrop->width(), backdrop->height()));
  if (area.width() <= 0 || area.height() <= 0) return;
  QBrush brush(blurred);
  // The scale applies to picture pixels first, then the unscaled offset: a 200-pixel-wide picture
  // over a 400-wide area is stretched by 2 and starts at the area's left edge.
  brush.setTransform(QTransform::fromTranslate(area.left(), area.top())
                         .scale(area.width() / blurred.width(), area.height() / blurred.height()));
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillPath(shape, brush);
  painter.restore();
}

QByteArray identity(const QQuickItem& item) {
  MatteGradientBackgroundItem* backdrop = backdropBehind(item);
  const QImage blurred = backdrop != nullptr ? backdrop->blurredPicture(blurRadius) : QImage();
  if (blurred.isNull()) return QByteArrayLiteral("page");
  const QRectF area = item.mapRectFromItem(backdrop, QRectF(0, 0, backdrop->width(), backdrop->height()));
  // The cache key stands for the pixels without hashing them, and is only meaningful within this
  // process.
  const qint64 picture = blurred.cacheKey();
  const double place[4] = {area.x(), area.y(), area.width(), area.height()};
  QByteArray key(reinterpret_cast<const char*>(&picture), sizeof picture);
  key.append(reinterpret_cast<const char*>(place), sizeof place);
  return key;
}

}  // namespace vorlane::FrostedMaterial
