#include "appearance/maze_progress.h"
#include "appearance/maze_shapes.h"
#include "appearance/progress_badge.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vorlane;

namespace {

double pathLength(const QPainterPath& path) { return path.length(); }

TEST(MazeShapes, WallGeneratorAndTheWallsOfTheStandardGrid) {
  MazeWallGenerator generator;
  const double expected[] = {0.096457, 0.328864, 0.18156, 0.141669, 0.478965};
  for (double value : expected) EXPECT_NEAR(generator.next(), value, 5e-7);

  const QRectF rect(0, 0, 22 * 10, 9 * 10);
  const QList<QLineF> segments = MazeWalls{22, 9}.segments(rect);
  int horizontal = 0;
  int vertical = 0;
  for (const QLineF& line : segments) (line.dy() == 0 ? horizontal : vertical)++;
  EXPECT_EQ(horizontal, 189);
  EXPECT_EQ(vertical, 159);
  // The first four top-border segments are drawn, the fifth is not.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(segments[c], QLineF(c * 10, 0, c * 10 + 10, 0));
  EXPECT_NE(segments[4], QLineF(40, 0, 50, 0));

  // Another rectangle: the same pattern, only scaled and moved.
  const QList<QLineF> scaled = MazeWalls{22, 9}.segments(QRectF(5, 7, 22 * 31, 9 * 17));
  ASSERT_EQ(scaled.size(), segments.size());
  for (qsizetype i = 0; i < segments.size(); ++i) {
    EXPECT_DOUBLE_EQ(scaled[i].x1(), 5 + segments[i].x1() / 10 * 31);
    EXPECT_DOUBLE_EQ(scaled[i].y2(), 7 + segments[i].y2() / 10 * 17);
  }
  EXPECT_EQ((MazeWalls{22, 9}.path(rect).elementCount()), 2 * segments.size());
}

TEST(MazeShapes, RouteFractionsAndTrimming) {
  const QRectF square(0, 0, 220, 90);  // cells of 10 × 10
  const QList<QPointF> points = mazeSolutionPoints(22, 9, square);
  ASSERT_EQ(points.size(), 38);
  EXPECT_EQ(points.first(), QPointF(0, 85));
  EXPECT_EQ(points.last(), QPointF(220, 85));
  const QList<double> fractions = mazeSolutionFractions(points);
  EXPECT_DOUBLE_EQ(fractions[0], 0);
  EXPECT_DOUBLE_EQ(fractions[1], 1.5 / 70);
  EXPECT_EQ(fractions.last(), 1.0);
  EXPECT_NEAR(pathLength(MazeSolution{22, 9}.path(square)), 700, 1e-9);

  const struct {
    double upTo;
    double cells;
  } table[] = {{0.5, 35}, {-1, 0.07}, {0, 0.07}, {0.001, 0.07}, {2, 70}, {1, 70}};
  for (const auto& row : table)
    EXPECT_NEAR(pathLength(MazeSolutionTrim{22, 9, row.upTo}.path(square)), row.cells * 10, 1e-6) << row.upTo;
  EXPECT_EQ((MazeSolutionTrim{22, 9, 2}.path(square).currentPosition()), QPointF(220, 85));

  // Fewer than two points: nothing to divide.
  EXPECT_TRUE(mazeSolutionFractions({}).isEmpty());
  EXPECT_EQ(mazeSolutionFractions({QPointF(3, 3)}), QList<double>({0.0}));
}

TEST(MazeProgress, LayoutAndRunnerAtTheTipOfTheRoute) {
  const MazeProgressLayout layout = mazeProgressLayout(QSizeF(560, 220), 22, 9);
  EXPECT_NEAR(layout.cell, 220.0 / 9, 1e-12);
  EXPECT_NEAR(layout.board.width(), 537.78, 0.01);
  EXPECT_DOUBLE_EQ(layout.board.height(), 220);
  EXPECT_NEAR(layout.board.left(), 11.11, 0.01);
  EXPECT_DOUBLE_EQ(layout.board.top(), 0);

  const QSizeF board = layout.board.size();
  const double cell = layout.cell;
  // Progress 0: a stub of 0.1 % (0.07 cells) from the left edge.
  const QPointF start = mazeRunnerPoint(0, 22, 9, board);
  EXPECT_NEAR(start.x(), 0.07 * cell, 1e-9);
  EXPECT_NEAR(start.y(), 8.5 * cell, 1e-9);
  EXPECT_EQ(mazeRunnerPoint(-3, 22, 9, board), start);
  // Progress 1 or more: the right end of the bottom row.
  EXPECT_NEAR(mazeRunnerPoint(1, 22, 9, board).x(), board.width(), 1e-9);
  EXPECT_EQ(mazeRunnerPoint(1.3, 22, 9, board), mazeRunnerPoint(1, 22, 9, board));
  // Half way: 35 cells along, the middle of the segment (12.5, 5.5)→(12.5, 2.5).
  const QPointF half = mazeRunnerPoint(0.5, 22, 9, board);
  EXPECT_NEAR(half.x(), 12.5 * cell, 1e-9);
  EXPECT_NEAR(half.y(), 4.0 * cell, 1e-9);
  // The runner stands where the revealed route ends.
  for (double p : {0.13, 0.5, 0.77})
    EXPECT_LT(QLineF(mazeRunnerPoint(p, 22, 9, board),
                     MazeSolutionTrim{22, 9, p}.path(QRectF(QPointF(), board)).currentPosition())
                  .length(),
              1e-9);

  // Everything stays inside the board: nothing is painted beside it.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    QImage image(560, 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMazeBoard(painter, image.size(), 0.6, 22, 9, skin);
    painter.end();
    for (int y = 0; y < 220; y += 4) {
      EXPECT_EQ(qAlpha(image.pixel(10, y)), 0) << y << " " << skin.rawValue().toStdString();
      EXPECT_EQ(qAlpha(image.pixel(549, y)), 0);
    }
    EXPECT_GT(qAlpha(image.pixel(280, 110)), 0);
  }
}

