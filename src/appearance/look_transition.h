#pragma once

// Eases a painted surface from one look to the next along the ease-out curve:
// when a change arrives, the picture shown at that moment is kept and
// cross-faded into the new look (a change midway starts from what is on
// screen, so nothing jumps); numbers the QML side applies (scale, offset,
// label colour) are mixed by the same progress. It runs on Qt's animation
// clock, so view tests step it like any animation.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QVariantAnimation>

#include <functional>

class QQuickPaintedItem;

namespace vorlane {

class LookTransition : public QObject {
  Q_OBJECT

 public:
  using Painter = std::function<void(QPainter&)>;

  // Repaints `item` and emits `stepped` on every frame of a transition.
  explicit LookTransition(QQuickPaintedItem& item);

  // Call just before the state changes; `paintShown` draws the look shown
  // until now, used when no transition runs. A duration of 0, or an item
  // without a size or a window, changes at once.
  void begin(int durationMs, const Painter& paintShown);
  // Shows the next look at once (a change that must not ease).
  void cancel();
  bool running() const { return animation_.state() == QAbstractAnimation::Running; }
  // The eased progress, 1 when nothing runs.
  double progress() const { return running() ? progress_ : 1; }

  // Draws `paintTarget`, mixed with the kept picture while running.
  void paint(QPainter& painter, const Painter& paintTarget);

  double mix(double from, double to) const { return from + (to - from) * progress(); }
  QColor mix(const QColor& from, const QColor& to) const;

 Q_SIGNALS:
  void stepped();

 private:
  QImage render(const Painter& paint) const;

  QQuickPaintedItem& item_;
  QVariantAnimation animation_;
  double progress_ = 1;
  QImage from_;   // the picture shown when the running transition began
  QImage frame_;  // the last mixed picture, the start of a change midway
};

}  // namespace vorlane
