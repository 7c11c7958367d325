/*
 * These tests check how a glow is turned into a cached image: a layer size is rounded to whole
 * points, the blobs are drawn at two pixels per point and blurred, and the result is kept under
 * its size, blobs and blur. The cache is shared across tests, so they compare its growth or use a
 * key of their own. The blur step can be replaced by a test function, which the fixture removes
 * again after each test.
 */
#include "appearance/baked_glow.h"

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

class BakedGlowTest : public ::testing::Test {
 protected:
  // The replaced blur would otherwise stay in force for later tests, and it may refer to local
  // variables of the test that set it.
  void TearDown() override { setBakedGlowBlurForTesting({}); }
};

// Place and radius vary from test to test; the colour is the same for all, so a pixel test can
// name it.
BakedGlow::Blob blob(double x, double y, double radius) { return {x, y, radius, 1, 0.2, 0.4}; }

TEST_F(BakedGlowTest, LayerSizesRoundToWholePoints) {
  // A side that rounds to zero or is negative gives no size at all, so callers must look before
  // using the value: 0.4 rounds to 0 and is refused, while 0.5 below rounds to 1.
  EXPECT_FALSE(bakedGlowPixelSize(QSizeF(0, 40)).has_value());
  EXPECT_FALSE(bakedGlowPixelSize(QSizeF(0.4, 40)).has_value());
  EXPECT_FALSE(bakedGlowPixelSize(QSizeF(40, -3)).has_value());
  EXPECT_EQ(bakedGlowPixelSize(QSizeF(200.4, 30)), QSize(200, 30));
  EXPECT_EQ(bakedGlowPixelSize(QSizeF(199.6, 30)), QSize(200, 30));
  EXPECT_EQ(bakedGlowPixelSize(QSizeF(0.5, 1.5)), QSize(1, 2));  // halves away from zero

  const std::vector blobs{blob(0.3, 0.5, 0.4)};
  const int before = int(bakedGlowImageCache().size());
  // Both widths round to 200, so the two requests have the same key and the second gets the first
  // one's image. Without the rounding, a layer resized by fractions would add an image for each
  // step.
  const QImage a = bakedGlowImage(blobs, *bakedGlowPixelSize(QSizeF(200.4, 30)), 6);
  const QImage b = bakedGlowImage(blobs, *bakedGlowPixelSize(QSizeF(199.6, 30)), 6);
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_EQ(int(bakedGlowImageCache().size()), before + 1);
  EXPECT_EQ(a.size(), QSize(400, 60));
  EXPECT_EQ(a.devicePixelRatio(), 2);
}

TEST_F(BakedGlowTest, BlobsSitOnTheEdgesAndKeepHardEdgesWithoutBlur) {
  // 100 × 40 points: 200 × 80 pixels.
  const QImage top = bakedGlowImage({blob(0.5, 0, 0.25)}, QSize(100, 40), 0);
  // The radius is a fraction of the layer's height, so 0.25 × 80 = 20 pixels around a centre on
  // the top edge at (100, 0). Row 18 is inside and row 22 outside.
  ASSERT_EQ(top.size(), QSize(200, 80));
  EXPECT_EQ(top.pixelColor(100, 0).alpha(), 255);
  EXPECT_EQ(top.pixelColor(100, 18).alpha(), 255);
  EXPECT_EQ(top.pixelColor(100, 22).alpha(), 0);
  EXPECT_EQ(top.pixelColor(100, 0), QColor::fromRgbF(1, 0.2f, 0.4f).toRgb());
  const QImage bottom = bakedGlowImage({blob(0.5, 1, 0.25)}, QSize(100, 40), 0);
  // The same circle around the bottom edge at y = 80 reaches up to row 60, so row 57 is clear.
  EXPECT_EQ(bottom.pixelColor(100, 79).alpha(), 255);
  EXPECT_EQ(bottom.pixelColor(100, 57).alpha(), 0);
  // Radius 0.5: as wide as the layer is tall.
  const QImage full = bakedGlowImage({blob(0.5, 0.5, 0.5)}, QSize(100, 40), 0);
  EXPECT_EQ(full.pixelColor(100, 1).alpha(), 255);
  EXPECT_EQ(full.pixelColor(100, 78).alpha(), 255);
  // Here the radius is 0.5 × 80 = 40 pixels. Across the middle row the edge lies at 60 and 140, so
  // 62 is lit while 58 and 142 are clear.
  EXPECT_EQ(full.pixelColor(100 - 38, 40).alpha(), 255);
  EXPECT_EQ(full.pixelColor(100 - 42, 40).alpha(), 0);
  EXPECT_EQ(full.pixelColor(100 + 42, 40).alpha(), 0);
}

