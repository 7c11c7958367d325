#pragma once

// Rounded rectangles with continuous corners: the curvature grows smoothly
// out of the straight edge instead of jumping to a circle's, so the corner
// reaches further along each edge than a circular arc of the same radius.
// The one shape every rounded surface of the interface is drawn with.

#include <QPainterPath>
#include <QRectF>

namespace vorlane {

// `radius` is clamped to half the shorter side; a radius of 0 (or less) gives
// the plain rectangle, an empty rectangle an empty path. A capsule is the
// radius of half the height.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

}  // namespace vorlane
