/*
 * Loads small QML scenes of the soft glass surfaces and compares what the view grabs with a stored
 * picture for the skin in force. The skin lives in the shared SkinController, so it is set before
 * a scene is loaded, and the fixture puts business back after a test. One part keeps a single view
 * alive across a skin change to see it repaint. The dialog test goes on to press, release and
 * disable a button and reads the resulting scale and opacity.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The workbench's three surfaces laid out as the workbench does, small.
constexpr auto kWorkbenchScene = R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    WorkspaceSoftGlassSurface { x: 12; y: 12; width: 296; height: 196 }
    InspectorSoftGlassSurface { x: 320; y: 12; width: 108; height: 196 }
    TimelineWorkbenchSurface { x: 12; y: 220; width: 416; height: 68 }
}
)";

// The primary alias lets the test fetch the button from the root by property name. The panel is
// 240 wide with layout margins of 16, so a button that fills the width gets 240 - 2 * 16 = 208,
// the width checked below.
constexpr auto kDialogScene = R"(
import QtQuick
import QtQuick.Layouts
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    property alias primary: primary
    FindReplaceDialogSurface {
        id: panel
        x: 10; y: 10; width: 240; height: 200
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            FindReplaceDialogButtonStyle { id: primary; text: "全部替换"; Layout.fillWidth: true }
            FindReplaceDialogButtonStyle {
                text: "替换并学习"; Layout.fillWidth: true; kind: FindReplaceDialogButtonSurface.Secondary
            }
            FindReplaceDialogButtonStyle {
                text: "取消"; Layout.fillWidth: true; kind: FindReplaceDialogButtonSurface.Cancel
            }
        }
    }
}
)";

class SoftGlassView : public ::testing::Test {
 protected:
  // Done here and not at the end of a test, because a failed ASSERT leaves the test body early
  // while TearDown still runs.
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }
};

}  // namespace

TEST_F(SoftGlassView, WorkbenchSurfacesPerSkinAndASkinSwitchRepaints) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(440, 300));
    ASSERT_NE(view.loadQml(kWorkbenchScene), nullptr);
    view.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(test::matchesReference(view.grab(),
                                       u"appearance/references/workbench_surfaces_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.002}));
  }
  // The loop above builds a new view for each skin, so it cannot show a repaint. This view stays
  // loaded while the skin changes under it.
  SkinController::shared().setSkin(AppSkin::business);
  test::ViewFixture view(QSize(440, 300));
  ASSERT_NE(view.loadQml(kWorkbenchScene), nullptr);
  view.advance(std::chrono::milliseconds(20));
  const QImage business = view.grab();
  SkinController::shared().setSkin(AppSkin::forest);
  view.advance(std::chrono::milliseconds(20));
  const QImage forest = view.grab();
  // The workspace's centre is (12 + 296 / 2, 12 + 196 / 2) = (160, 110) in scene units.
  // QImage::pixel takes device pixels, hence the factor: at a ratio of 2 the pixel read is (320,
  // 220).
  const QPoint middle = QPoint(160, 110) * forest.devicePixelRatio();
  // The workspace's middle turns from pale glass to the dark forest fill.
  EXPECT_GT(qGray(business.pixel(middle)), 150);
  EXPECT_LT(qGray(forest.pixel(middle)), 60);
}

TEST_F(SoftGlassView, DialogPanelWithItsThreeButtons) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(260, 220));
    QQuickItem* root = view.loadQml(kDialogScene);
    ASSERT_NE(root, nullptr);
    view.advance(std::chrono::milliseconds(20));
    const QString prefix = u"appearance/references/find_replace_"_s + skin.rawValue();
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u".png"_s, {.channel = 4, .fraction = 0.002}));

    auto* primary = root->property("primary").value<QQuickItem*>();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->height(), 40);
    EXPECT_EQ(primary->width(), 208);
    // 20 is half the button's height of 40. The point is mapped to the scene because the mouse
    // events are sent to the window, not to the button.
    const QPoint centre = primary->mapToScene(QPointF(primary->width() / 2, 20)).toPoint();
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    view.advance(std::chrono::milliseconds(200));
    EXPECT_NEAR(primary->scale(), 0.98, 1e-9);
    EXPECT_NEAR(primary->opacity(), 0.88, 1e-6);
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
    view.advance(std::chrono::milliseconds(200));
    // The button is released and given 200 ms first, so the opacity read next belongs to the
    // disabled look and the scale of 1 shows that the press has been undone.
    primary->setEnabled(false);
    view.advance(std::chrono::milliseconds(200));
    EXPECT_NEAR(primary->opacity(), skin == AppSkin::forest ? 0.62 : 0.78, 1e-6);
    EXPECT_NEAR(primary->scale(), 1.0, 1e-9);
  }
}
