#include "appearance/image_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vorlane;

namespace {

QImage clearImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

int alphaSum(const QImage& image) {
  int sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
  return sum;
}

bool rowIsClear(const QImage& image, int y) {
  for (int x = 0; x < image.width(); ++x)
    if (image.pixel(x, y) != 0) return false;
  return true;
}

bool columnIsClear(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (image.pixel(x, y) != 0) return false;
  return true;
}

// Channels within one step: the two axes round in a different order.
bool nearly(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
         std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
}

}  // namespace

// A small bright square in a wide clear margin (a shadow layer's shape):
// the blur spreads it the same way along both axes, keeps its light, and
// leaves what lies beyond its reach clear; a clear picture stays clear.
TEST(ImageEffects, BlurSpreadsAShapeEvenlyIntoItsClearMargin) {
  for (BlurEdges edges : {BlurEdges::transparent, BlurEdges::clamp}) {
    SCOPED_TRACE(int(edges));
    QImage clear = clearImage(40, 30);
    EXPECT_TRUE(gaussianBlur(clear, 3, edges));
    EXPECT_EQ(alphaSum(clear), 0);

    QImage image = clearImage(61, 61);
    for (int y = 28; y <= 32; ++y)
      for (int x = 28; x <= 32; ++x) image.setPixel(x, y, qRgba(200, 100, 50, 255));
    const int before = alphaSum(image);
    ASSERT_TRUE(gaussianBlur(image, 3, edges));
    EXPECT_NEAR(alphaSum(image), before, before * 0.03);
    for (int d = 0; d <= 6; ++d) {
      SCOPED_TRACE(d);
      const QRgb right = image.pixel(30 + d, 30), left = image.pixel(30 - d, 30);
      const QRgb below = image.pixel(30, 30 + d), above = image.pixel(30, 30 - d);
      EXPECT_EQ(right, left);
      EXPECT_EQ(below, above);
      EXPECT_TRUE(nearly(right, below)) << right << " " << below;
      EXPECT_GT(qAlpha(right), 0);
    }
    EXPECT_GT(qAlpha(image.pixel(25, 25)), 0);  // corners fill in too
    // The three passes for a radius of 3 reach 7 pixels beyond the square.
    for (int i : {0, 10, 20, 40, 50, 60}) {
      EXPECT_TRUE(rowIsClear(image, i)) << i;
      EXPECT_TRUE(columnIsClear(image, i)) << i;
    }
  }
}
