// The workbench's shell models: the toolbar's summary, gap filling and
// closing with its prompt, the footer's controls in both presentations (a
// real video export cancelled from the footer), and the embedded layout.

#include "workbench_test_support.h"

#include "core/cancellation_token.h"
#include "core/save_failures.h"
#include "session/session_prompter.h"
#include "support/media_fixtures.h"
#include "ui/workbench/workbench_footer_actions.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Presentation = ChineseSubtitleReviewView::Presentation;

namespace {

class WorkbenchShellTest : public test::WorkbenchTest {
 protected:
  // The presentation is a sheet unless a test asks for the embedded workbench. The lines go into
  // the session first, and the view opens on them.
  ChineseSubtitleReviewView& openLines(const std::vector<SubtitleItem>& lines,
                                       Presentation presentation = Presentation::sheet) {
    session().setItems(lines);
    return open(presentation);
  }
  // The ends come in list order, which need not be the order in time.
  static std::vector<double> ends(const ChineseSubtitleReviewView& view) {
    std::vector<double> out;
    for (const SubtitleReviewDraft& draft : view.drafts()) out.push_back(draft.end());
    return out;
  }
  // Goes through the steps of an edit. The snapshot has to be taken before the text changes, or
  // undo would bring back the new text. Staging then copies the drafts to the session, without
  // committing them.
  void setText(ChineseSubtitleReviewView& view, int position, const QString& text) {
    view.pushUndoSnapshot(true, false);
    SubtitleReviewDrafts drafts = view.drafts();
    drafts[position].setText(text);
    view.setDrafts(drafts);
    view.stageDraftsToSession();
  }
};

TEST_F(WorkbenchShellTest, GapFillingEnablesFillsAndUndoes) {
  struct Case {
    const char* why;
    std::vector<SubtitleItem> lines;
    bool enabled;
    std::vector<double> filled;  // the ends afterwards
  };
  // The button's state and the effect are separate. An overlap alone leaves it disabled, yet
  // filling cuts the end from 3 to 2.5. A 1 ms pause also leaves it disabled, yet the end moves
  // from 2 to 2.001. Where the next line in the list starts earlier, as with 2–3 before 1–1.5, the
  // end stays at 3, and the second line still runs on to 5.
  const std::vector<Case> cases = {
      {"a pause", {line(u"一"_s, 1, 2), line(u"二"_s, 3.5, 4)}, true, {3.5, 4}},
      {"an overlap alone", {line(u"一"_s, 1, 3), line(u"二"_s, 2.5, 4)}, false, {2.5, 4}},
      {"an overlap cut back with a gap elsewhere",
       {line(u"一"_s, 1, 3), line(u"二"_s, 2.5, 4), line(u"三"_s, 6, 7)},
       true,
       {2.5, 6, 7}},
      {"gaps of a millisecond at most", {line(u"一"_s, 1, 2), line(u"二"_s, 2.001, 3)}, false, {2.001, 3}},
      {"a later line starting first keeps the end", {line(u"一"_s, 2, 3), line(u"二"_s, 1, 1.5), line(u"三"_s, 5, 6)},
       true, {3, 5, 6}},
      {"a single line", {line(u"一"_s, 1, 2)}, false, {2}},
      {"no lines", {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case needs a session of its own, since the undo stack is expected to hold exactly one
    // step and the confirmation starts out set.
    makeSession();
    session().setChineseConfirmed(true);
    auto& view = openLines(c.lines);
    EXPECT_EQ(view.canFillAllGaps(), c.enabled);
    const std::vector<double> before = ends(view);
    view.fillAllGaps();
    EXPECT_EQ(ends(view), c.filled);
    // Undo, unsaved state and confirmation depend on whether an end really moved, not on whether
    // the button was enabled.
    const bool moved = before != c.filled;
    EXPECT_EQ(view.canUndo(), moved);
    EXPECT_EQ(view.hasUnsavedChanges(), moved);
    EXPECT_EQ(session().chineseConfirmed(), !moved);
    if (!moved) continue;
    ASSERT_TRUE(session().reviewDraftItems());
    EXPECT_EQ(session().reviewDraftItems()->front().end, c.filled.front());
    EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
    view.undo();
    EXPECT_EQ(ends(view), before);
  }

  // Ends within half a millisecond of the next start record nothing.
  makeSession();
  auto& close = openLines({line(u"一"_s, 1, 1.5), line(u"二"_s, 2, 3)});
  SubtitleReviewDrafts near = close.drafts();
  // The gap to the next start is 2 − 1.9996 = 0.0004 s, under the half millisecond that counts as
  // a move. Setting the drafts directly takes no snapshot, so an undo step could come only from
  // the filling.
  near[0].setEnd(1.9996);
  close.setDrafts(near);
  close.fillAllGaps();
  EXPECT_FALSE(close.canUndo());
  EXPECT_DOUBLE_EQ(close.drafts()[0].end(), 1.9996);
}

TEST_F(WorkbenchShellTest, TheSummaryCountsLinesAndRisks) {
  PipelineQualityReport report;
  // Index 9 lies beyond the three lines, so it is not counted and the summary says 2.
  report.semanticSuspects = {0, 2, 9};
  session().setReport(report);
  auto& view = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
  EXPECT_EQ(view.reviewSummary(), u"共 3 条，发现 2 处待确认；请逐条核对"_s);
  QSignalSpy changed(&view, &ChineseSubtitleReviewView::toolbarChanged);
  // A failed check replaces the count, since a number of risks would suggest that the remaining
  // lines had been looked at.
  report.semanticReviewFailed = true;
  session().setReport(report);
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(view.reviewSummary(), u"共 3 条，自动检查未完成；请逐条核对全部字幕"_s);
  session().setReport(std::nullopt);
  EXPECT_EQ(view.reviewSummary(), u"共 3 条，发现 0 处待确认；请逐条核对"_s);
}

TEST_F(WorkbenchShellTest, ClosingAsksOnlyWithUnsavedEdits) {
  // Nothing unsaved: closes at once.
  auto& clean = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  // A view without edits skips the prompt and is gone after the request.
  clean.requestClose();
  EXPECT_FALSE(clean.closePromptShown());
  EXPECT_FALSE(clean.isPresented());

  // "继续校对" and unknown answers change nothing.
  auto& view = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  setText(view, 0, u"改一"_s);
  // Each round asks again, so an answer has to take the prompt down while leaving the edit unsaved
  // for the next round.
  for (int answer : {1002, 0, 999, -1}) {
    view.requestClose();
    EXPECT_TRUE(view.closePromptShown());
    view.answerClosePrompt(answer);
    EXPECT_FALSE(view.closePromptShown());
    EXPECT_TRUE(view.isPresented());
    EXPECT_TRUE(view.hasUnsavedChanges());
  }

  // "保存并关闭": commits without confirming, whatever was confirmed before.
  session().setChineseConfirmed(true);
  setText(view, 1, u"改二"_s);
  view.requestClose();
  view.answerClosePrompt(1000);
  EXPECT_FALSE(view.isPresented());
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(session().items()[0].text, u"改一"_s);

  // A refused save keeps the sheet open with the session's message.
  makeSession();
  auto& refused = openLines({line(u"一"_s, 0, 1)});
  // A text of nothing but spaces counts as an edit, yet the session refuses to commit it, which
  // makes the save fail.
  setText(refused, 0, u"  "_s);
  ASSERT_TRUE(refused.hasUnsavedChanges());
  refused.requestClose();
  ASSERT_TRUE(refused.closePromptShown());
  refused.answerClosePrompt(1000);
  EXPECT_TRUE(refused.isPresented());
  EXPECT_TRUE(session().errorMessage().has_value());
}

TEST_F(WorkbenchShellTest, DiscardPutsTheBaselineBack) {
  session().setOverlayItems({test::overlayLine(u"角标"_s, 0, 1, 3)});
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  auto& view = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  // The state as opened is kept here to compare with later. The edit, the emptied overlays and the
  // removed translations all come after it, so discarding has to bring back each of them.
  const SubtitleReviewDiscardState opened = view.discardState();
  setText(view, 0, u"改一"_s);
  session().setOverlayItems({});
  session().setEnglish(std::nullopt);
  ASSERT_TRUE(session().reviewDraftItems());

  // The fields come back in the order the baseline lists them.
  QStringList order;
  for (auto [signal, name] :
       std::initializer_list<std::pair<void (ProjectSession::*)(), const char*>>{
           {&ProjectSession::reviewDraftItemsChanged, "items"},
           {&ProjectSession::reviewDraftSourceIndicesChanged, "indices"},
           {&ProjectSession::reviewDraftTranslationSourcesChanged, "sources"},
           {&ProjectSession::englishChanged, "english"},
           {&ProjectSession::overlayItemsChanged, "overlays"}}) {
    // The view is the context object, so the connections end with it. Each signal adds its name,
    // and comparing the whole list catches a field restored twice or out of turn.
    QObject::connect(&session(), signal, &view, [&order, name = QString::fromUtf8(name)] { order << name; });
  }
  view.requestClose();
  // 1001 is the answer that discards.
  view.answerClosePrompt(1001);
  EXPECT_FALSE(view.isPresented());
  EXPECT_EQ(order, (QStringList{u"items"_s, u"indices"_s, u"sources"_s, u"english"_s, u"overlays"_s}));
  EXPECT_EQ(session().reviewDraftItems().has_value(), opened.draftItems.has_value());
  EXPECT_EQ(session().english(), opened.translations);
  EXPECT_EQ(session().overlayItems().size(), 1u);
  EXPECT_EQ(session().items()[0].text, u"一"_s) << "the committed lines are not touched";
  EXPECT_TRUE(view.hasUnsavedChanges()) << "the workbench is going; its state stays";

  // After a confirm the baseline is the committed state.
  auto& confirmed = openLines({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)}, Presentation::embeddedWorkbench);
  setText(confirmed, 0, u"确认一"_s);
  // Confirming moves the baseline: a later discard returns to this commit and not to the texts the
  // view opened with.
  confirmed.commitDrafts(true);
  ASSERT_TRUE(session().chineseConfirmed());
  // This edit withdraws the confirmation. Discarding it restores the second line and the
  // confirmation, while the confirmed first line is kept.
  setText(confirmed, 1, u"再改二"_s);
  ASSERT_FALSE(session().chineseConfirmed());
  confirmed.requestClose();
  confirmed.answerClosePrompt(1001);
  EXPECT_TRUE(session().chineseConfirmed());
  ASSERT_TRUE(session().reviewDraftItems());
  EXPECT_EQ(session().reviewDraftItems()->at(0).text, u"确认一"_s);
  EXPECT_EQ(session().reviewDraftItems()->at(1).text, u"二"_s);
}

TEST_F(WorkbenchShellTest, SheetFooterCommitsAndNamesTheTarget) {
  auto& view = openLines({line(u"一"_s, 0, 1)});
  WorkbenchFooterActions footer(&view);
  EXPECT_FALSE(footer.embedded());
  EXPECT_FALSE(footer.showsSaveOnly());
  EXPECT_EQ(footer.mainButtonTitle(), u"保存修改"_s);
  // With no translation to follow there is a single button, and pressing it both saves and
  // confirms.
  footer.confirm();
  EXPECT_TRUE(session().chineseConfirmed()) << "saving a Chinese-only project confirms it";

  auto& bilingual = openLines({line(u"一"_s, 0, 1)});
  // The mode changes after the view has opened, and the footer is made after that. From here on it
  // follows the session, so the button's title names each new target language.
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setChineseConfirmed(false);
  WorkbenchFooterActions sheet(&bilingual);
  QSignalSpy changed(&sheet, &WorkbenchFooterActions::changed);
  session().setTargetLanguage(Translator::TargetLanguage::french);
  EXPECT_GE(changed.count(), 1);
  EXPECT_TRUE(sheet.showsSaveOnly());
  EXPECT_EQ(sheet.mainButtonTitle(), u"确认并生成法语"_s);
  session().setTargetLanguage(Translator::TargetLanguage::japanese);
  EXPECT_EQ(sheet.mainButtonTitle(), u"确认并生成日语"_s);
  // Saving alone closes the sheet as well, but leaves the Chinese unconfirmed.
  sheet.saveOnly();
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_FALSE(bilingual.isPresented());
}

TEST_F(WorkbenchShellTest, EmbeddedFooterFollowsEditsTranslationAndExport) {
  auto& view = openLines({line(u"一"_s, 0, 1)}, Presentation::embeddedWorkbench);
  WorkbenchFooterActions footer(&view);
  EXPECT_TRUE(footer.embedded());
  EXPECT_FALSE(footer.showsStagedStatus());
  setText(view, 0, u"改"_s);
  EXPECT_TRUE(footer.showsStagedStatus());
  EXPECT_TRUE(footer.exportEnabled());
  EXPECT_EQ(footer.exportTitle(), u"导出"_s);

  // Translating blocks the export without renaming the button. The title changes only for a
  // running export.
  session().setTranslating(true);
  EXPECT_FALSE(footer.exportEnabled());
  EXPECT_EQ(footer.exportTitle(), u"导出"_s);
  session().setTranslating(false);

  // A video export: the cancel replaces the note even with unsaved edits.
  const auto task = CancellationToken::create();
  // The export is simulated by the task's token and a progress value. 0.42 becomes 42% in the
  // title.
  session().exportTask = task;
  session().setVideoExportProgress(0.42);
  EXPECT_TRUE(footer.exportRunning());
  EXPECT_FALSE(footer.showsStagedStatus());
  EXPECT_FALSE(footer.exportEnabled());
  EXPECT_EQ(footer.exportTitle(), u"正在导出 42%"_s);
  // Cancelling marks the token and leaves the task in place, so the test clears it by hand. A
  // second cancel without a task does nothing.
  footer.cancelExport();
  EXPECT_TRUE(task->isCancelled());
  session().exportTask.reset();
  footer.cancelExport();  // nothing to cancel
}

TEST_F(WorkbenchShellTest, EmbeddedFooterDoesNotSayStagedWhileTheTasksFailToSave) {
  auto& view = openLines({line(u"一"_s, 0, 1)}, Presentation::embeddedWorkbench);
  WorkbenchFooterActions footer(&view);
  setText(view, 0, u"改"_s);
  ASSERT_TRUE(footer.showsStagedStatus());
  QSignalSpy changes(&footer, &WorkbenchFooterActions::changed);
  // The failure list is shared by the whole process, so what a test reports has to be gone at its
  // end: the workspace entry goes with the later success, the settings entry with the final clear.
  SaveFailures& failures = SaveFailures::shared();
  // Another file's failure says nothing of the tasks.
  failures.failed(SaveFailures::Kind::settings, u"/home/u/.config/Vorlane/Vorlane.json"_s, u"磁盘已满"_s);
  EXPECT_TRUE(footer.showsStagedStatus());
  // While the workspace cannot be written, saying that edits are staged would be misleading. The
  // note returns once a save to the same path succeeds, with no new edit.
  failures.failed(SaveFailures::Kind::workspace, u"/data/workspace.json"_s, u"磁盘已满"_s, u"任务“访谈”"_s);
  EXPECT_FALSE(footer.showsStagedStatus());
  EXPECT_GE(changes.count(), 1);
  failures.succeeded(SaveFailures::Kind::workspace, u"/data/workspace.json"_s);
  EXPECT_TRUE(footer.showsStagedStatus());
  failures.clear(SaveFailures::Kind::settings);
}

// Answers the export dialogs: the first video format, then the given file.
class VideoExportPrompter final : public SessionPrompter {
 public:
  explicit VideoExportPrompter(QString destination) : destination_(std::move(destination)) {}
  // Dialogs are answered at once, so none can hold up the export.
  std::optional<int> alert(const Alert&) override { return 0; }
  std::optional<FormatAnswer> chooseExportFormat(const FormatChoice&) override { return FormatAnswer{0}; }
  std::optional<QString> chooseSaveLocation(const SaveLocation&) override { return destination_; }

 private:
  QString destination_;
};

TEST_F(WorkbenchShellTest, TheFooterCancelsARealVideoExport) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const QString clip = test::makeVideo(out.filePath(u"clip.mp4"_s), 320, 180, 25, 20, false);
  ASSERT_FALSE(clip.isEmpty());
  VideoExportPrompter prompter(out.filePath(u"out.mp4"_s));
  SessionServices services;
  services.glossary = glossary_.get();
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  services.prompter = &prompter;
  services.scheduler = &scheduler_;
  services.fontFolders = FontFolders();
  services.environment = EnvironmentSnapshot();
  // The view works on the session, so it goes before the session is replaced by one with the
  // prompter above.
  view_.reset();
  session_ = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              &ProjectSession::makeDefaultTranslator, services);
  session().setItems({line(u"大家好"_s, 0.5, 1.5), line(u"欢迎回来"_s, 2, 3.2)});
  session().setMediaURL(clip);
  session().lastInputs = PipelineInputs(clip, QString(), out.path(), u"访谈"_s);
  PipelineQualityReport report;
  // The state of a finished task is put together by hand: every stage the export requires is
  // marked complete, and the session is set to done.
  for (auto stage : ProjectSession::requiredExportStages()) report.completedStages.insert(stage);
  session().setReport(report);
  session().mediaInfo = MediaProbe::probe(clip);
  session().setStage(ProjectSession::Stage::done);

