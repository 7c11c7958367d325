/*
 * These tests show the QML backdrop and glow layer in a view and compare the frames with stored
 * pictures, with and without the picture files a backdrop can use. The pictures are drawn on the
 * spot into a temporary folder, which is then set as the shared picture directory. That directory
 * and the backdrop cache are shared by the whole process, so the directory is set and the cache
 * cleared before each view is checked, and the fixture resets the directory afterwards.
 */
#include "appearance/baked_glow.h"
#include "appearance/matte_gradient_background.h"
#include "appearance/resource_image.h"
#include "support/view/view_test.h"

#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The reference pictures depend on this size; a change here means new ones.
constexpr QSize windowSize(1560, 968);

// Small stand-ins for the three backdrop pictures, drawn the same every run.
void writeTestPictures(const QString& folder) {
  QImage grass(240, 160, QImage::Format_ARGB32);
  {
    grass.fill(QColor(70, 120, 60));
    QPainter p(&grass);
    // The strokes come from arithmetic on the index, so they vary without random numbers. For i =
    // 1 the pen is (67, 151, 40) and the line runs from (53, 160) up to (65, 69).
    for (int i = 0; i < 60; ++i) {
      p.setPen(QPen(QColor(30 + (i * 37) % 120, 140 + (i * 11) % 90, 40), 2));
      const int x = (i * 53) % 240;
      p.drawLine(x, 160, x + 12, 40 + (i * 29) % 80);
    }
  }
  // The block above ends the painter's life before the image is saved, so all drawing is finished
  // by then.
  ASSERT_TRUE(grass.save(folder + u"/grass-field-texture.jpg"_s));
  QImage bubble(200, 260, QImage::Format_ARGB32);
  {
    // A new QImage holds undefined pixels, so it must be filled before anything is painted over
    // it.
    bubble.fill(Qt::transparent);
    QPainter p(&bubble);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 200, 180));
    p.drawEllipse(QRectF(70, 60, 60, 60));
    p.drawRoundedRect(QRectF(55, 120, 90, 140), 30, 30);
    p.setBrush(QColor(255, 255, 255, 160));
    // Six half-clear circles, wrapped to stay in the upper part: the last, i = 5, sits at x = 160
    // and y = 10 + 205 % 80 = 55.
    for (int i = 0; i < 6; ++i) p.drawEllipse(QRectF(10 + i * 30, 10 + (i * 41) % 80, 24, 24));
  }
  // This one is a PNG because JPEG would lose the transparent ground.
  ASSERT_TRUE(bubble.save(folder + u"/bubble-figure-clean.png"_s));
  QImage figure(180, 120, QImage::Format_ARGB32);
  {
    figure.fill(QColor(240, 236, 230));
    QPainter p(&figure);
    p.fillRect(QRect(20, 30, 140, 70), QColor(60, 70, 90));
    p.fillRect(QRect(70, 5, 40, 30), QColor(200, 150, 120));
  }
  ASSERT_TRUE(figure.save(folder + u"/subtitle-workbench-character-38.jpg"_s));
}

// The backdrop is the root item itself, so the test can set its dark and business properties
// directly.
const char* const backdropQml = R"(
import QtQuick
import Vorlane.Appearance
MatteGradientBackground {}
)";

// The name goes into the reference file name and the failure message; the two flags are what the
// backdrop is drawn from. Mint is the skin with neither flag.
struct Skin {
  const char* name;
  bool dark;
  bool business;
};
constexpr Skin skins[] = {{"business", false, true}, {"forest", true, false}, {"mint", false, false}};

class BackdropView : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends the test early, so a later test does not inherit a temporary
  // folder that is gone.
  void TearDown() override { ResourceImages::setSharedDirectoryForTesting(QString()); }

  // Walks one view through the three skins. The suffix keeps the two sets of references apart, as
  // in backdrop_forest.png and backdrop_forest_pictures.png.
  void checkEverySkin(const QString& suffix) {
    test::ViewFixture view(windowSize);
    QQuickItem* root = view.loadQml(backdropQml);
    ASSERT_NE(root, nullptr);
    for (const Skin& skin : skins) {
      // The properties change one after the other, so on the way from business to forest both are
      // true for a moment. The frame is grabbed only after both are set.
      root->setProperty("dark", skin.dark);
      root->setProperty("business", skin.business);
      EXPECT_TRUE(test::matchesReference(
          view.grab(), u"appearance/references/backdrop_"_s + QLatin1String(skin.name) + suffix + u".png"_s))
          << skin.name;
    }
  }
};

TEST_F(BackdropView, EverySkinWithoutPictures) {
  ResourceImages::setSharedDirectoryForTesting(QString());
  // The cache is asked by size, scale and flags, not by picture folder, so a backdrop rendered
  // earlier with other pictures could be handed back.
  MatteBackdropCache::shared().clear();
  checkEverySkin(QString());
}

TEST_F(BackdropView, EverySkinWithPictures) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  writeTestPictures(folder.path());
  ResourceImages::setSharedDirectoryForTesting(folder.path());
  MatteBackdropCache::shared().clear();
  checkEverySkin(u"_pictures"_s);
  // Drops the renders that contain the test pictures, so that later tests in the same process do
  // not get them.
  MatteBackdropCache::shared().clear();
}

TEST_F(BackdropView, BusinessLeavesTheGrassOutAndForestShowsIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  writeTestPictures(folder.path());
  for (Skin skin : {skins[0], skins[1]}) {
    ResourceImages::setSharedDirectoryForTesting(QString());
    // Both renders use the same size, scale and flags; only the picture directory changes between
    // them, so a changed pixel must come from the pictures.
    const QImage bare = MatteGradientBackground::render(QSizeF(400, 240), 1, {skin.dark, skin.business});
    ResourceImages::setSharedDirectoryForTesting(folder.path());
    const QImage pictured = MatteGradientBackground::render(QSizeF(400, 240), 1, {skin.dark, skin.business});
    // The top-left corner holds only the grass (the figure stands centred at
    // the bottom, the workbench figure at the right).
    const QColor a = bare.pixelColor(8, 8), b = pictured.pixelColor(8, 8);
    // The sum of the three channel differences. It can't be negative, so at most 0 means the
    // pixels are equal; for forest a shift of 2 in each channel, 6 in all, would not yet be
    // enough.
    const int difference = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    if (skin.business) EXPECT_LE(difference, 0) << skin.name;
    else EXPECT_GT(difference, 6) << skin.name;
  }
}

TEST(BakedGlowView, StretchesTheCachedPictureAndShowsNothingWhenEmpty) {
  test::ViewFixture view(QSize(240, 120));
  // Other tests may already have filled this shared cache, so the test measures its growth and not
  // its size.
  const int before = int(bakedGlowImageCache().size());
  // The first layer is 200.4 wide, while its picture is made for 200 whole points and stretched to
  // fit. The second has no width and must draw nothing.
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: "#202428"
    BakedGlowLayer {
        x: 20; y: 30; width: 200.4; height: 60
        blur: 24
        blobs: [
            { x: 0.2, y: 0.5, radius: 0.6, red: 1.0, green: 0.42, blue: 0.62 },
            { x: 0.55, y: 0.3, radius: 0.5, red: 0.3, green: 0.64, blue: 0.5 },
            { x: 0.85, y: 0.7, radius: 0.45, red: 0.22, green: 0.52, blue: 1.0 }
        ]
    }
    BakedGlowLayer {
        objectName: "empty"
        width: 0; height: 40
        blur: 10
        blobs: [ { x: 0.5, y: 0.5, radius: 0.5, red: 1, green: 1, blue: 1 } ]
    }
}
)");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(test::matchesReference(view.grab(), u"appearance/references/baked_glow.png"_s));
  // One new entry for two layers: the empty one must not reach the cache.
  EXPECT_EQ(int(bakedGlowImageCache().size()), before + 1);
}

}  // namespace
