/*
 * Checks what a glass surface shows: the blurred backdrop at its own place in the window, or the
 * page colour when there is no backdrop. Each test loads a small scene, asks which backdrop lies
 * behind the glass, lets the view advance and compares pixels of the grab with the expected
 * colour. The fixture class resets the shared skin after each test.
 */
#include "appearance/backdrop_items.h"
#include "appearance/frosted_material.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kGlassOnBackdrop = R"(
import QtQuick
import Vorlane.Appearance
Item {
    MatteGradientBackground {
        objectName: "backdrop"
        anchors.fill: parent
        dark: Skin.dark
        business: Skin.business
    }
    Item {
        x: 70; y: 50
        width: 120; height: 80
        ControlSurface {
            objectName: "glass"
            anchors.fill: parent
            anchors.margins: -shadowMargin
            material: 1
        }
    }
}
)";

// The largest difference in red, green or blue, with alpha ignored: (10, 20, 30) against (12, 19,
// 30) gives 2.
int channelDistance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class FrostedMaterialView : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so the skin doesn't leak into the
  // next test.
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }
};

}  // namespace

// The glass shows the backdrop's blurred copy at its own place in the window,
// and follows a skin switch of the backdrop.
TEST_F(FrostedMaterialView, ShowsTheBlurredBackdropBehindItsPlace) {
  test::ViewFixture view(QSize(320, 200));
  QQuickItem* root = view.loadQml(kGlassOnBackdrop);
  ASSERT_NE(root, nullptr);
  // An item of another type also becomes null here and is caught by the assertion below.
  auto* backdrop = qobject_cast<MatteGradientBackgroundItem*>(test::findItem(root, u"backdrop"_s));
  QQuickItem* glass = test::findItem(root, u"glass"_s);
  ASSERT_NE(backdrop, nullptr);
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(FrostedMaterial::backdropBehind(*glass), backdrop);

  // The view is kept across both skins, so the second round tests a live switch and not a fresh
  // load.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    SkinController::shared().setSkin(skin);
    view.advance(std::chrono::milliseconds(20));
    const QImage frame = view.grab();
    const QImage blurred = backdrop->blurredPicture(FrostedMaterial::blurRadius);
    ASSERT_FALSE(blurred.isNull());
    const double ratio = frame.devicePixelRatio();
    // The glass's parent spans x 70 to 190 and y 50 to 130, so the points lie near its top left,
    // close to its middle and near its bottom right.
    for (const QPoint point : {QPoint(80, 60), QPoint(130, 90), QPoint(185, 125)}) {
      const QPoint pixel = (point * ratio);
      // One pixel position serves both images, which relies on the blurred picture having the
      // origin and scale of the grab.
      EXPECT_LE(channelDistance(frame.pixelColor(pixel), blurred.pixelColor(pixel)), 2) << point.x();
    }
  }
}

TEST_F(FrostedMaterialView, WithoutABackdropTheMaterialIsThePageColour) {
  test::ViewFixture view(QSize(160, 120));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Item {
    Item {
        x: 20; y: 20; width: 100; height: 60
        ControlSurface {
            objectName: "glass"
            anchors.fill: parent
            anchors.margins: -shadowMargin
            material: 1
        }
    }
}
)");
  ASSERT_NE(root, nullptr);
  QQuickItem* glass = test::findItem(root, u"glass"_s);
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(FrostedMaterial::backdropBehind(*glass), nullptr);
  view.advance(std::chrono::milliseconds(20));
  const QImage frame = view.grab();
  // (70, 50) is the centre of the 100 by 60 parent placed at (20, 20), well away from the edges
  // and the shadow.
  EXPECT_LE(channelDistance(frame.pixelColor(QPoint(70, 50) * frame.devicePixelRatio()), skinPageBackground()), 1);
}
