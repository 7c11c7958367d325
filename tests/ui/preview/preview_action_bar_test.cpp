/*
 * These tests cover the two models behind the preview's action bar, without any view. Each model
 * is pointed at the fixture's session; the tests change the session directly and read the texts
 * and flags derived from it. No export or translation runs: its state is set by hand, including a
 * bare cancellation token in the place of a running export.
 */
#include "preview_canvas_support.h"

#include "core/cancellation_token.h"
#include "ui/preview/preview_action_buttons_model.h"
#include "ui/preview/preview_export_actions_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

using Language = Translator::TargetLanguage;

class PreviewActionBarTest : public test::PreviewCanvasTest {};

TEST_F(PreviewActionBarTest, TheProgressLineNamesTheLanguageOnlyWhileTranslatingAndShown) {
  PreviewActionButtonsModel buttons;
  buttons.setSession(&session());
  // The spy is in place before the three setters, so each of language, progress and running state
  // has to be noticed by the model.
  QSignalSpy changes(&buttons, &PreviewActionButtonsModel::translationChanged);
  session().setTargetLanguage(Language::french);
  session().setTranslateProgress(u"3/10"_s);
  session().setTranslating(true);
  EXPECT_GE(changes.count(), 3);

  // Without the control nothing shows, not even the running translation.
  EXPECT_FALSE(buttons.showsTranslationProgress());
  // Two conditions are needed, the control shown and a translation running. The session was
  // translating before this line, so only the control was missing.
  buttons.setShowsControl(true);
  EXPECT_TRUE(buttons.showsTranslationProgress());
  EXPECT_EQ(buttons.translationProgressText(), u"正在生成法语 3/10"_s);

  const struct {
    Language language;
    QString line;
  } names[] = {{Language::english, u"正在生成英语 3/10"_s},   {Language::japanese, u"正在生成日语 3/10"_s},
               {Language::korean, u"正在生成韩语 3/10"_s},    {Language::spanish, u"正在生成西班牙语 3/10"_s},
               {Language::german, u"正在生成德语 3/10"_s}};
  for (const auto& name : names) {
    // The language changes in mid-run while the progress stays at 3/10, so the line has to be
    // rebuilt from both on a language change alone.
    session().setTargetLanguage(name.language);
    EXPECT_EQ(buttons.translationProgressText(), name.line);
  }

  session().setTranslating(false);
  // The progress text is still set in the session; the end of the run alone hides the line.
  EXPECT_FALSE(buttons.showsTranslationProgress());
}

// The flag signals only real changes: opening twice and closing once gives two signals, not three.
TEST_F(PreviewActionBarTest, TheReviewButtonRaisesTheSheetFlagAndClosingClearsIt) {
  PreviewActionButtonsModel buttons;
  buttons.setSession(&session());
  QSignalSpy flag(&buttons, &PreviewActionButtonsModel::showingChineseReviewChanged);
  EXPECT_FALSE(buttons.showingChineseReview());
  buttons.openChineseReview();
  buttons.openChineseReview();
  EXPECT_TRUE(buttons.showingChineseReview());
  buttons.setShowingChineseReview(false);
  EXPECT_FALSE(buttons.showingChineseReview());
  EXPECT_EQ(flag.count(), 2);
}

TEST_F(PreviewActionBarTest, TheExportGroupFollowsTheVideoExportAndCancelsOnlyARunningTask) {
  PreviewExportActionsModel actions;
  actions.setSession(&session());
  QSignalSpy changes(&actions, &PreviewExportActionsModel::changed);
  EXPECT_FALSE(actions.videoExportRunning());
  EXPECT_EQ(actions.exportButtonTitle(), u"导出"_s);

  session().exportTask = CancellationToken::create();
  const auto task = session().exportTask;
  session().setVideoExportProgress(0.427);
  EXPECT_TRUE(actions.videoExportRunning());
  // The percentage is cut, not rounded: 0.427 is 42.7 percent and shows as 42.
  EXPECT_EQ(actions.exportButtonTitle(), u"正在导出 42%"_s);
  // Pressing export now does nothing: the one running export stays.
  actions.requestExport();
  // Comparing the token itself shows that no second export replaced the first.
  EXPECT_EQ(session().exportTask, task);
  // Cancelling only marks the token. The session keeps it until the export ends, which the test
  // plays out itself below.
  actions.cancelExport();
  EXPECT_TRUE(task->isCancelled());

  // Ended: a late cancel changes nothing.
  session().exportTask.reset();
  session().setVideoExportProgress(std::nullopt);
  session().setErrorMessage(std::nullopt);
  // Taken after the setters above, which may signal by themselves, so the comparison covers only
  // the late cancel.
  const int before = changes.count();
  actions.cancelExport();
  EXPECT_FALSE(actions.videoExportRunning());
  EXPECT_FALSE(session().errorMessage().has_value());
  EXPECT_EQ(changes.count(), before);

  session().setExportSuccessMessage(u"<b>导出成功</b>"_s);
  EXPECT_TRUE(actions.showsSuccess());
  // The message passes through unchanged, tags included; the model neither strips nor escapes
  // them.
  EXPECT_EQ(actions.successMessage(), u"<b>导出成功</b>"_s);
  session().setExportSuccessMessage(std::nullopt);
  EXPECT_FALSE(actions.showsSuccess());
}

}  // namespace
