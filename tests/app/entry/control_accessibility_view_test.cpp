// The window's buttons as assistive technology reads them: a control that
// cannot act reads disabled and acts on nothing, and otherwise
// reads as Qt Quick's own accessible item does (role, name, checked, place,
// parent and children); other items are left to Qt.

#include "app/entry/control_accessibility.h"

#include "support/view/view_test.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>


namespace vorlane {
namespace {

// The controls read as a running screen reader makes them read (Qt Quick's
// controls name themselves only once one is running).
const QByteArray kControls = R"(
import QtQuick
import QtQuick.Controls
Column {
    Button {
        objectName: "play"; text: "播放"; enabled: false
        property int asked: 0
        Accessible.role: Accessible.Button; Accessible.name: text
        Accessible.onPressAction: asked++
    }
    CheckBox {
        id: translate
        objectName: "translate"; text: "翻译"; checked: true
        Accessible.role: Accessible.CheckBox; Accessible.name: text
        Accessible.checkable: true; Accessible.checked: translate.checked
    }
    RoundButton {
        objectName: "round"; text: "+"
        Accessible.role: Accessible.Button; Accessible.name: text
    }
    // Named by nothing but its text, as a running screen reader finds a switch.
    Switch { objectName: "switch"; text: "翻译"; checked: true; enabled: false; Accessible.description: "" }
    MenuItem { objectName: "menuItem"; text: "从中间拆分"; Accessible.description: "" }
    Button {
        objectName: "holder"
        Accessible.role: Accessible.Button; Accessible.name: "播放预览"
        contentItem: Item {
            implicitWidth: 120
            implicitHeight: 30
            Slider { objectName: "progress"; Accessible.role: Accessible.Slider; Accessible.name: "播放进度"; width: 100 }
        }
    }
    TextField { objectName: "field"; Accessible.role: Accessible.EditableText; Accessible.name: "查找内容"; enabled: false }
}
)";

class ControlAccessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    // As the program does: before its first window.
    installControlAccessibility();
    root_ = fixture_.loadQml(kControls);
  }
  QQuickItem* item(const char* name) { return root_->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  QAccessibleInterface* reading(const char* name) { return QAccessible::queryAccessibleInterface(item(name)); }

  test::ViewFixture fixture_{QSize(300, 300)};
  QQuickItem* root_ = nullptr;
};

TEST_F(ControlAccessibility, ADisabledButtonReadsDisabledAndActsOnNothing) {
  QAccessibleInterface* play = reading("play");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(play->state().disabled);
  EXPECT_FALSE(play->state().focusable);
  EXPECT_FALSE(play->state().invisible);

  for (const bool enabled : {true, false}) {
    item("play")->setEnabled(enabled);
    EXPECT_EQ(play->state().disabled, !enabled);
    EXPECT_EQ(play->state().focusable, enabled);
  }

  // A disabled control acts on nothing, whatever assistive technology asks;
  // an enabled one hears the request.
  QAccessibleActionInterface* actions = play->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(item("play")->property("asked").toInt(), 0);
  item("play")->setEnabled(true);
  EXPECT_EQ(actions->actionNames(),
            QStringList({QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()}));
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(item("play")->property("asked").toInt(), 1);
}

TEST_F(ControlAccessibility, ButtonsReadAsQtQuickReadsThem) {
  const struct {
    const char* item;
    QAccessible::Role role;
    QString name;
    bool checked;
    bool disabled;
  } rows[] = {
      {"play", QAccessible::Button, QStringLiteral("播放"), false, true},
      {"translate", QAccessible::CheckBox, QStringLiteral("翻译"), true, false},
      {"round", QAccessible::Button, QStringLiteral("+"), false, false},
      {"switch", QAccessible::CheckBox, QStringLiteral("翻译"), true, true},
      {"menuItem", QAccessible::MenuItem, QStringLiteral("从中间拆分"), false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    QAccessibleInterface* control = reading(row.item);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->role(), row.role);
    EXPECT_EQ(control->text(QAccessible::Name), row.name);
    EXPECT_EQ(control->state().checked, row.checked);
    EXPECT_EQ(control->state().disabled, row.disabled);
    // Where it is on the screen, and under the window.
    QQuickItem* it = item(row.item);
    const QRect expected(fixture_.window().mapToGlobal(it->mapToScene(QPointF(0, 0)).toPoint()),
                         QSize(int(it->width()), int(it->height())));
    EXPECT_EQ(control->rect(), expected);
    ASSERT_NE(control->parent(), nullptr);
    EXPECT_GE(control->parent()->indexOfChild(control), 0);
    EXPECT_EQ(control->window(), &fixture_.window());
  }
  item("translate")->setProperty("checked", false);
  EXPECT_FALSE(reading("translate")->state().checked);
}

TEST_F(ControlAccessibility, AButtonKeepsItsAccessibleChildrenAndOtherItemsAreLeftToQt) {
  QAccessibleInterface* holder = reading("holder");
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->childCount(), 1);
  QAccessibleInterface* progress = holder->child(0);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->text(QAccessible::Name), QStringLiteral("播放进度"));
  EXPECT_EQ(progress->role(), QAccessible::Slider);
  EXPECT_EQ(holder->indexOfChild(progress), 0);
  EXPECT_EQ(progress->parent(), holder);
  const QRect place = progress->rect();
  EXPECT_EQ(holder->childAt(place.center().x(), place.center().y()), progress);

  // A text field keeps Qt's own reading, with its text interface.
  QAccessibleInterface* field = reading("field");
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field->textInterface(), nullptr);
  EXPECT_EQ(controlAccessibleInterface(QStringLiteral("QQuickTextField"), item("field")), nullptr);
  EXPECT_EQ(controlAccessibleInterface(QStringLiteral("QQuickSlider"), item("progress")), nullptr);
}

}  // namespace
}  // namespace vorlane
