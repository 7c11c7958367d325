/*
 * Runs one SubtitleRowEditorView in a window over the test workbench and checks its keys, caret,
 * selection, style panel and translation field. show() fills the session, opens the workbench,
 * loads the row from inline QML and gives it the workbench, index and draft id. Input goes in
 * through the window or the text item, and results are read from the view's drafts, the session
 * and the row's model. The row queues work in scheduler_, so turns() or an advance comes before
 * checks that depend on it. The text item counts UTF-16 units, the workbench's character ranges
 * whole characters.
 */
#include "ui/editor/subtitle_line_commands.h"
#include "ui/editor/subtitle_row_editor.h"
#include "ui/workbench/workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/editor/char_style_panel.h"

#include <QInputMethodEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::line;

namespace {

// One row editor (for the line at `row`) in a window, over a real workbench.
class RowEditorView : public test::WorkbenchTest {
 protected:
  // The old window goes first, so a test may call show() again, as the loop over the skins does. A
  // subtitle mode or translations set before the call still hold after it. row must be a valid
  // index into items, because its draft's id is looked up below.
  void show(std::vector<SubtitleItem> items, int row = 0, QSize size = QSize(480, 200)) {
    fixture_.reset();
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setItems(std::move(items));
    open().appeared();
    fixture_ = std::make_unique<test::ViewFixture>(size);
    root_ = fixture_->loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Editor
Rectangle {
    color: Skin.pageBackground
    property alias row: row
    property alias other: other
    SubtitleRowEditorView { id: row; x: 10; y: 10; width: 440 }
    TextInput { id: other; x: 10; y: parent.height - 20; width: 100; height: 16 }
}
)");
    rowItem_ = root_->property("row").value<QQuickItem*>();
    rowItem_->setProperty("workbench", QVariant::fromValue(&view()));
    rowItem_->setProperty("index", row);
    rowItem_->setProperty("draftId", view().drafts()[row].id().toString(QUuid::WithoutBraces));
    edit_ = rowItem_->property("textEdit").value<QQuickItem*>();
    model_ = rowItem_->property("model").value<SubtitleRowEditor*>();
    fixture_->window().requestActivate();
    QTest::qWaitForWindowActive(&fixture_->window());
  }
  void TearDown() override {
    // The row points at the workbench, so its window is destroyed before the base class tears
    // down.
    fixture_.reset();
    test::WorkbenchTest::TearDown();
  }
  void focusAt(int caret) {
    edit_->forceActiveFocus();
    edit_->setProperty("cursorPosition", caret);
    turns();
  }
  void select(int from, int to) {
    QMetaObject::invokeMethod(edit_, "select", Q_ARG(int, from), Q_ARG(int, to));
    turns();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(&fixture_->window(), key, modifiers);
    turns();
  }
  // Events go first because handling them can queue work in scheduler_, which the second step
  // runs. Delayed work, such as the panel's wait, is not reached this way and needs an advance.
  void turns() {
    QCoreApplication::processEvents();
    scheduler_.runUntilIdle();
  }
  QString contents() { return edit_->property("text").toString(); }
  QStringList texts() {
    QStringList out;
    for (const SubtitleReviewDraft& d : view().drafts()) out << d.text();
    return out;
  }
  std::size_t steps() { return view().editHistory().undoStack.size(); }

  std::unique_ptr<test::ViewFixture> fixture_;
  QQuickItem* root_ = nullptr;
  QQuickItem* rowItem_ = nullptr;
  QQuickItem* edit_ = nullptr;
  SubtitleRowEditor* model_ = nullptr;
};

TEST_F(RowEditorView, ReturnSplitsAtTheCaretOrTheSelectionStart) {
  show({line(u"一二三四五六"_s, 0, 3)});
  EXPECT_EQ(contents(), u"一二三四五六"_s);
  focusAt(2);
  key(Qt::Key_Return);
  EXPECT_EQ(texts(), (QStringList{u"一二"_s, u"三四五六"_s}));
  EXPECT_EQ(contents(), u"一二"_s);

  // Now the first row holds 一二; its selection from 1 splits at 1, deleting nothing.
  select(1, 2);
  key(Qt::Key_Return);
  EXPECT_EQ(texts(), (QStringList{u"一"_s, u"二"_s, u"三四五六"_s}));
}