TEST(MazeProgress, RunnerBobsAndPlantsAreTheTable) {
  EXPECT_DOUBLE_EQ(mazeRunnerBob(0), 0);
  EXPECT_NEAR(mazeRunnerBob(M_PI / 16), 1.5, 1e-12);
  ASSERT_EQ(mazeProgressPlants().size(), 7);
  EXPECT_DOUBLE_EQ(mazeProgressPlants()[3].scale, 0.88);
}

TEST(ProgressBadge, LevelsDotsAndClamping) {
  const struct {
    int percent;
    int shown;
    bool dots;
    double level;
  } table[] = {{0, 0, false, 0.08},   {100, 100, true, 0.94}, {-5, 0, false, 0.08},
               {140, 100, true, 0.94}, {87, 87, false, 0.8282}, {88, 88, true, 0.8368}};
  for (const auto& row : table) {
    const ProgressBadgeFrame f = progressBadgeFrame(row.percent, 12.3, false);
    EXPECT_EQ(f.shownPercent, row.shown) << row.percent;
    EXPECT_EQ(f.dotsShown, row.dots) << row.percent;
    EXPECT_NEAR(f.level, row.level, 1e-9) << row.percent;
    EXPECT_GE(f.secondLevel, 0);
  }
}

TEST(ProgressBadge, ReduceMotionStandsStillAndMotionFollowsTau) {
  for (double tau : {0.0, 1.7, 40000.25}) {
    const ProgressBadgeFrame f = progressBadgeFrame(50, tau, true);
    EXPECT_EQ(f.phase, 0);
    EXPECT_DOUBLE_EQ(f.secondPhase, 1.8);
    EXPECT_EQ(f.breathing, 1);
    EXPECT_EQ(f.dotAOffset, -3);
    EXPECT_EQ(f.dotBOffset, -5);
    EXPECT_EQ(f.dotsBob, 0);
    EXPECT_DOUBLE_EQ(f.dotsPulse, 0.78);
  }
  const double tau = 0.4;
  const ProgressBadgeFrame f = progressBadgeFrame(95, tau, false);
  EXPECT_DOUBLE_EQ(f.phase, 2.15 * tau);
  EXPECT_DOUBLE_EQ(f.secondPhase, 1.8 - 0.76 * 2.15 * tau);
  EXPECT_DOUBLE_EQ(f.dotAOffset, -3 - 5 * std::abs(std::sin(3.1 * tau)));
  EXPECT_DOUBLE_EQ(f.dotBOffset, -5 - 7 * std::abs(std::cos(2.7 * tau)));
  EXPECT_DOUBLE_EQ(f.dotsBob, 4 * std::sin(1.8 * tau));
  EXPECT_DOUBLE_EQ(f.dotsPulse, 0.48 + 0.42 * std::abs(std::sin(2.4 * tau)));
  EXPECT_DOUBLE_EQ(f.breathing, 1 + 0.012 * std::sin(2.2 * tau));
}

