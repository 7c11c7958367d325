// The workbench's own keys under X: real key presses through the window,
// with a text editor focused or a plain item that records what reaches it.

#include "ui/workbench/review_keyboard_shortcuts.h"

#include "support/view/view_test.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "workbench_test_support.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

// The five shortcuts beside an editor and a focusable item that counts the
// presses that reach it.
const QByteArray kHost = R"(
import QtQuick
import QtQuick.Controls
import Vorlane.Workbench
Item {
    id: host
    property ChineseSubtitleReviewView workbench: null
    property var received: []
    property int menuShortcuts: 0
    TextEdit { objectName: "editor"; width: 200; height: 30; text: "abc" }
    Item {
        objectName: "sink"
        y: 40; width: 10; height: 10
        Keys.onPressed: event => host.received = host.received.concat([event.key])
    }
    // A menu's shortcut on the same keys: the workbench's are seen first.
    Shortcut { sequences: ["Ctrl+A", "Ctrl+Z"]; onActivated: host.menuShortcuts += 1 }
    // A dialog drawn in the same window.
    Popup {
        objectName: "dialog"
        width: 100; height: 40
        TextField { objectName: "dialogField"; anchors.fill: parent }
    }
    WorkbenchUndoShortcutMonitor { workbench: host.workbench }
    ReviewSpacebarShortcut { workbench: host.workbench }
    ReviewSelectAllShortcut { workbench: host.workbench }
    ReviewRangeSelectShortcut { workbench: host.workbench }
    ReviewDeleteShortcut { workbench: host.workbench }
}
)";

// Drives the shortcuts with real key events and judges each press two ways: by the state of
// view(), and by what the host's sink, editor and menu counter saw. A press the workbench takes
// must leave the sink's record unchanged.
class WorkbenchShortcutsView : public test::WorkbenchTest {
 protected:
  // The session is filled before open(), and the view exists before the host is loaded, since the
  // QML is handed a pointer to it. Four lines with one-second gaps give every range test a line on
  // either side of the middle ones.
  void SetUp() override {
    WorkbenchTest::SetUp();
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setItems({line(u"甲"_s, 1, 2), line(u"乙"_s, 3, 4), line(u"丙"_s, 5, 6), line(u"丁"_s, 7, 8)});
    open();
    fixture_ = std::make_unique<test::ViewFixture>(QSize(240, 80));
    fixture_->loadQml(kHost, {{u"workbench"_s, QVariant::fromValue(&view())}});
    fixture_->window().requestActivate();
    // Shortcuts match only in the focus window, so without activation the key tests would fail for
    // the wrong reason; a fatal failure here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture_->window()));
  }
  void TearDown() override {
    // The host's objects point at view(), so the window goes before the base class tears down its
    // part.
    fixture_.reset();
    WorkbenchTest::TearDown();
  }