  auto& view = open(Presentation::embeddedWorkbench);
  WorkbenchFooterActions footer(&view);
  bool sawProgress = false;
  QObject::connect(&session(), &ProjectSession::videoExportProgressChanged, &footer, [&] {
    // Acts once, on the first progress above zero while the export runs. By then the render has
    // begun, so the cancel interrupts work under way. Later progress signals are ignored.
    if (!footer.exportRunning() || session().videoExportProgress().value_or(0) <= 0 || sawProgress) return;
    sawProgress = true;
    // An edit while the video renders: the cancel keeps the note's place.
    setText(view, 0, u"大家好呀"_s);
    EXPECT_TRUE(view.hasUnsavedChanges());
    EXPECT_FALSE(footer.showsStagedStatus());
    EXPECT_FALSE(footer.exportEnabled());
    EXPECT_TRUE(footer.exportTitle().startsWith(u"正在导出 "_s));
    footer.cancelExport();
  });
  footer.requestExport();
  scheduler_.runUntilIdle();
  // The scheduler starts the export, but the render runs in real time, so the event loop is run
  // until the session lets go of its task, for at most 60 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session().exportTask; }, 60000));
  // Without this check an export that failed before rendering would pass for a cancelled one. The
  // session's message is printed to tell them apart.
  EXPECT_TRUE(sawProgress) << (session().errorMessage() ? session().errorMessage()->toStdString() : "");
  EXPECT_FALSE(footer.exportRunning());
  EXPECT_EQ(footer.exportTitle(), u"导出"_s);
  EXPECT_FALSE(session().exportSuccessMessage());
  // A cancelled export leaves no partial file at the destination. The edit made while it ran is
  // still unsaved, so the staged note takes its place again.
  EXPECT_FALSE(QFileInfo::exists(out.filePath(u"out.mp4"_s)));
  EXPECT_TRUE(footer.showsStagedStatus());
}

