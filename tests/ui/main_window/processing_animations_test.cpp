/*
 * Checks the processing screen's animations in two ways: as plain functions of time or cycle
 * position, compared with worked numbers, and as items driven by a view or the event loop. Between
 * the two stands the keying of a flat backdrop out of a picture, with its cache. The cache and the
 * shared resource directory are global to the process, so the test of them compares cache sizes
 * before and after and resets the directory at its end.
 */
#include "appearance/resource_image.h"
#include "support/view/view_test.h"
#include "ui/main_window/processing_animation_items.h"
#include "ui/main_window/processing_animations.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlane;

namespace {

TEST(ProcessingAnimations, RecoilAtCyclePositions) {
  // Recoil rises from 0 at 0.44 to 1 at 0.475 and falls back to 0 at 0.6. The half values lie
  // midway on each side: 0.4575 is 0.0175 into a rise of 0.035, and 0.5375 is 0.0625 into a fall
  // of 0.125.
  const struct {
    double c, k;
  } table[] = {{0.0, 0}, {0.43, 0}, {0.44, 0}, {0.4575, 0.5}, {0.475, 1}, {0.5375, 0.5}, {0.6, 0}, {0.9, 0}};
  for (const auto& row : table) EXPECT_NEAR(gunRecoil(row.c, false), row.k, 1e-9) << row.c;
  EXPECT_EQ(gunRecoil(0.475, true), 0);
  EXPECT_DOUBLE_EQ(recoilCyclePosition(3.0), 0.5);
  // The numbers fit a cycle of two seconds: 3.0 is 1.0 into its cycle, giving 0.5, and 0.9 into
  // one gives 0.45. At this size doubles lie about 1.2e-7 apart, hence the wider tolerance.
  EXPECT_NEAR(recoilCyclePosition(800000000.9), 0.45, 1e-6);
}

TEST(ProcessingAnimations, MuzzleFlashBurstAndSparks) {
  const MuzzleFrame peak = muzzleFrame(0.44);
  EXPECT_DOUBLE_EQ(peak.flash, 1);
  EXPECT_FALSE(peak.flashPath.isEmpty());
  EXPECT_EQ(peak.sparks.size(), 6);
  // Fits a burst that starts at 0.42 and lasts 0.5 of the cycle: (0.44 − 0.42) / 0.5 = 0.04. The
  // glow is then 0.75 × 0.72 = 0.54.
  EXPECT_NEAR(peak.burst, 0.04, 1e-12);
  ASSERT_TRUE(peak.glow.has_value());
  EXPECT_NEAR(*peak.glow, (1 - 0.04 / 0.16) * 0.72, 1e-12);

  // Positions outside the burst, two of them just before and just after it; −1 marks that there is
  // none, as 0 would be a valid start.
  for (double f : {0.0, 0.41, 0.93, 1.0}) {
    const MuzzleFrame frame = muzzleFrame(f);
    EXPECT_EQ(frame.burst, -1) << f;
    EXPECT_FALSE(frame.glow.has_value()) << f;
    EXPECT_TRUE(frame.particles.isEmpty()) << f;
  }
  // The first two are the edges of the flash, each 0.055 away from its peak at 0.44, and already
  // count as dark.
  for (double f : {0.385, 0.495, 0.3, 0.7}) {
    EXPECT_EQ(muzzleFrame(f).flash, 0) << f;
    EXPECT_TRUE(muzzleFrame(f).flashPath.isEmpty()) << f;
    EXPECT_TRUE(muzzleFrame(f).sparks.isEmpty()) << f;
  }
  // Half way through the burst: all sixteen particles travel, the glow is gone.
  const MuzzleFrame mid = muzzleFrame(0.67);
  EXPECT_EQ(mid.particles.size(), 16);
  EXPECT_FALSE(mid.glow.has_value());
  // Particle 0 (no delay): l = 0.5, diameter 7, centre x = 70 × 0.5 + 14.
  EXPECT_NEAR(mid.particles[0].rect.center().x(), 49, 1e-9);
  EXPECT_NEAR(mid.particles[0].rect.width(), 7, 1e-12);
  for (const MuzzleParticle& p : mid.particles) {
    EXPECT_GE(p.opacity, 0);
    EXPECT_LE(p.opacity, 1);
  }
}

TEST(ProcessingAnimations, FloatingLabelStandsStillUnderReduceMotion) {
  // The time is arbitrary: with reduced motion the look is fixed and must not depend on it.
  const FloatingLabelLook still = floatingLabelLook(123.4, true);
  EXPECT_EQ(still.bob, 0);
  EXPECT_DOUBLE_EQ(still.symbolScale, 0.99);
  EXPECT_DOUBLE_EQ(still.symbolOpacity, 0.86);
  EXPECT_DOUBLE_EQ(still.shadowOpacity, 0.21);
  EXPECT_DOUBLE_EQ(still.shadowRadius, 6);
  const FloatingLabelLook moving = floatingLabelLook(0.3, false);
  EXPECT_DOUBLE_EQ(moving.bob, std::sin(2.35 * 0.3) * 2.2);
  EXPECT_DOUBLE_EQ(moving.pulse, (std::sin(3.1 * 0.3) + 1) * 0.5);
}

// A flat grey backdrop with one column per tested distance from it.
QImage backdropPicture(const QList<int>& distances) {
  // Only red differs from the grey, so the colour distance equals the number given. Columns start
  // at x = 10 and rows 8 to 11 are painted, which leaves the border pure backdrop; up to 30
  // distances fit the width.
  QImage image(40, 20, QImage::Format_RGBA8888);
  image.fill(QColor(100, 100, 100));
  for (int i = 0; i < distances.size(); ++i)
    for (int y = 8; y < 12; ++y) image.setPixelColor(10 + i, y, QColor(100 + distances[i], 100, 100));
  return image;
}

TEST(ProcessingAnimations, KeyingFeathersBetween28And60) {
  // Alpha climbs linearly between the two limits: 44 gives (44 − 28) / 32 = 0.5, and 127.5 is cut
  // to 127.
  const std::optional<QImage> keyed = removeFlatBackdrop(backdropPicture({28, 60, 44, 20, 100}));
  ASSERT_TRUE(keyed.has_value());
  auto alphaAt = [&](int x, int y) { return qAlpha(keyed->convertToFormat(QImage::Format_ARGB32).pixel(x, y)); };
  EXPECT_EQ(alphaAt(0, 0), 0);     // the backdrop itself
  EXPECT_EQ(alphaAt(10, 9), 0);    // distance 28
  EXPECT_EQ(alphaAt(11, 9), 255);  // 60: unchanged
  EXPECT_EQ(alphaAt(12, 9), 127);  // 44: half
  EXPECT_EQ(alphaAt(13, 9), 0);
  EXPECT_EQ(alphaAt(14, 9), 255);
  EXPECT_FALSE(removeFlatBackdrop(QImage(4, 4, QImage::Format_RGBA8888)).has_value());
  EXPECT_FALSE(removeFlatBackdrop(QImage()).has_value());
}

TEST(ProcessingAnimations, AMissingPictureIsTriedAgainLater) {
  test::ensureViewApplication();
  QTemporaryDir resources;
  ResourceImages::setSharedDirectoryForTesting(resources.path());
  const int before = keyedAssetImageCache().size();
  EXPECT_FALSE(backgroundRemovedAssetImage(gunActionPictureName).has_value());
  // A failed load must leave no cache entry, or the picture would stay missing after the file
  // appears.
  EXPECT_EQ(keyedAssetImageCache().size(), before);

  GunActionLoopItem item;
  EXPECT_FALSE(item.hasPicture());
  ASSERT_TRUE(backdropPicture({100}).save(resources.filePath(gunActionPictureName)));
  const std::optional<QImage> keyed = backgroundRemovedAssetImage(gunActionPictureName);
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyedAssetImageCache().size(), before + 1);
  // Equal cache keys mean the same image data, so the second call was served from the cache and
  // not keyed anew.
  EXPECT_EQ(backgroundRemovedAssetImage(gunActionPictureName)->cacheKey(), keyed->cacheKey());
  ResourceImages::setSharedDirectoryForTesting(QString());
}

