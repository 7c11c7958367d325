#pragma once

// The time of the interface's continuous decorations (bobbing, waves,
// breathing): τ in seconds since 2001-01-01 00:00 UTC, the reference date
// every formula of these animations is written against. Tests freeze it, so
// a picture shows one fixed moment.

#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class AnimationClock {
 public:
  static AnimationClock& shared();

  double seconds() const;
  void freeze(double tau) { frozen_ = tau; }
  void unfreeze() { frozen_.reset(); }
  bool frozen() const { return frozen_.has_value(); }

 private:
  std::optional<double> frozen_;
};

// A painted item redrawn from the animation clock at most `framesPerSecond`
// times a second, only while it is visible in a shown window; hidden, it
// stops its timer.
class AnimatedPaintedItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  AnimatedPaintedItem(int framesPerSecond, QQuickItem* parent);
  bool animating() const { return timer_.isActive(); }

 protected:
  double tau() const { return AnimationClock::shared().seconds(); }
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void updateTimer();

  QTimer timer_;
  QMetaObject::Connection windowVisible_;
};

}  // namespace vorlane
