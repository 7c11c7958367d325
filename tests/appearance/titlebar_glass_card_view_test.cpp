/*
 * Keeps one view of the card alive while the shared skin goes through three values, and compares
 * each grab with that skin's reference and with the grab before it.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

TEST(TitlebarGlassCardView, DrawsPerSkinAndRedrawsOnASwitch) {
  SkinController::shared().setSkin(AppSkin::business);
  test::ViewFixture view(QSize(240, 90));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: "#8899aa"
    TitlebarGlassCardSurface { x: 10; y: 10; width: 220; height: 70 }
}
)");
  ASSERT_NE(root, nullptr);
  QImage previous;
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    const QImage picture = view.grab();
    EXPECT_TRUE(test::matchesReference(picture, u"appearance/references/titlebar_glass_card_"_s +
                                                    skin.rawValue() + u".png"_s));
    // The first round compares with a null image, so a missed redraw shows from the second skin
    // on: forest against business, then mint against forest.
    EXPECT_NE(picture, previous);
    previous = picture;
  }
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace
