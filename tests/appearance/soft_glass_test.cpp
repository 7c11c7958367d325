/*
 * Covers the glass surfaces from their description to their pixels. A look function turns a skin
 * and a flag into plain data (layers, shadows and an outline), and most tests compare that data
 * directly, often by removing the layers a flag may change and requiring the rest to be equal. The
 * last test renders looks into images and counts how often the cache has to do so. The grain is
 * tested apart, first as a list of dots and then as pixels drawn in two ways.
 */
#include "appearance/frost_grain.h"
#include "appearance/skin_palette.h"
#include "appearance/soft_glass_look.h"
#include "appearance/soft_glass_surface.h"
#include "support/gui_application.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlane;

namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double a) { return rgb(1, 1, 1, a); }

using Kind = GlassLayer::Kind;

// The look without its first layer, to compare what a flag must not touch.
SoftGlassSurfaceLook withoutLayer(SoftGlassSurfaceLook look, std::size_t index) {
  // The look is taken by value, so the caller's copy stays whole. The index must be below the
  // number of layers. Removing index 0 twice drops the first two layers, since the second moves
  // up.
  look.layers.erase(look.layers.begin() + std::ptrdiff_t(index));
  return look;
}

// Gives the nth layer of that kind, counted from 0, or null if there are too few. The pointer
// leads into the given look and is good only as long as that look lives.
const GlassLayer* findLayer(const SoftGlassSurfaceLook& look, Kind kind, std::size_t nth = 0) {
  for (const GlassLayer& layer : look.layers)
    if (layer.kind == kind && nth-- == 0) return &layer;
  return nullptr;
}

std::size_t count(const SoftGlassSurfaceLook& look, Kind kind) {
  return std::size_t(std::count_if(look.layers.begin(), look.layers.end(),
                                   [&](const GlassLayer& layer) { return layer.kind == kind; }));
}

}  // namespace

TEST(FrostGrain, DotsFollowTheModularSequences) {
  const QSizeF size(400, 300);
  const auto dots = frostGrainDots(size, AppSkin::business);
  const QColor dark = rgb(0.2, 0.23, 0.28, 0.075);
  struct Row {
    int i;
    QRectF ellipse;
    QColor color;
  };
  // The places fit x = (29 + 397 * i) mod 997 and y = (71 + 613 * i) mod 991, scaled to the area.
  // For dot 1 that is 426 and 684. For dot 899, the last one, the remainders have wrapped many
  // times and come to 6 and 162.
  const Row rows[] = {
      {0, QRectF(29.0 / 997 * 400, 71.0 / 991 * 300, 1.1, 0.92), white(0.11)},
      {1, QRectF(426.0 / 997 * 400, 684.0 / 991 * 300, 0.58, 0.52), dark},
      {3, QRectF(double((29 + 397 * 3) % 997) / 997 * 400, double((71 + 613 * 3) % 991) / 991 * 300, 0.58, 0.52),
       white(0.11)},
      {899, QRectF(6.0 / 997 * 400, 162.0 / 991 * 300, 0.58, 0.52), dark},
  };
  for (const Row& row : rows) {
    const FrostGrainDot& dot = dots[std::size_t(row.i)];
    // Allows a few units in the last place, as the order of multiplying and dividing may differ
    // from the row's.
    EXPECT_DOUBLE_EQ(dot.ellipse.x(), row.ellipse.x()) << row.i;
    EXPECT_DOUBLE_EQ(dot.ellipse.y(), row.ellipse.y()) << row.i;
    EXPECT_EQ(dot.ellipse.size(), row.ellipse.size()) << row.i;
    EXPECT_EQ(dot.color, row.color) << row.i;
  }
  // Width and height vary on their own: dot 7 is only tall, dot 9 only wide, and dots 0 and 63 are
  // both.
  EXPECT_EQ(dots[7].ellipse.size(), QSizeF(0.58, 0.92));
  EXPECT_EQ(dots[9].ellipse.size(), QSizeF(1.1, 0.52));
  EXPECT_EQ(dots[63].ellipse.size(), QSizeF(1.1, 0.92));
  EXPECT_EQ(dots.size(), 900u);

  // The other skins share the green-grey dot; the pattern never changes.
  EXPECT_EQ(frostGrainDots(size, AppSkin::forest)[1].color, rgb(0.12, 0.15, 0.06, 0.075));
  EXPECT_EQ(frostGrainDots(size, AppSkin::mint)[1].color, rgb(0.12, 0.15, 0.06, 0.075));
  // A second call gives an equal list, so nothing in the pattern is random.
  EXPECT_EQ(frostGrainDots(size, AppSkin::business), dots);

  // In an area of 997 by 991 the scaling cancels out and each place is the bare remainder, a whole
  // number.
  for (const FrostGrainDot& dot : frostGrainDots(QSizeF(997, 991), AppSkin::forest)) {
    EXPECT_EQ(dot.ellipse.x(), std::floor(dot.ellipse.x()));
    EXPECT_EQ(dot.ellipse.y(), std::floor(dot.ellipse.y()));
  }
}

