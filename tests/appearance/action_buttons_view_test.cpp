/*
 * These tests load QML button styles through a ViewFixture and check how they look and move:
 * grabbed frames are compared with stored pictures or with each other, and the scale is read from
 * the item. The skin lives in the shared SkinController, so each test sets it before building its
 * view and puts business back at the end. Time moves through view.advance, and pointer events go
 * to the fixture's window in scene coordinates. The first two tests use whole button styles,
 * driven by the mouse where a state is needed; the last feeds states straight into the drawing
 * surface as properties.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// The primary, secondary and green action buttons side by side, at rest, in
// each skin; a disabled primary ignores presses, and hovering it moves only
// its shadows.
TEST(ActionButtonsView, PrimarySecondaryAndGreenInEverySkin) {
  // The raw value of the skin names both the trace and the reference picture, so a new skin in
  // this list also needs its own picture file.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(520, 220));
    // The two aliases on the root let the test reach the enabled and the disabled primary; items
    // inside the Grid are otherwise known by id only within the QML. The first row holds the
    // enabled primary and the plain buttons, the second the disabled primary and the prominent
    // ones.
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
            disabled: true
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
    // The fixed width and height must be the item's whole size, so shadows drawn around the body
    // must not add to it.
    EXPECT_EQ(primary->size(), QSizeF(132, 46));
    view.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(test::matchesReference(view.grab(), u"appearance/references/action_buttons_"_s +
                                                        skin.rawValue() + u".png"_s));

    const QImage before = view.grab();
    // Mouse events need window coordinates, so the centre of the item is mapped out of the Grid.
    // Across, that is 30 + 132 / 2 = 96.
    const QPoint centre = inactive->mapToScene(QPointF(inactive->width() / 2, inactive->height() / 2)).toPoint();
    // The pointer first rests in the corner, clear of the Grid that starts at (30, 24), so the
    // next move really enters the button from outside.
    QTest::mouseMove(&view.window(), QPoint(2, 2));
    QTest::mouseMove(&view.window(), centre);
    view.advance(std::chrono::milliseconds(200));
    const QImage hovered = view.grab();
    EXPECT_NE(hovered, before) << "the shadows follow the pointer";
    // The pointer stays where it was, so the frame after the press is compared with the hovered
    // frame and not with the one at rest. A difference could then come only from the press.
    QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    view.advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(inactive->scale(), 1.0);
    EXPECT_EQ(view.grab(), hovered) << "a disabled primary shows no press";
    // Each press is paired with a release before the view goes away at the end of the loop body.
    QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
  }
  // The controller outlives this test, so a later test that sets no skin would otherwise start in
  // mint, the last one in the loop.
  SkinController::shared().setSkin(AppSkin::business);
}

// Hover and press ease out: partway after half the duration, settled after it.
TEST(ActionButtonsView, HoverAndPressEaseOutOverTheirDurations) {
  // One animated change: which style in which skin, whether it is pressed or hovered, how long the
  // easing takes and the scale it must end at.
  struct Case {
    const char* style;
    AppSkin::Value skin;
    bool press;  // else hover
    int durationMs;
    double settledScale;
  };
  // The hover rows use business because the secondary and green buttons grow on hover in that skin
  // alone. In mint or forest their scale would stay 1.0 and there would be no travel to measure
  // halfway.
  const Case cases[] = {
      {"SecondaryButtonStyle", AppSkin::business, false, 160, 1.012},
      {"GreenActionButtonStyle", AppSkin::business, false, 160, 1.014},
      {"GreenActionButtonStyle", AppSkin::forest, true, 120, 0.98},
      {"PrimaryButtonStyle", AppSkin::mint, true, 100, 0.975},
      {"ConfirmChineseButtonStyle", AppSkin::forest, true, 100, 0.98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + (c.press ? " press" : " hover"));
    SkinController::shared().setSkin(c.skin);
    // A new view for each case means no hover, press or running animation carries over from the
    // case before.
    test::ViewFixture view(QSize(240, 120));
    // The style name replaces %1, so one template serves all the cases. That is why the text is a
    // QString first and turned into UTF-8 at the end, which keeps the Chinese label intact.
    QQuickItem* root = view.loadQml(QStringLiteral(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    property alias button: button
    %1 { id: button; x: 50; y: 30; text: "开始" }
    // Keeps the animation clock running, so no wall time slips in between steps.
    Item { NumberAnimation on x { from: 0; to: 1; duration: 1000; loops: Animation.Infinite } }
}
)").arg(QLatin1String(c.style)).toUtf8());
    ASSERT_NE(root, nullptr);
    auto* button = root->property("button").value<QQuickItem*>();
    ASSERT_NE(button, nullptr);
    // The centre is taken while the button is at rest, before any scale or offset can shift the
    // mapped point.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseMove(&view.window(), QPoint(2, 2));
    view.advance(std::chrono::milliseconds(20));
    // A press needs the pointer on the button, and that starts a hover of its own. Waiting 400 ms
    // lets the hover settle, so the start value is steady. The mint primary, for example, starts
    // its press from its hover scale 1.008 and not from 1.0.
    if (c.press) {
      QTest::mouseMove(&view.window(), centre);
      view.advance(std::chrono::milliseconds(400));
    }
    const double start = button->scale();
    const QImage before = view.grab();
    // The change, then at once the clock: nothing slow in between.
    if (c.press)
      QTest::mousePress(&view.window(), Qt::LeftButton, {}, centre);
    else
      QTest::mouseMove(&view.window(), centre);
    // Half the duration in whole milliseconds: 80 for a 160 ms hover, 50 for a 100 ms press.
    view.advance(std::chrono::milliseconds(c.durationMs / 2));
    const double midway = button->scale();
    // Distances are absolute because hover grows and press shrinks. For the secondary hover the
    // full travel is 1.012 - 1.0 = 0.012, so halfway it must have moved more than 0.0024 and less
    // than 0.012. A jump straight to the end fails the upper bound, a late start the lower one.
    EXPECT_GT(std::abs(midway - start), 0.2 * std::abs(c.settledScale - start));
    EXPECT_LT(std::abs(midway - start), std::abs(c.settledScale - start));
    const QImage middle = view.grab();
    // The second half plus 20 ms goes past the end: 80 + 100 = 180 ms for a 160 ms easing. The
    // scale must then equal the target and not merely approach it.
    view.advance(std::chrono::milliseconds(c.durationMs / 2 + 20));
    EXPECT_DOUBLE_EQ(button->scale(), c.settledScale);
    const QImage settled = view.grab();
    // The frames must show the same in-between state as the scale: the middle one differs from
    // both ends.
    EXPECT_NE(middle, before);
    EXPECT_NE(middle, settled);
    if (c.press) QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, centre);
  }
  SkinController::shared().setSkin(AppSkin::business);
}

// Every button body in each state on the window backdrop: rows primary,
// secondary, prominent secondary, green action, prominent green and
// translucent prominent green; columns rest, hover, press and disabled.
TEST(ActionButtonsView, EveryStateOfEveryStyleOnTheBackdrop) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    SkinController::shared().setSkin(skin);
    // The size leaves room for the whole table. Across: 20 + 4 × 88 + 3 × 18 = 426 of 440. Down:
    // 18 + 6 × 38 + 5 × 14 = 316 of 330. Another row or column needs a larger view and new
    // pictures.
    test::ViewFixture view(QSize(440, 330));
    // Hover, press and disabled are set as properties, so one frame can show all 24 cells, which a
    // single pointer could not do. The surface is larger than its cell by shadowMargin on each
    // side and shifted back by the same amount, so the body still lines up with the cell while the
    // shadow has room. The cell itself takes the scale and offset, so the label moves with the
    // body. Comparing with === true turns a key absent from the model into false.
    QQuickItem* root = view.loadQml(R"(
pragma ComponentBehavior: Bound
import QtQuick
import Vorlane.Appearance
Item {
    SkinMatteBackground { anchors.fill: parent }
    Column {
        x: 20; y: 18
        spacing: 14
        Repeater {
            model: [{ kind: "primary" }, { kind: "secondary" }, { kind: "secondary", prominent: true },
                    { kind: "greenAction" }, { kind: "greenAction", prominent: true },
                    { kind: "greenAction", prominent: true, translucent: true }]
            delegate: Row {
                id: row
                required property var modelData
                spacing: 18
                Repeater {
                    model: ["rest", "hover", "press", "disabled"]
                    delegate: Item {
                        id: cell
                        required property string modelData
                        width: 88; height: 38
                        ActionButtonSurface {
                            id: surface
                            x: -shadowMargin; y: -shadowMargin
                            width: cell.width + 2 * shadowMargin
                            height: cell.height + 2 * shadowMargin
                            kind: row.modelData.kind
                            prominent: row.modelData.prominent === true
                            translucent: row.modelData.translucent === true
                            hovering: cell.modelData === "hover"
                            pressed: cell.modelData === "press"
                            enabled: cell.modelData !== "disabled"
                        }
                        scale: surface.buttonScale
                        transform: Translate { y: surface.offsetY }
                        Text {
                            anchors.centerIn: parent
                            text: "开始"
                            font.pixelSize: 14
                            font.bold: true
                            color: surface.labelColor
                        }
                    }
                }
            }
        }
    }
}
)");
    ASSERT_NE(root, nullptr);
    // Longer than the longest easing in the table of the test above, 160 ms, so the frame is taken
    // at rest.
    view.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(test::matchesReference(view.grab(), u"appearance/references/button_states_"_s + skin.rawValue() +
                                                        u".png"_s));
  }
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace
