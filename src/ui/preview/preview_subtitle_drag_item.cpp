/*
 * Translates mouse and native pinch events into signals, and paints the selection frame.
 * lastScenePoint_ doubles as the "drag in progress" flag: a press sets it, moves need it, and
 * finishDrag clears it from either release or ungrab. pinching_ does the same for a pinch. Each
 * flag keeps its gestureBegan and gestureEnded paired.
 */
#include "ui/preview/preview_subtitle_drag_item.h"

#include "appearance/app_skin.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

constexpr double kHandleInset = 4;
constexpr double kHandleReach = 9;
constexpr double kHandleDiameter = 6;
constexpr double kFrameLineWidth = 1.5;

}  // namespace

PreviewSubtitleDragItem::PreviewSubtitleDragItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(false);
}

void PreviewSubtitleDragItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  Q_EMIT selectedChanged();
  update();
}

void PreviewSubtitleDragItem::setSkin(const QString& skin) {
  if (skin == skin_) return;
  skin_ = skin;
  Q_EMIT skinChanged();
  update();
}

std::optional<QPointF> PreviewSubtitleDragItem::resizeCornerAt(QPointF p, QSizeF size) {
  // Each handle is hit within a square, not a circle. For a 100 × 40 item the inset corners lie at
  // x 4 and 96, y 4 and 36, so (10, 30) is 6 away on both axes and hits bottom-left (4, 36). On a
  // small item where the squares overlap, the first corner in the list wins.
  const QRectF r = QRectF(QPointF(0, 0), size).adjusted(kHandleInset, kHandleInset, -kHandleInset, -kHandleInset);
  // Bottom corners first, as a y-up view lists them.
  const QPointF corners[4] = {r.bottomLeft(), r.bottomRight(), r.topLeft(), r.topRight()};
  for (const QPointF& corner : corners)
    if (std::abs(corner.x() - p.x()) <= kHandleReach && std::abs(corner.y() - p.y()) <= kHandleReach) return corner;
  return std::nullopt;
}

double PreviewSubtitleDragItem::resizeFactor(QPointF corner, double dx, QSizeF size) {
  const double width = std::max(size.width(), 1.0);
  // Moving left grows the block from a left corner and shrinks it from a right one. At width 200,
  // dx -10 on a left corner is 10 outward: 1 + 20 / 200 = 1.1.
  const double outward = corner.x() < size.width() / 2 ? -dx : dx;
  return std::clamp(1 + 2 * outward / width, 0.5, 2.0);
}

double PreviewSubtitleDragItem::pinchFactor(double magnification) { return std::clamp(1 + magnification, 0.5, 2.0); }

QColor PreviewSubtitleDragItem::frameColor(AppSkin skin) {
  switch (skin) {
    case AppSkin::forest:
      return QColor::fromRgbF(0.945f, 0.44f, 0.625f, 0.98f);
    case AppSkin::mint:
      return QColor::fromRgbF(1.0f, 0.58f, 0.72f, 0.98f);
    case AppSkin::business:
      // Leaves the switch for the return below, which also serves as the fallback.
      break;
  }
  return QColor::fromRgbF(0.1f, 0.48f, 1.0f, 0.98f);
}

void PreviewSubtitleDragItem::paint(QPainter* painter) {
  if (!selected_) return;
  const QColor colour = frameColor(AppSkin::current());
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF r = boundingRect().adjusted(kHandleInset, kHandleInset, -kHandleInset, -kHandleInset);
  painter->setPen(QPen(colour, kFrameLineWidth));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(r);
  painter->setBrush(Qt::white);
  for (const QPointF& corner : {r.bottomLeft(), r.bottomRight(), r.topLeft(), r.topRight()})
    painter->drawEllipse(corner, kHandleDiameter / 2, kHandleDiameter / 2);
}

void PreviewSubtitleDragItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Looked up before the selection changes, so the press that selects a block can only move it;
  // resizing takes a second press. The corner found here holds for the whole drag.
  resizeCorner_ = selected_ ? resizeCornerAt(event->position(), size()) : std::nullopt;
  if (!selected_) {
    selected_ = true;
    Q_EMIT selectedChanged();
  }
  update();
  Q_EMIT gestureBegan();
  Q_EMIT select();
  // Scene coordinates are used because the item may move or resize under the pointer, which would
  // distort positions measured in the item itself.
  lastScenePoint_ = event->scenePosition();
  pressScenePoint_ = event->scenePosition();
  movedBeyondThreshold_ = false;
  event->accept();
}

void PreviewSubtitleDragItem::mouseMoveEvent(QMouseEvent* event) {
  if (!lastScenePoint_) return;
  const QPointF now = event->scenePosition();
  const double dx = now.x() - lastScenePoint_->x();
  const double dy = lastScenePoint_->y() - now.y();  // y up
  lastScenePoint_ = now;
  // Once set, this stays set until the next press, so dragging away and back to the start is not a
  // click.
  if ((now - pressScenePoint_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
    movedBeyondThreshold_ = true;
  if (resizeCorner_)
    Q_EMIT magnify(resizeFactor(*resizeCorner_, dx, size()));
  else
    Q_EMIT move(dx, dy);
}

void PreviewSubtitleDragItem::mouseReleaseEvent(QMouseEvent* event) {
  // Read before finishDrag, which clears lastScenePoint_.
  const bool click = lastScenePoint_ && !movedBeyondThreshold_;
  finishDrag();
  if (click) Q_EMIT clicked();
  event->accept();
}

void PreviewSubtitleDragItem::mouseUngrabEvent() { finishDrag(); }

void PreviewSubtitleDragItem::finishDrag() {
  // A release can be followed by an ungrab; the second call stops here, so gestureEnded goes out
  // once per press. An ungrab without a release ends the drag without a click.
  if (!lastScenePoint_) return;
  lastScenePoint_.reset();
  resizeCorner_.reset();
  Q_EMIT gestureEnded();
}

bool PreviewSubtitleDragItem::event(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return QQuickPaintedItem::event(event);
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
      if (!pinching_) {
        pinching_ = true;
        Q_EMIT gestureBegan();
      }
      break;
    case Qt::EndNativeGesture:
      if (pinching_) {
        pinching_ = false;
        Q_EMIT gestureEnded();
      }
      break;
    case Qt::ZoomNativeGesture:
      // The selection is set and announced before magnify, so the factor applies to a block that
      // is already selected.
      if (!selected_) {
        selected_ = true;
        Q_EMIT selectedChanged();
      }
      update();
      Q_EMIT select();
      Q_EMIT magnify(pinchFactor(gesture->value()));
      break;
    default:
      return QQuickPaintedItem::event(event);
  }
  event->accept();
  return true;
}

}  // namespace vorlane