// Laid straight into the pixels, the grain gives what filling its paths
// gives, pixel for pixel: over clear, half-clear and opaque ground, light and
// dark (both sides of the overlay's turn), at whole and fractional places and
// pixel ratios, under an outer opacity, measured and from the kept coverage.
TEST(FrostGrain, LaidIntoThePixelsAsThePathsFillThem) {
  test::ensureGuiApplication();
  struct Case {
    // Device pixels per logical unit; the rectangle below is in logical units.
    double ratio;
    QRectF rect;
    double opacity;
    // The painter's own opacity, on top of the grain's.
    double outer;
    AppSkin skin;
  };
  const Case cases[] = {
      {1, QRectF(94, 94, 300, 200), 0.38, 1, AppSkin::business},
      {2, QRectF(94, 94, 300, 200), 0.38, 1, AppSkin::business},
      {1.5, QRectF(10.3, 7.6, 296.5, 196.25), 1, 1, AppSkin::forest},
      {2, QRectF(0.25, 0.5, 120, 80), 0.24, 0.7, AppSkin::mint},
      {1, QRectF(-20, -10, 200, 120), 0.2, 1, AppSkin::forest},  // partly off the image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " at " << c.rect.x() << ", " << c.rect.y());
    // Builds a new ground for each drawing, so all of them start from the same pixels.
    auto ground = [&] {
      // The image is sized in device pixels: at ratio 1.5 it is 630 by 480, while the painter
      // still works in 420 by 320.
      QImage image(int(420 * c.ratio), int(320 * c.ratio), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.ratio);
      // A new QImage holds undefined data, so it has to be cleared before anything is blended onto
      // it.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      QLinearGradient across(0, 0, 420, 0);
      across.setColorAt(0, QColor(255, 255, 255, 0));
      across.setColorAt(0.3, QColor(20, 40, 60, 120));
      across.setColorAt(0.6, QColor(230, 235, 240, 255));
      across.setColorAt(1, QColor(10, 20, 10, 255));
      painter.fillRect(QRectF(0, 0, 420, 320), across);
      return image;
    };
    // Takes the drawing function as a pointer, so both ways run with the same hints, opacity and
    // clip.
    auto drawn = [&](void (*draw)(QPainter&, const QRectF&, AppSkin, double)) {
      QImage image = ground();
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setOpacity(c.outer);
      painter.setClipRect(QRectF(0, 0, 50, 50));  // replaced by the grain's own
      draw(painter, c.rect, c.skin, c.opacity);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      // A painter state left changed by one way of drawing and not by the other would alter this
      // square and fail the comparison.
      painter.fillRect(QRectF(0, 0, 4, 4), Qt::red);  // the painter goes on as it was
      return image;
    };
    const QImage expected = drawn(drawFrostGrainPaths);
    ASSERT_NE(expected, ground());
    // A size's first grain fills the paths, the second measures their
    // coverage, the third lays the kept one.
    EXPECT_EQ(drawn(drawFrostGrain), expected);
    EXPECT_EQ(drawn(drawFrostGrain), expected);
    EXPECT_EQ(drawn(drawFrostGrain), expected);
  }
}

