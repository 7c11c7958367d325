#pragma once

#include "ui/timeline/timeline_lanes_painter.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The track lanes as a painted item the size of the viewport, standing at
// the Flickable's scroll offset (`contentX`) and painting the visible part of
// the lanes. Hovering a block shows its help text as `toolTip`. The host
// writes the model with `setModel`; an equal model does not repaint.
class TimelineLanesItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
  Q_PROPERTY(QString toolTip READ toolTip NOTIFY toolTipChanged)
  Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

 public:
  explicit TimelineLanesItem(QQuickItem* parent = nullptr);

  const TimelineLanesModel& model() const { return model_; }
  void setModel(TimelineLanesModel model);
  double contentX() const { return contentX_; }
  void setContentX(double x);
  QString toolTip() const { return toolTip_; }
  int paintCount() const { return paintCount_; }
  // The help text at a point in content coordinates (empty over no block).
  QString helpAt(QPointF p) const;
  // Hover over the layer above: the host forwards the pointer here.
  Q_INVOKABLE void hoverAt(double x, double y);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void contentXChanged();
  void toolTipChanged();
  void painted();

 private:
  TimelineLanesModel model_;
  TimelineLanesPainter painter_;
  double contentX_ = 0;
  QString toolTip_;
  int paintCount_ = 0;
};

}  // namespace vorlane
