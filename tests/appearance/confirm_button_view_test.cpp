/*
 * Sends mouse events to two QML buttons and checks how each state looks. The first test walks one
 * button per skin through rest, hover, press and disabled, and compares a grab of each with a
 * picture named after skin and state. Its steps build on each other, because the pointer stays
 * where the last one left it. The second test reads a tab's scale and opacity while it is held and
 * after release.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

TEST(ConfirmButtonView, RestHoverPressAndDisabledInEverySkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(140, 64));
    QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: "#c8d0d8"
    property alias button: button
    ConfirmChineseButtonStyle { id: button; x: 30; y: 16; text: "确认中文" }
}
)");
    ASSERT_NE(root, nullptr);
    auto* button = root->property("button").value<QQuickItem*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->height(), 32);
    // Mouse events are addressed to the window, so the button's own centre is mapped to the scene;
    // with y 16 and height 32 it falls on y = 32.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const QString prefix = u"appearance/references/confirm_"_s + skin.rawValue();

    view.advance(std::chrono::milliseconds(20));
    const QImage rest = view.grab();
    EXPECT_TRUE(test::matchesReference(rest, prefix + u"_rest.png"_s));

    // Enter from outside, so the hover handler sees the pointer arrive.
    QTest::mouseMove(&view.window(), QPoint(2, 2));
    view.advance(std::chrono::milliseconds(20));
    QTest::mouseMove(&view.window(), centre);
    view.advance(std::chrono::milliseconds(200));
    const QImage hover = view.grab();
    EXPECT_TRUE(test::matchesReference(hover, prefix + u"_hover.png"_s));
    EXPECT_NE(hover, rest);

    QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    // The scale below is compared with 0.98 itself, so any easing must have ended within this
    // step.
    view.advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(button->scale(), 0.98);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"_press.png"_s));
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);

    // Disabled under the pointer: no hover shadow, no press scale.
    button->setEnabled(false);
    // The earlier release left the pointer over the button, so this press would land on it if it
    // were enabled.
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    // Only 20 ms are advanced after the release, yet the scale has to be back at 1.0.
    view.advance(std::chrono::milliseconds(20));
    EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"_disabled.png"_s));
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
  }
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace

namespace {

TEST(WorkbenchTabButtonView, ShrinksAndDimsWhileHeld) {
  test::ViewFixture view(QSize(120, 40));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Item {
    property alias tab: tab
    WorkbenchTabButtonStyle { id: tab; x: 10; y: 5; width: 100; height: 30; text: "字幕" }
}
)");
  ASSERT_NE(root, nullptr);
  auto* tab = root->property("tab").value<QQuickItem*>();
  ASSERT_NE(tab, nullptr);
  // The middle of the 100 by 30 tab; its offset of (10, 5) makes this (60, 20) in the scene.
  const QPoint centre = tab->mapToScene(QPointF(50, 15)).toPoint();
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
  view.advance(std::chrono::milliseconds(200));
  EXPECT_NEAR(tab->scale(), 0.985, 1e-9);
  EXPECT_NEAR(tab->opacity(), 0.82, 1e-6);
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
  view.advance(std::chrono::milliseconds(200));
  EXPECT_NEAR(tab->scale(), 1.0, 1e-9);
  EXPECT_NEAR(tab->opacity(), 1.0, 1e-9);
}

}  // namespace