TEST(WorkspaceSoftGlass, ForestIgnoresTheFlagExceptForItsFirstLayer) {
  const SoftGlassSurfaceLook plain = workspaceSoftGlassLook(AppSkin::forest, false);
  const SoftGlassSurfaceLook reduced = workspaceSoftGlassLook(AppSkin::forest, true);
  ASSERT_EQ(plain.layers.size(), 4u);
  EXPECT_EQ(plain.layers[0].colors, std::vector{at(Color::forestDeep2(), 0.86)});
  // The flag makes the base opaque; without it the same colour has an alpha of 0.86.
  EXPECT_EQ(reduced.layers[0].colors, std::vector{Color::forestDeep2()});
  // With the first layer gone the whole looks must match, shadows and outline included.
  EXPECT_EQ(withoutLayer(plain, 0), withoutLayer(reduced, 0));
  EXPECT_EQ(count(plain, Kind::glow), 0u);
  EXPECT_EQ(findLayer(plain, Kind::grain)->opacity, 0.2);
  ASSERT_EQ(plain.shadows.size(), 1u);
  EXPECT_EQ(plain.shadows[0], (ButtonShadow{rgb(0, 0, 0, 0.3), 22, QPointF(0, 10)}));
  EXPECT_FALSE(plain.outline.has_value());
}

TEST(WorkspaceSoftGlass, GlassFlagChangesOnlyBaseAndSheen) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::mint)}) {
    const SoftGlassSurfaceLook plain = workspaceSoftGlassLook(skin, false);
    const SoftGlassSurfaceLook reduced = workspaceSoftGlassLook(skin, true);
    ASSERT_EQ(plain.layers.size(), 9u);
    // Alpha is kept with limited precision, so it is compared within a small tolerance.
    EXPECT_NEAR(plain.layers[0].colors[0].alphaF(), 0.17, 1e-4);
    EXPECT_NEAR(reduced.layers[0].colors[0].alphaF(), 0.94, 1e-4);
    EXPECT_EQ(reduced.layers[1].colors, (std::vector{white(0.04), rgb(0.6, 0.6, 0.61, 0.1)}));
    EXPECT_NE(plain.layers[1].colors, reduced.layers[1].colors);
    // Drops base and sheen from both looks; the other seven of the nine layers must not depend on
    // the flag.
    EXPECT_EQ(withoutLayer(withoutLayer(plain, 0), 0), withoutLayer(withoutLayer(reduced, 0), 0));
    EXPECT_EQ(count(plain, Kind::glow), 2u);
    EXPECT_EQ(plain.shadows.size(), 3u);
    const double outline = skin == AppSkin::business ? 0.34 : 0.22;
    EXPECT_EQ(plain.outline->colors, std::vector{rgb(0.42, 0.48, 0.58, outline)});
  }
  const SoftGlassSurfaceLook business = workspaceSoftGlassLook(AppSkin::business, false);
  // Counted from 0, so this is the second of the two glows.
  const GlassLayer* glow = findLayer(business, Kind::glow, 1);
  EXPECT_EQ(glow->colors, std::vector{rgb(0.5, 0.5, 0.51, 0.16)});
  EXPECT_EQ(glow->frame, QSizeF(0.52, 0.76));
  EXPECT_EQ(glow->blur, 64);
  EXPECT_EQ(glow->shift, QPointF(-0.38, 0.18));
}

