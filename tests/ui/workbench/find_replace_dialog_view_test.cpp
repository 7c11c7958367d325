/*
 * Drives the find and replace dialog in a loaded QML scene with synthetic keys and clicks, then
 * checks the workbench's drafts, undo state and glossary. The session is filled before the
 * workbench opens; show() presents the model, opens the dialog around it and gives the find field
 * its focus, and only then do typed keys arrive. view().batchReplace() doubles as the sign that
 * the dialog is up: it is null again after a replace or a cancel. The skin is shared state, so it
 * is set before a test and put back after it.
 */
#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

// The model is a required property, so it must be handed over with the load; a component with an
// unset required property is not created.
const QByteArray kHost = R"(
import QtQuick
import Vorlane.Workbench
Rectangle {
    id: root
    required property FindReplaceDialogModel model
    color: "#808890"
    FindReplaceDialog { objectName: "dialog"; model: root.model }
}
)";

class FindReplaceDialogView : public test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    SkinController::shared().setSkin(AppSkin::business);
    // "ab ab" holds two matches and "xab" one inside a word, so replacing "ab" with "cd" has to
    // give "cd cd" and "xcd".
    session().setItems({line(u"ab ab"_s, 0, 1), line(u"xab"_s, 1, 2)});
    open();
  }
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    WorkbenchTest::TearDown();
  }
  // Presents the dialog and shows it; the find field takes the focus one turn later.
  QQuickItem* show(test::ViewFixture& fixture) {
    view().presentBatchReplace();
    EXPECT_NE(view().batchReplace(), nullptr);
    QQuickItem* root = fixture.loadQml(kHost, {{u"model"_s, QVariant::fromValue(view().batchReplace())}});
    QObject* dialog = root->findChild<QObject*>(u"dialog"_s);
    EXPECT_NE(dialog, nullptr);
    if (dialog) QMetaObject::invokeMethod(dialog, "open");
    fixture.advance(std::chrono::milliseconds(500));
    // The scheduler is driven by hand, so the turn that moves the focus has to be run here;
    // without it typed keys would miss the find field.
    scheduler_.runNextTurn();
    return root;
  }
  // The dialog's items live in the window's overlay, so search the item tree.
  static QQuickItem* find(QQuickItem* under, const QString& name) {
    // Depth first: a child is compared before its own subtree is entered, and the first match
    // wins. The starting item itself is not compared, and a name that is not found gives null.
    for (QQuickItem* child : under->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(test::ViewFixture& fixture, const char* name) {
    return find(fixture.window().contentItem(), QString::fromLatin1(name));
  }
  // Key presses of ASCII text into the focused field.
  void typeText(test::ViewFixture& fixture, const QString& text) {
    // toLatin1 yields 0 for a character outside Latin-1, so Chinese text cannot be typed this way;
    // the skin test brings it in through the selection instead.
    for (QChar c : text) QTest::keyClick(&fixture.window(), c.toLatin1());
  }
  void click(test::ViewFixture& fixture, QQuickItem* target) {
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, centre.toPoint());
  }
};

TEST_F(FindReplaceDialogView, TypedTextsAndReturnReplaceEverywhere) {
  test::ViewFixture fixture(QSize(560, 438));
  show(fixture);
  // This local hides the fixture's find(), so later lookups in the test go through item().
  QQuickItem* find = item(fixture, "findInput");
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->hasActiveFocus());
  EXPECT_FALSE(item(fixture, "replaceButton")->isEnabled());
  EXPECT_FALSE(item(fixture, "learnButton")->isEnabled());

  typeText(fixture, u"ab"_s);
  EXPECT_EQ(view().batchReplace()->find(), u"ab"_s);
  EXPECT_TRUE(item(fixture, "replaceButton")->isEnabled());
  click(fixture, item(fixture, "replacementInput"));
  EXPECT_TRUE(item(fixture, "replacementInput")->hasActiveFocus());
  typeText(fixture, u"cd"_s);
  QTest::keyClick(&fixture.window(), Qt::Key_Return);

  EXPECT_EQ(view().batchReplace(), nullptr);
  EXPECT_EQ(view().drafts()[0].text(), u"cd cd"_s);
  EXPECT_EQ(view().drafts()[1].text(), u"xcd"_s);
  // A plain replace teaches the glossary nothing, unlike the learn button below.
  EXPECT_TRUE(glossary_->entries().empty());
}

TEST_F(FindReplaceDialogView, EscapeCancelsAndReturnWithoutAFindTextDoesNothing) {
  test::ViewFixture fixture(QSize(560, 438));
  show(fixture);
  QTest::keyClick(&fixture.window(), Qt::Key_Return);
  EXPECT_NE(view().batchReplace(), nullptr);
  typeText(fixture, u"ab"_s);
  QTest::keyClick(&fixture.window(), Qt::Key_Escape);
  EXPECT_EQ(view().batchReplace(), nullptr);
  EXPECT_EQ(view().drafts()[0].text(), u"ab ab"_s);
  EXPECT_EQ(beeper_.beeps, 0);
  EXPECT_FALSE(view().canUndo());
}

TEST_F(FindReplaceDialogView, TheSelectedTextPrefillsAndTheButtonsAnswer) {
  // The selection has to be set before show(), which presents the dialog at once and so fixes the
  // prefilled text.
  view().setSelectedSubtitleText(u"xab"_s);
  test::ViewFixture fixture(QSize(560, 438));
  show(fixture);
  EXPECT_EQ(view().batchReplace()->find(), u"xab"_s);
  EXPECT_TRUE(item(fixture, "findInput")->hasActiveFocus());
  click(fixture, item(fixture, "replacementInput"));
  typeText(fixture, u"Term"_s);
  click(fixture, item(fixture, "learnButton"));
  EXPECT_EQ(view().batchReplace(), nullptr);
  EXPECT_EQ(view().drafts()[1].text(), u"Term"_s);
  // The learn button replaces and also stores the replacement as a glossary term. "xab" occurs in
  // the second line alone, which becomes "Term" as a whole.
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, u"Term"_s);

  // "取消" answers nothing; presenting twice shows one dialog.
  view().presentBatchReplace();
  FindReplaceDialogModel* shown = view().batchReplace();
  view().presentBatchReplace();
  EXPECT_EQ(view().batchReplace(), shown);
  shown->cancel();
  EXPECT_EQ(view().batchReplace(), nullptr);
}

TEST_F(FindReplaceDialogView, LooksInBothSkins) {
  // A steady caret, so the grab does not depend on the blink timer.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    view().setSelectedSubtitleText(u"沃尔兰"_s);
    test::ViewFixture fixture(QSize(560, 438));
    show(fixture);
    const QString name = u"ui/workbench/references/find_replace_%1.png"_s.arg(skin.rawValue());
    EXPECT_TRUE(test::matchesReference(fixture.grab(), name)) << name.toStdString();
    // Ends this pass's model. Presenting again while one is up keeps the same model, so the next
    // pass would not start with a new one.
    view().batchReplace()->cancel();
  }
  // The style hints belong to the whole application, so the saved flash time is restored for the
  // tests that follow.
  QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

}  // namespace
