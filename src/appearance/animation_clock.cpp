/*
 * Supplies the time for continuous decorations and a timer that requests repaints of one item
 * while it can be seen. A tick carries no time: painting code reads the clock, so a late tick
 * costs smoothness, not speed.
 */
#include "appearance/animation_clock.h"

#include <QDateTime>
#include <QQuickWindow>

namespace vorlane {

AnimationClock& AnimationClock::shared() {
  static AnimationClock clock;
  return clock;
}

double AnimationClock::seconds() const {
  if (frozen_) return *frozen_;
  static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  return double(QDateTime::currentMSecsSinceEpoch() - reference) / 1000.0;
}

FrameTicker::FrameTicker(QQuickItem& item, int framesPerSecond) : QObject(&item), item_(item) {
  // 20 frames a second give 50 ms; zero or a negative count is treated as 1.
  timer_.setInterval(1000 / std::max(1, framesPerSecond));
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { item_.update(); });
  connect(&item, &QQuickItem::visibleChanged, this, &FrameTicker::updateTimer);
  connect(&item, &QQuickItem::windowChanged, this, &FrameTicker::windowChanged);
  // The signal reports only later changes, so the present window is handled here.
  windowChanged(item.window());
}

void FrameTicker::windowChanged(QQuickWindow* window) {
  disconnect(windowVisible_);
  if (window != nullptr)
    windowVisible_ = connect(window, &QWindow::visibilityChanged, this, &FrameTicker::updateTimer);
  updateTimer();
}

void FrameTicker::updateTimer() {
  // A minimised window is not on screen: nothing there to move.
  const QQuickWindow* window = item_.window();
  const bool shown = item_.isVisible() && window != nullptr && window->isVisible() &&
                     window->visibility() != QWindow::Minimized;
  // Starting an active timer again would restart its interval and delay the tick.
  if (shown && !timer_.isActive()) timer_.start();
  if (!shown) timer_.stop();
}

}  // namespace vorlane
