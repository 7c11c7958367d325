/*
 * Drives a workspace through its public calls and checks its tabs, its tasks and the snapshot file
 * they leave behind. A typical test seeds the file with store(), builds the workspace, which reads
 * that file, acts on it, then reads the file again. Delays and next-turn work run on the stepped
 * scheduler, so a test moves them with advance() or runNextTurn(). Background writes, media
 * probing and the recogniser process run in real time and are awaited with waitForFile() or a
 * deadline loop. Saves that must be complete when a call returns are read with load() and no wait.
 */
#include "task_workspace_support.h"

#include "core/notification_center.h"
#include "engines/sense_voice_runner.h"
#include "snapshot/busy_state.h"
#include "snapshot/workspace_notifications.h"
#include "support/document_fixtures.h"
#include "support/fake_recognizer.h"
#include "support/log_capture.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>

namespace vorlane::test {
namespace {

using namespace std::chrono_literals;
using Stage = ProjectSession::Stage;
using Mode = ProjectSession::SubtitleMode;
using Session = TaskWorkspace::Session;

class TaskWorkspaceTest : public WorkspaceTest {
 protected:
  // EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a value;
  // after a failed write the path is still returned.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
  }
  QString srt() {
    return write(QStringLiteral("访谈.srt"),
                 QByteArrayLiteral("1\n00:00:01,000 --> 00:00:02,000\n\xe4\xbd\xa0\xe5\xa5\xbd\n"));
  }
  // Forms a name and creates nothing: many tests pass media and script names with no file behind
  // them.
  QString path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

