#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The playhead: a thin line over the lanes with a downward triangle on the
// ruler. The view moves it with the clock, so playback repaints only its
// strip; it paints again only when the lane count changes.
class TimelinePlayheadItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int laneCount READ laneCount WRITE setLaneCount NOTIFY laneCountChanged)
  Q_PROPERTY(double lineOffset READ lineOffsetValue CONSTANT)

 public:
  // Points left of the line the item begins (the triangle's half width).
  static constexpr double lineOffset = 4;

  explicit TimelinePlayheadItem(QQuickItem* parent = nullptr);
  int laneCount() const { return laneCount_; }
  double lineOffsetValue() const { return lineOffset; }
  void setLaneCount(int count);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void laneCountChanged();

 private:
  int laneCount_ = 1;
};

}  // namespace vorlane