TEST(LiquidWave, SurfaceLevelsAndClamping) {
  const QRectF rect(0, 0, 72, 72);
  // A flat wave (no amplitude) is a rectangle up to the level.
  EXPECT_NEAR((LiquidWaveShape{0.5, 0, 0}.path(rect).boundingRect().top()), 36, 1e-9);
  EXPECT_EQ((LiquidWaveShape{1.2, 0.7, 3}.path(rect)), (LiquidWaveShape{1, 0.7, 3}.path(rect)));
  EXPECT_EQ((LiquidWaveShape{-0.4, 0.7, 3}.path(rect)), (LiquidWaveShape{0, 0.7, 3}.path(rect)));
  // About w / 1.5 + 2 surface points.
  EXPECT_EQ((LiquidWaveShape{0.5, 0, 3}.path(rect).elementCount()), 1 + 1 + 49 + 1);

  // At level 0 only the crests above the bottom edge fill.
  QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.fillPath(LiquidWaveShape{0, 0, 3.4}.path(rect), Qt::black);
  painter.end();
  // sin peaks downwards (y grows) in the first half and upwards in the second.
  EXPECT_EQ(qAlpha(image.pixel(18, 70)), 0);
  EXPECT_GT(qAlpha(image.pixel(54, 70)), 0);
  EXPECT_EQ(qAlpha(image.pixel(54, 60)), 0);
}

TEST(VorlaneProgress, PercentTruncatesTowardZero) {
  const struct {
    double progress;
    int percent;
  } table[] = {{0.875, 87}, {0.88, 88}, {0.29, 28}, {0.57, 56}, {1.0, 100}, {1.3, 130},
               {0.999, 99}, {0.0099, 0}, {-0.25, -25}, {std::nan(""), 0}, {INFINITY, 0}};
  for (const auto& row : table) EXPECT_EQ(vorlaneProgressPercent(row.progress), row.percent) << row.progress;
}

}  // namespace

// The kept board, copied at whole pixels, gives the pixels of the board
// drawn through the painter's transform (a clip makes the cache draw that way).
TEST(MazeProgress, TheKeptBoardLandsAsDrawnThroughTheTransform) {
  const QSizeF board(537.8, 220);
  for (const double ratio : {1.0, 2.0}) {
    for (const QPointF at : {QPointF(0, 0), QPointF(11.1, 108.3), QPointF(0.5, 0.25)}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " at " << at.x() << ", " << at.y());
      auto drawn = [&](vorlane::MazeStillCache& cache, bool throughTheTransform) {
        QImage image(int(600 * ratio), int(340 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(40, 90, 160, 200));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (throughTheTransform) painter.setClipRect(QRectF(0, 0, 600, 340));
        painter.translate(at);
        cache.draw(painter, board, 22, 9, vorlane::AppSkin::forest, ratio);
        return image;
      };
      vorlane::MazeStillCache reference;
      const QImage expected = drawn(reference, true);
      vorlane::MazeStillCache kept;
      EXPECT_EQ(drawn(kept, false), expected);
      EXPECT_EQ(drawn(kept, false), expected);  // from the kept layer
    }
  }
}