TEST_F(RowEditorView, ReturnAtTheEdgesAsksAndTheCommandRefuses) {
  show({line(u"一二三"_s, 0, 3)});
  focusAt(0);
  // A split needs text on both sides of the caret. At 0 and at 3, the end of three characters, one
  // side would be empty, so Return beeps and changes nothing; beeps is a running count, hence 1
  // and then 2.
  key(Qt::Key_Return);
  EXPECT_EQ(beeper_.beeps, 1);
  edit_->setProperty("cursorPosition", 3);
  key(Qt::Key_Return);
  EXPECT_EQ(beeper_.beeps, 2);
  EXPECT_EQ(texts(), QStringList{u"一二三"_s});
}

TEST_F(RowEditorView, ReturnWhileComposingAndShiftReturnDoNotSplit) {
  show({line(u"一二三"_s, 0, 3)});
  focusAt(1);
  QInputMethodEvent preedit(u"ni"_s, {});
  // A pre-edit event holds uncommitted input: it sets inputMethodComposing but leaves the text
  // property alone, and a Return during it belongs to the composition, not to the split.
  QCoreApplication::sendEvent(edit_, &preedit);
  EXPECT_TRUE(edit_->property("inputMethodComposing").toBool());
  EXPECT_EQ(contents(), u"一二三"_s);  // the pre-edit is not the line's text
  EXPECT_EQ(texts(), QStringList{u"一二三"_s});
  key(Qt::Key_Return);
  EXPECT_EQ(view().drafts().size(), 1);
  QInputMethodEvent commit;
  commit.setCommitString(u"你"_s);
  QCoreApplication::sendEvent(edit_, &commit);
  turns();
  EXPECT_EQ(view().drafts().size(), 1);
  EXPECT_TRUE(texts()[0].contains(u"你"_s));
  EXPECT_FALSE(texts()[0].contains(u"ni"_s));

  edit_->setProperty("cursorPosition", 1);
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(view().drafts().size(), 1);
  EXPECT_TRUE(texts()[0].contains(u'\n'));
}

TEST_F(RowEditorView, BackspaceAtTheStartMergesAndWithASelectionDeletes) {
  show({line(u"甲"_s, 0, 1), line(u"乙丙"_s, 2, 3)}, 1);
  focusAt(0);
  // With 乙 selected, Backspace at the start deletes just that character; with the caret at 0 and
  // nothing selected it joins 丙 to the line before, giving 甲丙.
  select(0, 1);
  key(Qt::Key_Backspace);
  EXPECT_EQ(texts(), (QStringList{u"甲"_s, u"丙"_s}));
  edit_->setProperty("cursorPosition", 0);
  key(Qt::Key_Backspace);
  EXPECT_EQ(texts(), QStringList{u"甲丙"_s});
}

TEST_F(RowEditorView, CaretRequestsAreClampedAndCleared) {
  show({line(u"😀你好"_s, 0, 3), line(u"二"_s, 4, 5)});
  const QUuid id = view().drafts()[0].id();
  // The text is 4 UTF-16 units long, two for the emoji and one for each of the others. So 99 is
  // cut to 4, -3 is raised to 0, a missing offset means 0, and 2 is the place right after the
  // emoji.
  const std::pair<std::optional<int>, int> cases[] = {{99, 4}, {std::nullopt, 0}, {0, 0}, {-3, 0}, {2, 2}};
  for (const auto& [requested, caret] : cases) {
    // Each case starts with the focus elsewhere and no focused id. Without this the second request
    // would name the id already set, for a field that already has the focus.
    view().setFocusedSubtitleEditorID(std::nullopt);
    root_->property("other").value<QQuickItem*>()->forceActiveFocus();
    turns();
    // The offset is set before the id, so it is already there when the change of id brings the
    // focus to the row. Using it clears it, which the last check of the loop confirms.
    view().setFocusedSubtitleEditorCursorOffset(requested);
    view().setFocusedSubtitleEditorID(id);
    turns();
    EXPECT_TRUE(edit_->hasActiveFocus());
    EXPECT_EQ(edit_->property("cursorPosition").toInt(), caret) << requested.value_or(-100);
    EXPECT_FALSE(view().focusedSubtitleEditorCursorOffset());
  }
}

