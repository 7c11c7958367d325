/*
 * Turns a list of coloured discs into one blurred picture and remembers it. bakedGlowImage() looks
 * up size, discs and blur in a process-wide hash and calls render() only on a miss; a failed
 * render yields a transparent picture that is stored like any other. The cache and the replaceable
 * blur are unguarded static state.
 */
#include "appearance/baked_glow.h"

#include "appearance/image_effects.h"

#include <QPainter>

#include <cmath>

namespace vorlane {
namespace {

std::function<bool(QImage&, double)>& blurOverride() {
  static std::function<bool(QImage&, double)> blur;
  return blur;
}

// At least one pixel each way, so a zero or negative size still gives a valid image: 0 × 50
// becomes 1 × 100 pixels.
QImage emptyPicture(QSize size) {
  QImage image(QSize(std::max(1, size.width() * 2), std::max(1, size.height() * 2)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(2);
  return image;
}

QImage render(const BakedGlow& key) {
  const double b = key.blur;
  const int w = key.size.width();
  const int h = key.size.height();
  // A margin of 3 × blur points on each side lets light from beyond the edge spill in. For 400 ×
  // 300 at blur 20 the bitmap is 1040 × 840 pixels, and the crop starts at 120 and keeps 800 ×
  // 600.
  const double p = 3 * b;
  const int pixelWidth = int((w + 6 * b) * 2);
  const int pixelHeight = int((h + 6 * b) * 2);
  if (pixelWidth <= 0 || pixelHeight <= 0) return emptyPicture(key.size);
  QImage bitmap(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
  if (bitmap.isNull()) return emptyPicture(key.size);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.setPen(Qt::NoPen);
    // Top-down drawing: a blob's y already counts from the top edge, which
    // is the bottom-up flip of the original drawing space.
    for (const BakedGlow::Blob& blob : key.blobs) {
      const double cx = p + blob.x * w;
      const double cy = p + blob.y * h;
      // Taken from the height on both axes, so discs stay round whatever the width.
      const double r = blob.radius * h;
      painter.setBrush(QColor::fromRgbF(float(blob.red), float(blob.green), float(blob.blue), 1));
      painter.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    }
  }
  const int crop = int(6 * b);
  const QRect kept(crop, crop, 2 * w, 2 * h);
  QImage cropped;
  if (blurOverride()) {
    if (!blurOverride()(bitmap, b) || bitmap.isNull()) return emptyPicture(key.size);
    cropped = bitmap.copy(kept);
  } else {
    // Only the kept part of the blurred bitmap is worked out where the blur allows.
    cropped = gaussianBlurred(bitmap, b, BlurEdges::clamp, kept);
  }
  if (cropped.isNull()) return emptyPicture(key.size);
  cropped.setDevicePixelRatio(2);
  return cropped;
}

}  // namespace

size_t qHash(const BakedGlow::Blob& blob, size_t seed) {
  return qHashMulti(seed, blob.x, blob.y, blob.radius, blob.red, blob.green, blob.blue);
}

// Each disc's hash seeds the next, so order counts, as it does in the vector's equality.
size_t qHash(const BakedGlow& glow, size_t seed) {
  size_t hash = qHashMulti(seed, glow.size.width(), glow.size.height(), glow.blur);
  for (const BakedGlow::Blob& blob : glow.blobs) hash = qHash(blob, hash);
  return hash;
}

QHash<BakedGlow, QImage>& bakedGlowImageCache() {
  static QHash<BakedGlow, QImage> cache;
  return cache;
}

QImage bakedGlowImage(const std::vector<BakedGlow::Blob>& blobs, QSize size, double blur) {
  BakedGlow key{size, blobs, blur};
  auto& cache = bakedGlowImageCache();
  // Keys match on exact doubles, so a blur that changes in tiny steps adds an entry for each
  // value.
  if (const auto found = cache.constFind(key); found != cache.constEnd()) return found.value();
  QImage picture = render(key);
  cache.insert(std::move(key), picture);
  return picture;
}

std::optional<QSize> bakedGlowPixelSize(QSizeF size) {
  const int w = int(std::round(size.width()));
  const int h = int(std::round(size.height()));
  if (w <= 0 || h <= 0) return std::nullopt;
  return QSize(w, h);
}

// The blur is not part of the cache key: pictures already cached are still returned after a
// change, so clear the cache to see its effect.
void setBakedGlowBlurForTesting(std::function<bool(QImage&, double)> blur) { blurOverride() = std::move(blur); }

}  // namespace vorlane