// The kept route, copied at whole pixels, is the route stroked afresh (but
// for a level where the gradient's steps fall otherwise); a move by a
// fraction of a pixel draws the layer anew.
TEST(MazeProgress, TheKeptRouteIsTheRouteStrokedAfresh) {
  const QRectF local(0, 0, 537.8, 220);
  QLinearGradient gradient(local.topLeft(), local.topRight());
  gradient.setColorAt(0, QColor(40, 180, 120));
  gradient.setColorAt(1, QColor(200, 240, 220));
  const QPen pen(gradient, 0.42 * 24.44, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  vorlane::MazeStillCache kept;
  for (const double ratio : {2.0, 1.0}) {
    for (const QPointF at : {QPointF(11.1, 108.3), QPointF(11.1, 108.3), QPointF(0.5, 0.25)}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " at " << at.x() << ", " << at.y());
      auto canvas = [&] {
        QImage image(int(600 * ratio), int(340 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(40, 90, 160, 200));
        return image;
      };
      QImage expected = canvas();
      {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(at);
        painter.strokePath(vorlane::MazeSolution{22, 9}.path(local), pen);
      }
      QImage copied = canvas();
      {
        QPainter painter(&copied);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(at);
        ASSERT_TRUE(kept.drawRoute(painter, local, pen, 22, 9));
      }
      int largest = 0;
      for (int y = 0; y < expected.height(); ++y) {
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        const QRgb* c = reinterpret_cast<const QRgb*>(copied.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x)
          largest = std::max({largest, std::abs(qRed(e[x]) - qRed(c[x])), std::abs(qGreen(e[x]) - qGreen(c[x])),
                              std::abs(qBlue(e[x]) - qBlue(c[x])), std::abs(qAlpha(e[x]) - qAlpha(c[x]))});
      }
      EXPECT_LE(largest, 1);
    }
  }
}

namespace {

// The board at `progress` in a 600 × 340 view at `ratio`, over a coloured
// ground, moved by `at`; with a clip the cache draws through the painter.
QImage boardAt(vorlane::MazeStillCache* cache, double progress, double ratio, QPointF at, bool clipped = false) {
  QImage image(int(600 * ratio), int(340 * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(QColor(40, 90, 160, 200));
  QPainter painter(&image);
  if (clipped) painter.setClipRect(QRectF(0, 0, 600, 340));
  painter.translate(at);
  paintMazeBoard(painter, QSizeF(560, 220), progress, 22, 9, AppSkin::forest, cache);
  return image;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
  }
  return largest;
}

}  // namespace

// The kept revealed route, redrawn only about the stretch its tip moved
// over, is the revealed route drawn whole at that progress: creeping along a
// stretch, onto a point exactly and past it, over several turns at once,
// backwards, to the ends and beyond them, and at a new fraction of a pixel.
TEST(MazeProgress, TheKeptRevealedRouteFollowsTheTipAsAWholeRedraw) {
  const QList<QPointF> points = mazeSolutionPoints(22, 9, QRectF(0, 0, 560, 220));
  const QList<double> fractions = mazeSolutionFractions(points);
  const double onAPoint = fractions[9];
  std::vector<double> steps{0.3,      0.3001, 0.3002, onAPoint - 1e-4, onAPoint, onAPoint + 1e-4, onAPoint + 0.02,
                            0.62,     0.55,   0.5501, 1.0,             1.3,      0.0,             std::nan(""),
                            0.000001, 0.2,    fractions[20]};
  // A creep at every part of the board, the tip's piece against every edge.
  for (int k = 0; k <= 24; ++k) steps.insert(steps.end(), {k / 24.0, k / 24.0 + 3e-4});
  for (const double ratio : {2.0, 1.0}) {
    vorlane::MazeStillCache kept;
    for (const QPointF at : {QPointF(0, 108), QPointF(11.3, 7.7)}) {
      for (const double progress : steps) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio << " at " << at.x() << ", " << at.y() << " progress "
                                        << progress);
        vorlane::MazeStillCache whole;
        EXPECT_EQ(boardAt(&kept, progress, ratio, at), boardAt(&whole, progress, ratio, at));
      }
    }
    // A draw through a clip at another fraction remakes the route's layer
    // the revealed route was made from.
    boardAt(&kept, 0.4, ratio, QPointF(0.5, 0.25), true);
    vorlane::MazeStillCache whole;
    EXPECT_EQ(boardAt(&kept, 0.4, ratio, QPointF(0.5, 0.25)), boardAt(&whole, 0.4, ratio, QPointF(0.5, 0.25)));
  }
}

// Copied from its own layer, the revealed route lands within a level of the
// route drawn through its clip onto the board.
TEST(MazeProgress, TheKeptRevealedRouteIsTheRouteThroughItsClip) {
  for (const double ratio : {1.0, 2.0}) {
    for (const double progress : {0.05, 0.6, 1.0}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " progress " << progress);
      vorlane::MazeStillCache kept, through;
      const QImage copied = boardAt(&kept, progress, ratio, QPointF(0, 108));
      const QImage drawn = boardAt(&through, progress, ratio, QPointF(0, 108), true);
      EXPECT_NE(copied, boardAt(&kept, progress / 2, ratio, QPointF(0, 108)));
      EXPECT_LE(largestDifference(copied, drawn), 1);
    }
  }
}