TEST_F(RowEditorView, SelectionsCountCharactersAndCollapsingKeepsTheText) {
  show({line(u"😀你好"_s, 0, 3)});
  focusAt(0);
  // Units 0 to 2 are the emoji alone, which is one character, so the range is offset 0 and length
  // 1. Units 2 to 4 are 你好, which gives offset 1 and length 2.
  select(0, 2);
  ASSERT_TRUE(view().selectedCharRange());
  EXPECT_EQ(view().selectedCharRange()->offset, 0);
  EXPECT_EQ(view().selectedCharRange()->length, 1);
  EXPECT_EQ(view().selectedSubtitleText(), u"😀"_s);
  select(2, 4);
  EXPECT_EQ(view().selectedCharRange()->offset, 1);
  EXPECT_EQ(view().selectedCharRange()->length, 2);
  // Moving the caret collapses the selection: the character range goes, but the last selected text
  // stays available.
  edit_->setProperty("cursorPosition", 2);
  turns();
  EXPECT_FALSE(view().selectedCharRange());
  EXPECT_EQ(view().selectedSubtitleText(), u"你好"_s);
}

TEST_F(RowEditorView, RefreshesKeepTheCaretAndOutsideTextIsNotWrittenBack) {
  show({line(u"一二三"_s, 0, 3)});
  focusAt(2);
  const QUuid id = view().drafts()[0].id();
  SubtitleReviewDrafts drafts = view().drafts();
  view().setDrafts(drafts);  // a refresh with the same text
  turns();
  EXPECT_EQ(edit_->property("cursorPosition").toInt(), 2);
  // New text from outside replaces what the row shows. If the row took this update for typing, it
  // would write the text back as an edit and leave an undo step, so steps() must stay 0.
  drafts[0].setText(u"四五"_s);
  view().setDrafts(drafts);
  turns();
  EXPECT_EQ(contents(), u"四五"_s);
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(view().drafts()[0].id(), id);
}

TEST_F(RowEditorView, TypingIsOneBurstAndUnconfirms) {
  show({line(u"一"_s, 0, 1)});
  session().setChineseConfirmed(true);
  focusAt(1);
  // The keys follow each other without a run of scheduler_ between them, and the three changes
  // fall into one undo step.
  for (char c : {'a', 'b', 'c'}) QTest::keyClick(&fixture_->window(), c);
  turns();
  EXPECT_EQ(view().drafts()[0].text(), u"一abc"_s);
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(steps(), 1u);
}

TEST_F(RowEditorView, AnEmptyLineShowsItsPlaceholderAndTakesClicks) {
  show({line(QString(), 0, 1)});
  EXPECT_TRUE(model_->placeholderVisible());
  QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, QPoint(20, 20));
  turns();
  EXPECT_TRUE(edit_->hasActiveFocus());
  EXPECT_EQ(view().focusedSubtitleEditorID(), view().drafts()[0].id());
}

TEST_F(RowEditorView, ThePanelOpensAfterTheSelectionRests) {
  show({line(u"你好世界"_s, 0, 3)});
  focusAt(0);
  select(1, 1);
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::none);
  select(1, 3);
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::panelHost);
  // 300 ms pass, the range changes, and 300 more are still not enough, though 600 have passed
  // since the first range. With the next 100 the new range has rested for 400 and the panel opens.
  scheduler_.advance(300ms);
  select(1, 2);  // a new range restarts the wait
  scheduler_.advance(300ms);
  EXPECT_FALSE(model_->panelPresented());
  scheduler_.advance(100ms);
  EXPECT_TRUE(model_->panelPresented());

  // The selection goes: so does the panel, unless it is in use.
  edit_->setProperty("cursorPosition", 0);
  turns();
  EXPECT_FALSE(model_->panelPresented());
}

