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

// The sheet presentation's dialog: resizable and movable, never smaller than
// 720 × 520 or the window it is shown in, whichever is smaller. Applying it
// again changes nothing.
class ResizableReviewWindowConfigurator : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static QSizeF minimumContentSize(const QSizeF& available);
  Q_INVOKABLE QSizeF minimumSize(double availableWidth, double availableHeight) const {
    return minimumContentSize(QSizeF(availableWidth, availableHeight));
  }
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
class ReviewSubtitleDragOverlay : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetChanged)
  Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetChanged)
  Q_PROPERTY(double scale READ dragScale WRITE setDragScale NOTIFY dragScaleChanged)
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
  std::optional<QPointF> lastPoint_;
  bool resizing_ = false;
};

}  // namespace vorlane