  // A SenseVoice recogniser that never finishes, made the task's runner and
  // started on a second of silence; the run it started, or none.
  struct HangingRecognition {
    // Check that runs holds one entry before touching result: after a failed setup result is an
    // empty future, and get() on it is invalid. A future from std::async also waits for its thread
    // when destroyed, so the recogniser has to be ended before this struct goes.
    std::shared_ptr<SenseVoiceRunner> runner;
    std::future<std::vector<SenseVoiceRunner::Payload>> result;
    QList<FakeRun> runs;
  };
  HangingRecognition startHangingRecogniser(ProjectSession& task) {
    HangingRecognition started;
    const QString model = path("runtime/models/sensevoice-small-int8.onnx");
    const QString tokens = path("runtime/models/tokens.txt");
    const QString cli = installFakeTool(path("runtime/bin"), QStringLiteral("sherpa-onnx-offline"));
    const QString wav = path("input.wav");
    // The conditions run left to right and stop at the first failure. The return then hands back
    // empty runs, which the caller's ASSERT_EQ on their number reports.
    if (!createModelFile(model) || !createModelFile(tokens) || cli.isEmpty() ||
        !writeScenario(model, QJsonObject{{"hang", true}}) || !writeWavFile(wav, std::vector<int16_t>(16'000, 0)))
      return started;
    // The task must hold this very runner, since the tests end the process by trashing or
    // releasing the task and not by calling the runner.
    task.senseVoice = std::make_shared<SenseVoiceRunner>(SenseVoiceRunner::Config(cli, model, tokens, path("lib"), 1));
    started.runner = task.senseVoice;
    // launch::async is needed: a deferred call would not start before get(), and the wait for the
    // run below would find none. The thread keeps its own reference to the runner, so the runner
    // outlives a task that goes first.
    started.result = std::async(std::launch::async,
                                [runner = started.runner, wav] { return runner->runRecognizer({wav}, "zh", true); });
    // Returns with the process known, so that a test cancels a run that has really started and can
    // follow its pid afterwards.
    started.runs = waitForFakeRuns(model, 1);
    return started;
  }

  // Opens tabs until `count` are open, each holding a line so none is blank.
  static void fillTabs(TaskWorkspace& workspace, int count) {
    // The current tab gets its line first because newTask() goes back to a blank tab instead of
    // opening another. For the same reason each new tab is filled before the next turn of the
    // loop. Keep count at ten or less: at the tab limit newTask() adds nothing and the loop would
    // not end.
    workspace.currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
    while (static_cast<int>(workspace.openSessionIDs().size()) < count) {
      workspace.newTask();
      workspace.currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
    }
  }

  // A stored task, with a line when it should hold content.
  ProjectSessionSnapshot storedTask(const QString& name, bool content = true,
                                    std::optional<QDateTime> deletedAt = std::nullopt) {
    // The session is a throwaway outside any workspace; what remains is its snapshot. Its times
    // come from the scheduler's clock, the one the tests count days from.
    ProjectSession session(QUuid::createUuid(), scheduler_.clock().now(), &ProjectSession::makeDefaultTranslator,
                           services().session);
    session.setProjectName(name);
    if (content) session.setItems({SubtitleItem(name, 0, 1)});
    if (content) session.setStage(Stage::done);
    session.setDeletedAt(deletedAt);
    session.updatedAt = scheduler_.clock().now();
    return session.makeSnapshot();
  }
  // Writes before it returns, so a workspace built next finds the file. Leaving out open stores no
  // tab list at all, which the rebuild treats differently from a list that names no live task.
  void store(const std::vector<ProjectSessionSnapshot>& tasks, const QString& key = QStringLiteral("local"),
             std::optional<std::vector<QUuid>> open = std::nullopt, std::optional<QUuid> selected = std::nullopt) {
    ProjectWorkspaceSnapshot w;
    w.sessions = tasks;
    w.openSessionIDs = std::move(open);
    // value_or() evaluates its argument even when a selection is given, so the empty case must be
    // tested before front() is called.
    w.selectedID = selected.value_or(tasks.empty() ? QUuid() : tasks.front().id);
    store_->saveSynchronously(w, key);
  }
  static QStringList names(const std::vector<Session>& sessions) {
    QStringList out;
    for (const Session& s : sessions) out << s->displayTitle();
    return out;
  }
  static QStringList tabNames(const TaskWorkspace& w) { return names(w.openSessions()); }
  // Gives the stored names as they are, with an empty string for a task that has none, where
  // names() shows the placeholder title. A file holding one blank task therefore compares equal to
  // a list of one empty string.
  static QStringList fileNames(const ProjectWorkspaceSnapshot& w) {
    QStringList out;
    for (const auto& s : w.sessions) out << s.projectName.value_or(QString());
    return out;
  }
};

// Part of the task lists: titles, status words and the signature.

TEST_F(TaskWorkspaceTest, TitlesStatusWordsAndTheSignature) {
  auto w = makeWorkspace();
  ProjectSession& s = *w->currentSession();
  EXPECT_EQ(s.displayTitle(), QStringLiteral("未命名任务"));
  // The fields are title, status word, media path, time of trashing in seconds and number of
  // lines. A new task has an empty path, 0.0 and 0.
  EXPECT_EQ(s.workspaceSignature(), QStringLiteral("未命名任务|待导入||0.0|0"));
  // A name of nothing but white space counts as no name, so the title falls back to the
  // placeholder, or to the media file once there is one.
  s.setProjectName(QStringLiteral("  \n "));
  EXPECT_EQ(s.displayTitle(), QStringLiteral("未命名任务"));
  // Just the last suffix is cut: "Interview 01.final.mov" becomes "Interview 01.final".
  s.setMediaURL(QStringLiteral("/media/Interview 01.final.mov"));
  EXPECT_EQ(s.displayTitle(), QStringLiteral("Interview 01.final"));
  // A real name outranks the media file and is shown without its outer spaces.
  s.setProjectName(QStringLiteral(" 访谈 "));
  EXPECT_EQ(s.displayTitle(), QStringLiteral("访谈"));

  struct Row {
    Stage stage;
    bool media, paused, trashed;
    std::optional<Mode> mode;
    bool english, confirmed, exported;
    const char* status;
  };
  // The rows fix which condition wins when several hold. The first has media, English,
  // confirmation and an export, yet being in the trash decides. The sixth is confirmed and
  // exported, but a bilingual task without English still waits for translation. The seventh has
  // its English and an export but no confirmation, so it still waits for proofreading. The ninth
  // has all three and counts as exported.
  const Row rows[] = {
      {Stage::done, true, false, true, Mode::chinese, true, true, true, "废纸篓"},
      {Stage::idle, false, false, false, Mode::chinese, false, false, false, "待导入"},
      {Stage::modeSelection, true, false, false, std::nullopt, false, false, false, "待识别"},
      {Stage::processing, true, true, false, Mode::chinese, false, false, false, "已暂停"},
      {Stage::processing, true, false, false, Mode::chinese, false, false, false, "识别中"},
      {Stage::done, true, false, false, Mode::bilingual, false, true, true, "待翻译"},
      {Stage::done, true, false, false, Mode::bilingual, true, false, true, "待校对"},
      {Stage::done, true, false, false, std::nullopt, false, false, false, "待校对"},
      {Stage::done, true, false, false, Mode::bilingual, true, true, true, "已导出"},
      {Stage::done, true, false, false, Mode::chinese, false, true, false, "已完成"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    auto t = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              &ProjectSession::makeDefaultTranslator, services().session);
    t->setStage(row.stage);
    if (row.media) t->setMediaURL(QStringLiteral("/m/a.mp4"));
    t->setIsPaused(row.paused);
    if (row.trashed) t->setDeletedAt(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    t->setSubtitleMode(row.mode);
    if (row.english) t->setEnglish(QStringList{QStringLiteral("Hi")});
    t->setChineseConfirmed(row.confirmed);
    if (row.exported) t->setExportedURLs({QStringLiteral("/m/a_中文.srt")});
    EXPECT_EQ(t->statusText(), QString::fromUtf8(row.status));
    t->setStage(Stage::idle);
  }

  // What moves the signature, and what does not.
  auto t = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                            &ProjectSession::makeDefaultTranslator, services().session);
  QString last = t->workspaceSignature();
  // Compares with the value of the previous call and stores the new one, so each check covers just
  // the change made since the last check. Leaving out a call would charge its change to the next
  // one.
  auto moved = [&] {
    const QString now = t->workspaceSignature();
    const bool changed = now != last;
    last = now;
    return changed;
  };
  // Progress ticks often during a run; keeping it out of the signature is what lets the workspace
  // stay quiet in the activity test at the end.
  t->setProgress(0.5);
  EXPECT_FALSE(moved()) << "progress";
  t->setProjectName(QStringLiteral("甲"));
  EXPECT_TRUE(moved()) << "name";
  t->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  EXPECT_TRUE(moved()) << "a line";
  // The title is already taken from the name, so this moves the media field alone.
  t->setMediaURL(QStringLiteral("/m/b.mp4"));
  EXPECT_TRUE(moved()) << "media";
  // The half second is there to show the fraction: 1'700'000'000'500 ms is written as
  // 1700000000.5. The status word changes along with it.
  t->setDeletedAt(QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC));
  EXPECT_TRUE(moved()) << "trash";
  EXPECT_EQ(last, QStringLiteral("甲|废纸篓|/m/b.mp4|1700000000.5|1"));
  // A whole second keeps its decimal, giving 1700000000.0, so both forms have the same shape.
  t->setDeletedAt(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
  EXPECT_TRUE(t->workspaceSignature().endsWith(QStringLiteral("|1700000000.0|1")));
}

// Importing files.

TEST_F(TaskWorkspaceTest, SeveralMediaFilesOpenNewTabsUpToTheLimit) {
  auto w = makeWorkspace();
  // Nine tabs leave room for exactly one more, so the three files meet all three outcomes: the
  // first goes into the given task, the second opens the tenth tab, the third finds no place.
  fillTabs(*w, 9);
  Session into = w->openSessions().front();
  // Chosen before the import, because the tab opened for the second file must take over the mode
  // of the task the files were given to.
  into->chooseSubtitleMode(Mode::bilingual);
  w->importFiles({path("a.mp4"), path("b.mov"), path("c.wav")}, into.get());
  EXPECT_EQ(into->mediaURL(), path("a.mp4"));
  ASSERT_EQ(w->openSessionIDs().size(), 10u);
  Session second = w->openSessions().back();
  EXPECT_EQ(second->mediaURL(), path("b.mov"));
  EXPECT_EQ(second->subtitleMode(), Mode::bilingual);
  EXPECT_EQ(w->selectedID(), second->id());
  // The message is on the task that received the files, although the new tab is the selected one
  // by now.
  EXPECT_EQ(into->errorMessage(), QStringLiteral("最多同时打开 10 个任务，已导入前面的文件"));
  EXPECT_EQ(w->sessions().size(), 10u) << "no task for the third file";
  EXPECT_TRUE(w->hasPendingSave());
}

TEST_F(TaskWorkspaceTest, ADropIsRoutedByKind) {
  // Two media, a document and a subtitle file on a task without a mode: the
  // first batch goes in, the second media file is dropped.
  {
    auto w = makeWorkspace();
    Session into = w->currentSession();
    // Without a mode there is nothing a second tab could take over, so the import stays within
    // this one task.
    into->setSubtitleMode(std::nullopt);
    // Of these four files just the subtitle file exists. It is read during the call, while media
    // and script are recorded by path.
    w->importFiles({path("a.mp4"), path("b.mp4"), path("稿.docx"), srt()}, into.get());
    EXPECT_EQ(into->importedSubtitleURL(), path("访谈.srt"));
    EXPECT_EQ(into->mediaURL(), path("a.mp4"));
    EXPECT_EQ(into->scriptURL(), path("稿.docx"));
    EXPECT_EQ(w->sessions().size(), 1u);
  }
  // One media file and two subtitle files: the first subtitle file, then the media.
  {
    auto w = makeWorkspace();
    Session into = w->currentSession();
    const QString first = srt();
    const QString second = write(QStringLiteral("b.srt"), "1\n00:00:05,000 --> 00:00:06,000\nB\n");
    // The variable names follow the order of writing, the list the order of the drop. The subtitle
    // file listed first is taken, even with a media file between the two, and its line "B" proves
    // that it was the one read.
    w->importFiles({second, path("clip.mp4"), first}, into.get());
    EXPECT_EQ(into->importedSubtitleURL(), second);
    EXPECT_EQ(into->items().at(0).text, QStringLiteral("B"));
    EXPECT_EQ(into->mediaURL(), path("clip.mp4"));
    EXPECT_EQ(into->stage(), Stage::done);
  }
  // A PDF is ignored; an unreadable subtitle file places nothing.
  {
    auto w = makeWorkspace();
    Session into = w->currentSession();
    w->importFiles({path("x.pdf"), path("稿.md")}, into.get());
    EXPECT_EQ(into->scriptURL(), path("稿.md"));
    EXPECT_FALSE(into->mediaURL());
    // The failed subtitle file makes the whole batch fail: neither a.mp4 nor s.txt is placed, and
    // the script from the previous import stays.
    EXPECT_FALSE(w->assign({path("missing.srt"), path("a.mp4"), path("s.txt")}, into.get()));
    EXPECT_FALSE(into->mediaURL());
    EXPECT_EQ(into->scriptURL(), path("稿.md"));
    EXPECT_TRUE(into->errorMessage()->startsWith(QStringLiteral("读取字幕失败：")));
    // The same holds for importFiles() with two media files: a failed first batch also opens no
    // tab for b.mp4.
    w->importFiles({path("missing.srt"), path("a.mp4"), path("b.mp4")}, into.get());
    EXPECT_FALSE(into->mediaURL());
    EXPECT_EQ(w->sessions().size(), 1u);
  }
}

TEST_F(TaskWorkspaceTest, AssignedMediaIsProbedOnTheNextTurn) {
  const QString video = makeVideo(path("portrait.mp4"), 1080, 1920, 30, 0.5, true);
  auto w = makeWorkspace();
  Session s = w->currentSession();
  ASSERT_TRUE(w->assign({video}, s.get()));
  // This turns Qt's own queue. The probe waits on the manual scheduler, so it must still be
  // missing here and start with runNextTurn().
  QCoreApplication::processEvents();
  EXPECT_FALSE(s->mediaInfo) << "not before the next turn";
  scheduler_.runNextTurn();
  // Once started, the probe takes real time that the stepped clock cannot shorten. The loop ends
  // on a result or after ten seconds, and the assertion below tells which.
  QDeadlineTimer deadline(10'000);
  while (!s->mediaInfo && !deadline.hasExpired()) pause(20);
  ASSERT_TRUE(s->mediaInfo);
  EXPECT_EQ(s->resolution(), ResolutionChoice::portraitHD);
  EXPECT_EQ(s->frameRateChoice(), FrameRateChoice::fps30);
}

TEST_F(TaskWorkspaceTest, TheOpenPanelIsARequestWhoseChoiceGoesStraightIntoTheTask) {
  std::vector<TaskWorkspace::OpenPanelRequest> requests;
  QStringList answer;
  TaskWorkspace::Services given = services();
  // Stands in for the panel and answers within the call, so the checks can follow at once. An
  // empty answer leaves done uncalled, which is how a cancelled panel looks to the workspace. The
  // captured locals are declared before the workspace and so outlive it.
  given.chooseFiles = [&](const TaskWorkspace::OpenPanelRequest& request, std::function<void(const QStringList&)> done) {
    requests.push_back(request);
    if (!answer.isEmpty()) done(answer);
  };
  auto w = makeWorkspace(given);
  Session s = w->currentSession();
  answer = {path("a.mp4"), path("b.mp4"), path("c.mp4")};
  w->presentOpenPanel(std::nullopt, s.get());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].allowsMultipleSelection);
  EXPECT_EQ(requests[0].prompt, QStringLiteral("选择"));
  EXPECT_EQ(requests[0].message, QStringLiteral("选择音频/视频、逐字稿或已有字幕"));
  EXPECT_TRUE(requests[0].allowedExtensions.contains(QStringLiteral("mkv")));
  EXPECT_TRUE(requests[0].allowedExtensions.contains(QStringLiteral("wps")));
  EXPECT_TRUE(requests[0].allowedExtensions.contains(QStringLiteral("webvtt")));
  EXPECT_EQ(s->mediaURL(), path("c.mp4")) << "no new tabs; the last media file wins";
  EXPECT_EQ(w->sessions().size(), 1u);

  QStringList completed;
  // The answer is still the three media names. The completion gets them unchanged although
  // subtitles were asked for: the extensions describe the request and do not filter the reply.
  w->presentOpenPanel(QStringLiteral("subtitle"), s.get(), [&](const QStringList& urls) { completed = urls; });
  EXPECT_FALSE(requests[1].allowsMultipleSelection);
  EXPECT_EQ(requests[1].message, QStringLiteral("选择已有字幕文件"));
  EXPECT_EQ(requests[1].allowedExtensions, (QStringList{"srt", "vtt", "webvtt"}));
  EXPECT_EQ(completed, answer);
  w->presentOpenPanel(QStringLiteral("script"), s.get());
  EXPECT_EQ(requests[2].allowedExtensions, (QStringList{"docx", "doc", "wps", "txt", "md"}));
  // An unknown kind offers the long list of extensions, but unlike a request without a kind it
  // allows one file only.
  w->presentOpenPanel(QStringLiteral("other"), s.get());
  EXPECT_FALSE(requests[3].allowsMultipleSelection);
  EXPECT_GT(requests[3].allowedExtensions.size(), 25);

  answer.clear();  // cancelled
  // Cleared first, as the media left by the first choice would otherwise hide whether the
  // cancelled panel placed anything.
  s->setMediaURL(std::nullopt);
  w->presentOpenPanel(std::nullopt, s.get());
  EXPECT_FALSE(s->mediaURL());
}

// Tabs.

TEST_F(TaskWorkspaceTest, NewTaskReusesABlankTabOrStopsAtTheLimit) {
  auto w = makeWorkspace();
  fillTabs(*w, 10);
  w->openSessions()[3]->setItems({});  // blank again
  // Selects a tab other than the blank one, so that the move to index 3 is visible. Reuse comes
  // before the limit check: ten tabs are open, yet newTask() gives no error while one is blank.
  w->setSelectedID(w->openSessionIDs()[7]);
  w->newTask();
  EXPECT_EQ(w->selectedID(), w->openSessionIDs()[3]);
  EXPECT_EQ(w->sessions().size(), 10u);
  // With the blank tab filled again all ten hold content, so the next newTask() has nothing to
  // reuse and leaves its message on the current task.
  w->openSessions()[3]->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  w->newTask();
  EXPECT_EQ(w->currentSession()->errorMessage(),
            QStringLiteral("最多同时打开 10 个任务，请先关闭一个标签；项目不会被删除"));
  EXPECT_EQ(w->openSessionIDs().size(), 10u);
}

TEST_F(TaskWorkspaceTest, ClosingTabs) {
  auto w = makeWorkspace();
  // The only tab: replaced by a blank one, and the closed task stays.
  Session only = w->currentSession();
  // A workspace always keeps one open tab. The replacement is what makes two tasks here, of which
  // one is open.
  w->closeTab(only.get());
  ASSERT_EQ(w->sessions().size(), 2u);
  EXPECT_NE(w->selectedID(), only->id());
  EXPECT_EQ(w->openSessionIDs(), std::vector<QUuid>{w->selectedID()});

  // A blank tab among others goes entirely.
  fillTabs(*w, 3);
  // The three tabs hold a line each, so this opens a fourth, blank one. Closing it removes the
  // task itself, since there is no content to keep.
  w->newTask();
  Session blank = w->currentSession();
  ASSERT_EQ(w->openSessionIDs().size(), 4u);
  w->closeTab(blank.get());
  EXPECT_EQ(w->openSessionIDs().size(), 3u);
  EXPECT_FALSE(w->session(blank->id()));

  // The selected last of three: the new last; the selected middle: its successor.
  std::vector<QUuid> tabs = w->openSessionIDs();
  w->setSelectedID(tabs[2]);
  w->closeTab(w->session(tabs[2]).get());
  EXPECT_EQ(w->selectedID(), tabs[1]);
  EXPECT_TRUE(w->session(tabs[2])) << "a task with content stays, closed";
  // Two tabs are left after the last close. A third with content is added so that the middle tab
  // has a neighbour on both sides and the choice between them shows.
  w->newTask();
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("二"), 0, 1)});
  tabs = w->openSessionIDs();
  w->setSelectedID(tabs[1]);
  w->closeTab(w->session(tabs[1]).get());
  // tabs was read before the close, so index 2 still names the tab that stood to the right of the
  // closed one.
  EXPECT_EQ(w->selectedID(), tabs[2]);

