/*
 * Filters the events of the window its item sits in and turns Ctrl+wheel over the item into zoom
 * steps. itemChange moves the filter when the item enters another window or leaves one, and the
 * destructor takes it off. A wheel event used for zooming stops here.
 */
#include "ui/workbench/timeline_scroll_zoom_monitor.h"

#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

namespace vorlane {

TimelineScrollZoomMonitor::TimelineScrollZoomMonitor(QQuickItem* parent) : QQuickItem(parent) {}

TimelineScrollZoomMonitor::~TimelineScrollZoomMonitor() { watch(nullptr); }

std::optional<double> TimelineScrollZoomMonitor::zoomAfter(double zoom, double verticalDelta) {
  if (verticalDelta == 0) return std::nullopt;
  // Only the sign of the delta counts, and the result stays in range: 3.95 plus 0.12 gives 4.0,
  // not 4.07.
  return std::clamp(zoom + (verticalDelta > 0 ? kStep : -kStep), kMinimum, kMaximum);
}

void TimelineScrollZoomMonitor::setZoom(double zoom) {
  if (zoom_ == zoom) return;
  zoom_ = zoom;
  Q_EMIT zoomChanged();
}

void TimelineScrollZoomMonitor::setFitsWindow(bool fits) {
  if (fitsWindow_ == fits) return;
  fitsWindow_ = fits;
  Q_EMIT fitsWindowChanged();
}

void TimelineScrollZoomMonitor::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange) watch(data.window);
}

void TimelineScrollZoomMonitor::watch(QQuickWindow* window) {
  if (watched_ == window) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = window;
  if (watched_) watched_->installEventFilter(this);
}

bool TimelineScrollZoomMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != watched_ || event->type() != QEvent::Wheel) return QQuickItem::eventFilter(watched, event);
  const auto* wheel = static_cast<QWheelEvent*>(event);
  if (!(wheel->modifiers() & Qt::ControlModifier) || !isVisible()) return false;
  // The wheel position is in scene coordinates, so it is mapped to the item before the hit test.
  if (!contains(mapFromScene(wheel->position()))) return false;
  const std::optional<double> next = zoomAfter(zoom_, wheel->angleDelta().y());
  if (!next) return false;
  // At a limit the event is still the zoom's: it does not scroll.
  if (*next != zoom_) {
    setZoom(*next);
    setFitsWindow(false);
  }
  return true;
}

}  // namespace vorlane