  // Searches the whole object tree but finds only items; a Popup is not a QQuickItem, so the
  // dialog has to be looked up as a QObject.
  QQuickItem* item(const char* name) { return fixture_->root()->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  void focus(const char* name) {
    item(name)->forceActiveFocus();
    ASSERT_TRUE(item(name)->hasActiveFocus());
  }
  QString editorText() { return item("editor")->property("text").toString(); }
  // Only key codes are recorded, not modifiers: Ctrl+Z and Ctrl+Shift+Z both show up as Key_Z.
  QList<int> received() {
    QList<int> keys;
    for (const QVariant& key : fixture_->root()->property("received").toList()) keys << key.toInt();
    return keys;
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
    press(fixture_->window(), key, modifiers, repeat);
  }
  // Used in place of QTest::keyClick because that cannot mark a press as auto-repeat. Only Space
  // carries text, so only Space can type something into an editor through this helper; tests that
  // need typed letters use keyClick.
  static void press(QWindow& window, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
    const QString text = key == Qt::Key_Space ? u" "_s : QString();
    qt_handleKeyEvent(&window, QEvent::KeyPress, key, modifiers, text, repeat);
    qt_handleKeyEvent(&window, QEvent::KeyRelease, key, modifiers, text, repeat);
    QCoreApplication::processEvents();
  }
  // Indices are resolved against the drafts at the time of the call, so after a deletion the same
  // index names a different line.
  QList<QUuid> ids(std::initializer_list<int> indices) {
    QList<QUuid> result;
    for (int i : indices) result << view().drafts()[i].id();
    return result;
  }
  QSet<QUuid> idSet(std::initializer_list<int> indices) {
    const QList<QUuid> list = ids(indices);
    return {list.cbegin(), list.cend()};
  }
  // Passes line i both as the whole set and as the single id, so nothing of an earlier selection
  // remains.
  void select(int i) { view().setSelection({view().drafts()[i].id()}, view().drafts()[i].id()); }
  // One undoable edit: the first line's text.
  void edit() {
    // The snapshot comes before the change, so one undo brings back 甲 and one redo brings back 改.
    view().pushUndoSnapshot(false, false);
    SubtitleReviewDrafts drafts = view().drafts();
    drafts[0].setText(u"改"_s);
    view().setDrafts(drafts);
  }
  QString firstText() { return view().drafts()[0].text(); }

  std::unique_ptr<test::ViewFixture> fixture_;
};

}  // namespace

// Two histories compete for the same keys here: the workbench's, with one step from edit(), and
// the editor's own typing. Each Ctrl+Z must use up the workbench's step before the editor's is
// reached.
TEST_F(WorkbenchShortcutsView, UndoAndRedoGoToTheHistoryBeforeTheEditor) {
  focus("editor");
  // The caret starts at 0, so the letter lands in front: abc becomes xabc.
  QTest::keyClick(&fixture_->window(), Qt::Key_X);
  ASSERT_EQ(editorText(), u"xabc"_s);
  edit();

  // With a step to undo the workbench takes Ctrl+Z and the editor sees nothing.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(firstText(), u"甲"_s);
  EXPECT_EQ(editorText(), u"xabc"_s);
  EXPECT_EQ(fixture_->root()->property("menuShortcuts").toInt(), 0);
  // Empty: the editor undoes its own typing.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editorText(), u"abc"_s);

  // Redo, then with nothing to redo the key passes.
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(firstText(), u"改"_s);
  EXPECT_FALSE(view().canRedo());
  // The sink takes the focus so that a key passed on can be counted; the editor would not record
  // it.
  focus("sink");
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(received(), QList<int>{Qt::Key_Z});

  // Other modifiers with Ctrl pass and leave the history alone.
  for (Qt::KeyboardModifier extra : {Qt::MetaModifier, Qt::AltModifier}) {
    // The redo left a step to undo, so an unchanged text shows that the extra modifier is what
    // stops the undo, not an empty history.
    press(Qt::Key_Z, Qt::ControlModifier | extra);
    EXPECT_EQ(firstText(), u"改"_s);
  }
  // One Ctrl+Shift+Z with nothing to redo plus the two presses with extra modifiers.
  EXPECT_EQ(received().size(), 3);
}

