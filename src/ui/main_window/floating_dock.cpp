/*
 * Pure geometry for the ball's panel: afterDrag() decides whether a drop docks, while shown() and
 * hidden() give the two positions of a docked panel. The panel's size is kept throughout, and
 * clampedY() sets the height on screen in all of them.
 */
#include "ui/main_window/floating_dock.h"

#include <algorithm>

namespace vorlane {

double FloatingDock::clampedY(const QRectF& panel, const QRectF& visible) {
  // With a visible range of 0 to 1000 and a panel 76 high, a top of 950 becomes 924. The bottom
  // limit is applied last, so it wins when the panel is taller than the range.
  return std::min(visible.bottom() - panel.height(), std::max(visible.top(), panel.top()));
}

QRectF FloatingDock::shown(FloatingDockEdge edge, const QRectF& panel, const QRectF& visible) {
  // The transparent margin hangs over the edge so that the ball itself touches it: a left edge at
  // 0 gives x = -9.
  const double x = edge == FloatingDockEdge::left ? visible.left() - margin : visible.right() - panel.width() + margin;
  return QRectF(x, clampedY(panel, visible), panel.width(), panel.height());
}

QRectF FloatingDock::hidden(FloatingDockEdge edge, const QRectF& panel, const QRectF& visible) {
  // For a left edge at 0 and a width of 76, x is 18 - 67 = -49, which puts the ball's right side
  // at 18.
  const double x = edge == FloatingDockEdge::left ? visible.left() + visibleWhenHidden - (panel.width() - margin)
                                                  : visible.right() - visibleWhenHidden - margin;
  return QRectF(x, clampedY(panel, visible), panel.width(), panel.height());
}

FloatingDock::Placement FloatingDock::afterDrag(const QRectF& panel, const QRectF& visible) {
  // Measured from the ball, not the panel: with a left edge at 0, a panel at 19 docks and one at
  // 20 does not. The left side is tested first and wins if both are in reach.
  if (panel.left() + margin <= visible.left() + snapDistance)
    return {shown(FloatingDockEdge::left, panel, visible), FloatingDockEdge::left, true};
  if (panel.right() - margin >= visible.right() - snapDistance)
    return {shown(FloatingDockEdge::right, panel, visible), FloatingDockEdge::right, true};
  const double x = std::min(visible.right() - panel.width(), std::max(visible.left(), panel.left()));
  return {QRectF(x, clampedY(panel, visible), panel.width(), panel.height()), std::nullopt, false};
}

}  // namespace vorlane