TEST(ProcessingAnimations, EndingSettlesTheScaleAndFadesTheMuzzle) {
  test::ViewFixture view(QSize(200, 200));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.MainWindow
GunActionLoop { width: 460; height: 310 }
)");
  auto* gun = qobject_cast<GunActionLoopItem*>(root);
  ASSERT_NE(gun, nullptr);
  EXPECT_DOUBLE_EQ(gun->poseScale(), 1.12);
  EXPECT_DOUBLE_EQ(gun->muzzleOpacity(), 1);
  gun->setEnding(true);
  // 640 ms in all. The exact comparisons below need the animation to have arrived, not merely to
  // be close.
  for (int frame = 0; frame < 40; ++frame) view.advance(std::chrono::milliseconds(16));
  EXPECT_DOUBLE_EQ(gun->poseScale(), 1.075);
  EXPECT_DOUBLE_EQ(gun->muzzleOpacity(), 0);
}

TEST(ProcessingAnimations, ImageSequenceStepsAndStopsWithItsItem) {
  test::ensureViewApplication();
  auto* container = new AnimatedImageContainer;
  QImage a(4, 4, QImage::Format_ARGB32);
  a.fill(Qt::red);
  // The copy shares its pixels with the first image until fill() detaches it, so the first stays
  // red.
  QImage b = a;
  b.fill(Qt::blue);
  container->setFrames({a, b}, {0.01, 0.01});
  EXPECT_EQ(container->frameIndex(), 0);
  EXPECT_TRUE(container->timerActive());
  // The timer steps to the second frame (however late a loaded machine runs it).
  QSignalSpy stepped(container, &AnimatedImageContainer::frameIndexChanged);
  EXPECT_TRUE(stepped.wait(10000)) << "frame " << container->frameIndex();
  delete container;  // its timer goes with it
}

}  // namespace
