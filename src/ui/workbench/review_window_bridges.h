#pragma once

// The small window, drag and menu bridges of the workbench's views.

#include "ui/workbench/timeline_menu_item.h"
#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorlane {

// Placed in the sheet presentation: the window showing it is resizable and
// never smaller than 720 × 520 or its screen's available area, whichever is
// smaller. Applied on the turn after the item enters a window (it has none
// before); applying it again changes nothing.
class ResizableReviewWindowConfigurator : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ResizableReviewWindowConfigurator(QQuickItem* parent = nullptr);
  static QSizeF minimumContentSize(const QSizeF& available);

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void apply();
};

// A handle over which a press drags the window that shows it.
class ReviewWindowDragArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ReviewWindowDragArea(QQuickItem* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Moves and scales the subtitle block drawn over the video: a drag moves it
// (the offset's height component grows upward, as the style's vertical
// position does), a drag from the lower-right 44-point corner scales it
// (right or down enlarges), within 0.5 to 3. The mode is fixed at the press.
// The pointer's movement is measured in the window, not on the overlay: the
// block, and the overlay on it, move and scale under the pointer.
class ReviewSubtitleDragOverlay : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetChanged)
  Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetChanged)
  Q_PROPERTY(double dragScale READ dragScale WRITE setDragScale NOTIFY dragScaleChanged)
  Q_PROPERTY(bool resizing READ resizing NOTIFY draggingChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

 public:
  static constexpr double kCorner = 44;
  static constexpr double kScalePerPoint = 0.006;
  static constexpr double kMinimumScale = 0.5;
  static constexpr double kMaximumScale = 3.0;

  explicit ReviewSubtitleDragOverlay(QQuickItem* parent = nullptr);

  // The scale factor of one drag event in the corner, from Qt's (downward)
  // movement.
  static double scaleFactor(double dx, double dyDown) { return (dx + dyDown) * kScalePerPoint + 1; }

  double offsetX() const { return offsetX_; }
  void setOffsetX(double x);
  double offsetY() const { return offsetY_; }
  void setOffsetY(double y);
  double dragScale() const { return scale_; }
  void setDragScale(double scale);
  bool resizing() const { return resizing_; }
  bool dragging() const { return lastPoint_.has_value(); }

 Q_SIGNALS:
  void offsetChanged();
  void dragScaleChanged();
  void draggingChanged();
  // A drag began and ended: one gesture.
  void dragStarted();
  void dragFinished();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void finish();

  double offsetX_ = 0;
  double offsetY_ = 0;
  double scale_ = 1;
  std::optional<QPointF> lastPoint_;  // in the window
  bool resizing_ = false;
};

}  // namespace vorlane
