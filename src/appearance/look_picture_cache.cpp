/*
 * A draw first checks whether a stored picture can replace the painting; if not, `paint` runs
 * directly and neither the entries nor the render count change. Otherwise the entry matching key,
 * size and scale is found or rendered, moved to the front and copied to the painter.
 */
#include "appearance/look_picture_cache.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorlane {
namespace {

// The device pixels per point when the painter maps the item from the
// device's origin onto whole device pixels, nothing otherwise.
std::optional<double> wholePixelScale(const QPainter& painter, QSizeF size) {
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.dx() != 0 || t.dy() != 0 || t.m11() != t.m22() || t.m11() <= 0)
    return std::nullopt;
  const double scale = t.m11();
  // At scale 1.5 a width of 100 gives 150 pixels and passes, while 101 gives 151.5 and is refused.
  const QSizeF pixels = size * scale;
  if (pixels.width() != std::round(pixels.width()) || pixels.height() != std::round(pixels.height()) ||
      pixels.isEmpty())
    return std::nullopt;
  return scale;
}

bool paintsStraight(const QPainter& painter, QSizeF size) {
  if (painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
  if (!painter.hasClipping()) return true;
  // A clip that leaves the whole item in changes nothing.
  return (QRegion(QRect(QPoint(0, 0), size.toSize())) - painter.clipRegion()).isEmpty();
}

}  // namespace

void LookPictureCache::draw(QPainter& painter, QSizeF size, const QByteArray& key,
                            const std::function<void(QPainter&)>& paint) {
  const std::optional<double> scale = wholePixelScale(painter, size);
  if (!scale || !paintsStraight(painter, size)) {
    paint(painter);
    return;
  }
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.key == key && e.size == size && e.scale == *scale;
  });
  if (found == entries_.end()) {
    QImage picture((size * *scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter p(&picture);
      p.setRenderHints(painter.renderHints());
      p.setTransform(QTransform::fromScale(*scale, *scale));
      paint(p);
    }
    // Set only after painting: a painter opened on an image with ratio 2 already scales by 2, and
    // the transform above would double that to 4.
    picture.setDevicePixelRatio(*scale);
    ++renders_;
    // The back holds the entry unused longest, since each hit moves its entry to the front.
    if (entries_.size() >= capacity) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{key, size, *scale, std::move(picture)});
    found = entries_.begin();
  } else if (found != entries_.begin()) {
    // Brings the hit forward and shifts those before it back by one, keeping their order.
    std::rotate(entries_.begin(), found, found + 1);
    found = entries_.begin();
  }
  painter.drawImage(QRectF(QPointF(0, 0), size), found->picture);
}

}  // namespace vorlane
