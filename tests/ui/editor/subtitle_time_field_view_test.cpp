/*
 * Runs the QML time field in a window with simulated key presses and compares its look with
 * reference pictures. In the key test, the root's stored property feeds the field's seconds and
 * takes back what the field writes, so one value goes full circle from typing to display. The
 * picture test draws a selected and a plain field in both skins.
 */
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SubtitleTimeFieldView : public ::testing::Test {
 protected:
  // Qt needs its application object before the first window is made.
  void SetUp() override { vorlane::test::ensureViewApplication(); }
};

// The owner stores what the field writes, as a row does.
constexpr char kField[] = R"(
import QtQuick
import Vorlane.Editor
Item {
    property alias field: field
    property alias next: next
    property real stored: 5
    SubtitleTimeFieldView { id: field; x: 10; y: 10; seconds: parent.stored; onWritten: value => parent.stored = value }
    TextInput { id: next; x: 10; y: 60; width: 80; height: 20; activeFocusOnTab: true }
}
)";

TEST_F(SubtitleTimeFieldView, ReturnAndTabCommitTheTypedTime) {
  vorlane::test::ViewFixture fixture(QSize(240, 100));
  QQuickItem* root = fixture.loadQml(kField);
  QQuickItem* field = root->property("field").value<QQuickItem*>();
  QQuickItem* input = field->property("input").value<QQuickItem*>();
  fixture.window().requestActivate();
  QTest::qWaitForWindowActive(&fixture.window());
  EXPECT_EQ(input->property("text").toString(), u"00:05.0"_s);

  // Selecting the text first makes the keys replace it. toLatin1 limits this helper to Latin-1
  // characters, which digits and colons are.
  const auto type = [&](const QString& text) {
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    for (QChar c : text) QTest::keyClick(&fixture.window(), c.toLatin1());
  };
  type(u"75"_s);
  QTest::keyClick(&fixture.window(), Qt::Key_Return);
  EXPECT_EQ(root->property("stored").toDouble(), 75);
  EXPECT_EQ(input->property("text").toString(), u"01:15.0"_s);

  type(u"1:2"_s);
  // Tab moves the focus on, and the field commits as it is left: 1:2 is 62 s.
  QTest::keyClick(&fixture.window(), Qt::Key_Tab);
  EXPECT_FALSE(input->hasActiveFocus());
  EXPECT_EQ(root->property("stored").toDouble(), 62);
  EXPECT_EQ(input->property("text").toString(), u"01:02.0"_s);

  // An outside change shows at once while the box is not focused.
  root->setProperty("stored", 3.0);
  // This holds as long as the field's seconds are still bound to stored; the handler above assigns
  // to stored, not to seconds.
  EXPECT_EQ(input->property("text").toString(), u"00:03.0"_s);
}

// One picture per skin holds a field of the current line and one of another.
TEST_F(SubtitleTimeFieldView, SelectedAndPlainInBothSkins) {
  for (vorlane::AppSkin skin : {vorlane::AppSkin(vorlane::AppSkin::business), vorlane::AppSkin(vorlane::AppSkin::forest)}) {
    // The skin belongs to a shared controller, so it is set before the scene is built and put back
    // to business after the loop.
    vorlane::SkinController::shared().setSkin(skin);
    vorlane::test::ViewFixture fixture(QSize(220, 70));
    fixture.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Editor
Rectangle {
    color: Skin.pageBackground
    SubtitleTimeFieldView { x: 10; y: 8; label: "开始"; seconds: 65.26; isSelected: true }
    SubtitleTimeFieldView { x: 10; y: 38; label: "结束"; seconds: 5999.94 }
}
)");
    // The pointer is parked in the bottom right corner, away from the fields, so that no hover
    // state gets into the picture.
    QTest::mouseMove(&fixture.window(), QPoint(219, 69));
    EXPECT_TRUE(vorlane::test::matchesReference(fixture.grab(),
                                                u"ui/editor/references/time_field_"_s + skin.rawValue() + u".png"_s));
  }
  vorlane::SkinController::shared().setSkin(vorlane::AppSkin::business);
}

}  // namespace
