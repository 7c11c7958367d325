/*
 * Builds the geometry of the maze board: scattered wall segments and one fixed route, both scaled
 * to a rectangle. Walls come from replaying a fixed-seed sequence over the grid. The route goes
 * from a table in cell units to scaled points, then to fractions of the length travelled, which
 * the trimmed path and mazeRoutePoint interpolate alike, so line and tip meet for the same target.
 */
#include "appearance/maze_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlane {

namespace {

// The route in cell units, laid out for 22 columns and 9 rows.
constexpr std::array<QPointF, 38> routeTable{{
    {0, 8.5},     {1.5, 8.5},   {1.5, 6.5},   {3.5, 6.5},   {3.5, 7.5},   {5.5, 7.5},   {5.5, 4.5},
    {4.5, 4.5},   {4.5, 2.5},   {6.5, 2.5},   {6.5, 1.5},   {8.5, 1.5},   {8.5, 3.5},   {7.5, 3.5},
    {7.5, 5.5},   {9.5, 5.5},   {9.5, 7.5},   {11.5, 7.5},  {11.5, 5.5},  {12.5, 5.5},  {12.5, 2.5},
    {10.5, 2.5},  {10.5, 0.5},  {13.5, 0.5},  {13.5, 3.5},  {15.5, 3.5},  {15.5, 1.5},  {17.5, 1.5},
    {17.5, 4.5},  {16.5, 4.5},  {16.5, 6.5},  {18.5, 6.5},  {18.5, 5.5},  {20.5, 5.5},  {20.5, 7.5},
    {19.5, 7.5},  {19.5, 8.5},  {22, 8.5},
}};

// Draws stay just under 0.5, so 0.42 keeps about 84% of the horizontal candidates and 0.38 about
// 76% of the vertical ones.
constexpr double horizontalWallBelow = 0.42;
constexpr double verticalWallBelow = 0.38;

}  // namespace

double MazeWallGenerator::next() {
  state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
  // The shift leaves 31 bits, so the largest result is 2147483647 / 4294967295, just under 0.5.
  return double(state_ >> 33) / 4294967295.0;
}

QList<QLineF> MazeWalls::segments(const QRectF& rect) const {
  QList<QLineF> lines;
  if (cols <= 0 || rows <= 0) return lines;
  const double cw = rect.width() / cols;
  const double ch = rect.height() / rows;
  const QPointF o = rect.topLeft();
  MazeWallGenerator generator;
  // One number is drawn per candidate, kept or not: 220 here and 207 below for a 22 × 9 grid.
  // Reordering the loops or skipping a draw would change the walls that follow.
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (generator.next() < horizontalWallBelow)
        lines.append(QLineF(o + QPointF(c * cw, r * ch), o + QPointF(c * cw + cw, r * ch)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c <= cols; ++c)
      if (generator.next() < verticalWallBelow)
        lines.append(QLineF(o + QPointF(c * cw, r * ch), o + QPointF(c * cw, r * ch + ch)));
  return lines;
}

QPainterPath MazeWalls::path(const QRectF& rect) const {
  QPainterPath path;
  for (const QLineF& line : segments(rect)) {
    path.moveTo(line.p1());
    path.lineTo(line.p2());
  }
  return path;
}

QList<QPointF> mazeSolutionPoints(int cols, int rows, const QRectF& rect) {
  QList<QPointF> points;
  if (cols <= 0 || rows <= 0) return points;
  const double cw = rect.width() / cols;
  const double ch = rect.height() / rows;
  points.reserve(qsizetype(routeTable.size()));
  for (const QPointF& p : routeTable) points.append(QPointF(p.x() * cw, p.y() * ch));
  return points;
}

QList<double> mazeSolutionFractions(const QList<QPointF>& points) {
  QList<double> fractions;
  if (points.isEmpty()) return fractions;
  fractions.reserve(points.size());
  double length = 0;
  fractions.append(0);
  for (qsizetype i = 1; i < points.size(); ++i) {
    length += QLineF(points[i - 1], points[i]).length();
    fractions.append(length);
  }
  // The floor of 1 avoids dividing by zero when all points coincide; a line shorter than 1 unit
  // ends at a fraction below 1.
  const double total = std::max(1.0, length);
  for (double& f : fractions) f /= total;
  return fractions;
}

double mazeRouteTarget(double progress) {
  // NaN falls to the stub as well.
  if (!(progress > 0.001)) return 0.001;
  return std::min(progress, 1.0);
}

RouteProgress mazeRoutePoint(const QList<QPointF>& points, const QList<double>& fractions, double t) {
  if (points.isEmpty()) return {};
  for (qsizetype i = 1; i < points.size(); ++i) {
    // With t = 0.5 on square cells, 35 of the route's 70 cells are covered. Point 19 lies at 33.5
    // and point 20 at 36.5, so local is 0.5 and the result is (12.5, 4) in cell units, with 19
    // passed.
    if (fractions[i] < t) continue;
    const double span = fractions[i] - fractions[i - 1];
    const double local = span > 0 ? (t - fractions[i - 1]) / span : 0;
    return {points[i - 1] + (points[i] - points[i - 1]) * local, int(i - 1)};
  }
  return {points.last(), int(points.size() - 1)};
}

QPainterPath MazeSolution::path(const QRectF& rect) const {
  QPainterPath path;
  const QList<QPointF> points = mazeSolutionPoints(cols, rows, rect);
  if (points.isEmpty()) return path;
  path.moveTo(rect.topLeft() + points.first());
  for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(rect.topLeft() + points[i]);
  return path;
}

QPainterPath MazeSolutionTrim::path(const QRectF& rect) const {
  QPainterPath path;
  const QList<QPointF> points = mazeSolutionPoints(cols, rows, rect);
  if (points.isEmpty()) return path;
  const QList<double> fractions = mazeSolutionFractions(points);
  const double t = mazeRouteTarget(upTo);
  path.moveTo(rect.topLeft() + points.first());
  for (qsizetype i = 1; i < points.size(); ++i) {
    // A point exactly at t is kept whole; the first one beyond it adds only its segment's share up
    // to t, and the path ends there.
    if (fractions[i] <= t) {
      path.lineTo(rect.topLeft() + points[i]);
      continue;
    }
    const double span = fractions[i] - fractions[i - 1];
    const double local = span > 0 ? (t - fractions[i - 1]) / span : 0;
    path.lineTo(rect.topLeft() + points[i - 1] + (points[i] - points[i - 1]) * local);
    break;
  }
  return path;
}

}  // namespace vorlane
