/*
 * Supplies one shared time to the continuous animations and runs a repaint timer in each animated
 * item. The timer only calls update(); a subclass reads tau() when it paints, so a late tick skips
 * ahead instead of slowing the motion.
 */
#include "app/appearance/animation_clock.h"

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

AnimatedPaintedItem::AnimatedPaintedItem(int framesPerSecond, QQuickItem* parent) : QQuickPaintedItem(parent) {
  // A rate below 1 counts as 1, which avoids dividing by zero; 20 gives 50 ms.
  timer_.setInterval(1000 / std::max(1, framesPerSecond));
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { update(); });
  setAcceptedMouseButtons(Qt::NoButton);
}

void AnimatedPaintedItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemSceneChange) {
    // Drops the previous window's connection, or its visibility would still drive this item.
    disconnect(windowVisible_);
    if (value.window != nullptr)
      windowVisible_ = connect(value.window, &QWindow::visibleChanged, this, [this] { updateTimer(); });
  }
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateTimer();
}

void AnimatedPaintedItem::updateTimer() {
  const bool shown = isVisible() && window() != nullptr && window()->isVisible();
  if (shown && !timer_.isActive()) timer_.start();
  if (!shown) timer_.stop();
}

}  // namespace vorlane
