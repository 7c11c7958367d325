/*
 * Moves a number to its target with a Qt animation whose every step passes through show(). Setting
 * a target either jumps, for the first one or a duration of 0 or less, or starts an animation.
 */
#include "appearance/ease_out_value.h"

#include <QPointF>

namespace vorlane {

QEasingCurve easeOutCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

EaseOutValue::EaseOutValue(QObject* parent) : QObject(parent) {
  animation_.setEasingCurve(easeOutCurve());
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { show(v.toDouble()); });
}

void EaseOutValue::setTarget(double target) {
  // The flag lets a first target of 0 through, although it equals the initial target_.
  if (hasTarget_ && target == target_) return;
  target_ = target;
  Q_EMIT targetChanged();
  // Stopping first keeps a running animation from overwriting a value that is shown at once below.
  animation_.stop();
  if (!hasTarget_ || duration_ <= 0) {
    hasTarget_ = true;
    show(target);
    return;
  }
  // From wherever it is now, so a change midway turns smoothly.
  animation_.setStartValue(value_);
  animation_.setEndValue(target);
  animation_.setDuration(duration_);
  animation_.start();
}

void EaseOutValue::setDuration(int milliseconds) {
  if (milliseconds == duration_) return;
  // Read only when a target is set, so an animation already running keeps its old length.
  duration_ = milliseconds;
  Q_EMIT durationChanged();
}

void EaseOutValue::show(double value) {
  if (value == value_) return;
  value_ = value;
  Q_EMIT valueChanged();
}

}  // namespace vorlane