TEST(InspectorSoftGlass, ForestIsADarkGradientOverTheBaseWithFaintLines) {
  // The first argument is the field's skin and the third the skin in force. They differ only in
  // the last check of this test, where the grain takes the third.
  const SoftGlassSurfaceLook forest = inspectorSoftGlassLook(AppSkin::forest, false, AppSkin::forest);
  EXPECT_EQ(count(forest, Kind::glow), 0u);
  EXPECT_EQ(forest.layers[0].colors, std::vector{at(Color::forestDeep3(), 0.98)});
  EXPECT_TRUE(forest.layers[1].wholeArea);
  // Fades from a strong tone to full transparency, so the base below shows through at the far end.
  EXPECT_EQ(forest.layers[1].colors, (std::vector{at(Color::forestDeep4(), 0.8), at(Color::forestDeep3(), 0)}));
  EXPECT_EQ(findLayer(forest, Kind::grain)->opacity, 0.24);
  EXPECT_EQ(findLayer(forest, Kind::stroke, 0)->lineWidth, 1.0);
  EXPECT_EQ(findLayer(forest, Kind::stroke, 1)->colors, std::vector{white(0.04)});
  EXPECT_EQ(findLayer(forest, Kind::stroke, 1)->inset, 3);
  EXPECT_TRUE(forest.shadows.empty());

  const SoftGlassSurfaceLook plain = inspectorSoftGlassLook(AppSkin::business, false, AppSkin::business);
  const SoftGlassSurfaceLook reduced = inspectorSoftGlassLook(AppSkin::business, true, AppSkin::business);
  EXPECT_NEAR(plain.layers[0].colors[0].alphaF(), 0.72, 1e-4);
  EXPECT_NEAR(reduced.layers[0].colors[0].alphaF(), 0.9, 1e-4);
  // Here the flag touches the base alone, raising its alpha from 0.72 to 0.9.
  EXPECT_EQ(withoutLayer(plain, 0), withoutLayer(reduced, 0));
  EXPECT_EQ(count(plain, Kind::glow), 4u);
  EXPECT_EQ(findLayer(plain, Kind::grain)->opacity, 1.0);
  EXPECT_EQ(findLayer(plain, Kind::stroke, 0)->lineWidth, 1.6);
  // The grain follows the skin in force, not the field.
  EXPECT_EQ(findLayer(inspectorSoftGlassLook(AppSkin::business, false, AppSkin::forest), Kind::grain)->grainSkin,
            AppSkin::forest);
}

TEST(TimelineWorkbenchSurface, BusinessBevelsAndHalosForestNeither) {
  const SoftGlassSurfaceLook business = timelineWorkbenchLook(AppSkin::business, false, AppSkin::business);
  EXPECT_EQ(count(business, Kind::stroke), 4u);  // the inner rim and three bevel lines
  // Stroke 0 is the inner rim, so the bevel lines start at 1.
  EXPECT_EQ(findLayer(business, Kind::stroke, 1)->offset, QPointF(-1.2, -1.2));
  EXPECT_EQ(findLayer(business, Kind::stroke, 2)->blur, 1.8);
  ASSERT_EQ(business.shadows.size(), 2u);
  // The light shadow goes up and left and the dark one down and right, which makes the surface
  // look raised.
  EXPECT_EQ(business.shadows[0], (ButtonShadow{white(0.88), 17, QPointF(-9, -9)}));
  EXPECT_EQ(business.shadows[1], (ButtonShadow{rgb(0.38, 0.38, 0.4, 0.32), 20, QPointF(10, 12)}));
  EXPECT_EQ(business.outline->colors, std::vector{rgb(0.42, 0.48, 0.58, 0.34)});
  EXPECT_NEAR(timelineWorkbenchLook(AppSkin::business, true, AppSkin::business).layers[0].colors[0].alphaF(), 0.94,
              1e-4);

  const SoftGlassSurfaceLook forest = timelineWorkbenchLook(AppSkin::forest, false, AppSkin::forest);
  EXPECT_EQ(count(forest, Kind::stroke), 1u);
  for (const ButtonShadow& shadow : forest.shadows) EXPECT_EQ(shadow.color.alpha(), 0);
  // Forest's shadows may stay in the list with no alpha, but they must not add a margin around the
  // picture whatever their radius.
  EXPECT_EQ(softGlassShadowMargin(forest), 0);
  EXPECT_EQ(forest.outline->colors, std::vector{rgb(0, 0, 0, 0.22)});
  EXPECT_EQ(forest.layers[0].colors, std::vector{at(Color::forestDeep3(), 0.99)});
  EXPECT_EQ(timelineWorkbenchLook(AppSkin::forest, true, AppSkin::forest).layers[0].colors,
            std::vector{Color::forestDeep3()});
  EXPECT_NEAR(timelineWorkbenchLook(AppSkin::mint, false, AppSkin::mint).layers[0].colors[0].alphaF(), 0.72, 1e-4);
}