TEST_F(WorkbenchShellTest, PortraitFramesTakeTheStackedLayout) {
  using R = ResolutionChoice;
  struct Case {
    const char* why;
    std::optional<MediaProbe::Info> media;
    R resolution;
    bool portrait;
  };
  // A known frame size outranks the chosen resolution: 720 × 1280 is portrait despite a landscape
  // choice, and 1080 × 1080 is not despite a portrait one. With audio only or no media information
  // the choice decides. A square is not portrait either way.
  const std::vector<Case> cases = {
      {"audio only, portrait HD", MediaProbe::Info(10), R::portraitHD, true},
      {"audio only, landscape HD", MediaProbe::Info(10), R::landscapeHD, false},
      {"audio only, square", MediaProbe::Info(10), R::square, false},
      {"no media information", std::nullopt, R::portrait4K, true},
      {"1080 × 1080", MediaProbe::Info(10, 25.0, 1080, 1080), R::portraitHD, false},
      {"width 1080 and no height", MediaProbe::Info(10, 25.0, 1080, std::nullopt), R::landscapeHD, false},
      {"portrait video", MediaProbe::Info(10, 25.0, 720, 1280), R::landscapeHD, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChineseSubtitleReviewView::isPortraitFrame(c.media, c.resolution), c.portrait) << c.why;

  // The medium has no frame size, so changing the resolution alone switches the layout, and it
  // must be announced exactly once.
  session().mediaInfo = MediaProbe::Info(10);
  auto& view = open(Presentation::embeddedWorkbench);
  QSignalSpy layout(&view, &ChineseSubtitleReviewView::layoutChanged);
  session().setResolution(R::portraitHD);
  EXPECT_EQ(layout.count(), 1);
  EXPECT_TRUE(view.usesPortraitStack());
}

}  // namespace