TEST_F(BakedGlowTest, BlurSoftensAndClampedEdgesKeepTheBordersLit) {
  // A blob covering the whole layer stays fully lit at the borders (the
  // clamped padding), while a small one fades.
  const QImage covering = bakedGlowImage({blob(0.5, 0.5, 3)}, QSize(60, 20), 8);
  // The radius is 3 × 40 = 120 pixels, and the farthest corner lies only about 63 from the centre
  // (60, 20). Blurring against clear padding would dim these corners.
  EXPECT_EQ(covering.pixelColor(0, 0).alpha(), 255);
  EXPECT_EQ(covering.pixelColor(119, 39).alpha(), 255);
  // The radius is 0.3 × 40 = 12 pixels, small enough for the blur to thin out even the centre.
  const QImage soft = bakedGlowImage({blob(0.5, 0.5, 0.3)}, QSize(60, 20), 8);
  const int centre = soft.pixelColor(60, 20).alpha();
  EXPECT_GT(centre, 0);
  EXPECT_LT(centre, 255);
  EXPECT_GT(soft.pixelColor(60 + 20, 20).alpha(), 0);  // glows past the hard edge at 12 px
}

TEST_F(BakedGlowTest, AFailedBlurCachesTheEmptyPicture) {
  int calls = 0;
  setBakedGlowBlurForTesting([&calls](QImage&, double) {
    ++calls;
    return false;
  });
  // This blob, size and blur are not used by the tests above. With a key already cached, the blur
  // would not run at all.
  const std::vector blobs{blob(0.2, 0.7, 0.9)};
  const QImage failed = bakedGlowImage(blobs, QSize(31, 17), 4);
  EXPECT_EQ(failed.size(), QSize(62, 34));
  for (int y = 0; y < failed.height(); ++y)
    for (int x = 0; x < failed.width(); ++x) ASSERT_EQ(failed.pixelColor(x, y).alpha(), 0);
  // With the normal blur back, a second try could succeed. The same image must come back all the
  // same: a failure is remembered and not retried.
  setBakedGlowBlurForTesting({});
  EXPECT_EQ(bakedGlowImage(blobs, QSize(31, 17), 4).cacheKey(), failed.cacheKey());
  EXPECT_EQ(calls, 1);
}

TEST(BakedGlowKey, EqualityCoversEveryField) {
  // The key differs by size, blur, number of blobs and the fields of a blob. Two equal blobs are
  // not folded into one, since they make a longer list than one.
  const BakedGlow base{QSize(10, 4), {blob(0.1, 0.2, 0.3)}, 2};
  EXPECT_EQ(base, (BakedGlow{QSize(10, 4), {blob(0.1, 0.2, 0.3)}, 2}));
  // Equal keys must have equal hashes, or a hash lookup could miss an entry that is there.
  EXPECT_EQ(qHash(base), qHash(BakedGlow{QSize(10, 4), {blob(0.1, 0.2, 0.3)}, 2}));
  EXPECT_NE(base, (BakedGlow{QSize(10, 5), {blob(0.1, 0.2, 0.3)}, 2}));
  EXPECT_NE(base, (BakedGlow{QSize(10, 4), {blob(0.1, 0.2, 0.3)}, 3}));
  EXPECT_NE(base, (BakedGlow{QSize(10, 4), {blob(0.1, 0.2, 0.3), blob(0.1, 0.2, 0.3)}, 2}));
  BakedGlow::Blob other = blob(0.1, 0.2, 0.3);
  other.blue = 0.5;
  EXPECT_NE(base, (BakedGlow{QSize(10, 4), {other}, 2}));
}

}  // namespace
