/*
 * Renders QML items bound to the Skin singleton and reads the pixels back. A skin set on the
 * shared controller must reach items that are already loaded, and a skin set from the QML side
 * must reach the controller and then the store. The controller is shared by the process, so both
 * tests set a skin before they grab.
 */
#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/user_defaults.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Opaque colours reach the screen at 8 bits a channel.
QColor onScreen(const QColor& color) { return QColor(color.rgb()); }

}  // namespace

TEST(SkinView, BoundItemsRecolourOnAChangeWithoutBeingRebuilt) {
  test::ViewFixture view(QSize(120, 60));
  SkinController& controller = SkinController::shared();
  controller.setSkin(AppSkin::business);
  // The black square lies under the glass so that its alpha can be measured. Passing Skin.skin to
  // glassFill makes the binding depend on that property, so it is evaluated again on a change.
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Item {
    Rectangle { width: 60; height: 60; color: Skin.accent }
    Rectangle { x: 60; width: 60; height: 60; color: "black" }
    Rectangle { x: 60; width: 60; height: 60; color: Skin.glassFill(Skin.skin, 0.78, 0.96) }
}
)");
  ASSERT_NE(root, nullptr);
  const QImage business = view.grab();
  EXPECT_EQ(pixel(business, 10, 10), onScreen(skinAccent()));
  // 0.78 * 255 = 198.9, which rounds to 199.
  EXPECT_EQ(pixel(business, 90, 30), QColor(199, 199, 199));  // white at 0.78 over black

  controller.setSkin(AppSkin::forest);
  EXPECT_EQ(view.root(), root);
  const QImage forest = view.grab();
  EXPECT_EQ(pixel(forest, 10, 10), onScreen(Color::forestPink()));
  // The forest fill is opaque, so the black no longer shows through.
  EXPECT_EQ(pixel(forest, 90, 30), onScreen(Color::forestDeep5()));

  // The QML side writes the controller's skin too.
  root->setProperty("objectName", u"root"_s);
  QQmlEngine& engine = view.engine();
  QObject* skin = engine.singletonInstance<QObject*>(qmlTypeId("Vorlane.Appearance", 1, 0, "Skin"));
  ASSERT_NE(skin, nullptr);
  skin->setProperty("skin", u"business"_s);
  EXPECT_EQ(controller.skin(), AppSkin::business);
  EXPECT_EQ(pixel(view.grab(), 10, 10), onScreen(skinAccent()));
  QCoreApplication::processEvents();  // the deferred write
  EXPECT_EQ(UserDefaults::standard().string(u"uiSkin"_s), u"business"_s);
}

TEST(SkinView, SwatchSheetOfEveryColourPerSkin) {
  test::ViewFixture view(QSize(280, 240));
  ASSERT_NE(view.load(QUrl::fromLocalFile(QStringLiteral(VORLANE_TEST_SOURCE_DIR "/appearance/SkinSwatches.qml"))),
            nullptr);
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    // The sheet stays loaded between grabs, so its bindings alone must recolour it. The loop
    // leaves mint set in the shared controller.
    SkinController::shared().setSkin(skin);
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"appearance/references/swatches_"_s + skin.rawValue() + u".png"_s));
  }
}
