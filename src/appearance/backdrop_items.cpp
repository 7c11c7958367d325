/*
 * Draws the matte gradient backdrop and the baked glow layers as images made elsewhere and scaled
 * onto the items. Each backdrop registers itself in a shared list, and changes to its picture,
 * size or visibility are announced through FrostedMaterial's signals. blurredPicture() derives
 * blurred copies from the same picture that paint() draws and keeps the recent ones.
 */
#include "appearance/backdrop_items.h"

#include "appearance/frosted_material.h"
#include "appearance/image_effects.h"
#include "appearance/matte_gradient_background.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// The pointers are not owned: the constructor adds an item and the destructor removes it.
std::vector<MatteGradientBackgroundItem*>& backdrops() {
  static std::vector<MatteGradientBackgroundItem*> items;
  return items;
}

}  // namespace

const std::vector<MatteGradientBackgroundItem*>& MatteGradientBackgroundItem::all() { return backdrops(); }

MatteGradientBackgroundItem::MatteGradientBackgroundItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // Opaque painting skips clearing the item first, so paint() has to cover its whole area.
  setOpaquePainting(true);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  backdrops().push_back(this);
  connect(this, &QQuickItem::visibleChanged, this, [] { Q_EMIT FrostedMaterial::Signals::shared().changed(); });
}

MatteGradientBackgroundItem::~MatteGradientBackgroundItem() {
  // Removed before the signal, so a listener that walks all() does not meet an item being
  // destroyed.
  std::erase(backdrops(), this);
  Q_EMIT FrostedMaterial::Signals::shared().changed();
}

void MatteGradientBackgroundItem::pictureChanged() {
  update();
  Q_EMIT changed();
  Q_EMIT FrostedMaterial::Signals::shared().changed();
}

void MatteGradientBackgroundItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) Q_EMIT FrostedMaterial::Signals::shared().changed();
}

void MatteGradientBackgroundItem::setDark(bool value) {
  if (dark_ == value) return;
  dark_ = value;
  pictureChanged();
}

void MatteGradientBackgroundItem::setBusiness(bool value) {
  if (business_ == value) return;
  business_ = value;
  pictureChanged();
}

void MatteGradientBackgroundItem::setReduceProgressBlur(bool value) {
  if (reduceProgressBlur_ == value) return;
  reduceProgressBlur_ = value;
  pictureChanged();
}

QImage MatteGradientBackgroundItem::picture() const {
  // Rounded up to cover a partial last pixel: a width of 100.2 gives 101. paint() uses the same
  // rounding, so the picture is not squeezed.
  const QSize size(int(std::ceil(width())), int(std::ceil(height())));
  if (size.isEmpty()) return {};
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  return MatteBackdropCache::shared().image(size, ratio, {dark_, business_, reduceProgressBlur_});
}

QImage MatteGradientBackgroundItem::blurredPicture(double radius) {
  const QImage source = picture();
  if (source.isNull()) return {};
  // The image's cache key identifies the source, so a changed picture misses here and is blurred
  // anew. The radius must match exactly.
  auto found = std::find_if(blurred_.begin(), blurred_.end(),
                            [&](const Blurred& b) { return b.source == source.cacheKey() && b.radius == radius; });
  if (found == blurred_.end()) {
    Blurred entry{source.cacheKey(), radius, source.convertToFormat(QImage::Format_ARGB32_Premultiplied)};
    // The radius is in item units and the blur works on pixels: 12 at a ratio of 2 blurs by 24.
    gaussianBlur(entry.image, radius * source.devicePixelRatio(), BlurEdges::clamp);
    entry.image.setDevicePixelRatio(1);  // drawn as a texture whose transform maps its pixels
    // The list runs from most to least recently used, so the last entry is dropped to make room.
    if (blurred_.size() >= std::size_t(MatteBackdropCache::capacity)) blurred_.pop_back();
    blurred_.insert(blurred_.begin(), std::move(entry));
  } else if (found != blurred_.begin()) {
    // Moves the hit to the front and keeps the others in order: A, B, C with C found becomes C, A,
    // B. Either branch thus leaves the wanted entry first.
    std::rotate(blurred_.begin(), found, found + 1);
  }
  return blurred_.front().image;
}

void MatteGradientBackgroundItem::paint(QPainter* painter) {
  const QImage image = picture();
  if (image.isNull()) return;
  painter->drawImage(QRectF(0, 0, std::ceil(width()), std::ceil(height())), image);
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

void BakedGlowLayerItem::setBlobList(const QVariantList& list) {
  std::vector<BakedGlow::Blob> blobs;
  for (const QVariant& entry : list) {
    const QVariantMap map = entry.toMap();
    // A missing or non-numeric value reads as 0; the blob itself is kept.
    blobs.push_back({map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
                     map.value(QStringLiteral("radius")).toDouble(), map.value(QStringLiteral("red")).toDouble(),
                     map.value(QStringLiteral("green")).toDouble(), map.value(QStringLiteral("blue")).toDouble()});
  }
  // An equal list causes neither a repaint nor a signal, so writing back what was read changes
  // nothing.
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
  const std::optional<QSize> size = bakedGlowPixelSize(QSizeF(width(), height()));
  if (!size) return;
  // The glow is baked at the size bakedGlowPixelSize() gives and stretched over the item, so
  // smooth scaling matters wherever the two differ.
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), bakedGlowImage(blobs_, *size, blur_));
}

}  // namespace vorlane
