#include "appearance/image_effects.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// The blur as its definition reads, slowly: three box passes whose widths
// approximate the Gaussian, each rounding (sum + r) / (2r + 1), first along
// the rows, then down the columns; beyond the picture, clear or the edge
// pixel repeated.
QImage referenceBlur(const QImage& source, double sigma, BlurEdges edges) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[i] = ((i < m ? lower : lower + 2) - 1) / 2;
  QImage image = source.copy();
  auto blurLine = [&](std::vector<std::array<int, 4>>& line) {
    const int n = int(line.size());
    for (int r : radii) {
      if (r <= 0) continue;
      std::vector<std::array<int, 4>> out(line.size());
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int j = i - r; j <= i + r; ++j) {
            if (j >= 0 && j < n) sum += line[std::size_t(j)][std::size_t(c)];
            else if (edges == BlurEdges::clamp) sum += line[std::size_t(j < 0 ? 0 : n - 1)][std::size_t(c)];
          }
          out[std::size_t(i)][std::size_t(c)] = (sum + r) / (2 * r + 1);
        }
      }
      line = out;
    }
  };
  auto channels = [](QRgb p) { return std::array<int, 4>{qAlpha(p), qRed(p), qGreen(p), qBlue(p)}; };
  auto pixel = [](const std::array<int, 4>& v) { return qRgba(v[1], v[2], v[3], v[0]); };
  for (int y = 0; y < image.height(); ++y) {
    std::vector<std::array<int, 4>> line;
    for (int x = 0; x < image.width(); ++x) line.push_back(channels(image.pixel(x, y)));
    blurLine(line);
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, pixel(line[std::size_t(x)]));
  }
  for (int x = 0; x < image.width(); ++x) {
    std::vector<std::array<int, 4>> line;
    for (int y = 0; y < image.height(); ++y) line.push_back(channels(image.pixel(x, y)));
    blurLine(line);
    for (int y = 0; y < image.height(); ++y) image.setPixel(x, y, pixel(line[std::size_t(y)]));
  }
  return image;
}

// Flat shapes (the long runs of one colour a blur skips over), touching the
// edges, on a clear or a coloured ground, with a few pixels of noise.
QImage flatShapes(QSize size, bool ground, int seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(ground ? QColor(40, 90, 160) : QColor(Qt::transparent));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 120, 60, 200));
  p.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.3, size.width() * 0.7, size.height()));
  p.fillRect(QRect(size.width() / 2, 0, size.width(), size.height() / 3), QColor(250, 250, 250));
  p.end();
  QRandomGenerator random{quint32(seed)};
  for (int i = 0; i < 6; ++i) image.setPixel(random.bounded(size.width()), random.bounded(size.height()), qRgba(9, 8, 7, 10));
  return image;
}

QImage noise(QSize size, int seed) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QRandomGenerator random{quint32(seed)};
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int a = int(random.bounded(256));
      image.setPixel(x, y, qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)), int(random.bounded(a + 1)), a));
    }
  return image;
}

}  // namespace

// The fast blur is its definition pixel for pixel, whatever the picture:
// flat shapes with long runs, noise, one pixel wide.
TEST(ImageEffects, BlurIsItsThreeBoxPassesExactly) {
  int seed = 1;
  for (QSize size : {QSize(97, 61), QSize(1, 40), QSize(40, 1), QSize(150, 9)}) {
    for (double sigma : {0.6, 1.0, 2.5, 4.0, 6.0}) {
      for (BlurEdges edges : {BlurEdges::transparent, BlurEdges::clamp}) {
        for (int kind = 0; kind < 3; ++kind) {
          SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " sigma " << sigma << " edges "
                                          << int(edges) << " kind " << kind);
          const QImage source = kind == 2 ? noise(size, seed++) : flatShapes(size, kind == 1, seed++);
          QImage blurred = source;
          ASSERT_TRUE(gaussianBlur(blurred, sigma, edges));
          EXPECT_EQ(blurred, referenceBlur(source, sigma, edges));
        }
      }
    }
  }
}

// Cutting a piece out of the blurred picture and asking for just that piece
// give the same pixels, where the shortcut applies (the downscaled copy a
// power of two smaller) and where it does not.
TEST(ImageEffects, APieceOfTheBlurIsThatPieceOfTheWholeBlur) {
  const QImage source = flatShapes(QSize(544, 204), false, 5);
  for (double radius : {0.0, 4.0, 12.0, 24.0, 13.7, 40.0}) {
    for (QRect keep : {QRect(0, 0, 544, 204), QRect(72, 72, 400, 60), QRect(0, 150, 100, 54), QRect(500, 1, 44, 7)}) {
      for (BlurEdges edges : {BlurEdges::transparent, BlurEdges::clamp}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius << " keep " << keep.x() << "," << keep.y() << " edges "
                                        << int(edges));
        QImage whole = source;
        ASSERT_TRUE(gaussianBlur(whole, radius, edges));
        EXPECT_EQ(gaussianBlurred(source, radius, edges, keep), whole.copy(keep));
      }
    }
  }
  EXPECT_TRUE(gaussianBlurred(source, 24, BlurEdges::clamp, QRect()).isNull());
}

// Colour steps work on straight colours, clamp after every step and round
// once at the end; clear pixels stay clear.
TEST(ImageEffects, ColourStepsFollowTheirMatrixOnStraightColours) {
  const std::vector<ColorMatrix> steps{ColorMatrix::saturation(0.62), ColorMatrix::contrast(1.28),
                                       ColorMatrix::multiply(0.96, 0.68, 0.78), ColorMatrix::brightness(-0.12),
                                       ColorMatrix::hueRotation(20)};
  QImage image = noise(QSize(64, 48), 11);
  for (int x = 0; x < 64; ++x) image.setPixel(x, 0, x % 2 ? qRgba(255, 255, 255, 255) : 0u);
  QImage expected = image.copy();
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb p = expected.pixel(x, y);
      const int alpha = qAlpha(p);
      if (alpha == 0) continue;
      float v[4] = {qRed(p) / float(alpha), qGreen(p) / float(alpha), qBlue(p) / float(alpha), alpha / 255.0f};
      for (const ColorMatrix& step : steps) {
        float o[4];
        for (int r = 0; r < 4; ++r) {
          const float* m = &step.m[std::size_t(r) * 5];
          o[r] = std::clamp(m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3] * v[3] + m[4], 0.0f, 1.0f);
        }
        std::copy_n(o, 4, v);
      }
      const float a = v[3];
      expected.setPixel(x, y, qRgba(int(std::lround(v[0] * a * 255)), int(std::lround(v[1] * a * 255)),
                                    int(std::lround(v[2] * a * 255)), int(std::lround(a * 255))));
    }
  }
  applyColorSteps(image, steps);
  EXPECT_EQ(image, expected);
}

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
