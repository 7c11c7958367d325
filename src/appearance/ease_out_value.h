#pragma once

// A number that follows its target along the ease-out curve (the cubic
// Bézier (0, 0) (0.58, 1)) over `duration` milliseconds: the QML styles bind
// a scale or an opacity to `value`. The first target is taken at once. It
// runs on Qt's animation clock, so view tests step it like any animation.

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The platform's standard ease-out timing curve.
QEasingCurve easeOutCurve();

class EaseOutValue : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
  Q_PROPERTY(double value READ value NOTIFY valueChanged)

 public:
  explicit EaseOutValue(QObject* parent = nullptr);

  double target() const { return target_; }
  void setTarget(double target);
  int duration() const { return duration_; }
  void setDuration(int milliseconds);
  double value() const { return value_; }

 Q_SIGNALS:
  void targetChanged();
  void durationChanged();
  void valueChanged();

 private:
  void show(double value);

  double target_ = 0;
  double value_ = 0;
  int duration_ = 100;
  bool hasTarget_ = false;
  QVariantAnimation animation_;
};

}  // namespace vorlane
