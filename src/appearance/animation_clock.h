#pragma once

// The time of the interface's continuous decorations (bobbing, waves,
// breathing): τ in seconds since 2001-01-01 00:00 UTC, the reference date
// every formula of these animations is written against. Tests freeze it, so
// a picture shows one fixed moment.

#include <QQuickItem>
#include <QTimer>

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

// Redraws an item from the animation clock at most `framesPerSecond` times a
// second, only while the item is visible in a shown window that is not
// minimised; otherwise its timer stops. Owned by the item it redraws.
class FrameTicker : public QObject {
  Q_OBJECT

 public:
  FrameTicker(QQuickItem& item, int framesPerSecond);
  bool running() const { return timer_.isActive(); }
  static double tau() { return AnimationClock::shared().seconds(); }

 private:
  void windowChanged(QQuickWindow* window);
  void updateTimer();

  QQuickItem& item_;
  QTimer timer_;
  QMetaObject::Connection windowVisible_;
};

}  // namespace vorlane
