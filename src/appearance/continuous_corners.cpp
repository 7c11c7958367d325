#include "appearance/continuous_corners.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlane {

namespace {

// How far along each edge a corner of radius r bends (a superellipse corner
// of this reach reads as the circular radius r).
constexpr double kReach = 1.528665;
// The superellipse exponent of the corner, chosen so the corner's diagonal
// passes where a circular corner of the same radius would (0.293 r in).
constexpr double kExponent = 3.26;
constexpr int kSteps = 16;

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& input, double radius) {
  QPainterPath path;
  const QRectF rect = input.normalized();
  if (rect.isEmpty()) return path;
  const double half = std::min(rect.width(), rect.height()) / 2;
  const double r = std::clamp(radius, 0.0, half);
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  // Keep the reach inside the side, so a capsule still meets in the middle.
  const double reach = std::min(r * kReach, half);

  // One corner: from the point `reach` before the corner on the incoming edge
  // to `reach` after it on the outgoing edge. (cx, cy) is the corner, (ax, ay)
  // the direction back along the incoming edge, (bx, by) along the outgoing.
  auto corner = [&](QPointF c, QPointF a, QPointF b) {
    for (int i = 0; i <= kSteps; ++i) {
      const double t = (std::numbers::pi / 2) * i / kSteps;
      // Superellipse quadrant |u|^n + |v|^n = 1, centred `reach` inside the corner.
      const double u = std::pow(std::cos(t), 2 / kExponent);
      const double v = std::pow(std::sin(t), 2 / kExponent);
      const QPointF centre = c + (a + b) * reach;
      const QPointF point = centre - b * (reach * u) - a * (reach * v);
      if (i == 0 && path.elementCount() == 0)
        path.moveTo(point);
      else
        path.lineTo(point);
    }
  };
  const QPointF right(1, 0), left(-1, 0), down(0, 1), up(0, -1);
  corner(rect.topRight(), left, down);
  corner(rect.bottomRight(), up, left);
  corner(rect.bottomLeft(), right, up);
  corner(rect.topLeft(), down, right);
  path.closeSubpath();
  return path;
}

}  // namespace vorlane
