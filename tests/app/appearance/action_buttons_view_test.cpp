/*
 * Loads a small QML scene holding the action buttons, once per skin, and compares the drawn window
 * with a stored picture for that skin. The skin is set on the shared SkinController before the
 * scene is loaded. The same scene then takes a mouse move and press on the disabled button, and a
 * second grab must equal the one taken just before.
 */
#include "app/appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The primary, secondary and green action buttons side by side, at rest, in
// each skin; a disabled primary neither presses nor hovers.
TEST(ActionButtonsView, PrimarySecondaryAndGreenInEverySkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(520, 220));
    // The aliases on the root are what let the test reach the two primary buttons through
    // root->property(); a QML id alone is not visible from C++.
    QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    property alias primary: primary
    property alias inactive: inactive
    Grid {
        x: 30; y: 24
        columns: 3
        columnSpacing: 26
        rowSpacing: 30
        PrimaryButtonStyle {
            id: primary
            text: "导出"
            labelTracking: 1.6; strongLabel: true; quietUntilPressed: true
            fixedWidth: 132; fixedHeight: 46; fontSize: 15
        }
        SecondaryButtonStyle { text: "取消" }
        GreenActionButtonStyle { text: "开始" }
        PrimaryButtonStyle {
            id: inactive
            text: "12%"
            disabled: true; enabled: false
            fixedWidth: 132; fixedHeight: 46
        }
        SecondaryButtonStyle { text: "更多"; prominent: true }
        GreenActionButtonStyle { text: "继续"; prominent: true }
    }
}
)");
    ASSERT_NE(root, nullptr);
    auto* primary = root->property("primary").value<QQuickItem*>();
    auto* inactive = root->property("inactive").value<QQuickItem*>();
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(primary->size(), QSizeF(132, 46));
    view.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(test::matchesReference(view.grab(), u"app/appearance/references/action_buttons_"_s +
                                                        skin.rawValue() + u".png"_s));

    const QImage before = view.grab();
    // Mouse events are sent to the window, so the button's middle is mapped from its own
    // coordinates to the scene's.
    const QPoint centre = inactive->mapToScene(QPointF(inactive->width() / 2, inactive->height() / 2)).toPoint();
    QTest::mouseMove(&view.window(), centre);
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    view.advance(std::chrono::milliseconds(20));
    // Scale and picture are checked while the mouse button is still down, since a press effect
    // would be gone after the release.
    EXPECT_DOUBLE_EQ(inactive->scale(), 1.0);
    EXPECT_EQ(view.grab(), before) << "a disabled primary shows no hover or press";
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
  }
  // The controller is shared by the whole process, so later tests would otherwise start in mint,
  // the last skin of the loop.
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace
