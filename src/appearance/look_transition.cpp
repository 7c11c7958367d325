/*
 * Cross-fades a painted item from the look on screen to a new one. begin() puts a picture of the
 * old look in from_ and starts the animation, whose steps set progress_ and ask for a repaint.
 * paint() then renders the new look off screen, mixes it with from_ and keeps the result in
 * frame_, from which a later begin() can start.
 */
#include "appearance/look_transition.h"

#include "appearance/ease_out_value.h"
#include "appearance/image_effects.h"

#include <QQuickPaintedItem>
#include <QQuickWindow>

namespace vorlane {

LookTransition::LookTransition(QQuickPaintedItem& item) : QObject(&item), item_(item) {
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setEasingCurve(easeOutCurve());
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    item_.update();
    Q_EMIT stepped();
  });
  // By now the state is no longer Running, so this last repaint draws the target alone. Stopping
  // midway does not emit finished, which is why cancel() clears the pictures itself.
  connect(&animation_, &QVariantAnimation::finished, this, [this] {
    from_ = {};
    frame_ = {};
    item_.update();
    Q_EMIT stepped();
  });
}

QImage LookTransition::render(const Painter& paint) const {
  const double ratio = item_.window() != nullptr ? item_.window()->effectiveDevicePixelRatio() : 1.0;
  QImage image = transparentLayer(item_.size(), ratio);
  QPainter painter(&image);
  painter.scale(ratio, ratio);
  paint(painter);
  return image;
}

void LookTransition::begin(int durationMs, const Painter& paintShown) {
  // Must be read before stop(), after which running() is false and the mixed frame would be passed
  // over.
  const bool wasRunning = running();
  animation_.stop();
  if (durationMs <= 0 || item_.window() == nullptr || item_.size().isEmpty()) return cancel();
  from_ = wasRunning && !frame_.isNull() ? frame_ : render(paintShown);
  frame_ = {};
  progress_ = 0;
  animation_.setDuration(durationMs);
  animation_.start();
}

void LookTransition::cancel() {
  animation_.stop();
  from_ = {};
  frame_ = {};
  progress_ = 1;
  item_.update();
}

void LookTransition::paint(QPainter& painter, const Painter& paintTarget) {
  if (!running() || from_.isNull()) {
    paintTarget(painter);
    return;
  }
  const QImage target = render(paintTarget);
  if (target.size() != from_.size()) {  // resized midway: the new look at once
    painter.drawImage(QRectF(QPointF(0, 0), item_.size()), target);
    return;
  }
  // (1 − t)·from + t·to on premultiplied pixels: a true mix of the two looks,
  // translucent parts included.
  frame_ = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
  frame_.fill(Qt::transparent);
  {
    QPainter mixer(&frame_);
    mixer.setOpacity(1 - progress_);
    mixer.drawImage(QPointF(0, 0), from_);
    // Over two opaque pixels at progress 0.25, the first draw leaves alpha 0.75 and Plus adds
    // 0.25, giving 1. Source-over would leave about 0.81.
    mixer.setCompositionMode(QPainter::CompositionMode_Plus);
    mixer.setOpacity(progress_);
    mixer.drawImage(QPointF(0, 0), target);
  }
  painter.drawImage(QRectF(QPointF(0, 0), item_.size()), frame_);
}

QColor LookTransition::mix(const QColor& from, const QColor& to) const {
  const double t = progress();
  if (t >= 1 || !from.isValid()) return to;
  // Both go to RGB first, so colours given in another model mix by the same four channels.
  const QColor a = from.toRgb(), b = to.toRgb();
  auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
  return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                          lerp(a.alphaF(), b.alphaF()));
}

}  // namespace vorlane
