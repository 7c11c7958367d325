#include "appearance/continuous_corners.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlane;

namespace {

// Distance from the corner at which the path crosses the corner's diagonal.
double diagonalInset(const QPainterPath& path, QPointF corner, QPointF inward) {
  double lo = 0, hi = 50;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (path.contains(corner + inward * mid) ? hi : lo) = mid;
  }
  return lo * std::sqrt(2.0);
}

}  // namespace

TEST(ContinuousRoundedRect, FillsItsRectangleAndBendsLikeACircleAtTheDiagonal) {
  const QRectF rect(10, 20, 200, 80);
  const QPainterPath path = continuousRoundedRect(rect, 16);
  EXPECT_NEAR(path.boundingRect().left(), rect.left(), 1e-6);
  EXPECT_NEAR(path.boundingRect().right(), rect.right(), 1e-6);
  EXPECT_NEAR(path.boundingRect().top(), rect.top(), 1e-6);
  EXPECT_NEAR(path.boundingRect().bottom(), rect.bottom(), 1e-6);
  EXPECT_TRUE(path.contains(rect.center()));
  EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(1, 1)));
  // Each corner crosses its diagonal as far in as a circle's (0.293 r) would.
  const struct {
    QPointF corner, inward;
  } corners[] = {{rect.topLeft(), {1, 1}},
                 {rect.topRight(), {-1, 1}},
                 {rect.bottomRight(), {-1, -1}},
                 {rect.bottomLeft(), {1, -1}}};
  for (const auto& c : corners) EXPECT_NEAR(diagonalInset(path, c.corner, c.inward), 16 * (std::sqrt(2.0) - 1), 0.5);
  // Unlike a circular arc, the bend starts further along the edge than r.
  EXPECT_FALSE(path.contains(QPointF(rect.left() + 17, rect.top() + 0.05)));
  EXPECT_TRUE(path.contains(QPointF(rect.left() + 30, rect.top() + 0.05)));
}

TEST(ContinuousRoundedRect, DegenerateRadiiAndRectangles) {
  EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 10), 4).isEmpty());
  QPainterPath plain;
  plain.addRect(QRectF(0, 0, 40, 20));
  EXPECT_EQ(continuousRoundedRect(QRectF(0, 0, 40, 20), 0), plain);
  EXPECT_EQ(continuousRoundedRect(QRectF(0, 0, 40, 20), -3), plain);
  // An oversized radius is a capsule: the ends are round, the middle straight.
  const QPainterPath capsule = continuousRoundedRect(QRectF(0, 0, 100, 32), 1000);
  EXPECT_NEAR(capsule.boundingRect().height(), 32, 1e-6);
  EXPECT_TRUE(capsule.contains(QPointF(50, 0.05)));
  EXPECT_TRUE(capsule.contains(QPointF(0.05, 16)));
  EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
}
