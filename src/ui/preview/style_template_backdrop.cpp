/*
 * Paints a template card's backdrop: the card's rounded shape becomes the clip, then the treated
 * picture is drawn, or the gradient when no picture comes back. The treated copy sits in one
 * process-wide slot, so requests for the same size and ratio share the work, while a different
 * request replaces it. The QML item holds the two colours and passes on its size and its window's
 * pixel ratio.
 */
#include "ui/preview/style_template_backdrop.h"

#include "appearance/continuous_corners.h"
#include "appearance/image_effects.h"
#include "appearance/resource_image.h"

#include <QLinearGradient>
#include <QQuickWindow>

#include <array>

namespace vorlane {
namespace {

const QString kPictureName = QStringLiteral("bubble-figure-clean.png");

// Every card of the gallery has the same size: one treated copy serves all.
struct TreatedPicture {
  QSizeF size;
  double ratio = 0;
  // The cacheKey() of the source image, so a source with other pixels misses the slot.
  qint64 source = 0;
  QImage image;
};

TreatedPicture& treatedPicture() {
  static TreatedPicture cached;
  return cached;
}

}  // namespace

QImage StyleTemplateBackdrop::picture(QSizeF size, double devicePixelRatio) {
  const std::optional<QImage> source = resourceImage(kPictureName);
  if (!source || source->isNull() || size.isEmpty()) return {};
  TreatedPicture& cached = treatedPicture();
  if (cached.size == size && cached.ratio == devicePixelRatio && cached.source == source->cacheKey())
    return cached.image;

  const QRectF frame(QPointF(0, 0), size);
  QRectF rect = aspectRect(source->size(), frame, true);
  const QPointF centre = rect.center();
  // Scaling about the centre keeps the picture centred: a rect of width 200 starting at 0 has its
  // left edge at 100 + (0 - 100) * 1.18 = -18 and becomes 236 wide, 18 over on either side.
  rect = QRectF(centre + (rect.topLeft() - centre) * kPictureScale, rect.size() * kPictureScale);
  // An opaque picture is drawn as it is: its pixels already are their own
  // premultiplied form, and converting a large one cost more than the rest.
  const bool premultiplied =
      source->format() == QImage::Format_RGB32 || source->format() == QImage::Format_ARGB32_Premultiplied;
  QImage layer = placedPicture(premultiplied ? *source : source->convertToFormat(QImage::Format_ARGB32_Premultiplied),
                               size, devicePixelRatio, rect);
  const std::array steps{ColorMatrix::saturation(0.62), ColorMatrix::contrast(0.72), ColorMatrix::brightness(-0.12)};
  applyColorSteps(layer, steps);
  // Edge pixels extend, so the blur does not darken the card's rim.
  gaussianBlur(layer, kBlur * devicePixelRatio, BlurEdges::clamp);
  // QImage shares its pixels implicitly, so storing and returning the layer copies none.
  cached = TreatedPicture{size, devicePixelRatio, source->cacheKey(), layer};
  return layer;
}

void StyleTemplateBackdrop::paint(QPainter& painter, QSizeF size, double devicePixelRatio) const {
  if (size.isEmpty()) return;
  const QRectF frame(QPointF(0, 0), size);
  // Keeps the clip and the render hints set below from reaching the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(continuousRoundedRect(frame, kCornerRadius));
  const QImage treated = picture(size, devicePixelRatio);
  if (!treated.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, treated);
  } else {
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(frame, gradient);
  }
  painter.restore();
}

StyleTemplateBackdropItem::StyleTemplateBackdropItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void StyleTemplateBackdropItem::setTopColor(const QColor& color) {
  if (backdrop_.top == color) return;
  backdrop_.top = color;
  Q_EMIT colorsChanged();
  update();
}

void StyleTemplateBackdropItem::setBottomColor(const QColor& color) {
  if (backdrop_.bottom == color) return;
  backdrop_.bottom = color;
  Q_EMIT colorsChanged();
  update();
}

void StyleTemplateBackdropItem::paint(QPainter* painter) {
  // An item that is not in a window yet has no pixel ratio to ask for, so it paints at 1.
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  backdrop_.paint(*painter, size(), ratio);
}

}  // namespace vorlane