  // open(): a closed task comes back as the last tab; at the limit it fails.
  Session closed = w->session(tabs[1]);
  EXPECT_TRUE(w->open(closed.get()));
  EXPECT_EQ(w->openSessionIDs().back(), closed->id());
  EXPECT_EQ(w->selectedID(), closed->id());
  // The reopened task is one of these ten. Closing it leaves nine, the new task brings the number
  // back to ten, and open() then fails with no tab free.
  fillTabs(*w, 10);
  w->closeTab(closed.get());
  w->newTask();
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("三"), 0, 1)});
  EXPECT_FALSE(w->open(closed.get()));
  EXPECT_EQ(w->currentSession()->errorMessage(), QStringLiteral("最多同时打开 10 个任务，请先关闭一个标签"));
}

// Trash.

TEST_F(TaskWorkspaceTest, TrashingAndRestoring) {
  auto w = makeWorkspace();
  Session task = w->currentSession();
  task->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  task->setStage(Stage::processing);
  // The token is kept in run as well, so its state can be checked whatever the task does with its
  // own reference. No real work stands behind it.
  auto run = task->runTask = CancellationToken::create();
  w->moveToTrash(task.get());
  EXPECT_TRUE(run->isCancelled());
  EXPECT_EQ(task->stage(), Stage::idle) << "a processing task stops";
  EXPECT_TRUE(task->deletedAt());
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(task->id()));
  ASSERT_EQ(w->openSessionIDs().size(), 1u) << "a new blank tab came first";
  EXPECT_NE(w->openSessionIDs().front(), task->id());
  EXPECT_EQ(names(w->trashedSessions()), QStringList{QStringLiteral("未命名任务")});
  EXPECT_FALSE(w->open(task.get())) << "a trashed task never opens";
  // Saved at once: the file has it in the trash when the call returns.
  const std::optional<ProjectWorkspaceSnapshot> stored = store_->load(QStringLiteral("local"));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->sessions.size(), 2u);
  EXPECT_TRUE(stored->sessions[0].deletedAt);

  EXPECT_TRUE(w->restoreFromTrash(task.get()));
  EXPECT_EQ(task->stage(), Stage::done) << "idle with lines comes back finished";
  EXPECT_FALSE(task->deletedAt());
  EXPECT_EQ(w->selectedID(), task->id());

  // At the tab limit the task leaves the trash but stays closed.
  w->moveToTrash(task.get());
  fillTabs(*w, 10);
  // The result tells whether a tab was opened, not whether the task left the trash: deletedAt is
  // cleared although the call returns false.
  EXPECT_FALSE(w->restoreFromTrash(task.get()));
  EXPECT_FALSE(task->deletedAt());
  EXPECT_EQ(w->currentSession()->errorMessage(), QStringLiteral("最多同时打开 10 个任务，请先关闭一个标签"));
  EXPECT_EQ(std::count(w->openSessionIDs().begin(), w->openSessionIDs().end(), task->id()), 0);
}

TEST_F(TaskWorkspaceTest, TrashingAFinishedTaskEndsItsRunningRecogniserAndKeepsItDone) {
  auto w = makeWorkspace();
  Session task = w->currentSession();
  task->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  task->setStage(Stage::done);
  // A finished task can still have a translation and a recogniser at work. Both are set up here to
  // show that trashing ends them without regard to the stage.
  auto translation = task->translationTask = CancellationToken::create();
  task->setTranslating(true);
  HangingRecognition started = startHangingRecogniser(*task);
  auto& recognising = started.result;
  const QList<FakeRun>& runs = started.runs;
  ASSERT_EQ(runs.size(), 1);

  w->moveToTrash(task.get());
  // get() blocks until the run returns. The recogniser never finishes by itself, so getting past
  // this line with RunError shows that trashing cancelled it.
  EXPECT_THROW(recognising.get(), SenseVoiceRunner::RunError);
  // The process may disappear a little later than the runner's error, so its state is polled for
  // up to five seconds.
  QDeadlineTimer deadline(5'000);
  while (processState(runs[0].pid) != 0 && !deadline.hasExpired()) pause(10);
  EXPECT_EQ(processState(runs[0].pid), 0) << "the recogniser ended";
  EXPECT_TRUE(translation->isCancelled());
  EXPECT_FALSE(task->translating());
  EXPECT_EQ(task->stage(), Stage::done) << "a finished task stays finished";
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(task->id()));
}

