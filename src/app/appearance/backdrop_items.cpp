/*
 * Two painted items that draw prepared images, a matte gradient backdrop and a layer of glow
 * blobs, instead of computing pixels themselves. Setters ignore an unchanged value; otherwise they
 * store it, request a repaint and emit `changed`. paint() then asks for the image that fits the
 * current size and settings. Neither item takes mouse buttons or hover, so input reaches what lies
 * beneath.
 */
#include "app/appearance/backdrop_items.h"

#include "app/appearance/matte_gradient_background.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

namespace vorlane {

MatteGradientBackgroundItem::MatteGradientBackgroundItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // Promises that paint() covers the whole item, since the area is not cleared first.
  setOpaquePainting(true);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

void MatteGradientBackgroundItem::setDark(bool value) {
  if (dark_ == value) return;
  dark_ = value;
  update();
  Q_EMIT changed();
}

void MatteGradientBackgroundItem::setBusiness(bool value) {
  if (business_ == value) return;
  business_ = value;
  update();
  Q_EMIT changed();
}

void MatteGradientBackgroundItem::setReduceProgressBlur(bool value) {
  if (reduceProgressBlur_ == value) return;
  reduceProgressBlur_ = value;
  update();
  Q_EMIT changed();
}

void MatteGradientBackgroundItem::paint(QPainter* painter) {
  // Rounded up so that a fractional size is still covered to its edge: 300.4 becomes 301.
  const QSize size(int(std::ceil(width())), int(std::ceil(height())));
  if (size.isEmpty()) return;
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const QImage image = MatteBackdropCache::shared().image(size, ratio, {dark_, business_, reduceProgressBlur_});
  painter->drawImage(QRectF(0, 0, size.width(), size.height()), image);
}

BakedGlowLayerItem::BakedGlowLayerItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

QVariantList BakedGlowLayerItem::blobList() const {
  QVariantList list;
  for (const BakedGlow::Blob& blob : blobs_)
    list.append(QVariantMap{{QStringLiteral("x"), blob.x},
                            {QStringLiteral("y"), blob.y},
                            {QStringLiteral("radius"), blob.radius},
                            {QStringLiteral("red"), blob.red},
                            {QStringLiteral("green"), blob.green},
                            {QStringLiteral("blue"), blob.blue}});
  return list;
}

// Reads the same keys that blobList() writes; a missing or non-numeric entry becomes 0. The list
// is converted before it is compared, so assigning equal blobs again neither repaints nor
// notifies.
void BakedGlowLayerItem::setBlobList(const QVariantList& list) {
  std::vector<BakedGlow::Blob> blobs;
  for (const QVariant& entry : list) {
    const QVariantMap map = entry.toMap();
    blobs.push_back({map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
                     map.value(QStringLiteral("radius")).toDouble(), map.value(QStringLiteral("red")).toDouble(),
                     map.value(QStringLiteral("green")).toDouble(), map.value(QStringLiteral("blue")).toDouble()});
  }
  if (blobs == blobs_) return;
  blobs_ = std::move(blobs);
  update();
  Q_EMIT changed();
}

void BakedGlowLayerItem::setBlur(double blur) {
  if (blur_ == blur) return;
  blur_ = blur;
  update();
  Q_EMIT changed();
}

void BakedGlowLayerItem::paint(QPainter* painter) {
  // No pixel size means there is nothing to draw.
  const std::optional<QSize> size = bakedGlowPixelSize(QSizeF(width(), height()));
  if (!size) return;
  // The image is stretched over the item and its pixel size may differ from the item's, so it is
  // scaled smoothly.
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), bakedGlowImage(blobs_, *size, blur_));
}

}  // namespace vorlane
