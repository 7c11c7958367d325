/*
 * These tests check the numbers and pixels of the backdrop without a window. The geometry tests
 * ask for single grain dots, fibres and ridge paths, the layer tests read the values each layer
 * picks from its dark, business and reduced-blur flags, and the last two render whole images and
 * count the renders a cache makes. Where dark and business are both set, dark wins.
 */
#include "appearance/backdrop_layers.h"
#include "appearance/matte_gradient_background.h"
#include "appearance/resource_image.h"
#include "appearance/skin_palette.h"

#include <QPainterPath>

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// The width and height are scaled by different factors, 0.8 and 0.6, so mixing up the two axes
// gives a wrong position. The area is 1277.6 by 960.6.
constexpr QSizeF area(1597 * 0.8, 1601 * 0.6);

// Positions are products and quotients of doubles, so they are compared with a tiny tolerance and
// not for exact equality.
void expectNear(QPointF actual, QPointF expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// Positions are fractions of the area, so the pattern stretches with it. Dot 0 lands at (37 × 0.8,
// 101 × 0.6) = (29.6, 60.6) and dot 1 at (458 × 0.8, 834 × 0.6) = (366.4, 500.4).
TEST(Grain, DotsFollowTheModularSequence) {
  const double w = area.width(), h = area.height();
  for (bool business : {false, true}) {
    const auto dot0 = MatteGradientBackground::grainDot(0, area, false, business);
    expectNear(dot0.origin, {37 * w / 1597, 101 * h / 1601});
    EXPECT_EQ(dot0.diameter, 1.05);
    EXPECT_EQ(dot0.color, at(Qt::white, 0.045));
    const auto dot1 = MatteGradientBackground::grainDot(1, area, false, business);
    expectNear(dot1.origin, {458 * w / 1597, 834 * h / 1601});
    EXPECT_EQ(dot1.diameter, 0.58);
    // The business flag changes only the colour of the tinted dot here; dot 0 stays white either
    // way, and both positions and diameters are the same.
    const QColor dotColour = business ? QColor::fromRgbF(0.22f, 0.24f, 0.28f) : QColor::fromRgbF(0.01f, 0.055f, 0.04f);
    EXPECT_EQ(dot1.color, at(dotColour, 0.045));
  }
  // The third argument raises the opacity from 0.045 to 0.055. The expected value goes through a
  // QColor as well, so both sides are rounded in the same way.
  EXPECT_EQ(MatteGradientBackground::grainDot(1, area, true, false).color.alphaF(), at(Qt::white, 0.055).alphaF());
  EXPECT_EQ(MatteGradientBackground::grainDot(11, area, true, false).diameter, 1.05);
}

TEST(InkWash, FibresAndRidges) {
  const double w = area.width(), h = area.height();
  // Fibre 0 starts at the left edge, 31 × 960.6 / 991 ≈ 30.05 down. Its end is checked relative to
  // its start, so the length and slant stay fixed while the start scales with the area.
  const auto f0 = InkWashBackgroundTexture::fibre(0, area);
  expectNear(f0.start, {0, 31 * h / 991});
  expectNear(f0.end, f0.start + QPointF(1, -0.35));
  EXPECT_EQ(f0.width, 0.8);
  const auto f1 = InkWashBackgroundTexture::fibre(1, area);
  expectNear(f1.start, {73 * w / 997, 182 * h / 991});
  expectNear(f1.end, f1.start + QPointF(4, 0));
  EXPECT_EQ(f1.width, 0.42);

  // Nine heights as fractions of the area's height, spread evenly over its width; they bound eight
  // curves, each 1277.6 / 8 = 159.7 wide.
  const std::array<double, 9> far{0.66, 0.58, 0.61, 0.47, 0.55, 0.43, 0.51, 0.46, 0.59};
  const QPainterPath path = InkWashBackgroundTexture::ridgePath(far, area);
  // Move, eight curves of three elements each, two lines and the closing line.
  ASSERT_EQ(path.elementCount(), 1 + 8 * 3 + 2 + 1);
  // Element 0 is the move, and each curve then takes two control points and an end point: element
  // 3 ends the first curve and element 24 the eighth. The first control point lies 0.38 of a step
  // along at the starting height, here x = 60.686. Elements 25 and 26 run down to the two bottom
  // corners so the ridge can be filled.
  expectNear(path.elementAt(0), {0, 0.66 * h});
  expectNear(path.elementAt(3), {w / 8, 0.58 * h});
  expectNear(path.elementAt(1), {0.38 * w / 8, 0.66 * h});
  expectNear(path.elementAt(24), {w, 0.59 * h});
  expectNear(path.elementAt(25), {w, h});
  expectNear(path.elementAt(26), {0, h});
  // Without heights there is no ridge, and the result is an empty path.
  EXPECT_TRUE(InkWashBackgroundTexture::ridgePath({}, area).isEmpty());
}

TEST(BackdropLayers, BusinessShowsOnlyTheFirstGlowAndNoWorkbenchFigure) {
  // The flags are dark, then business. Business hides the second and third glow through zero alpha
  // but keeps all three entries, so their blur and offset can still be read.
  const auto business = TopChromaticGlowLayer{false, true}.ellipses();
  EXPECT_EQ(business[0].fill, QColor::fromRgbF(0.58f, 0.58f, 0.58f, 0.025f));
  EXPECT_EQ(business[1].fill.alpha(), 0);
  EXPECT_EQ(business[2].fill.alpha(), 0);
  EXPECT_EQ(business[0].blur, 92);
  EXPECT_EQ(business[2].offset, QPointF(0.06, -0.2));
  const auto forest = TopChromaticGlowLayer{true, true}.ellipses();  // forest decides first
  EXPECT_EQ(forest[0].fill, at(Color::forestGreen(), 0.2));
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((SoftWorkbenchFigureLayer{false, true}.opacity()), 0);
  EXPECT_EQ((SoftWorkbenchFigureLayer{false, false}.opacity()), 0.135);
  EXPECT_EQ((SoftWorkbenchFigureLayer{true, false}.saturation()), 0.3);

  // The third flag asks for reduced blur. Business turns the hue of the glow further than that of
  // the figure, 20 against 14, and the light skin leaves the glow unturned.
  const DreamBubbleFigureLayer bubble{false, true, false};
  EXPECT_EQ(bubble.glow().hueRotation, 20);
  EXPECT_EQ(bubble.figure().hueRotation, 14);
  EXPECT_EQ(bubble.glow().multiply, QColor::fromRgbF(0.72f, 0.76f, 0.84f));
  EXPECT_EQ((DreamBubbleFigureLayer{false, false, false}.glow().hueRotation), 0);
  EXPECT_EQ((DreamBubbleFigureLayer{true, false, false}.figure().brightness), -0.06);
}

TEST(BackdropLayers, ReducedBlurChangesOnlyTheTwoBubbleRadii) {
  // Expected blur radii for one skin, each normal value followed by its reduced one.
  struct Row {
    bool dark, business;
    double glow, glowReduced, figure, figureReduced;
  };
  for (const Row& row : {Row{true, false, 24, 17, 4.0, 2.4}, Row{false, true, 34, 24, 7.0, 4.5},
                         Row{false, false, 21, 15, 3.2, 2.0}}) {
    const DreamBubbleFigureLayer normal{row.dark, row.business, false};
    const DreamBubbleFigureLayer reduced{row.dark, row.business, true};
    EXPECT_EQ(normal.glow().blur, row.glow);
    EXPECT_EQ(reduced.glow().blur, row.glowReduced);
    EXPECT_EQ(normal.figure().blur, row.figure);
    EXPECT_EQ(reduced.figure().blur, row.figureReduced);
    // Glow is paired with glow and figure with figure. The loop takes the pairs by value, as
    // copies of its own.
    for (auto copy : {std::pair{normal.glow(), reduced.glow()}, std::pair{normal.figure(), reduced.figure()}}) {
      copy.second.blur = copy.first.blur;
      EXPECT_EQ(copy.first.opacity, copy.second.opacity);
      EXPECT_EQ(copy.first.contrast, copy.second.contrast);
      EXPECT_EQ(copy.first.multiply, copy.second.multiply);
      EXPECT_EQ(copy.first.offset, copy.second.offset);
      EXPECT_EQ(copy.first.hueRotation, copy.second.hueRotation);
      EXPECT_EQ(copy.first.brightness, copy.second.brightness);
    }
  }
}

TEST(MatteBackdrop, RendersOpaqueAndTheSameEveryTimeWithoutPictures) {
  ResourceImages::setSharedDirectoryForTesting(QString());
  for (BackdropFlags flags : {BackdropFlags{true, false}, BackdropFlags{false, true}, BackdropFlags{false, false}}) {
    // Two renders with equal input must match pixel for pixel, so nothing random or left over from
    // the first may enter the second.
    const QImage first = MatteGradientBackground::render(QSizeF(320, 200), 1, flags);
    const QImage second = MatteGradientBackground::render(QSizeF(320, 200), 1, flags);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(320, 200));
    EXPECT_FALSE(first.hasAlphaChannel());
    EXPECT_EQ(first, second);
  }
  // Business: near-white at the top, grey towards the bottom.
  const QImage business = MatteGradientBackground::render(QSizeF(320, 200), 1, {false, true});
  // Lightness runs from 0 to 255. The samples lie 5 pixels in from the left, near the top and near
  // the bottom of the 200 pixel height.
  EXPECT_GT(business.pixelColor(5, 5).lightness(), 235);
  EXPECT_LT(business.pixelColor(5, 195).lightness(), business.pixelColor(5, 5).lightness());
  const QImage forest = MatteGradientBackground::render(QSizeF(320, 200), 1, {true, false});
  EXPECT_LT(forest.pixelColor(5, 5).lightness(), 60);
  // The second argument scales the pixel size: 320 × 200 points at 2 give 640 × 400 pixels.
  EXPECT_EQ(MatteGradientBackground::render(QSizeF(320, 200), 2, {true, false}).size(), QSize(640, 400));
}

