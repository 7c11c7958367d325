#pragma once

// The transparent item over the preview's subtitle block that turns pointer
// input into style edits: a press selects the block, dragging moves it,
// dragging a corner handle of a selected block resizes its text, a pinch
// scales it. It only reports: movement in canvas points with y upward (the
// item's y-down movement negated here, once) and scale factors; the canvas
// converts them into the style. While selected it draws a thin frame with
// four round handles in the skin's colour.

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class AppSkin;

class PreviewSubtitleDragItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(PreviewSubtitleDragView)
  Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
  // Bound to the skin so that a switch redraws the frame.
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)

 public:
  explicit PreviewSubtitleDragItem(QQuickItem* parent = nullptr);

  bool selected() const { return selected_; }
  void setSelected(bool selected);
  QString skin() const { return skin_; }
  void setSkin(const QString& skin);

  // The first handle within 9 points of p (item coordinates), handles being
  // the corners of the bounds inset by 4, bottom-left, bottom-right,
  // top-left, top-right; none when none is that close.
  static std::optional<QPointF> resizeCornerAt(QPointF p, QSizeF size);
  // The growth of one drag event of a resize on that corner: 1 + 2 × the
  // outward horizontal movement ÷ the width (at least 1), within 0.5 … 2.
  static double resizeFactor(QPointF corner, double dx, QSizeF size);
  // One pinch event's factor: 1 + magnification, within 0.5 … 2.
  static double pinchFactor(double magnification);
  static QColor frameColor(AppSkin skin);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void selectedChanged();
  void skinChanged();
  // Every press and every pinch.
  void select();
  // Canvas points, x right, y up.
  void move(double dx, double dy);
  void magnify(double factor);
  // A press (or a pinch) began and ended: one undo step in between.
  void gestureBegan();
  void gestureEnded();
  // A press released without movement beyond the drag threshold.
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  bool event(QEvent* event) override;

 private:
  void finishDrag();
  bool selected_ = false;
  QString skin_;
  std::optional<QPointF> lastScenePoint_;
  std::optional<QPointF> resizeCorner_;
  QPointF pressScenePoint_;
  bool movedBeyondThreshold_ = false;
  bool pinching_ = false;
};

}  // namespace vorlane
