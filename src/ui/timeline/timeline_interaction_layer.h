#pragma once

#include "ui/timeline/timeline_canvas_view.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vorlane {

class Scheduler;

// The timeline's interaction canvas as a painted item laid over the lanes in
// the timeline's Flickable. It is the size of the viewport and stands at the
// scroll offset (`contentX`), since the content reaches 36,000 pt: it
// forwards the pointer in content coordinates to its TimelineCanvasView and
// paints only the feedback of the visible part. The host writes the model
// with `update(LayerModel)`.
class TimelineInteractionLayer : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
  Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
  // The pointer is over the layer (the lanes' tooltips show through it).
  Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)

 public:
  explicit TimelineInteractionLayer(QQuickItem* parent = nullptr);
  ~TimelineInteractionLayer() override;

  // Deferred work goes through `scheduler` (Scheduler::main() until set);
  // set it before the first gesture.
  void setScheduler(Scheduler& scheduler);
  TimelineCanvasView& canvas() { return *canvas_; }
  void updateModel(TimelineCanvasView::LayerModel model) { canvas_->update(std::move(model)); }

  double contentX() const { return contentX_; }
  void setContentX(double x);
  int paintCount() const { return paintCount_; }
  // How far a wheel event scrolls the content: a touchpad's pixel delta as
  // it comes, a wheel's notches (120 each) by the desktop's scroll lines.
  static QPointF wheelScroll(QPoint angleDelta, QPoint pixelDelta);
  bool hovered() const { return hovered_; }

  void paint(QPainter* painter) override;
  // Draws feedback in content coordinates, for the `dirty` part of the content.
  static void paintFeedback(QPainter& painter, const TimelineCanvasView::Feedback& feedback,
                            const TimelineCanvasView::Palette& palette, const QRectF& dirty);

 Q_SIGNALS:
  void contentXChanged();
  void painted();
  // The Flickable should scroll by this much (a drag near its edge).
  void autoscrollRequested(double dx, double dy);
  // A block was right-clicked (and reported) at this point of the item.
  void contextMenuShown(double x, double y);
  void hoveredChanged();
  // The pointer moved over the layer (item coordinates).
  void pointerMoved(double x, double y);
  // A wheel turn or touchpad swipe over the layer: the Flickable should
  // scroll its content by this much (points; positive is right and down).
  void wheelScrollRequested(double dx, double dy);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  // Ctrl+wheel zooming is caught before the layer by the zoom monitor
  // behind the timeline; every wheel event that reaches the layer scrolls.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void install();
  QPointF content(QPointF local) const { return {local.x() + contentX_, local.y()}; }
  QRectF viewport() const { return {contentX_, 0, width(), height()}; }

  std::unique_ptr<TimelineCanvasView> canvas_;
  double contentX_ = 0;
  int paintCount_ = 0;
  bool hovered_ = false;
  void setHovered(bool hovered);
};

}  // namespace vorlane
