/*
 * Shows the visible slice of the lanes and answers which block lies under the pointer. The model
 * and the painter work in content coordinates, so both painting and hovering apply `contentX_` to
 * convert from the item's own. Setters request a repaint only on a real change, and hit testing
 * uses the same geometry functions as the painter.
 */
#include "ui/timeline/timeline_lanes_item.h"

#include "ui/timeline/timeline_lane_layout.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

TimelineLanesItem::TimelineLanesItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void TimelineLanesItem::setModel(TimelineLanesModel model) {
  if (model == model_) return;
  model_ = std::move(model);
  update();
}

void TimelineLanesItem::setContentX(double x) {
  if (contentX_ == x) return;
  contentX_ = x;
  Q_EMIT contentXChanged();
  update();
}

QString TimelineLanesItem::helpAt(QPointF p) const {
  // Finds the overlay row under the point, or 0 for none. Gaps between rows belong to no track.
  const int track = [&] {
    for (int t = 2; t <= model_.extraTrackCount + 1; ++t) {
      const double top = TimelineLaneLayout::overlayLaneTop(t, model_.bilingual);
      if (p.y() >= top && p.y() < top + TimelineLaneLayout::overlayLaneHeight) return t;
    }
    return 0;
  }();
  if (track > 0) {
    const double top = TimelineLaneLayout::overlayLaneTop(track, model_.bilingual);
    for (const TimelineBlock& block : model_.overlays) {
      if (block.track != track) continue;
      const auto g = model_.layout.overlayBlock(block.start, block.end);
      if (QRectF(g.x, top, g.width, TimelineLaneLayout::overlayLaneHeight).contains(p))
        return TimelineLanesPainter::overlayBlockHelp(track, block.start, block.end, block.label);
    }
    return {};
  }
  // `faces` selects by a line's time span, but a face can be up to 24 pt wide for a shorter line.
  // The 30 pt margin finds such a line when the point is past its end.
  for (const TimelineLaneFace& face : TimelineLanesPainter::faces(model_, p.x() - 30, p.x() + 30))
    if (QRectF(face.origin, QSizeF(face.face.width, TimelineBlockFace::height)).contains(p)) return face.face.help;
  return {};
}

void TimelineLanesItem::hoverAt(double x, double y) {
  const QString help = helpAt(QPointF(x + contentX_, y));
  // The tooltip is recomputed only by this call, so scrolling alone leaves the previous text until
  // the next hover.
  if (help == toolTip_) return;
  toolTip_ = help;
  Q_EMIT toolTipChanged();
}

void TimelineLanesItem::paint(QPainter* painter) {
  ++paintCount_;
  painter->save();
  // Shifts the origin so that the painter can draw at content positions and the exposed rectangle
  // starts at `contentX_`.
  painter->translate(-contentX_, 0);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter_.paint(*painter, model_, QRectF(contentX_, 0, width(), height()), ratio);
  painter->restore();
  Q_EMIT painted();
}

}  // namespace vorlane