TEST(MatteBackdrop, CacheKeepsTheLastFewRenders) {
  MatteBackdropCache cache;
  const QImage a = cache.image(QSize(64, 40), 1, {false, true});
  // Equal cacheKey values mean both images share the same data, so the second call was answered
  // without a render.
  EXPECT_EQ(cache.image(QSize(64, 40), 1, {false, true}).cacheKey(), a.cacheKey());
  EXPECT_EQ(cache.renders(), 1);
  // The third flag, the dark flag and the scale each make a new key, so these three calls bring
  // the count from 1 to 4.
  cache.image(QSize(64, 40), 1, {false, true, true});
  cache.image(QSize(64, 40), 1, {true, false});
  cache.image(QSize(64, 40), 2, {true, false});
  EXPECT_EQ(cache.renders(), 4);
  cache.image(QSize(64, 40), 1, {false, true});  // still held (used most recently of the four)
  EXPECT_EQ(cache.renders(), 4);
  // A width one pixel larger is a fifth key and pushes out the least recently used entry. The hit
  // just above made the first image recent, so the reduced-blur one goes and must be rendered
  // again: 4 + 1 + 1 = 6. If entries left in order of arrival, the count would stop at 5.
  cache.image(QSize(65, 40), 1, {false, true});
  cache.image(QSize(64, 40), 1, {false, true, true});  // the oldest went
  EXPECT_EQ(cache.renders(), 6);
}

}  // namespace
