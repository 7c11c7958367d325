#include "workbench_test_support.h"

#include "ui/editor/subtitle_line_commands.h"

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Presentation = ChineseSubtitleReviewView::Presentation;

namespace {

class WorkbenchCommitTest : public test::WorkbenchTest {
 protected:
  // Three translated lines whose translations were made for their text.
  ChineseSubtitleReviewView& openTranslated(Presentation presentation = Presentation::embeddedWorkbench) {
    session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
    session().setEnglish(QStringList{u"one"_s, u"two"_s, u"three"_s});
    return open(presentation);
  }
  void setText(ChineseSubtitleReviewView& view, int position, const QString& text) {
    SubtitleReviewDrafts drafts = view.drafts();
    drafts[position].setText(text);
    view.setDrafts(drafts);
  }
};

TEST_F(WorkbenchCommitTest, BlankLinesGoWithTheirTranslationsAndTheRestStaysAligned) {
  auto& view = openTranslated();
  setText(view, 1, u"，。"_s);
  view.commitDrafts(true);
  ASSERT_FALSE(session().errorMessage().has_value());
  ASSERT_EQ(session().items().size(), 2u);
  EXPECT_EQ(session().items()[1].text, u"三"_s);
  EXPECT_EQ(session().english(), (QStringList{u"one"_s, u"three"_s}));
  EXPECT_TRUE(session().chineseConfirmed());

  setText(view, 0, u"   "_s);
  view.commitDrafts(true);
  EXPECT_EQ(session().english(), QStringList{u"three"_s});
}

// A commit after edits keeps every translation whose line's Chinese is the
// one it was made or typed for: a typed translation, the untouched lines and
// a merge of two current lines keep theirs; an edited line and the first
// half of a split lose only their own.
TEST_F(WorkbenchCommitTest, OnlyTheLinesWhoseChineseChangedLoseTheirTranslations) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3), line(u"四"_s, 3, 4),
                      line(u"五"_s, 4, 5), line(u"六六"_s, 5, 6)});
  session().setEnglish(QStringList{u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s, u"six"_s});
  session().setChineseConfirmed(true);
  auto& view = open();
  SubtitleLineCommands& commands = SubtitleLineCommands::of(view);
  commands.setTranslationText(u"One, typed"_s, 0);
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[1].setText(u"二二"_s);
  view.setDrafts(drafts);
  commands.mergeWithPrevious(view.drafts()[4].id());  // 四 and 五, both current
  commands.splitDraft(view.drafts()[4].id(), 1);       // 六六 → 六 | 六
  ASSERT_EQ(view.drafts().size(), 6);
  view.commitDrafts(true);
  ASSERT_FALSE(session().errorMessage().has_value()) << session().errorMessage()->toStdString();
  EXPECT_EQ(session().english(),
            (QStringList{u"One, typed"_s, QString(), u"three"_s, u"four five"_s, QString(), QString()}));
  EXPECT_TRUE(session().chineseConfirmed());
  // Rebased: every translation left is its line's own, and a second commit keeps them.
  for (const SubtitleReviewDraft& draft : view.drafts()) EXPECT_EQ(draft.translationSourceText(), draft.text());
  view.commitDrafts(true);
  EXPECT_EQ(session().english()->at(0), u"One, typed"_s);
}

TEST_F(WorkbenchCommitTest, AnEmptyTranslationWithoutASourceDoesNotBlockTheOthers) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  session().setEnglish(QStringList{u"one"_s, QString()});
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, std::nullopt});
  auto& view = open();
  setText(view, 0, u"一"_s);
  // A new line (as a split makes) changes the numbering, so the handed-on
  // translations decide.
  SubtitleReviewDrafts drafts = view.drafts();
  SubtitleReviewDraft added(u"加"_s, 2, 3, -1);
  drafts.append(added);
  view.setDrafts(drafts);
  session().setEnglish(QStringList{u"one"_s, QString(), QString()});
  view.commitDrafts(true);
  ASSERT_FALSE(session().errorMessage().has_value()) << session().errorMessage()->toStdString();
  EXPECT_EQ(session().english(), (QStringList{u"one"_s, QString(), QString()}));
}

TEST_F(WorkbenchCommitTest, ASheetClosesOnSuccessAndStaysOpenOnARefusal) {
  auto& sheet = openTranslated(Presentation::sheet);
  SubtitleReviewDrafts drafts = sheet.drafts();
  drafts[1].setStart(0);  // starts with line 1
  drafts[1].setEnd(0.6);
  sheet.setDrafts(drafts);
  sheet.pushUndoSnapshot(true, false);
  sheet.commitDrafts(true);
  EXPECT_EQ(session().errorMessage(), u"第 2 条与上一条时间重叠，请调整入点"_s);
  EXPECT_TRUE(sheet.isPresented());
  EXPECT_TRUE(sheet.hasUnsavedChanges());
  EXPECT_EQ(session().reviewDraftItems()->size(), 3u);  // staged anyway

  drafts[1].setStart(1);
  drafts[1].setEnd(2);
  sheet.setDrafts(drafts);
  sheet.commitDrafts(true);
  EXPECT_FALSE(session().errorMessage().has_value());
  EXPECT_FALSE(sheet.isPresented());

  auto& embedded = openTranslated();
  embedded.commitDrafts(true);
  EXPECT_TRUE(embedded.isPresented());
}

TEST_F(WorkbenchCommitTest, SavingAfterAConfirmLeavesTheTextUnconfirmed) {
  auto& view = openTranslated();
  view.commitDrafts(true);
  EXPECT_TRUE(session().chineseConfirmed());
  view.commitDrafts(false);
  EXPECT_FALSE(session().chineseConfirmed());
}

TEST_F(WorkbenchCommitTest, SuccessRebasesTheWorkbenchOnTheCommittedLines) {
  auto& view = openTranslated();
  const QUuid before = view.drafts()[0].id();
  view.pushUndoSnapshot(true, false);
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[2].setStart(2.3);  // a gap under 1 s, closed by the commit
  view.setDrafts(drafts);
  view.commitDrafts(true);
  ASSERT_FALSE(session().errorMessage().has_value());
  ASSERT_EQ(view.drafts().size(), 3);
  EXPECT_NE(view.drafts()[0].id(), before);
  EXPECT_EQ(view.drafts()[1].end(), 2.3);
  EXPECT_FALSE(view.hasUnsavedChanges());
  const auto& staged = *session().reviewDraftItems();
  ASSERT_EQ(staged.size(), session().items().size());
  for (std::size_t i = 0; i < staged.size(); ++i) {
    EXPECT_EQ(staged[i].text, session().items()[i].text);
    EXPECT_EQ(staged[i].end, session().items()[i].end);
    EXPECT_EQ((*session().reviewDraftSourceIndices())[i], static_cast<int>(i));
    EXPECT_EQ((*session().reviewDraftTranslationSources())[i], session().items()[i].text);
    EXPECT_EQ(view.drafts()[static_cast<qsizetype>(i)].sourceIndex(), static_cast<int>(i));
    EXPECT_EQ(view.drafts()[static_cast<qsizetype>(i)].translationSourceText(), session().items()[i].text);
  }
  ASSERT_TRUE(view.discardState().draftItems.has_value());
  EXPECT_EQ(view.discardState().draftItems->size(), 3u);
  EXPECT_TRUE(view.discardState().chineseConfirmed);
  EXPECT_EQ(view.discardState().translations, session().english());
  // The history stays: undo brings back the pre-commit lines as unsaved edits.
  EXPECT_TRUE(view.canUndo());
}

}  // namespace
