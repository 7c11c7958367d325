/*
 * Renders one card over a flat colour in three skins, compares each grab with a stored picture,
 * then removes the card's frosting and fill and checks that the scene shows through. The skin is
 * shared state, so each round sets it before a new view loads the QML, and the end of the test
 * puts business back.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kCardScene = R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: "#b8c4d0"
    property alias card: card
    Card {
        id: card
        x: 40; y: 30
        padding: 24
        surfaceOpacity: 0.62
        Text { text: "Card"; font.pixelSize: 16 }
    }
}
)";

TEST(CardView, DrawsInEverySkinAndShowsOnlyHairlineAndShadowWhenBare) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(200, 150));
    QQuickItem* root = view.loadQml(kCardScene);
    ASSERT_NE(root, nullptr);
    view.advance(std::chrono::milliseconds(50));
    const QImage frosted = view.grab();
    EXPECT_TRUE(test::matchesReference(frosted, u"appearance/references/card_"_s + skin.rawValue() + u".png"_s));

    auto* card = root->property("card").value<QQuickItem*>();
    ASSERT_NE(card, nullptr);
    card->setProperty("frosted", false);
    card->setProperty("surfaceOpacity", 0.0);
    view.advance(std::chrono::milliseconds(50));
    const QImage bare = view.grab();
    EXPECT_NE(bare, frosted);
    // The middle of a bare card is the scene behind it; the shadow only lies outside.
    const QPoint inside(int(card->x() + card->width() - 6), int(card->y() + card->height() / 2));
    // Item geometry is in logical units while the grab is indexed in device pixels; at a ratio of
    // 2, point (100, 60) reads pixel (200, 120).
    const double ratio = bare.devicePixelRatio();
    EXPECT_EQ(bare.pixelColor(inside * ratio), QColor(u"#b8c4d0"_s)) << int(skin.value());
  }
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace
