/*
 * Runs a SessionStageHost over a ProjectSession and checks which screen, alert and tool state
 * follows from a change in the session. Tests write to session_ and read the result from the host
 * or its result screen, so control passes from the session's setters through the host to the
 * screens. Work that a press puts off waits in scheduler_ until a test calls runUntilIdle(). The
 * base fixture owns the session, glossary, scheduler and file chooser; the fixtures derived from
 * it add a frozen animation clock, then helpers that click and type in a loaded view.
 */
#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "main_window_test_support.h"
#include "platform/language/word_dictionary.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/document_fixtures.h"
#include "support/fake_media_backend.h"
#include "support/idle_glossary_sync.h"
#include "support/scoped_environment.h"
#include "support/test_paths.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/main_window/session_stage_host.h"
#include "ui/main_window/subtitle_count_badge.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorlane;
using test::centreOf;
using test::CountingBeeper;
using test::findNamed;
using namespace Qt::StringLiterals;
using Stage = ProjectSession::Stage;
using Kind = SessionStageHost::ScreenKind;

namespace {

// Makes one timed word per QChar, 0.3 s each and back to back, so the timing follows from the
// length: 14 characters end at 4.2 s. A character outside the basic plane would be split into two
// words.
std::vector<TimedWord> spoken(const QString& text) {
  std::vector<TimedWord> words;
  double t = 0;
  for (const QChar c : text) {
    words.emplace_back(QString(c), t, t + 0.3, 0.9);
    t += 0.3;
  }
  return words;
}

// A popup's content lives in the window's overlay, not under the root.
QQuickItem* findInWindow(QQuickWindow& window, const QString& name) {
  return findNamed(window.contentItem(), name);
}

// A finished task with recognised words (so a new script can be aligned
// for real), a signed-out glossary of its own, a stepped scheduler, a fake
// player and a file chooser the test answers.
class StageHostTest : public ::testing::Test {
 protected:
  // The dictionary path is shared by the process, so it is set before a suite's first test. The
  // derived fixtures inherit this, and their suites set the same path again.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + u"/platform/language/test_dictionary.txt"_s);
  }

  void SetUp() override {
    test::ensureViewApplication();
    // The storage override has to be in place before the account session is reset, and the
    // glossary has to exist before the session that is handed a plain pointer to it.
    storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
    AccountSession::resetForTesting();
    glossary_ = std::make_unique<AppGlossary>(folder_.filePath(u"glossary"_s), std::make_unique<test::IdleGlossarySync>());
    session_ = maker_.make(glossary_.get());
  }
  // Takes things down in the reverse order of use: the host refers to the session, and the session
  // was given the glossary's pointer. storage_ is left to the fixture's destruction, so the
  // account reset below still runs on volatile storage.
  void TearDown() override {
    host_.reset();
    session_.reset();
    // Gives calls still queued by the host or the session a chance to run while the glossary
    // exists.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    glossary_.reset();
    AccountSession::resetForTesting();
    SkinController::shared().setSkin(AppSkin::business);
  }

  // Fills in a finished task. The two lines match the words of the default text: 6 characters at
  // 0.3 s end at 1.8 s, and the next 8 end at 4.2 s. Another text changes the words but not these
  // lines.
  void recognise(const QString& text = u"今天天气很好我们去公园散步吧"_s) {
    session_->setMediaURL(folder_.filePath(u"a.mp4"_s));
    session_->lastInputs = PipelineInputs(*session_->mediaURL(), u"旧稿"_s, folder_.path(), "a");
    session_->recognitionCheckpoint = RecognitionCheckpoint{};
    session_->cachedWords = spoken(text);
    session_->setItems({SubtitleItem(u"今天天气很好"_s, 0, 1.8), SubtitleItem(u"我们去公园散步吧"_s, 1.8, 4.2)});
    // The stage comes last: a host that is already watching builds its result screen on this
    // change, and it should find the words and lines in place.
    session_->setStage(Stage::done);
  }

  // The host, the result screen and the workbench share one scheduler, so a single runUntilIdle()
  // steps the work of all three.
  SessionStageHost::Services services() {
    SessionStageHost::Services s;
    s.scheduler = &scheduler_;
    s.glossary = glossary_.get();
    s.result.scheduler = &scheduler_;
    s.result.glossary = glossary_.get();
    s.result.workbench = WorkbenchServices{&scheduler_, &beeper_, &backend_};
    // Plays the file panel. The request is recorded even when answer_ is empty, which means
    // cancelled: the callback is then not called. Otherwise it is called before this returns, so a
    // test can check the outcome right after the chooser ran. answer_ keeps its value until a test
    // sets another.
    s.result.chooseFile = [this](const TaskWorkspaceOpenPanelRequest& request,
                                 std::function<void(const QStringList&)> chosen) {
      requests_.push_back(request);
      if (!answer_.isEmpty()) chosen(answer_);
    };
    return s;
  }

  // Built on first use, so a test can prepare the session before the host sees it. Later calls
  // return the same host, and references to it hold until TearDown.
  SessionStageHost& host() {
    if (!host_) host_ = std::make_unique<SessionStageHost>(*session_, services());
    return *host_;
  }

  // A failed write is reported but does not end the test, and the path is returned either way.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(test::writeFile(path, bytes));
    return path;
  }

  QTemporaryDir folder_;
  std::optional<test::ScopedEnvironment> storage_;
  test::SessionMaker maker_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<ProjectSession> session_;
  // The scheduler, backend and beeper are lent to the host as plain pointers, so they are declared
  // before host_ and outlive it.
  ManualScheduler scheduler_;
  test::FakeMediaBackend backend_;
  CountingBeeper beeper_;
  std::vector<TaskWorkspaceOpenPanelRequest> requests_;
  QStringList answer_;
  std::unique_ptr<SessionStageHost> host_;
};

TEST_F(StageHostTest, EachStageShowsItsScreenAndAStageChangeBuildsAFreshOne) {
  session_->setStage(Stage::modeSelection);
  SessionStageHost& h = host();
  EXPECT_EQ(h.kind(), Kind::import);
  ASSERT_NE(h.dropZone(), nullptr);
  QObject* importScreen = h.screen();
  // Attached after the first screen exists, so it counts later changes alone.
  QSignalSpy screens(&h, &SessionStageHost::screenChanged);
  session_->setStage(Stage::idle);
  EXPECT_EQ(h.screen(), importScreen) << "both pre-run stages are the import screen";
  EXPECT_EQ(screens.count(), 0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Progress outside 0 to 1 is drawn at the nearer end, and NaN as 0. NaN needs its own row
  // because it compares false with both bounds, so a plain range check can let it through.
  for (const auto& [progress, drawn] : std::vector<std::pair<double, double>>{{-0.2, 0}, {nan, 0}, {1.3, 1}, {0.4, 0.4}}) {
    session_->setProgress(progress);
    session_->setStage(Stage::processing);
    ASSERT_NE(h.processingScreen(), nullptr);
    EXPECT_DOUBLE_EQ(h.processingScreen()->displayedProgress(), drawn) << progress;
    // Back to the import screen, so the next row gets a processing screen of its own and its value
    // is not compared with what the last row left drawn.
    session_->setStage(Stage::idle);
  }

  recognise();
  ASSERT_NE(h.resultScreen(), nullptr);
  PreviewExportView* first = h.resultScreen();
  // Leaves a mark on this screen: its request count goes to 1 once the scheduler has run. The
  // screen built later must start at 0 again, or it would carry over a press made on the old one.
  first->pressFindReplace();
  scheduler_.runUntilIdle();
  EXPECT_EQ(first->findReplaceRequest(), 1);
  // A QPointer turns null when its object is destroyed, so the check at the end can ask about the
  // old workbench without touching freed memory.
  QPointer<ChineseSubtitleReviewView> oldWorkbench = first->workbench();
  session_->setStage(Stage::idle);
  EXPECT_EQ(h.kind(), Kind::import);
  session_->setStage(Stage::done);
  ASSERT_NE(h.resultScreen(), nullptr);
  EXPECT_EQ(h.resultScreen()->findReplaceRequest(), 0);
  EXPECT_TRUE(h.resultScreen()->workbenchReviewPresented());
  EXPECT_NE(h.resultScreen()->workbench(), nullptr);
  EXPECT_FALSE(h.resultScreen()->replacementConfirmationPresented());
  QCoreApplication::processEvents();
  // processEvents() does not by itself deliver deletions requested with deleteLater() here, so
  // they are sent explicitly before the old workbench is looked for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldWorkbench.isNull()) << "the old result screen's workbench is gone";
}

TEST_F(StageHostTest, AlertsFollowTheirOwnFieldsAndTheErrorComesFirst) {
  SessionStageHost& h = host();
  QSignalSpy alerts(&h, &SessionStageHost::alertsChanged);
  EXPECT_FALSE(h.errorPresented());
  // An empty message is still a message: whether the alert shows depends on the field being set,
  // not on its text.
  session_->setErrorMessage(QString());
  EXPECT_TRUE(h.errorPresented());
  EXPECT_EQ(h.errorText(), QString());
  session_->setErrorMessage(u"第二条"_s);
  EXPECT_TRUE(h.errorPresented());
  EXPECT_EQ(h.errorText(), u"第二条"_s);
  EXPECT_GE(alerts.count(), 2);

  // The notice is set while an error is up. It is held back, not dropped, and appears as soon as
  // the error is closed.
  session_->setAlignmentNotice(u"已按新文稿更新 3 条字幕。"_s);
  EXPECT_FALSE(h.noticePresented()) << "the error first";
  h.closeError();
  EXPECT_FALSE(session_->errorMessage());
  EXPECT_TRUE(h.noticePresented());
  EXPECT_EQ(session_->alignmentNotice(), u"已按新文稿更新 3 条字幕。"_s) << "closing the error leaves the notice";
  // Now the other way round: the error arrives while the notice is still set, and closing the
  // notice must clear the notice's field alone.
  session_->setErrorMessage(u"又错了"_s);
  h.closeNotice();
  EXPECT_FALSE(session_->alignmentNotice());
  EXPECT_EQ(session_->errorMessage(), u"又错了"_s) << "closing the notice leaves the error";
  h.closeError();

  // Over the processing screen too.
  session_->setStage(Stage::processing);
  session_->setAlignmentNotice(u"已按新文稿更新 1 条字幕。"_s);
  EXPECT_EQ(h.kind(), Kind::processing);
  EXPECT_TRUE(h.noticePresented());
}

// The notice a task saved mid-run comes back with is news, not an error.
TEST_F(StageHostTest, TheNoticeOfATaskSavedMidRunHasANeutralTitle) {
  SessionStageHost& h = host();
  // Both kinds arrive through setErrorMessage() and the stage stays the same from row to row, so
  // the title can only follow from the text. An empty text gets the ordinary error title.
  const std::pair<QString, QString> cases[] = {
      {u"上次任务在处理中退出，已保留输入设置，请重新开始识别"_s, u"任务已恢复"_s},
      {u"上次任务在完成收尾时退出，已恢复现有字幕结果"_s, u"任务已恢复"_s},
      {u"原音频或视频已被移动，请重新选择源文件后再预览或重新识别"_s, u"出错了"_s},
      {QString(), u"出错了"_s},
  };
  for (const auto& [message, title] : cases) {
    session_->setErrorMessage(message);
    EXPECT_EQ(h.errorTitle(), title) << message.toStdString();
  }
}

TEST_F(StageHostTest, TheBadgeCountsVisibleCharactersOnlyWhenItsLinesOrSkinChange) {
  // Counts characters as a reader sees them, without white space. "Hello world" has 11 characters,
  // less one space, so 10. An e with a combining accent counts once, as does the thumb with its
  // skin tone, although that takes four UTF-16 units. Punctuation counts, and the ideographic and
  // no-break spaces do not.
  const struct {
    QString text;
    int count;
  } table[] = {
      {u"   \t\n\r\n"_s, 0},
      {u"\u3000\u00A0"_s, 0},
      {u"你好，世界！"_s, 6},
      {u"Hello world"_s, 10},
      {u"e\u0301a"_s, 2},
      {u"👍🏽好"_s, 2},
      {u"第1集"_s, 3},
  };
  for (const auto& row : table) EXPECT_EQ(SubtitleCountBadge::visibleCharacters(row.text), row.count) << row.text.toStdString();

  recognise();
  PreviewExportView* screen = host().resultScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->lineCount(), 2);
  EXPECT_EQ(screen->characterCount(), 14);
  EXPECT_EQ(screen->badgeLabel(), u"共 2 条字幕，14 个字"_s);
  // Taken once the label has been worked out, so the differences below are recounts caused by the
  // steps that follow.
  const int countings = screen->badgeCountings();
  session_->setItems(session_->items());
  session_->setProgress(0.5);
  EXPECT_EQ(screen->badgeCountings(), countings) << "same lines: no recount";
  // The lines are the same, yet a new skin costs exactly one more count.
  SkinController::shared().setSkin(AppSkin::forest);
  EXPECT_EQ(screen->badgeCountings(), countings + 1);

  // An empty list of drafts is not the same as no drafts. With none, the two lines of the session
  // would be counted; here the count is 0.
  session_->setReviewDraftItems(std::vector<SubtitleItem>{});
  EXPECT_EQ(screen->lineCount(), 0) << "drafts present, even empty, are what is counted";
  EXPECT_EQ(screen->characterCount(), 0);
  session_->setReviewDraftItems(std::vector<SubtitleItem>{SubtitleItem(u" 好 "_s, 0, 1)});
  EXPECT_EQ(screen->lineCount(), 1);
  EXPECT_EQ(screen->characterCount(), 1);
}

TEST_F(StageHostTest, ToolTitlesAndFindReplacePresses) {
  recognise();
  PreviewExportView* screen = host().resultScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->scriptTitle(), u"更换参考文稿"_s) << "no report";
  // The title offers to add a script just when a report says there was none. A missing report is
  // treated like a task that had one.
  PipelineQualityReport report;
  report.noScript = true;
  session_->setReport(report);
  EXPECT_EQ(screen->scriptTitle(), u"添加参考文稿"_s);
  report.noScript = false;
  session_->setReport(report);
  EXPECT_EQ(screen->scriptTitle(), u"更换参考文稿"_s);

  EXPECT_EQ(screen->glossaryTitle(), u"词库"_s);
  QSignalSpy glossaryTitles(screen, &PreviewExportView::glossaryChanged);
  // The term goes straight into the store, so publishChanges() follows to announce it to the
  // screen.
  glossary_->store().add(u"黄浦江"_s, GlossaryStore::Source::manual);
  glossary_->publishChanges();
  EXPECT_EQ(screen->glossaryTitle(), u"词库 1"_s);
  EXPECT_GE(glossaryTitles.count(), 1);

  screen->pressGlossary();
  EXPECT_FALSE(screen->glossaryEditorPresented()) << "on the next turn";
  scheduler_.runUntilIdle();
  ASSERT_TRUE(screen->glossaryEditorPresented());
  screen->glossaryEditor()->dismiss();
  EXPECT_FALSE(screen->glossaryEditorPresented());

  QSignalSpy requests(screen->workbench(), &ChineseSubtitleReviewView::findReplaceRequestChanged);
  // Two presses before the scheduler runs are not merged: each raises the workbench's request
  // number by one, and the spy sees both changes.
  screen->pressFindReplace();
  screen->pressFindReplace();
  EXPECT_EQ(requests.count(), 0) << "nothing inside the press";
  scheduler_.runUntilIdle();
  EXPECT_EQ(requests.count(), 2);
  EXPECT_EQ(screen->workbench()->findReplaceRequest(), 2);
  EXPECT_EQ(screen->issueJumpRequest(), 0);
}

TEST_F(StageHostTest, ANewReferenceScriptRealignsAndRebuildsTheWorkbench) {
  recognise();
  PreviewExportView* screen = host().resultScreen();
  ASSERT_NE(screen, nullptr);

  // Cancelled: nothing changes.
  screen->pressReferenceScript();
  scheduler_.runUntilIdle();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].allowedExtensions, (QStringList{u"docx"_s, u"doc"_s, u"wps"_s, u"txt"_s, u"md"_s}));
  EXPECT_FALSE(requests_[0].allowsMultipleSelection);
  EXPECT_EQ(requests_[0].prompt, u"更新字幕"_s);
  EXPECT_EQ(requests_[0].message, u"选择一份新的参考文稿"_s);
  EXPECT_EQ(session_->reviewRevision(), 0);

  // Not a script: the panel would not have offered it.
  answer_ = {write(u"a.srt"_s, "1\n00:00:00,000 --> 00:00:01,000\n好\n")};
  // Called directly, this opens the chooser at once, without the scheduler turn that
  // pressReferenceScript() needs. The file is handed over and then turned down for its extension,
  // so the revision stays at 0.
  screen->chooseNewReferenceScript();
  EXPECT_EQ(session_->reviewRevision(), 0);

  // A markdown script, as many lines as before: a new workbench all the same.
  ChineseSubtitleReviewView* before = screen->workbench();
  QSignalSpy rebuilt(screen, &PreviewExportView::workbenchChanged);
  answer_ = {write(u"新稿.md"_s, u"今天天气很好。\n我们去公园散步吧。\n"_s.toUtf8())};
  screen->chooseNewReferenceScript();
  EXPECT_EQ(session_->reviewRevision(), 1);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_NE(screen->workbench(), before);
  ASSERT_TRUE(session_->alignmentNotice());
  // The number is read from the session after the alignment, so the check does not depend on how
  // many lines the new script was cut into.
  EXPECT_EQ(*session_->alignmentNotice(),
            u"已按新文稿更新 "_s + QString::number(session_->items().size()) + u" 条字幕。"_s);
  EXPECT_TRUE(host().noticePresented());
  host().closeNotice();

  // A .wps file that cannot be read.
  answer_ = {folder_.filePath(u"gone.wps"_s)};
  screen->chooseNewReferenceScript();
  ASSERT_TRUE(session_->errorMessage());
  EXPECT_TRUE(session_->errorMessage()->startsWith(u"读取文稿失败："_s)) << session_->errorMessage()->toStdString();
  host().closeError();

  // The recognised words are gone.
  session_->cachedWords.clear();
  answer_ = {write(u"再稿.txt"_s, "再来\n")};
  screen->chooseNewReferenceScript();
  EXPECT_EQ(session_->errorMessage(), u"识别结果已失效，请点「再来一条」重新生成"_s);
}

TEST_F(StageHostTest, EditedDraftsAreConfirmedBeforeTheChooserOpens) {
  recognise();
  PreviewExportView* screen = host().resultScreen();
  ASSERT_NE(screen, nullptr);
  // Drafts equal to the lines hold no edits: nothing is asked.
  session_->setReviewDraftItems(session_->items());
  // answer_ is still empty, so the chooser opens, is recorded as the first request and counts as
  // cancelled. The counts below start from that 1.
  screen->chooseNewReferenceScript();
  EXPECT_FALSE(screen->replacementConfirmationPresented());
  EXPECT_EQ(requests_.size(), 1u);

  // One changed text is enough to make the drafts differ from the session's lines, and from here
  // on replacing the script would lose an edit.
  std::vector<SubtitleItem> edited = session_->items();
  edited[0].text = u"今天天气真好"_s;
  session_->setReviewDraftItems(edited);
  answer_ = {write(u"新稿.txt"_s, u"今天天气很好。\n我们去公园散步吧。\n"_s.toUtf8())};
  screen->pressReferenceScript();
  scheduler_.runUntilIdle();
  EXPECT_TRUE(screen->replacementConfirmationPresented());
  EXPECT_EQ(requests_.size(), 1u) << "no chooser before the answer";
  screen->cancelReplacement();
  scheduler_.runUntilIdle();
  EXPECT_FALSE(screen->replacementConfirmationPresented());
  EXPECT_EQ(session_->reviewDraftItems(), edited);
  EXPECT_EQ(requests_.size(), 1u);

  // Cancelling kept the edit, so this call brings the question up again instead of the chooser.
  // Confirming it queues the chooser on the scheduler, and the count reaches 2 only after the
  // turn.
  screen->chooseNewReferenceScript();
  screen->confirmReplacement();
  EXPECT_EQ(requests_.size(), 1u) << "the chooser runs on the next turn";
  scheduler_.runUntilIdle();
  EXPECT_EQ(requests_.size(), 2u);
  EXPECT_EQ(session_->reviewRevision(), 1);
  // After the confirmed replacement the edited drafts no longer stand.
  EXPECT_NE(session_->reviewDraftItems(), edited);
}

// Views.

class StageHostViewTest : public StageHostTest {
 protected:
  // Freezes the shared animation clock so that grabbed pictures do not depend on when the test
  // runs. TearDown releases it, since a frozen clock would carry over into later tests of the
  // process.
  void SetUp() override {
    StageHostTest::SetUp();
    AnimationClock::shared().freeze(800000000.3);
  }
  void TearDown() override {
    AnimationClock::shared().unfreeze();
    StageHostTest::TearDown();
  }
};

TEST_F(StageHostViewTest, AlertsShowAndTheirButtonsClearTheirFields) {
  recognise();  // a still screen behind the alerts
  test::ViewFixture view(QSize(700, 360));
  QQuickItem* root = view.load(QUrl(u"qrc:/qt/qml/Vorlane/MainWindow/SessionStageHostView.qml"_s),
                               {{u"model"_s, QVariant::fromValue(&host())}});
  ASSERT_NE(root, nullptr);
  session_->setErrorMessage(u"导出失败：磁盘已满"_s);
  // The alert gets 400 ms of view time to appear before it is looked up or compared with its
  // picture; closing it below is given the same.
  view.advance(std::chrono::milliseconds(400));
  QQuickItem* message = findInWindow(view.window(), u"vorl.alert.message"_s);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->property("text").toString(), u"导出失败：磁盘已满"_s);
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/stage_error_alert.png"_s,
                                     {8, 0.01}));
  QQuickItem* close = findInWindow(view.window(), u"vorl.alert.button.0"_s);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->property("text").toString(), u"关闭"_s);
  // The click is given in window coordinates, so the button's centre is mapped from the button to
  // the scene first.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                    close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
  view.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(session_->errorMessage());

  session_->setAlignmentNotice(u"已按新文稿更新 12 条字幕。"_s);
  view.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/stage_notice_alert.png"_s,
                                     {8, 0.01}));
  // Escape closes the alert without its button. The session's field must be cleared this way too,
  // or the notice would stay set with nothing on show.
  QTest::keyClick(&view.window(), Qt::Key_Escape);
  view.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(session_->alignmentNotice()) << "a dismissal clears it too";

  // Shown again when set again.
  session_->setErrorMessage(u"再次"_s);
  view.advance(std::chrono::milliseconds(400));
  QQuickItem* alert = findInWindow(view.window(), u"vorl.alert.message"_s);
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->isVisible());
}

TEST_F(StageHostViewTest, TheResultToolbarInEachSkin) {
  recognise();
  // Each skin gets a new view, while the session and the host carry on from one round to the next.
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SCOPED_TRACE(skin == AppSkin::forest ? "forest" : "business");
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(760, 160));
    QQuickItem* root = view.load(QUrl(u"qrc:/qt/qml/Vorlane/MainWindow/SessionStageHostView.qml"_s),
                                 {{u"model"_s, QVariant::fromValue(&host())}});
    ASSERT_NE(root, nullptr);
    QQuickItem* find = findNamed(root, u"vorl.workbench.findReplace"_s);
    ASSERT_NE(find, nullptr);
    view.advance(std::chrono::milliseconds(400));
    const QString name = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/result_toolbar_"_s + name + u".png"_s,
                                       {8, 0.01}));
    // Made anew in each round, so it counts that round's click alone, whatever the first skin's
    // click left in the request number.
    QSignalSpy requests(host().resultScreen()->workbench(), &ChineseSubtitleReviewView::findReplaceRequestChanged);
    QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                      find->mapToScene(QPointF(find->width() / 2, find->height() / 2)).toPoint());
    scheduler_.runUntilIdle();
    EXPECT_EQ(requests.count(), 1);
  }
}

// The result screen as the window builds it: the stage host with the review
// workbench's own view. Its tools are used by clicks.
const QByteArray kResultStage = R"(
import QtQuick
import Vorlane.Editor
import Vorlane.MainWindow
Item {
    id: root
    required property SessionStageHost model
    SessionStageHostView {
        anchors.fill: parent
        model: root.model
        workbenchComponent: Component { ReviewWorkbenchView {} }
    }
}
)";

// Works the result screen through its view. The helpers let the screen come to rest before they
// return, so a test can check right after a click or typed text.
class ResultScreenViewTest : public StageHostViewTest {
 protected:
  QQuickItem* show(test::ViewFixture& view) {
    QQuickItem* root = view.loadQml(kResultStage, {{u"model"_s, QVariant::fromValue(&host())}});
    settle(view);
    return root;
  }
  // Alternates scheduler and view three times, 900 ms of view time in all, because work run by the
  // scheduler can start a transition, and what the view then does can queue more work.
  void settle(test::ViewFixture& view) {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      view.advance(std::chrono::milliseconds(300));
    }
  }
  // A missing or hidden target fails the test and ends this helper, but the calling test goes on
  // to its next line.
  void click(test::ViewFixture& view, const QString& name) {
    QQuickItem* target = findInWindow(view.window(), name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(target));
    settle(view);
  }
  // The text goes to the window, not to a named field, so the right field must have the focus
  // beforehand.
  void type(test::ViewFixture& view, const QString& text) {
    test::typeText(view.window(), text);
    settle(view);
  }
  // The field may be absent or present but hidden; both count as closed.
  bool dialogOpen(test::ViewFixture& view) {
    QQuickItem* find = findInWindow(view.window(), u"findInput"_s);
    return find != nullptr && find->isVisible();
  }
  // Reads the workbench's drafts, where replacements show up, not the session's items.
  std::vector<QString> lines() {
    std::vector<QString> texts;
    for (const SubtitleReviewDraft& draft : host().resultScreen()->workbench()->drafts()) texts.push_back(draft.text());
    return texts;
  }
};

TEST_F(ResultScreenViewTest, FindAndReplaceOpensReplacesAndOpensAgain) {
  recognise();
  test::ViewFixture view(QSize(1400, 900));
  show(view);
  ASSERT_NE(findInWindow(view.window(), u"reviewLineList"_s), nullptr) << "the workbench's view is in the screen";
  EXPECT_FALSE(dialogOpen(view));

  // "全部替换": every line, with the find field focused at once.
  click(view, u"vorl.workbench.findReplace"_s);
  ASSERT_TRUE(dialogOpen(view));
  EXPECT_TRUE(findInWindow(view.window(), u"findInput"_s)->hasActiveFocus());
  // Typed without a click on the field first, so this also relies on the dialog having put the
  // focus there.
  type(view, u"公园"_s);
  click(view, u"replacementInput"_s);
  type(view, u"花园"_s);
  click(view, u"replaceButton"_s);
  EXPECT_FALSE(dialogOpen(view));
  EXPECT_EQ(lines(), (std::vector<QString>{u"今天天气很好"_s, u"我们去花园散步吧"_s}));
  // A plain replacement teaches the glossary nothing; compare the third round, which ends with one
  // entry.
  EXPECT_TRUE(glossary_->entries().empty());

  // Asked again, it opens again, empty; "取消" changes nothing.
  click(view, u"vorl.workbench.findReplace"_s);
  ASSERT_TRUE(dialogOpen(view));
  // The words of the first round must not come back when the dialog opens again.
  EXPECT_TRUE(findInWindow(view.window(), u"findInput"_s)->property("text").toString().isEmpty());
  click(view, u"cancelButton"_s);
  EXPECT_FALSE(dialogOpen(view));
  EXPECT_EQ(lines()[1], u"我们去花园散步吧"_s);

  // And a third time: "替换并加入词库" also teaches the glossary the new wording.
  click(view, u"vorl.workbench.findReplace"_s);
  ASSERT_TRUE(dialogOpen(view));
  type(view, u"花园"_s);
  click(view, u"replacementInput"_s);
  type(view, u"植物园"_s);
  click(view, u"learnButton"_s);
  EXPECT_FALSE(dialogOpen(view));
  EXPECT_EQ(lines()[1], u"我们去植物园散步吧"_s);
  // One entry, not two: the new wording is learned and the replaced one is not. Its source marks
  // it as coming from a replacement, unlike a term typed into the glossary sheet.
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, u"植物园"_s);
  EXPECT_EQ(glossary_->entries()[0].source, GlossaryStore::Source::replace);
}

TEST_F(ResultScreenViewTest, TheGlossaryToolShowsTheGlossarySheet) {
  recognise();
  test::ViewFixture view(QSize(1400, 900));
  show(view);
  // Looks the editor up anew at each call, since it may not exist before the first opening or may
  // be hidden after closing.
  const auto sheetOpen = [&] {
    QQuickItem* editor = findInWindow(view.window(), u"vorl.glossary.editor"_s);
    return editor != nullptr && editor->isVisible();
  };
  EXPECT_FALSE(sheetOpen());

  click(view, u"vorl.result.glossary"_s);
  ASSERT_TRUE(sheetOpen());
  EXPECT_TRUE(findInWindow(view.window(), u"vorl.glossary.editor"_s)->hasActiveFocus());
  type(view, u"黄浦江"_s);
  click(view, u"vorl.glossary.add"_s);
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, u"黄浦江"_s);
  EXPECT_EQ(glossary_->entries()[0].source, GlossaryStore::Source::manual);

  click(view, u"vorl.glossary.done"_s);
  // The screen's own state and the drawn sheet are checked separately, because the one could
  // change without the other.
  EXPECT_FALSE(host().resultScreen()->glossaryEditorPresented());
  EXPECT_FALSE(sheetOpen());
  EXPECT_EQ(host().resultScreen()->glossaryTitle(), u"词库 1"_s);
  // And again.
  click(view, u"vorl.result.glossary"_s);
  EXPECT_TRUE(sheetOpen());
}

}  // namespace
