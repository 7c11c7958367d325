#include "ui/timeline/timeline_playhead_item.h"

#include "ui/timeline/timeline_lanes_painter.h"

#include <QPainter>

namespace vorlane {

TimelinePlayheadItem::TimelinePlayheadItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitWidth(2 * lineOffset + 1.5);
  setImplicitHeight(laneCount_ * 32 + 40);
}

void TimelinePlayheadItem::setLaneCount(int count) {
  if (count == laneCount_) return;
  laneCount_ = count;
  setImplicitHeight(laneCount_ * 32 + 40);
  Q_EMIT laneCountChanged();
  update();
}

void TimelinePlayheadItem::paint(QPainter* painter) {
  // Drawn with the line's left edge at lineOffset and the lane stack's top at 0.
  TimelineLanesPainter::paintPlayhead(*painter, lineOffset, laneCount_);
}

}  // namespace vorlane