TEST_F(WorkbenchShortcutsView, CtrlYRedoesAndPassesWithNothingToRedo) {
  edit();
  press(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(firstText(), u"甲"_s);
  focus("sink");
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(firstText(), u"改"_s);
  EXPECT_FALSE(view().canRedo());
  EXPECT_TRUE(received().isEmpty());
  // Nothing left to redo, and Ctrl+Shift+Y is no redo: both go on.
  press(Qt::Key_Y, Qt::ControlModifier);
  // Puts a step back on the redo side, so the next press passes because of its Shift and not for
  // lack of anything to redo.
  view().undo();
  press(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(firstText(), u"甲"_s);
  EXPECT_EQ(received(), (QList<int>{Qt::Key_Y, Qt::Key_Y}));
}

TEST_F(WorkbenchShortcutsView, SpaceTogglesPlaybackOnceUnlessTyping) {
  SubtitleReviewAudioPlayer& player = *view().audioPlayer();
  focus("editor");
  press(Qt::Key_Space);
  EXPECT_EQ(editorText(), u" abc"_s);
  EXPECT_FALSE(player.isPlaying());

  focus("sink");
  // Held: the first press toggles, the repeats are taken without effect.
  press(Qt::Key_Space);
  press(Qt::Key_Space, {}, true);
  press(Qt::Key_Space, {}, true);
  EXPECT_TRUE(player.isPlaying());
  // Shift does not keep Space from toggling: playback stops, and this press is taken like the ones
  // before it.
  press(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_TRUE(received().isEmpty());
}

TEST_F(WorkbenchShortcutsView, SelectAllAndRangesWithTheirExactModifiers) {
  focus("sink");
  select(1);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::initializer_list<int> before;  // the selection the key starts from (focused first)
    std::initializer_list<int> after;   // the selection it leaves
    // Whether the press goes on to the sink, which then records exactly one more key.
    bool passes;
  };
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
  const Case cases[] = {
      {Qt::Key_A, ctrl, {2}, {0, 1, 2, 3}, false},
      {Qt::Key_A, shiftCtrl, {2}, {2}, true},
      {Qt::Key_Down, shiftCtrl, {1}, {1, 2, 3}, false},
      {Qt::Key_Up, shiftCtrl, {2}, {0, 1, 2}, false},
      {Qt::Key_Down, shiftCtrl | Qt::AltModifier, {1}, {1}, true},
      {Qt::Key_Down, ctrl, {1}, {1}, true},
  };
  for (const Case& c : cases) {
    select(*c.before.begin());
    // The sink's record grows over the whole loop, so each case is measured against its own
    // starting count.
    const int before = static_cast<int>(received().size());
    press(c.key, c.modifiers);
    const QString name = QKeySequence(c.key | c.modifiers).toString();
    EXPECT_EQ(view().selectedSubtitleIDs(), idSet(c.after)) << name.toStdString();
    EXPECT_EQ(received().size() - before, c.passes ? 1 : 0) << name.toStdString();
  }
  select(2);
  press(Qt::Key_A, ctrl);
  EXPECT_EQ(view().selectedSubtitleID(), std::optional(view().drafts()[0].id()));  // the anchor
  // Ctrl+A has been pressed twice by now, and the menu's shortcut on the same keys has not fired.
  EXPECT_EQ(fixture_->root()->property("menuShortcuts").toInt(), 0);

  // In the editor Ctrl+A and the arrows keep their editing meaning.
  select(1);
  focus("editor");
  press(Qt::Key_A, ctrl);
  press(Qt::Key_Down, shiftCtrl);
  EXPECT_EQ(view().selectedSubtitleIDs(), idSet({1}));
  EXPECT_EQ(item("editor")->property("selectedText").toString(), u"abc"_s);
}

TEST_F(WorkbenchShortcutsView, DeleteAndBackspaceDeleteTheSelectionOnce) {
  focus("sink");
  select(1);
  press(Qt::Key_Delete);
  ASSERT_EQ(view().drafts().size(), 3);
  // With 乙 gone, 丙 has moved from index 2 to index 1.
  EXPECT_EQ(view().drafts()[1].text(), u"丙"_s);

  // Indices 0 and 1 are now 甲 and 丙, so only 丁 is left after the key.
  view().setSelection(idSet({0, 1}), ids({0})[0]);
  press(Qt::Key_Backspace);
  EXPECT_EQ(view().drafts().size(), 1);
  // A repeat of the key deletes nothing more, and is taken.
  select(0);
  // The remaining line is selected, so a repeat that did delete would bring the count to 0.
  press(Qt::Key_Backspace, {}, true);
  EXPECT_EQ(view().drafts().size(), 1);
  EXPECT_TRUE(received().isEmpty());

  // With modifiers, or with nothing selected, the key goes on.
  press(Qt::Key_Delete, Qt::ShiftModifier);
  press(Qt::Key_Backspace, Qt::AltModifier);
  // The two presses above passed with a line still selected, so their modifiers decided it; the
  // next two pass because the selection is empty.
  view().setSelection({}, std::nullopt);
  press(Qt::Key_Delete);
  press(Qt::Key_Delete, Qt::KeypadModifier);
  EXPECT_EQ(received(), (QList<int>{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Delete}));
  EXPECT_EQ(view().drafts().size(), 1);

  // The keypad's Delete is a Delete too.
  view().setDrafts({SubtitleReviewDraft(u"甲"_s, 1, 2), SubtitleReviewDraft(u"乙"_s, 3, 4)});
  select(0);
  press(Qt::Key_Delete, Qt::KeypadModifier);
  EXPECT_EQ(view().drafts().size(), 1);
}

TEST_F(WorkbenchShortcutsView, KeysOfAnotherWindowAreNeverTaken) {
  // The undo step and the selected line give each of the four keys something to change in the
  // workbench, so the unchanged state below means something.
  edit();
  select(1);
  test::ViewFixture other(QSize(120, 60));
  QQuickItem* root = other.loadQml(R"(
import QtQuick
Item {
    id: root
    property int presses: 0
    focus: true
    Keys.onPressed: root.presses += 1
}
)");
  // Activation moves away from the workbench's window, whose shortcuts still exist but must not
  // react to keys sent here.
  other.window().requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other.window()));
  root->forceActiveFocus();
  for (Qt::Key key : {Qt::Key_Z, Qt::Key_A, Qt::Key_Space, Qt::Key_Delete}) {
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Z || key == Qt::Key_A ? Qt::ControlModifier : Qt::NoModifier;
    press(other.window(), key, modifiers);
  }
  EXPECT_EQ(root->property("presses").toInt(), 4);
  EXPECT_TRUE(view().canUndo());
  EXPECT_EQ(view().drafts().size(), 4);
  EXPECT_EQ(view().selectedSubtitleIDs(), idSet({1}));
  EXPECT_FALSE(view().audioPlayer()->isPlaying());
}

TEST_F(WorkbenchShortcutsView, KeysOfADialogInTheWindowAreTheDialogs) {
  edit();
  select(1);
  QObject* dialog = fixture_->root()->findChild<QObject*>(u"dialog"_s);
  ASSERT_NE(dialog, nullptr);
  // Opened by name through the meta-object, as the dialog is held only as a QObject.
  QMetaObject::invokeMethod(dialog, "open");
  auto* field = dialog->findChild<QQuickItem*>(u"dialogField"_s);
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  ASSERT_TRUE(field->hasActiveFocus());
  // Gives the field one typing step of its own to undo, while the workbench also has one waiting
  // from edit().
  QTest::keyClick(&fixture_->window(), Qt::Key_Q);
  ASSERT_EQ(field->property("text").toString(), u"q"_s);
  // Unlike the plain editor beside the shortcuts, a field in a dialog gets Ctrl+Z first even
  // though the workbench has a step to undo.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(firstText(), u"改"_s);  // the workbench kept its step
  EXPECT_EQ(field->property("text").toString(), QString());  // the field undid its typing
  // Keys of a dialog without an editor focused pass too.
  field->parentItem()->forceActiveFocus();
  // The focus is now on the field's parent, still inside the dialog, so it is the dialog and not a
  // focused text editor that keeps Delete and Ctrl+A from the workbench.
  ASSERT_FALSE(field->hasActiveFocus());
  press(Qt::Key_Delete);
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view().drafts().size(), 4);
  EXPECT_EQ(view().selectedSubtitleIDs(), idSet({1}));
}
