#include "appearance/maze_progress.h"

#include "appearance/continuous_corners.h"
#include "appearance/ease_out_value.h"
#include "appearance/image_effects.h"
#include "appearance/maze_shapes.h"
#include "appearance/progress_badge.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "appearance/symbols.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QQuickWindow>

#include <algorithm>
#include <functional>
#include <cmath>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

constexpr double boardRadius = 18;

QColor boardFill(AppSkin skin) {
  if (skin == AppSkin::forest) return at(skinPanelFill(skin), 0.92);
  if (skin == AppSkin::business) return rgb(0.72, 0.75, 0.8, 0.18);
  return rgb(0.78, 0.48, 0.58, 0.1);
}

QColor wallInk(AppSkin skin) {
  if (skin == AppSkin::forest) return at(skinChipInk(skin), 0.54);
  if (skin == AppSkin::business) return rgb(0.42, 0.46, 0.54, 0.62);
  return rgb(0.64, 0.28, 0.42, 0.62);
}

std::pair<QColor, QColor> routeInks(AppSkin skin) {
  if (skin == AppSkin::forest) return {Color::forestGreen(), Color::forestMintLight()};
  if (skin == AppSkin::business) return {rgb(0.58, 0.63, 0.72), rgb(0.36, 0.41, 0.5)};
  return {rgb(0.88, 0.52, 0.66), rgb(0.6, 0.24, 0.38)};
}

std::pair<QColor, QColor> runnerInks(AppSkin skin) {
  if (skin == AppSkin::business) return {rgb(0.28, 0.62, 1.0), rgb(0.05, 0.3, 0.82)};
  if (skin == AppSkin::forest) return {Color::forestPinkLight(), Color::forestPinkDeep()};
  return {rgb(0.96, 0.6, 0.72), rgb(0.72, 0.24, 0.42)};
}

QColor stemInk(AppSkin skin) {
  if (skin == AppSkin::forest) return at(skinBodyInk(skin), 0.78);
  if (skin == AppSkin::business) return rgb(0.48, 0.52, 0.6, 0.78);
  return rgb(0.64, 0.28, 0.42, 0.78);
}

QColor leafInk(AppSkin skin) {
  if (skin == AppSkin::forest) return at(skinGreenInk(skin), 0.7);
  if (skin == AppSkin::business) return rgb(0.58, 0.62, 0.7, 0.7);
  return rgb(0.88, 0.52, 0.66, 0.7);
}

QPen linePen(const QBrush& brush, double width) { return QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

}  // namespace

MazeProgressLayout mazeProgressLayout(QSizeF view, int cols, int rows) {
  if (cols <= 0 || rows <= 0) return {};
  const double cell = std::min(view.width() / cols, view.height() / rows);
  const double w = cols * cell;
  const double h = rows * cell;
  return {cell, QRectF((view.width() - w) / 2, (view.height() - h) / 2, w, h)};
}

QPointF mazeRunnerPoint(double progress, int cols, int rows, QSizeF board) {
  const QList<QPointF> points = mazeSolutionPoints(cols, rows, QRectF(QPointF(0, 0), board));
  return mazeRoutePoint(points, mazeSolutionFractions(points), mazeRouteTarget(progress)).point;
}

const QList<ForestPlant>& mazeProgressPlants() {
  static const QList<ForestPlant> plants{{0.08, 0.18, 0.82}, {0.23, 0.78, 0.68}, {0.39, 0.16, 0.72},
                                         {0.56, 0.82, 0.88}, {0.72, 0.2, 0.65},  {0.88, 0.7, 0.78},
                                         {0.96, 0.12, 0.58}};
  return plants;
}