TEST_F(TaskWorkspaceTest, ATaskLetGoEndsItsRunningWorkWithNoEventLoopLeftToReleaseIt) {
  auto w = makeWorkspace();
  Session task = w->currentSession();
  const auto run = task->runTask = CancellationToken::create();
  const auto translation = task->translationTask = CancellationToken::create();
  HangingRecognition started = startHangingRecogniser(*task);
  auto& recognising = started.result;
  // A reference of the test's own, needed to cancel the run if the task's end fails to do so.
  const std::shared_ptr<SenseVoiceRunner> runner = started.runner;
  const QList<FakeRun>& runs = started.runs;
  ASSERT_EQ(runs.size(), 1);

  // The workspace goes as it does when the program quits: the event loop
  // has ended, so the task object is never released.
  task.reset();
  w.reset();
  // wait_for() runs no events, while pause() would turn the loop and could do the very work this
  // test says must not be needed.
  const bool ended = recognising.wait_for(5s) == std::future_status::ready;
  // In the failing case this ends the run, so that get() below returns and the test reports
  // instead of hanging.
  if (!ended) runner->cancel();
  EXPECT_TRUE(ended) << "the recogniser ran on after its task went";
  EXPECT_THROW(recognising.get(), SenseVoiceRunner::RunError);
  QDeadlineTimer deadline(5'000);
  while (processState(runs[0].pid) != 0 && !deadline.hasExpired()) pause(10);
  EXPECT_EQ(processState(runs[0].pid), 0) << "the recogniser ended";
  EXPECT_TRUE(run->isCancelled());
  EXPECT_TRUE(translation->isCancelled());
}

TEST_F(TaskWorkspaceTest, EmptyingTheTrashAndDeleting) {
  auto w = makeWorkspace();
  // Runs what building the workspace queued, so that a pending save seen below could come from
  // emptyTrash() alone.
  scheduler_.runUntilIdle();
  w->emptyTrash();
  EXPECT_FALSE(w->hasPendingSave()) << "an empty trash saves nothing";

  fillTabs(*w, 3);
  // Copies of the session pointers keep the tasks readable after the workspace has dropped them,
  // as the checks by id need.
  std::vector<Session> open = w->openSessions();
  w->moveToTrash(open[0].get());
  w->moveToTrash(open[1].get());
  // open[2] is not in the trash, so the call does nothing to it. It is the one task left at the
  // end, after open[0] is deleted and open[1] goes with the trash.
  w->deletePermanently(open[2].get());
  EXPECT_TRUE(w->session(open[2]->id())) << "only trashed tasks are deleted";
  w->deletePermanently(open[0].get());
  EXPECT_FALSE(w->session(open[0]->id()));
  w->emptyTrash();
  EXPECT_FALSE(w->session(open[1]->id()));
  EXPECT_EQ(w->sessions().size(), 1u);
  EXPECT_FALSE(w->hasPendingSave()) << "written at once";
}

TEST_F(TaskWorkspaceTest, SavedSessionsAreTheNewestFirstAndStable) {
  auto w = makeWorkspace();
  fillTabs(*w, 3);
  std::vector<Session> open = w->openSessions();
  const QDateTime t = scheduler_.clock().now().addDays(-1);
  open[0]->setProjectName(QStringLiteral("甲"));
  open[1]->setProjectName(QStringLiteral("乙"));
  open[2]->setProjectName(QStringLiteral("丙"));
  // Set after the names, because a published change stamps updatedAt with the current time. 甲 and
  // 丙 share a time and 乙 is a minute newer, so the order is 乙, then 甲 before 丙 as in the
  // workspace.
  open[0]->updatedAt = t;
  open[1]->updatedAt = t.addSecs(60);
  open[2]->updatedAt = t;
  w->newTask();  // blank: not listed
  EXPECT_EQ(names(w->savedSessions()), (QStringList{"乙", "甲", "丙"}));
  EXPECT_EQ(names(w->openSessionsWithContent()), (QStringList{"甲", "乙", "丙"}));

  // Any published change moves the task to the top, progress included.
  scheduler_.clock().advance(1h);
  // The stamp is made during the setter, so the new order is there without a turn of the
  // scheduler.
  open[2]->setProgress(0.3);
  EXPECT_EQ(names(w->savedSessions()).front(), QStringLiteral("丙"));
}

TEST_F(TaskWorkspaceTest, RemovingAllTasksLeavesOneBlankTaskWrittenAtOnce) {
  store({storedTask(QStringLiteral("甲")), storedTask(QStringLiteral("乙"))});
  auto w = makeWorkspace();
  ASSERT_EQ(w->sessions().size(), 2u);
  // Held by the test, since the workspace drops the task and its stage is read afterwards.
  Session a = w->sessions()[0];
  a->setStage(Stage::processing);
  w->removeAllTasks();
  EXPECT_EQ(a->stage(), Stage::idle);
  ASSERT_EQ(w->sessions().size(), 1u);
  EXPECT_TRUE(TaskWorkspace::isBlank(*w->sessions()[0]));
  // One blank task has replaced two real ones in the file, something an ordinary guarded save
  // refuses.
  const auto stored = store_->load(QStringLiteral("local"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sessions.size(), 1u) << "the guard is bypassed";
}

// Saving.

TEST_F(TaskWorkspaceTest, ChangesAreSavedOnceTheyStopAndAtLeastEveryFiveSeconds) {
  auto w = makeWorkspace();
  Session s = w->currentSession();
  // The second change restarts the quiet period. Without that the file would appear at 700 ms;
  // with it nothing is due at 500 + 699 = 1199 ms, and the save starts at 1200 ms.
  s->setProjectName(QStringLiteral("一"));
  scheduler_.advance(500ms);
  s->setProjectName(QStringLiteral("二"));
  scheduler_.advance(699ms);
  // Gives a write begun too early the real time to reach the disk, so that the check below could
  // catch it.
  pause(50);
  EXPECT_FALSE(fileExists(QStringLiteral("local"))) << "nothing before 0.7 s of quiet";
  scheduler_.advance(1ms);
  // The stepped clock starts the save, but the file arrives from the background, so it is awaited
  // in real time.
  auto stored = waitForFile(QStringLiteral("local"), [](const auto& f) { return !f.sessions.empty(); });
  ASSERT_TRUE(stored);
  EXPECT_EQ(fileNames(*stored), QStringList{QStringLiteral("二")});

  // A progress ticker every 0.4 s: still written within 5 s of its first tick.
  int tick = 0;
  // Ticks 0.4 s apart never leave 0.7 s of quiet, so the five-second limit alone can cause this
  // write. The thirteenth tick, at 4.8 s, sets 0.13, which is the value the file must hold.
  for (int i = 0; i < 13; ++i) {  // 0 ... 4.8 s
    s->setProgress(++tick / 100.0);
    scheduler_.advance(400ms);
  }
  // Even with this step the time since the last tick is 0.6 s, still short of the quiet period.
  scheduler_.advance(200ms);  // 5.0 s after the first tick
  stored = waitForFile(QStringLiteral("local"), [](const auto& f) { return f.sessions.at(0).progress > 0.1; });
  ASSERT_TRUE(stored) << "written by the five-second mark";
  EXPECT_DOUBLE_EQ(stored->sessions.at(0).progress, 0.13);
  for (int i = 0; i < 13; ++i) {
    s->setProgress(++tick / 100.0);
    scheduler_.advance(400ms);
  }
  // These ticks run from 0.14 to 0.26. Asking for more than 0.2 rules out the file written before,
  // which holds 0.13.
  stored = waitForFile(QStringLiteral("local"), [](const auto& f) { return f.sessions.at(0).progress > 0.2; });
  ASSERT_TRUE(stored) << "and again within the next five seconds";
}

TEST_F(TaskWorkspaceTest, TheEndToEndEnvironmentReadsAndWritesNothing) {
  store({storedTask(QStringLiteral("甲"))});
  // The lambda closes the file before the workspace is built, so the test's own handle is not open
  // while the workspace works.
  const QByteArray before = [&] {
    QFile f(store_->workspaceURL(QStringLiteral("local")));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  TaskWorkspace::Services given = services();
  given.localE2ETest = true;
  auto w = makeWorkspace(given);
  ASSERT_EQ(w->sessions().size(), 1u);
  EXPECT_TRUE(TaskWorkspace::isBlank(*w->currentSession())) << "the file was not read";
  // From here the test tries the routes that normally write: an edit, the trash, removing all
  // tasks, a save request and the delayed save. Ten seconds pass both the quiet period and the
  // five-second limit.
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  w->moveToTrash(w->currentSession().get());
  w->removeAllTasks();
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
  scheduler_.advance(10s);
  EXPECT_FALSE(w->hasPendingSave());
  pause(50);
  QFile f(store_->workspaceURL(QStringLiteral("local")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compares bytes and not tasks, so a rewrite that differs in any detail would show as well.
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(TaskWorkspaceTest, ABlankWorkspaceIsNotWrittenOverRealTasksUnlessAsked) {
  store({storedTask(QStringLiteral("甲"))}, QStringLiteral("a@example.com"));
  signIn(QStringLiteral("a@example.com"));
  TaskWorkspace::Services given = services();
  auto w = makeWorkspace(given);
  ASSERT_EQ(names(w->sessions()), QStringList{QStringLiteral("甲")});

  // Simulate an account file that gained real tasks elsewhere while the
  // workspace in memory is blank.
  w->replaceWorkspace(std::nullopt);
  ASSERT_FALSE(w->hasContent());
  {
    LogCapture log;
    // The argument false leaves the guard on. The log is checked too, since an unchanged file
    // alone could also mean that no save was tried.
    w->saveNow(false);
    EXPECT_TRUE(log.contains(QStringLiteral("Vorlane 已阻止空工作区覆盖含真实任务的快照: a@example.com")));
  }
  EXPECT_EQ(fileNames(*store_->load(QStringLiteral("a@example.com"))), QStringList{QStringLiteral("甲")});

  // A guarded request replaces an unguarded one made within the delay.
  w->currentSession()->setProgress(0.1);  // a change (guarded request)
  w->scheduleSave(true);
  w->scheduleSave(false);
  {
    LogCapture log;
    // One second passes the 0.7 s delay. The later request decides, so the save runs guarded and
    // is refused; had the earlier true survived, the blank task would have replaced 甲.
    scheduler_.advance(1s);
    EXPECT_TRUE(log.contains(QStringLiteral("已阻止空工作区")));
  }
  EXPECT_EQ(fileNames(*store_->load(QStringLiteral("a@example.com"))), QStringList{QStringLiteral("甲")});

  // Each of the three bypasses writes, and stays written when a guarded
  // request follows at once.
  w->removeAllTasks();
  EXPECT_EQ(fileNames(*store_->load(QStringLiteral("a@example.com"))), QStringList{QString()});
  // Puts the real task back behind the workspace's back, so that the next bypass again has
  // something to overwrite.
  store({storedTask(QStringLiteral("甲"))}, QStringLiteral("a@example.com"));
  // The trashed task and the blank tab that replaces it both lack content, so the save made by
  // moveToTrash() is refused and 甲 stays for the deletion to overwrite.
  w->newTask();
  Session trashed = w->currentSession();
  w->moveToTrash(trashed.get());  // blank, so the guard keeps 甲
  EXPECT_EQ(fileNames(*store_->load(QStringLiteral("a@example.com"))), QStringList{QStringLiteral("甲")});
  w->deletePermanently(trashed.get());
  // If this request took the place of the deletion's save before it was written, the guard would
  // refuse it and 甲 would remain.
  w->scheduleSave(false);  // a guarded request right after (a selection change, the quit)
  scheduler_.advance(1s);
  // The blank task is stored without a name, so a first task lacking one shows that 甲 was
  // replaced.
  auto stored = waitForFile(QStringLiteral("a@example.com"),
                            [](const auto& f) { return !f.sessions.at(0).projectName.has_value(); });
  EXPECT_TRUE(stored) << "deletePermanently bypasses the guard";
  store({storedTask(QStringLiteral("甲"))}, QStringLiteral("a@example.com"));
  w->newTask();
  w->moveToTrash(w->currentSession().get());
  w->emptyTrash();
  w->scheduleSave(false);
  scheduler_.advance(1s);
  stored = waitForFile(QStringLiteral("a@example.com"),
                       [](const auto& f) { return !f.sessions.at(0).projectName.has_value(); });
  EXPECT_TRUE(stored) << "emptyTrash bypasses the guard";
}

TEST_F(TaskWorkspaceTest, ASaveRequestHasWrittenWhenThePostReturns) {
  auto w = makeWorkspace();
  w->currentSession()->setProjectName(QStringLiteral("甲"));
  // The scheduler is not advanced, so the delayed save of the name change cannot be what wrote the
  // file. The request also settles that change, which is why nothing is pending at the end.
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
  const auto stored = store_->load(QStringLiteral("local"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(fileNames(*stored), QStringList{QStringLiteral("甲")});
  EXPECT_FALSE(w->hasPendingSave());
}

// Rebuilding.

TEST_F(TaskWorkspaceTest, TheRebuildTable) {
  const QDateTime now = scheduler_.clock().now();
  // 29 and 31 days in the trash.
  {
    // The two ages lie on either side of the limit: 29 days are kept, 31 are dropped while the
    // workspace is rebuilt.
    store({storedTask(QStringLiteral("live")), storedTask(QStringLiteral("29"), true, now.addDays(-29)),
           storedTask(QStringLiteral("31"), true, now.addDays(-31))});
    auto w = makeWorkspace();
    EXPECT_EQ(names(w->sessions()), (QStringList{"live", "29"}));
    EXPECT_EQ(tabNames(*w), QStringList{"live"});
    // The rebuild drops the old task from memory; this save takes it out of the file too.
    w->saveNow(false);
    EXPECT_EQ(fileNames(*store_->load(QStringLiteral("local"))), (QStringList{"live", "29"}));
  }
  // No openSessionIDs: every live task, at most ten; a foreign selection: the first tab.
  {
    std::vector<ProjectSessionSnapshot> tasks;
    for (int i = 0; i < 12; ++i) tasks.push_back(storedTask(QString::number(i)));
    // Placed second so that it falls within the first ten of the file. It is skipped without using
    // up a tab, so the tabs still run from 0 to 9.
    tasks.insert(tasks.begin() + 1, storedTask(QStringLiteral("trashed"), true, now.addDays(-1)));
    // A new id names no task in the file, so the selection falls back to the first tab.
    store(tasks, QStringLiteral("local"), std::nullopt, QUuid::createUuid());
    auto w = makeWorkspace();
    EXPECT_EQ(tabNames(*w), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(w->selectedID(), w->openSessionIDs().front());
    EXPECT_EQ(w->sessions().size(), 13u) << "the other two stay, closed";
  }
  // Twelve listed as open, with a selection among them.
  {
    std::vector<ProjectSessionSnapshot> tasks;
    std::vector<QUuid> open;
    for (int i = 0; i < 12; ++i) {
      tasks.push_back(storedTask(QString::number(i)));
      // The list runs from 11 down to 0. Its first ten entries give tabs 11 to 2, in list order
      // and not file order; 0 and 1 stay closed, and the selected task 5 is among the tabs.
      open.insert(open.begin(), tasks.back().id);  // in reverse
    }
    open.push_back(QUuid::createUuid());  // names no task
    store(tasks, QStringLiteral("local"), open, tasks[5].id);
    auto w = makeWorkspace();
    EXPECT_EQ(tabNames(*w), (QStringList{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(w->selectedID(), tasks[5].id);
    EXPECT_EQ(names(w->sessions()).first(), QStringLiteral("0")) << "tasks stay in file order";
  }
  // Tabs naming only trashed tasks: the first live task in file order.
  {
    const auto trashed = storedTask(QStringLiteral("t"), true, now.addDays(-1));
    // Unlike a missing list, which opens all live tasks up to ten, a list without a usable entry
    // opens a single one: b stays closed.
    store({trashed, storedTask(QStringLiteral("a")), storedTask(QStringLiteral("b"))}, QStringLiteral("local"),
          std::vector<QUuid>{trashed.id});
    auto w = makeWorkspace();
    EXPECT_EQ(tabNames(*w), QStringList{"a"});
  }
  // All trashed: a new blank tab first, the trashed tasks after it.
  {
    store({storedTask(QStringLiteral("t1"), true, now.addDays(-2)), storedTask(QStringLiteral("t2"), true, now.addDays(-1))});
    auto w = makeWorkspace();
    EXPECT_EQ(names(w->sessions()), (QStringList{"未命名任务", "t1", "t2"}));
    EXPECT_EQ(w->openSessionIDs(), std::vector<QUuid>{w->sessions()[0]->id()});
    // The trash shows the latest deletion first, t2 after one day before t1 after two, while
    // sessions() keeps them in file order.
    EXPECT_EQ(names(w->trashedSessions()), (QStringList{"t2", "t1"}));
  }
  // Creation time: stored, else the last change.
  {
    ProjectSessionSnapshot bare = storedTask(QStringLiteral("bare"));
    // Without a stored creation time the rebuild takes updatedAt, here a fixed date that cannot be
    // mistaken for the current time of the clock.
    bare.createdAt.reset();
    bare.updatedAt = QDateTime(QDate(2025, 12, 24), QTime(8, 0), Qt::UTC);
    store({bare});
    auto w = makeWorkspace();
    EXPECT_EQ(w->sessions()[0]->createdAt(), bare.updatedAt);
    EXPECT_EQ(w->sessions()[0]->id(), bare.id);
  }
}

TEST_F(TaskWorkspaceTest, SwitchingAccounts) {
  store({storedTask(QStringLiteral("B 的任务"))}, QStringLiteral("b@example.com"));
  signIn(QStringLiteral("a@example.com"));
  auto w = makeWorkspace();
  EXPECT_EQ(w->accountKey(), QStringLiteral("a@example.com"));
  // These changes are still waiting for their delayed save when the account changes. The switch
  // itself has to write them, under A's key, before it loads B's tasks.
  w->currentSession()->setProjectName(QStringLiteral("A 的任务"));
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  Session a = w->currentSession();
  a->setStage(Stage::processing);

  signIn(QStringLiteral("b@example.com"));
  // Signing in changes the stored account; the workspace follows when the change is announced.
  announceAccountChange();
  EXPECT_EQ(fileNames(*store_->load(QStringLiteral("a@example.com"))), QStringList{QStringLiteral("A 的任务")})
      << "A's file was written before B's tasks came";
  // The test's own reference lets it read the task after the workspace has replaced it.
  EXPECT_EQ(a->stage(), Stage::idle) << "A's running work stopped";
  EXPECT_EQ(w->accountKey(), QStringLiteral("b@example.com"));
  EXPECT_EQ(names(w->sessions()), QStringList{QStringLiteral("B 的任务")});
  EXPECT_FALSE(w->hasPendingSave()) << "the replacement writes nothing";

  // Signed out: the local account, one blank task.
  signOut();
  // No file exists for the local account yet, so the workspace comes up with one blank task.
  announceAccountChange();
  EXPECT_EQ(w->accountKey(), QStringLiteral("local"));
  EXPECT_FALSE(w->hasContent());

  // The same account again: a blank workspace is refilled, one with content left alone.
  store({storedTask(QStringLiteral("本地"))}, QStringLiteral("local"));
  // The key does not change. The file is read because the workspace is blank; three lines on it
  // has content, and the newer file is ignored so that open work is not lost.
  w->switchAccount(QStringLiteral("local"));
  EXPECT_EQ(names(w->sessions()), QStringList{QStringLiteral("本地")});
  store({storedTask(QStringLiteral("别的"))}, QStringLiteral("local"));
  w->switchAccount(QStringLiteral("local"));
  EXPECT_EQ(names(w->sessions()), QStringList{QStringLiteral("本地")});
}

TEST_F(TaskWorkspaceTest, TheActivityAnnouncesABurstOnceAndTabsAndSelectionSave) {
  auto w = makeWorkspace();
  QSignalSpy activity(&w->activity(), &WorkspaceActivity::changed);
  QSignalSpy published(w.get(), &TaskWorkspace::changed);
  EXPECT_FALSE(w->hasPendingSave()) << "the first values save nothing";
  Session s = w->currentSession();
  // Three changes within 100 ms make one burst. The announcement is still pending after the last
  // of them and has been made once by 500 ms after the first.
  s->setProgress(0.1);
  s->setProgress(0.2);
  scheduler_.advance(100ms);
  s->setProgress(0.3);
  EXPECT_TRUE(w->activity().pending());
  // The workspace compares signatures on the next turn and publishes if one has moved, so progress
  // gives no signal and the new name below gives one.
  scheduler_.runNextTurn();
  EXPECT_EQ(published.count(), 0) << "progress does not change the signature";
  scheduler_.advance(400ms);
  EXPECT_EQ(activity.count(), 1);
  EXPECT_FALSE(w->activity().pending());
  s->setProjectName(QStringLiteral("新名字"));
  scheduler_.runNextTurn();
  EXPECT_EQ(published.count(), 1) << "the title changed";

  // Lets all earlier saves run out, so that the pending one below can come from the selection
  // alone.
  scheduler_.runUntilIdle();
  scheduler_.advance(1s);
  pause(20);
  // Setting the id that is already selected counts as a change too and asks for a save.
  w->setSelectedID(w->selectedID());
  EXPECT_TRUE(w->hasPendingSave()) << "a selection change saves";

  // A task gone from the workspace is no longer observed.
  s->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  w->newTask();
  Session second = w->currentSession();
  w->closeTab(second.get());
  // Lets the save caused by closing the tab pass first; the last check then speaks for
  // setProgress() alone.
  scheduler_.advance(1s);
  const QDateTime before = second->updatedAt;
  // Moves the clock on, as a new stamp at an unchanged time would look the same as no stamp.
  scheduler_.clock().advance(1h);
  second->setProgress(0.5);
  EXPECT_EQ(second->updatedAt, before);
  EXPECT_FALSE(w->hasPendingSave());
}

}  // namespace
}  // namespace vorlane::test
