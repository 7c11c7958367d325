/*
 * Checks the scroll bar's knob in three steps: its shape from plain geometry, its colour from the
 * skin in force, and its look in a real list. The skin comes from the shared controller, so each
 * test that depends on it sets it first.
 */
#include "appearance/skin_controller.h"
#include "appearance/slim_scroller.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

TEST(SlimScroller, KnobIsAnInsetCapsuleOrNothing) {
  const auto capsule = SlimScroller::knobCapsule(QRectF(0, 20, 8, 100));
  ASSERT_TRUE(capsule.has_value());
  // The knob is inset by 1.5 on each side: 8 - 3 = 5 wide and 100 - 3 = 97 high. The radius is
  // half the width.
  EXPECT_EQ(capsule->rect, QRectF(1.5, 21.5, 5, 97));
  EXPECT_EQ(capsule->radius, 2.5);
  // An inset of 3 in total leaves nothing of a side of 3 or less, while 3.2 below still leaves
  // 0.2.
  for (QRectF knob : {QRectF(), QRectF(0, 0, 8, 3), QRectF(0, 0, 3, 100), QRectF(0, 0, 2.5, 40)})
    EXPECT_FALSE(SlimScroller::knobCapsule(knob).has_value()) << knob.width() << "x" << knob.height();
  EXPECT_TRUE(SlimScroller::knobCapsule(QRectF(0, 0, 8, 3.2)).has_value());
}

TEST(SlimScroller, KnobColourFollowsTheSkinInForce) {
  SkinController::shared().setSkin(AppSkin::forest);
  EXPECT_EQ(SlimScroller::knobColor(), QColor::fromRgbF(0.56f, 0.8f, 0.69f, 0.46f));
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    EXPECT_EQ(SlimScroller::knobColor(), QColor::fromRgbF(0.36f, 0.42f, 0.52f, 0.44f));
  }
}

TEST(SlimScrollerView, AScrolledListShowsTheKnobAndRecoloursOnASkinSwitch) {
  SkinController::shared().setSkin(AppSkin::business);
  test::ViewFixture view(QSize(160, 200));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import QtQuick.Controls
import Vorlane.Appearance
Rectangle {
    color: "white"
    property alias list: list
    ListView {
        id: list
        anchors.fill: parent
        model: 40
        delegate: Rectangle { width: ListView.view.width; height: 20; color: index % 2 ? "#eeeeee" : "#ffffff" }
        ScrollBar.vertical: SlimScroller { objectName: "bar" }
    }
}
)");
  ASSERT_NE(root, nullptr);
  auto* list = root->property("list").value<QQuickItem*>();
  ASSERT_NE(list, nullptr);
  // Forty rows of 20 make 800 in a view of 200, so 300 is half of the 600 that can be scrolled.
  list->setProperty("contentY", 300);
  auto* bar = root->findChild<QQuickItem*>(u"bar"_s);
  ASSERT_NE(bar, nullptr);
  // Setting contentY from code is not a flick, so the bar is made active by hand.
  bar->setProperty("active", true);
  view.advance(std::chrono::milliseconds(500));
  const QImage business = view.grab();
  EXPECT_TRUE(test::matchesReference(business, u"appearance/references/slim_scroller_business.png"_s));
  EXPECT_EQ(bar->width(), 8);

  SkinController::shared().setSkin(AppSkin::forest);
  const QImage forest = view.grab();
  EXPECT_TRUE(test::matchesReference(forest, u"appearance/references/slim_scroller_forest.png"_s));
  EXPECT_NE(business, forest);
  // Leaves the shared controller at business for whatever runs next.
  SkinController::shared().setSkin(AppSkin::business);
}

}  // namespace