TEST_F(RowEditorView, AMouseHeldDownOpensNothing) {
  show({line(u"你好世界"_s, 0, 3)});
  focusAt(0);
  select(1, 3);
  QTest::mousePress(&fixture_->window(), Qt::LeftButton, {}, QPoint(300, 150));
  // 400 ms are enough to open the panel for a resting selection, as in the test before; a button
  // held down for that time prevents it.
  scheduler_.advance(400ms);
  QTest::mouseRelease(&fixture_->window(), Qt::LeftButton, {}, QPoint(300, 150));
  EXPECT_FALSE(model_->panelPresented());
}

TEST_F(RowEditorView, TheSummaryShowsOnTheCurrentLineWithSpans) {
  show({line(u"你好世界"_s, 0, 3)});
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::none);
  SubtitleReviewDrafts drafts = view().drafts();
  drafts[0].setCharStyles({CharStyleSpan(0, 1, 1.2), CharStyleSpan(2, 1, 1.4)});
  view().setDrafts(drafts);
  // Staging here puts both spans into the session, so the checks after the clear click can tell
  // the old staged copy, with 2 spans, from the new one, with none.
  view().stageDraftsToSession();
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::none);
  rowItem_->setProperty("isSelected", true);
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::summary);
  EXPECT_EQ(model_->summaryText(), u"有 2 处单字样式"_s);
  QQuickItem* clear = test::findItem(rowItem_, u"clearButton"_s);
  ASSERT_NE(clear, nullptr);
  QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, test::sceneCentre(clear));
  EXPECT_TRUE(view().drafts()[0].charStyles().empty());
  EXPECT_EQ(model_->styleArea(), SubtitleRowEditor::StyleArea::none);
  EXPECT_EQ(steps(), 1u);
  // The character-style setters stage a moment later, not at once.
  EXPECT_TRUE(view().hasPendingCharStyleStage());
  EXPECT_EQ((*session().reviewDraftItems())[0].charStyles.size(), 2u);
  scheduler_.advance(2s);
  EXPECT_TRUE((*session().reviewDraftItems())[0].charStyles.empty());
}

// The open panel holds the popover of the selected characters; its controls
// write through the workbench's character-style setters.
TEST_F(RowEditorView, TheOpenPanelStylesTheSelectedCharacters) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    show({line(u"你好世界朋友们"_s, 0, 3)}, 0, QSize(480, 300));
    focusAt(0);
    select(1, 3);
    scheduler_.advance(400ms);
    turns();
    ASSERT_TRUE(model_->panelPresented());
    CharStylePanel* panel = &CharStylePanel::forWindow(fixture_->window(), scheduler_);
    ASSERT_TRUE(panel->shown());
    auto* popup = qobject_cast<QQuickItem*>(panel->popup()->property("contentItem").value<QObject*>());
    ASSERT_NE(popup, nullptr);
    QQuickItem* label = test::findItem(popup, u"sizeLabel"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), u"字号 55"_s);
    QTest::mouseMove(&fixture_->window(), QPoint(470, 290));
    EXPECT_TRUE(test::matchesReference(fixture_->grab(),
                                       u"ui/editor/references/row_panel_"_s + skin.rawValue() + u".png"_s));

    QQuickItem* plus = test::findItem(popup, u"plusButton"_s);
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, test::sceneCentre(plus));
    turns();
    ASSERT_EQ(view().drafts()[0].charStyles().size(), 1u);
    const CharStyleSpan& span = view().drafts()[0].charStyles()[0];
    // The selection from 1 to 3 becomes offset 1 and length 2. One press takes the shown size from
    // 55 to 57, and the panel stays open for more.
    EXPECT_EQ(span.offset, 1);
    EXPECT_EQ(span.length, 2);
    EXPECT_EQ(label->property("text").toString(), u"字号 57"_s);
    EXPECT_TRUE(model_->panelPresented());
  }
  // The skin is shared by the whole process, so it is put back for the tests that follow.
  SkinController::shared().setSkin(AppSkin::business);
}

TEST_F(RowEditorView, TheTranslationLineFollowsTheModeAndTheSession) {
  show({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3)}, 1);
  EXPECT_FALSE(model_->showsTranslation());
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  EXPECT_TRUE(model_->showsTranslation());
  EXPECT_FALSE(model_->translationHasSlot());
  EXPECT_EQ(model_->translationStatus(), u"确认中文字幕后即可生成"_s);
  QQuickItem* field = rowItem_->property("translationField").value<QQuickItem*>();
  EXPECT_FALSE(field->isEnabled());
  session().setChineseConfirmed(true);
  EXPECT_EQ(model_->translationStatus(), u"尚未生成译文"_s);
  session().setTargetLanguage(Translator::TargetLanguage::french);
  session().setTranslating(true);
  EXPECT_EQ(model_->translationStatus(), u"正在生成法语"_s);
  session().setTranslating(false);

  // The list is matched by index: this is row 1, so it shows Two and writes its edit to position
  // 1. Editing a translation leaves the Chinese confirmation in place, unlike typing in the line
  // itself.
  session().setEnglish(QStringList{u"One"_s, u"Two"_s});
  EXPECT_TRUE(field->isEnabled());
  EXPECT_EQ(field->property("text").toString(), u"Two"_s);
  EXPECT_EQ(model_->translationStatus(), QString());
  field->setProperty("text", u"Second"_s);
  EXPECT_EQ(session().english()->at(1), u"Second"_s);
  EXPECT_TRUE(session().chineseConfirmed());
}

TEST_F(RowEditorView, TheFirstRowShowsATranslationItHadBeforeTheRowWasMade) {
  // A restored task: translated before any row exists. Row 0's index is
  // already right when the workbench arrives.
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setChineseConfirmed(true);
  session().setEnglish(QStringList{u"One"_s, u"Two"_s});
  show({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3)}, 0);
  QQuickItem* field = rowItem_->property("translationField").value<QQuickItem*>();
  EXPECT_TRUE(field->isEnabled());
  EXPECT_EQ(field->property("text").toString(), u"One"_s);
  EXPECT_TRUE(field->isVisible());
}

TEST_F(RowEditorView, ATranslationMadeForAnEarlierWordingIsMarkedKeptAndMadeCurrentByEditingIt) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setChineseConfirmed(true);
  session().setEnglish(QStringList{u"One"_s, u"Two"_s});
  show({line(u"一"_s, 0, 1), line(u"二"_s, 2, 3)}, 0);
  QQuickItem* field = rowItem_->property("translationField").value<QQuickItem*>();
  QQuickItem* mark = test::findItem(rowItem_, "staleTranslationMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(model_->translationIsStale());
  EXPECT_FALSE(mark->isVisible());

  struct Step {
    const char* what;
    QString chinese;  // typed over the line's text; empty: the translation is edited instead
    bool stale;
  };
  // The steps build on each other. The mark depends on the wording, not on the number of edits:
  // going from 一 to 一二 makes One stale, and going back to 一 clears it. After 壹 makes it stale
  // again, editing the translation ties it to 壹, so the mark goes although the Chinese stays.
  for (const Step& step : {Step{"a new wording", u"一二"_s, true}, Step{"the old one again", u"一"_s, false},
                           Step{"another wording", u"壹"_s, true}, Step{"its translation edited", {}, false}}) {
    SCOPED_TRACE(step.what);
    if (!step.chinese.isEmpty()) SubtitleLineCommands::of(view()).setDraftText(step.chinese, view().drafts()[0].id());
    else field->setProperty("text", u"One, edited"_s);
    turns();
    EXPECT_EQ(model_->translationIsStale(), step.stale);
    EXPECT_EQ(mark->isVisible(), step.stale);
    EXPECT_EQ(model_->staleTranslationMark(), step.stale ? u"待生成译文"_s : QString());
    // The translation itself is never dropped by the mark.
    EXPECT_EQ(session().english()->at(0), step.chinese.isEmpty() ? u"One, edited"_s : u"One"_s);
    EXPECT_EQ(session().english()->at(0), field->property("text").toString());
  }
}

}  // namespace