TEST(FindReplaceDialogSurface, ForestDarkFillUnderTheSameLightRim) {
  const SoftGlassSurfaceLook forest = findReplaceDialogSurfaceLook(AppSkin::forest);
  const SoftGlassSurfaceLook business = findReplaceDialogSurfaceLook(AppSkin::business);
  EXPECT_EQ(forest.layers[0].colors, std::vector{rgb(0.055, 0.18, 0.135)});
  EXPECT_EQ(business.layers[0].colors, std::vector{rgb(0.9, 0.92, 0.95)});
  // The rim is the last layer and is compared whole, so a change to it for one skin alone fails
  // here.
  EXPECT_EQ(forest.layers.back(), business.layers.back());
  EXPECT_EQ(forest.layers.back().lineWidth, 1.4);
  EXPECT_EQ(findLayer(forest, Kind::glow)->colors, std::vector{white(0.08)});
  EXPECT_EQ(findLayer(business, Kind::glow)->colors, std::vector{white(0.16)});
  EXPECT_EQ(forest.clipRadius, 22);
  EXPECT_TRUE(forest.shadows.empty());
}

TEST(SoftGlassSurfaceRendering, ZeroSizeDrawsNothingAndTheCacheRendersOnce) {
  test::ensureGuiApplication();
  const SoftGlassSurfaceLook look = workspaceSoftGlassLook(AppSkin::business, false);
  const double margin = softGlassShadowMargin(look);
  EXPECT_EQ(margin, 94);  // three radii of the widest shadow plus its offset
  // The margin is passed even for the empty size, so a shadow drawn around nothing would show up
  // as alpha in the loop.
  const QImage empty = renderSoftGlassSurface(look, QSizeF(0, 0), margin, 1);
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);

  // The stack is clipped to its rounded shape: a corner pixel stays clear while the middle is drawn.
  const QImage drawn = renderSoftGlassSurface(inspectorSoftGlassLook(AppSkin::business, false, AppSkin::business),
                                              QSizeF(200, 120), 0, 1);
  // The margin is 0 here, so pixel (0, 0) is the very corner of the shape, outside its rounding,
  // and (100, 60) is its middle.
  EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
  EXPECT_GT(qAlpha(drawn.pixel(100, 60)), 100);

  SoftGlassSurfaceCache cache;
  // The key holds what the picture depends on: kind, size, the field's skin, the flag, the skin in
  // force and the pixel ratio.
  SoftGlassSurfaceCache::Key key{SoftGlassSurfaceKind::timeline, QSizeF(300, 120), AppSkin::business, false,
                                 AppSkin::business, 1};
  const QImage& first = cache.picture(key);
  // The shadow margin is added on both sides: 300 + 144 = 444 wide and 120 + 144 = 264 high.
  EXPECT_EQ(first.size(), QSize(300 + 2 * 72, 120 + 2 * 72));  // three radii of 20 plus the offset 12
  cache.picture(key);
  // Two requests with an equal key cost one rendering.
  EXPECT_EQ(cache.renderCount(), 1);
  // Both skins change together, as they would on a switch in the program; the new key has to be
  // rendered once.
  key.skin = key.inForce = AppSkin::forest;
  cache.picture(key);
  EXPECT_EQ(cache.renderCount(), 2);
}
