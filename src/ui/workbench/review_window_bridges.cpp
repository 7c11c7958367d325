/*
 * Ties items of the workbench to the window that shows them and turns presses into drags. One item
 * sets the window's minimum size once it has entered a window, and another hands a press to the
 * system's window move. The subtitle overlay runs a gesture: the press stores a point, each move
 * is measured from that point and then replaces it, and a release or a lost grab clears it. That
 * stored point is also what tells whether a drag is running.
 */
#include "ui/workbench/review_window_bridges.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QQuickWindow>

#include <algorithm>

namespace vorlane {

QSizeF ResizableReviewWindowConfigurator::minimumContentSize(const QSizeF& available) {
  // No window size known: the full minimum.
  if (available.width() <= 0 || available.height() <= 0) return QSizeF(720, 520);
  // Each side is limited on its own: an available area of 1920 × 480 gives 720 × 480.
  return QSizeF(std::min(available.width(), 720.0), std::min(available.height(), 520.0));
}

ResizableReviewWindowConfigurator::ResizableReviewWindowConfigurator(QQuickItem* parent) : QQuickItem(parent) {}

void ResizableReviewWindowConfigurator::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // Queued on this item, so a configurator gone by then does nothing.
  if (change == ItemSceneChange && data.window)
    QMetaObject::invokeMethod(this, &ResizableReviewWindowConfigurator::apply, Qt::QueuedConnection);
}

void ResizableReviewWindowConfigurator::apply() {
  QQuickWindow* shownIn = window();
  if (!shownIn) return;
  const QScreen* screen = shownIn->screen() ? shownIn->screen() : QGuiApplication::primaryScreen();
  const QSizeF available = screen ? QSizeF(screen->availableSize()) : QSizeF();
  shownIn->setMinimumSize(minimumContentSize(available).toSize());
}

ReviewWindowDragArea::ReviewWindowDragArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

void ReviewWindowDragArea::mousePressEvent(QMouseEvent* event) {
  if (QQuickWindow* shownIn = window()) shownIn->startSystemMove();
  event->accept();
}

ReviewSubtitleDragOverlay::ReviewSubtitleDragOverlay(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
}

void ReviewSubtitleDragOverlay::setOffsetX(double x) {
  if (offsetX_ == x) return;
  offsetX_ = x;
  Q_EMIT offsetChanged();
}

void ReviewSubtitleDragOverlay::setOffsetY(double y) {
  if (offsetY_ == y) return;
  offsetY_ = y;
  Q_EMIT offsetChanged();
}

void ReviewSubtitleDragOverlay::setDragScale(double scale) {
  if (scale_ == scale) return;
  scale_ = scale;
  Q_EMIT dragScaleChanged();
}

void ReviewSubtitleDragOverlay::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  lastPoint_ = event->scenePosition();
  // On a 200 × 100 overlay the corner is x above 156 and y above 56. Position is local here, while
  // the movement is tracked in scene coordinates.
  resizing_ = at.x() > width() - kCorner && at.y() > height() - kCorner;
  Q_EMIT draggingChanged();
  Q_EMIT dragStarted();
  event->accept();
}

void ReviewSubtitleDragOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (!lastPoint_) return;
  const QPointF at = event->scenePosition();
  const double dx = at.x() - lastPoint_->x();
  const double dyDown = at.y() - lastPoint_->y();
  if (resizing_) {
    // The factor applies to the scale so far, so the steps multiply: 10 right and 10 down give
    // 1.12, and the same step again takes a scale of 1.12 to about 1.25.
    setDragScale(std::clamp(scale_ * scaleFactor(dx, dyDown), kMinimumScale, kMaximumScale));
  } else {
    // Upward is positive, as in the style's vertical position.
    offsetX_ += dx;
    // Both offsets are written directly, not through their setters, so a diagonal step emits
    // offsetChanged once.
    offsetY_ -= dyDown;
    Q_EMIT offsetChanged();
  }
  lastPoint_ = at;
}

void ReviewSubtitleDragOverlay::mouseReleaseEvent(QMouseEvent*) { finish(); }

void ReviewSubtitleDragOverlay::mouseUngrabEvent() { finish(); }

void ReviewSubtitleDragOverlay::finish() {
  // A release and a lost grab can both arrive for one drag; the first clears the point and the
  // second stops here, so dragFinished comes once per gesture.
  if (!lastPoint_) return;
  lastPoint_.reset();
  resizing_ = false;
  Q_EMIT draggingChanged();
  Q_EMIT dragFinished();
}

}  // namespace vorlane