void paintForestPlants(QPainter& painter, QSizeF size, const QList<ForestPlant>& plants, AppSkin skin) {
  const QColor stem = stemInk(skin);
  const QColor leaf = leafInk(skin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ForestPlant& plant : plants) {
    const double s = plant.scale;
    const double px = plant.x * size.width();
    const double py = plant.y * size.height();
    QPainterPath stemPath(QPointF(px, py + 12 * s));
    stemPath.quadTo(QPointF(px - 3 * s, py - 2 * s), QPointF(px + 2 * s, py - 15 * s));
    painter.strokePath(stemPath, QPen(stem, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    const struct {
      QPointF centre;
      double angle;
    } leaves[] = {{{px - 7 * s, py - 5 * s}, -0.55}, {{px + 7 * s, py - 10 * s}, 0.55}, {{px - 5 * s, py - 17 * s}, -0.35}};
    for (const auto& l : leaves) {
      painter.save();
      painter.translate(l.centre);
      painter.rotate(l.angle * 180.0 / M_PI);
      QPainterPath ellipse;
      ellipse.addEllipse(QRectF(-7 * s, -3 * s, 14 * s, 6 * s));
      painter.fillPath(ellipse, leaf);
      painter.strokePath(ellipse, QPen(stem, 1.1));
      painter.restore();
    }
  }
  painter.restore();
}

namespace {

// Board, plants and walls in board coordinates, clipped to the board.
void paintMazeStill(QPainter& painter, const QRectF& local, int cols, int rows, AppSkin skin) {
  const QPainterPath rounded = continuousRoundedRect(local, boardRadius);
  painter.fillPath(rounded, boardFill(skin));
  painter.save();
  painter.setClipPath(rounded, Qt::IntersectClip);
  paintForestPlants(painter, local.size(), mazeProgressPlants(), skin);
  painter.strokePath(MazeWalls{cols, rows}.path(local), linePen(wallInk(skin), 2.3));
  painter.restore();
}

constexpr double routeOpacity = 0.96;
constexpr double routeMaskWidth = 0.9;  // of a cell

QPen routePen(const QRectF& local, double cell, AppSkin skin) {
  const auto [leading, trailing] = routeInks(skin);
  QLinearGradient gradient(local.topLeft(), local.topRight());
  gradient.setColorAt(0, leading);
  gradient.setColorAt(1, trailing);
  return linePen(gradient, 0.42 * cell);
}

// Clips to the board's rounded shape and to the wide stroke of the route
// trimmed at `progress`, within which the route shows.
void clipToRevealedRoute(QPainter& painter, const QRectF& local, double cell, double progress, int cols, int rows) {
  painter.setClipPath(continuousRoundedRect(local, boardRadius), Qt::IntersectClip);
  QPainterPathStroker mask;
  mask.setWidth(routeMaskWidth * cell);
  mask.setCapStyle(Qt::FlatCap);
  mask.setJoinStyle(Qt::MiterJoin);
  painter.setClipPath(mask.createStroke(MazeSolutionTrim{cols, rows, progress}.path(local)), Qt::IntersectClip);
}

void paintMazeRoute(QPainter& painter, const QRectF& local, double cell, double progress, int cols, int rows,
                    AppSkin skin, const std::function<bool(QPainter&, const QPen&)>& strokeFromLayer = {}) {
  painter.save();
  clipToRevealedRoute(painter, local, cell, progress, cols, rows);
  painter.setOpacity(painter.opacity() * routeOpacity);
  const QPen pen = routePen(local, cell, skin);
  if (!strokeFromLayer || !strokeFromLayer(painter, pen)) painter.strokePath(MazeSolution{cols, rows}.path(local), pen);
  painter.restore();
}

// Where the route trimmed at `t` ends, as MazeSolutionTrim builds it: the
// last point it passes whole and its tip.
std::pair<int, QPointF> trimmedEnd(const QList<QPointF>& points, const QList<double>& fractions, double t) {
  for (qsizetype i = 1; i < points.size(); ++i) {
    if (fractions[i] <= t) continue;
    const double span = fractions[i] - fractions[i - 1];
    const double local = span > 0 ? (t - fractions[i - 1]) / span : 0;
    return {int(i - 1), points[i - 1] + (points[i] - points[i - 1]) * local};
  }
  return {int(points.size() - 1), points.isEmpty() ? QPointF() : points.last()};
}

// The part of the board (board coordinates) where the route's wide stroke
// trimmed at `from` and at `to` can differ. The route runs along the grid,
// so the two strokes share every edge and join up to the stretch between
// their tips but where one ends on a point the other turns at (or passes):
// the stretch's points, the tips and a stroke's half width about them.
QRectF routeChange(const QRectF& local, double cell, int cols, int rows, double from, double to) {
  const QList<QPointF> points = mazeSolutionPoints(cols, rows, local);
  if (points.isEmpty()) return {};
  const QList<double> fractions = mazeSolutionFractions(points);
  const auto [passedFrom, tipFrom] = trimmedEnd(points, fractions, from);
  const auto [passedTo, tipTo] = trimmedEnd(points, fractions, to);
  const int first = std::min(passedFrom, passedTo), last = std::max(passedFrom, passedTo);
  double left = std::min(tipFrom.x(), tipTo.x()), right = std::max(tipFrom.x(), tipTo.x());
  double top = std::min(tipFrom.y(), tipTo.y()), bottom = std::max(tipFrom.y(), tipTo.y());
  auto include = [&](QPointF p) {
    left = std::min(left, p.x()), right = std::max(right, p.x());
    top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
  };
  for (int i = first + 1; i <= last; ++i) include(points[i]);
  if (first < last || tipFrom == points[first] || tipTo == points[first]) include(points[first]);
  const double reach = routeMaskWidth * cell / 2 + 1;  // the half width, a miter's corner, a point to spare
  return QRectF(QPointF(left, top), QPointF(right, bottom))
      .translated(local.topLeft())
      .adjusted(-reach, -reach, reach, reach);
}

}  // namespace

void paintMazeBoard(QPainter& painter, QSizeF view, double progress, int cols, int rows, AppSkin skin,
                    MazeStillCache* cache) {
  const MazeProgressLayout layout = mazeProgressLayout(view, cols, rows);
  if (layout.board.isEmpty()) return;
  const QRectF local(QPointF(0, 0), layout.board.size());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(layout.board.topLeft());
  if (cache != nullptr) {
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    cache->draw(painter, local.size(), cols, rows, skin, ratio);
  } else {
    paintMazeStill(painter, local, cols, rows, skin);
  }
  if (cache != nullptr) {
    if (!cache->drawRevealedRoute(painter, local, layout.cell, progress, cols, rows, skin))
      paintMazeRoute(painter, local, layout.cell, progress, cols, rows, skin, [&](QPainter& p, const QPen& pen) {
        return cache->drawRoute(p, local, pen, cols, rows);
      });
  } else
    paintMazeRoute(painter, local, layout.cell, progress, cols, rows, skin);
  painter.restore();
}

void MazeStillCache::draw(QPainter& painter, QSizeF board, int cols, int rows, AppSkin skin, double ratio) {
  const bool fresh =
      image_.isNull() || board_ != board || cols_ != cols || rows_ != rows || skin_ != skin || ratio_ != ratio;
  if (fresh) {
    image_ = transparentLayer(board, ratio);
    QPainter target(&image_);
    target.setRenderHint(QPainter::Antialiasing);
    paintMazeStill(target, QRectF(QPointF(), board), cols, rows, skin);
    board_ = board;
    cols_ = cols;
    rows_ = rows;
    skin_ = skin;
    ratio_ = ratio;
  }
  const QRectF target(QPointF(), board);
  // Drawn through a scale, the picture goes through the painter's slow
  // transformed path on every frame. Drawn once that way onto a clear
  // layer, which holds exactly what it adds over any background, and the
  // layer copied at whole pixels, it gives the same pixels.
  const bool plain = painter.opacity() == 1 && !painter.hasClipping();
  if (!plain || !placed_.draw(painter, target, 1, fresh, [&](QPainter& p) { p.drawImage(target, image_); }))
    painter.drawImage(target, image_);
}

bool MazeStillCache::PlacedLayer::draw(QPainter& painter, const QRectF& bounds, int reach, bool fresh,
                                       const std::function<void(QPainter&)>& paint) {
  if (!prepare(painter, bounds, reach, fresh, paint)) return false;
  copy(painter, image);
  return true;
}

bool MazeStillCache::PlacedLayer::prepare(QPainter& painter, const QRectF& bounds, int reach, bool fresh,
                                          const std::function<void(QPainter&)>& paint) {
  const QTransform device = painter.deviceTransform();
  if (device.type() > QTransform::TxScale || !std::isfinite(device.dx()) || !std::isfinite(device.dy()) ||
      std::abs(device.dx()) > 1e6 || std::abs(device.dy()) > 1e6 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const double wholeX = std::floor(device.dx()), wholeY = std::floor(device.dy());
  const QTransform fraction(device.m11(), 0, 0, device.m22(), device.dx() - wholeX, device.dy() - wholeY);
  if (fresh || image.isNull() || at != fraction) {
    const QRect pixels = fraction.mapRect(bounds).toAlignedRect().adjusted(-reach, -reach, reach, reach);
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return false;
    layer.fill(Qt::transparent);
    {
      QPainter onto(&layer);
      onto.setRenderHints(painter.renderHints());
      onto.setTransform(fraction * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
      paint(onto);
    }
    image = layer;
    at = fraction;
    offset = pixels.topLeft();
    ++made;
  }
  return true;
}

void MazeStillCache::PlacedLayer::copy(QPainter& painter, const QImage& picture) const {
  const QTransform device = painter.deviceTransform();
  const double wholeX = std::floor(device.dx()), wholeY = std::floor(device.dy());
  // One device pixel per picture pixel, at whole pixels: the fast copy.
  const double deviceRatio = painter.device()->devicePixelRatioF();
  painter.save();
  painter.resetTransform();
  painter.scale(1 / deviceRatio, 1 / deviceRatio);
  painter.drawImage(QPointF(wholeX + offset.x(), wholeY + offset.y()), picture);
  painter.restore();
}

// The whole route's stroke changes only with the board, while the part of
// it shown (the clip) changes with the progress: the stroke is drawn once
// onto a clear layer and copied at whole pixels, as the still board is.
// Under the route's clip and opacity the copy lands within two levels of
// stroking afresh.
bool MazeStillCache::routeFresh(const QRectF& local, const QPen& pen, int cols, int rows) {
  const bool fresh = routeLocal_ != local || routeCols_ != cols || routeRows_ != rows || routePen_ != pen;
  routeLocal_ = local;
  routeCols_ = cols;
  routeRows_ = rows;
  routePen_ = pen;
  return fresh;
}

bool MazeStillCache::drawRoute(QPainter& painter, const QRectF& local, const QPen& pen, int cols, int rows) {
  return route_.draw(painter, local, 2, routeFresh(local, pen, cols, rows),
                     [&](QPainter& p) { p.strokePath(MazeSolution{cols, rows}.path(local), pen); });
}

// The route through its clip costs most of a frame when drawn afresh: the
// clip is worked out for the whole board and the layer blended through it
// span by span. Kept revealed over a clear background, the route is one
// fast copy and lands within a level of that; only the rows about the
// stretch the tip moved over are redrawn, which gives those pixels as a
// whole redraw does.
bool MazeStillCache::drawRevealedRoute(QPainter& painter, const QRectF& local, double cell, double progress, int cols,
                                       int rows, AppSkin skin) {
  if (painter.opacity() != 1 || painter.hasClipping()) return false;
  const QPen pen = routePen(local, cell, skin);
  if (!route_.prepare(painter, local, 2, routeFresh(local, pen, cols, rows),
                      [&](QPainter& p) { p.strokePath(MazeSolution{cols, rows}.path(local), pen); }))
    return false;
  const double upTo = mazeRouteTarget(progress);
  QRect change;
  if (revealedFrom_ != route_.made || revealed_.size() != route_.image.size()) {
    revealed_ = QImage(route_.image.size(), QImage::Format_ARGB32_Premultiplied);
    if (revealed_.isNull()) return false;
    change = revealed_.rect();
  } else if (upTo != revealedUpTo_) {
    const QTransform toLayer = route_.at * QTransform::fromTranslate(-route_.offset.x(), -route_.offset.y());
    const QRectF board = routeChange(local, cell, cols, rows, revealedUpTo_, upTo);
    const QRect rows = toLayer.mapRect(board).toAlignedRect().adjusted(-2, -2, 2, 2);
    // Whole rows: within a row the painter's coverage takes in the edges to
    // its left, which a narrower piece would cut off.
    change = QRect(0, rows.top(), revealed_.width(), rows.height()).intersected(revealed_.rect());
  }
  if (!change.isEmpty()) {
    // Drawn on a band of the layer's own, so the clip is worked out for its
    // rows alone.
    QImage piece(change.size(), QImage::Format_ARGB32_Premultiplied);
    if (piece.isNull()) return false;
    piece.fill(Qt::transparent);
    {
      QPainter onto(&piece);
      onto.setRenderHints(painter.renderHints());
      onto.setTransform(route_.at * QTransform::fromTranslate(-route_.offset.x() - change.left(),
                                                              -route_.offset.y() - change.top()));
      clipToRevealedRoute(onto, local, cell, upTo, cols, rows);
      onto.resetTransform();
      onto.setOpacity(routeOpacity);
      onto.drawImage(-change.topLeft(), route_.image);
    }
    for (int y = 0; y < piece.height(); ++y)
      std::copy_n(reinterpret_cast<const QRgb*>(piece.constScanLine(y)), piece.width(),
                  reinterpret_cast<QRgb*>(revealed_.scanLine(change.top() + y)) + change.left());
  }
  revealedFrom_ = route_.made;
  revealedUpTo_ = upTo;
  route_.copy(painter, revealed_);
  return true;
}

double mazeRunnerBob(double tau) { return 1.5 * std::sin(8 * tau); }

void paintMazeRunner(QPainter& painter, double tau, AppSkin skin, CachedBlur* shadowCache) {
  constexpr double glyphSize = 25;
  const QPointF origin((mazeRunnerSize.width() - glyphSize) / 2, (mazeRunnerSize.height() - glyphSize) / 2);
  const QPainterPath glyph = symbolPath(QStringLiteral("figure.run"), glyphSize).translated(origin);
  const QRectF box(origin, QSizeF(glyphSize, glyphSize));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(0, mazeRunnerBob(tau));
  const QColor shadow = skin == AppSkin::business ? rgb(0.06, 0.1, 0.2, 0.42) : rgb(0.26, 0.09, 0.03, 0.42);
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // The shadow falls from the translucent glyph, so it is as faint as the glyph.
  const QPainterPath cast = glyph.translated(1.4, 2);
  auto paintShadow = [&](QPainter& p) { p.fillPath(cast, at(shadow, 0.84)); };
  if (shadowCache != nullptr)
    shadowCache->draw(painter, skin.rawValue(), cast.boundingRect(), ratio, 1, paintShadow);
  else
    drawBlurred(painter, cast.boundingRect(), ratio, 1, paintShadow);
  const auto [top, bottom] = runnerInks(skin);
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, top);
  fill.setColorAt(1, bottom);
  painter.setOpacity(0.84);
  painter.fillPath(glyph, fill);
  painter.setOpacity(1);
  painter.fillPath(glyph.translated(-0.7, -0.8), at(Qt::white, 0.13));
  painter.restore();
}

MazeProgressItem::MazeProgressItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  glide_.setDuration(progressChangeMilliseconds);
  glide_.setEasingCurve(easeOutCurve());
  connect(&glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownRunner_ = value.toPointF();
    Q_EMIT runnerPointChanged();
  });
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void MazeProgressItem::setProgress(double progress) {
  if (progress_ == progress) return;
  progress_ = progress;
  update();
  Q_EMIT progressChanged();
  placeRunner(true);
}

void MazeProgressItem::setCols(int cols) {
  if (cols_ == cols) return;
  cols_ = cols;
  update();
  Q_EMIT gridChanged();
  placeRunner(false);
}

void MazeProgressItem::setRows(int rows) {
  if (rows_ == rows) return;
  rows_ = rows;
  update();
  Q_EMIT gridChanged();
  placeRunner(false);
}

QPointF MazeProgressItem::runnerPoint() const {
  const MazeProgressLayout layout = mazeProgressLayout(size(), cols_, rows_);
  const double progress = std::isfinite(progress_) ? progress_ : 0;
  return layout.board.topLeft() + mazeRunnerPoint(progress, cols_, rows_, layout.board.size());
}

void MazeProgressItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) placeRunner(false);
}

void MazeProgressItem::placeRunner(bool glide) {
  const QPointF target = runnerPoint();
  glide_.stop();
  if (!glide || target == shownRunner_) {
    shownRunner_ = target;
    Q_EMIT runnerPointChanged();
    return;
  }
  glide_.setStartValue(shownRunner_);
  glide_.setEndValue(target);
  glide_.start();
}

void MazeProgressItem::paint(QPainter* painter) {
  paintMazeBoard(*painter, size(), std::isfinite(progress_) ? progress_ : 0, cols_, rows_, AppSkin::current(),
                 &still_);
}

MazeRunnerItem::MazeRunnerItem(QQuickItem* parent) : QQuickPaintedItem(parent), ticker_(new FrameTicker(*this, 60)) {
  setAcceptedMouseButtons(Qt::NoButton);
  setImplicitSize(mazeRunnerSize.width(), mazeRunnerSize.height());
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void MazeRunnerItem::paint(QPainter* painter) {
  painter->translate((width() - mazeRunnerSize.width()) / 2, (height() - mazeRunnerSize.height()) / 2);
  paintMazeRunner(*painter, FrameTicker::tau(), AppSkin::current(), &shadow_);
}

}  // namespace vorlane
