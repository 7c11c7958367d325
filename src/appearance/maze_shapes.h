#pragma once

// The shapes of the maze progress picture, each a pure function of its
// fields and the rectangle it fills: a fixed-seed scatter of wall segments,
// a fixed winding route from the left edge to the right, and the part of that
// route up to a fraction of its length. No search and nothing that differs
// between runs.

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>

namespace vorlane {

// The walls' pseudo-random sequence: restarts from the same seed every time
// a path is built, so one grid always shows the same walls.
class MazeWallGenerator {
 public:
  static constexpr std::uint64_t seed = 25214903917ULL;
  // The next draw, in [0, 0.5).
  double next();

 private:
  std::uint64_t state_ = seed;
};

struct MazeWalls {
  int cols = 0;
  int rows = 0;

  // The drawn segments: horizontal ones first (grid lines top to bottom,
  // columns left to right), then vertical ones (rows, then grid lines).
  QList<QLineF> segments(const QRectF& rect) const;
  // One subpath per segment.
  QPainterPath path(const QRectF& rect) const;
};

struct MazeSolution {
  int cols = 0;
  int rows = 0;
  QPainterPath path(const QRectF& rect) const;
};

struct MazeSolutionTrim {
  int cols = 0;
  int rows = 0;
  double upTo = 0;  // a fraction of the route's length
  QPainterPath path(const QRectF& rect) const;
};

// The 38 route points scaled to the cells of `rect` (relative to its origin).
QList<QPointF> mazeSolutionPoints(int cols, int rows, const QRectF& rect);
// For each point, the fraction of the polyline's length reached there.
QList<double> mazeSolutionFractions(const QList<QPointF>& points);
// The point `t` of the way along the polyline (t already clamped by the
// caller), and how many whole points lie before it.
struct RouteProgress {
  QPointF point;
  int passed = 0;  // points 1…passed are fully reached
};
// The clamping every route reader shares: 0.001 at or below 0.001 (so even
// no progress shows a stub), at most 1.
double mazeRouteTarget(double progress);
RouteProgress mazeRoutePoint(const QList<QPointF>& points, const QList<double>& fractions, double t);

}  // namespace vorlane
