/*
 * Drives ProjectSession through recognition runs and checks what it shows at each point. Many
 * tests take a session over faked services, start it, pause it at once and pump the event loop
 * until the raw lines appear; others call the progress, ticker and failure methods directly. Steps
 * held with HeldStep fix the moment at which a pause, cancel or restart falls. Services copy the
 * environment when they are made, so a test has to set environment_ before it builds its session.
 * The checkpoint kept on the session is what links one run to the next.
 */
#include "session_run_support.h"

#include "core/audio_extractor.h"
#include "core/script_reader.h"
#include "core/user_defaults.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "session/recognition_run.h"
#include "snapshot/busy_state.h"
#include "snapshot/pipeline_error.h"
#include "support/fake_recognizer.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;
using Phase = ProjectSession::ProcessingPhase;
using Stages = std::set<PipelineQualityReport::Stage>;
using namespace std::chrono_literals;

// Looks the session up by id in the shared BusyState, so the tests see what the rest of the
// process sees and not just the session's own stage.
bool busy(const ProjectSession& session) { return BusyState::shared().activeTasks.contains(session.id()); }

// Adds the two variables under which the session counts as running in the local end-to-end
// environment, where it writes diagnostic lines and accepts a recognition fixture. Other entries
// of the given snapshot are kept.
EnvironmentSnapshot localE2E(EnvironmentSnapshot environment = {}) {
  environment.insert(QStringLiteral("VORL_E2E"), QStringLiteral("1"));
  environment.insert(QStringLiteral("VORL_API"), QStringLiteral("http://127.0.0.1:9/"));
  return environment;
}

// A short write counts as a failure, so a test does not go on with half a file.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using SessionRunTest = RunTest;

// ---------------------------------------------------------------- start

TEST_F(SessionRunTest, StartWithoutMediaDoesNothing) {
  // The old message and the unchanged generation show that start() returns before its reset when
  // no media is set: a start that got further would have cleared the one and replaced the other.
  auto session = makeSession(runServices());
  const QUuid generation = session->runGeneration;
  session->setErrorMessage(QStringLiteral("旧消息"));
  session->start();
  EXPECT_EQ(session->stage(), Stage::idle);
  EXPECT_EQ(session->runGeneration, generation);
  EXPECT_EQ(session->errorMessage(), QStringLiteral("旧消息"));
  EXPECT_FALSE(session->runTask);
}

// Fills the session with the leftovers of an earlier run and checks right after start(), without
// pumping the event loop, so the whole reset has to happen inside the call itself.
TEST_F(SessionRunTest, StartClearsEarlierResultsAndKeepsLinesAndDrafts) {
  ProjectSession& session = runSession();
  const auto lines = std::vector<SubtitleItem>{line(QStringLiteral("旧的"), 0, 1)};
  session.setItems(lines);
  session.setReviewDraftItems(lines);
  session.setOverlayItems(lines);
  session.setImportedSubtitleURL(QStringLiteral("/tmp/a.srt"));
  session.setChineseConfirmed(true);
  session.setEnglish(QStringList{"old"});
  session.setRawRecognitionItems(lines);
  session.setStrictReviewedItems(lines);
  session.setSemanticSegmentedItems(lines);
  session.setExportedURLs({QStringLiteral("/tmp/a_中文.srt")});
  session.setExportSuccessMessage(QStringLiteral("已导出"));
  session.setErrorMessage(QStringLiteral("旧消息"));
  session.setProgress(0.5);
  session.setProcessingPhase(Phase::qualityReview);
  // Read after the success message was set, so the one step expected below comes from start()
  // clearing that message.
  const int counter = session.exportSuccessGeneration;
  const QUuid generation = session.runGeneration;

  session.start();
  EXPECT_NE(session.runGeneration, generation);
  EXPECT_EQ(session.stage(), Stage::processing);
  EXPECT_TRUE(busy(session));
  EXPECT_FALSE(session.isPaused());
  EXPECT_EQ(session.errorMessage(), std::nullopt);
  EXPECT_EQ(session.importedSubtitleURL(), std::nullopt);
  EXPECT_FALSE(session.chineseConfirmed());
  EXPECT_EQ(session.english(), std::nullopt);
  EXPECT_EQ(session.rawRecognitionItems(), std::nullopt);
  EXPECT_EQ(session.strictReviewedItems(), std::nullopt);
  EXPECT_EQ(session.semanticSegmentedItems(), std::nullopt);
  EXPECT_TRUE(session.exportedURLs().isEmpty());
  EXPECT_EQ(session.exportSuccessMessage(), std::nullopt);
  EXPECT_EQ(session.exportSuccessGeneration, counter + 1);
  EXPECT_EQ(described(session.items()), described(lines));
  EXPECT_EQ(described(*session.reviewDraftItems()), described(lines));
  EXPECT_EQ(described(session.overlayItems()), described(lines));
  // Progress drops from 0.5 to 0 and the phase from qualityReview back to readingMedia. A phase
  // report could do neither, since reports for an earlier phase are ignored; start() has to reset
  // both itself.
  EXPECT_EQ(session.progress(), 0);
  EXPECT_EQ(session.progressLabel(), QStringLiteral("准 备 中"));
  EXPECT_EQ(session.processingPhase(), Phase::readingMedia);
  ASSERT_TRUE(session.runTask);
}

// Follows one checkpoint through three starts. The number of recognitions tells whether a start
// reused it: 1 after the first start, still 1 after a cancel, then 2 after a finished task, or 1
// when the restore variable is set.
TEST_F(SessionRunTest, AFinishedTaskRecognisesAgainUnlessRestoring) {
  for (const bool restoring : {false, true}) {
    SCOPED_TRACE(restoring);
    // Must come before runSession(), which copies the environment into the services of the new
    // session.
    if (restoring) environment_.insert(QStringLiteral("VORL_E2E_RESTORE"), folder_.filePath(QStringLiteral("r.json")));
    recognitions_ = 0;
    ProjectSession& session = runSession();
    ASSERT_TRUE(startAndWaitForPublication(session));
    ASSERT_TRUE(session.recognitionCheckpoint);
    EXPECT_EQ(recognitions_, 1);
    // A copy, because the session's own checkpoint may be replaced by a later run. The request ID
    // then tells a reused recognition from a new one.
    const RecognitionCheckpoint first = *session.recognitionCheckpoint;

    // Failed or cancelled: the checkpoint is reused.
    session.cancel(false);
    ASSERT_TRUE(startAndWaitForPublication(session));
    EXPECT_EQ(recognitions_, 1);
    EXPECT_EQ(session.recognitionCheckpoint->requestID, first.requestID);

    // Finished: recognised again (unless restoring), the field kept meanwhile.
    session.cancel(false);
    // Sets the finished stage by hand, so the test need not take the run through to its
    // completion.
    session.setStage(Stage::done);
    session.start();
    session.pause();
    EXPECT_TRUE(session.recognitionCheckpoint.has_value());
    // start() emptied the raw lines, so a value here belongs to the third run.
    ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems().has_value(); }));
    EXPECT_EQ(recognitions_, restoring ? 1 : 2);
    EXPECT_EQ(session.recognitionCheckpoint->requestID == first.requestID, restoring);
  }
}

// Starts a second run while the first is held in its probe. The first must be cancelled and, once
// let go, must neither recognise nor disturb the state of its successor.
TEST_F(SessionRunTest, AStartSupersedesTheRunningRunAndTranslation) {
  HeldStep probing;
  SessionServices services = runServices();
  std::atomic<int> probes{0};
  services.probe = [&](const QString& url) {
    // Holds the first probe only; the second run gets through while the first is still waiting.
    if (probes++ == 0) probing.pass();
    return MediaProbe::probe(url);
  };
  retireSession();
  session_ = makeSession(services);
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  session.start();
  ASSERT_TRUE(probing.waitUntilReached());
  // Kept here because the next start() gives the session a new task, and the cancellation of the
  // old one could no longer be seen.
  const auto firstTask = session.runTask;

  // A translation in flight is stopped as well.
  session.translationTask = CancellationToken::create();
  const auto translation = session.translationTask;
  session.setTranslating(true);

  session.start();
  EXPECT_TRUE(firstTask->isCancelled());
  EXPECT_TRUE(translation->isCancelled());
  EXPECT_FALSE(session.translating());
  EXPECT_FALSE(session.translationTask);
  // Let go only after the second start, so the first run wakes up already superseded.
  probing.release();
  ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems().has_value(); }));
  // Gives late turns of the first run the chance to arrive before the counts and the stage are
  // checked.
  settle();
  EXPECT_EQ(recognitions_, 1) << "the superseded run recognised nothing";
  EXPECT_EQ(session.stage(), Stage::processing);
  EXPECT_EQ(session.errorMessage(), std::nullopt);
}

// ---------------------------------------------------------------- pause and resume

TEST_F(SessionRunTest, PauseAndResumeActOnlyOnAProcessingRun) {
  // One row per starting state and action. The label is set to 标签 beforehand, so an unchanged
  // label shows that the call did nothing: a second pause leaves it alone, and so does a resume
  // outside the processing stage, which also leaves the pause flag set.
  struct Case {
    Stage stage;
    bool paused;
    const char* action;
    bool pausedAfter;
    const char* labelAfter;
  };
  const std::vector<Case> cases = {
      {Stage::idle, false, "pause", false, "标签"},
      {Stage::done, false, "pause", false, "标签"},
      {Stage::processing, false, "pause", true, "任 务 已 暂 停"},
      {Stage::processing, true, "pause", true, "标签"},
      {Stage::processing, false, "resume", false, "标签"},
      {Stage::idle, true, "resume", true, "标签"},
      {Stage::processing, true, "resume", false, "继 续 处 理"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(c.stage)) + " " + std::to_string(c.paused));
    auto session = makeSession(runServices());
    session->setStage(c.stage);
    // Sets the flag without going through pause(), so no earlier label is kept. This is why the
    // last row ends with 继 续 处 理, while the sequence after the loop gets its own label back.
    session->setIsPaused(c.paused);
    session->setProgressLabel(QStringLiteral("标签"));
    if (std::string(c.action) == "pause") session->pause();
    else session->resume();
    EXPECT_EQ(session->isPaused(), c.pausedAfter);
    EXPECT_EQ(session->progressLabel(), QString::fromUtf8(c.labelAfter));
  }

  // A pause keeps the label for the resume; the gate follows a turn later.
  auto session = makeSession(runServices());
  session->setStage(Stage::processing);
  session->setProgressLabel(QStringLiteral("生 成 字 幕"));
  session->pause();
  // isPaused() changes within the call but the gate does not; code that reads the gate directly
  // after pause() still finds it open until the event loop has turned.
  EXPECT_FALSE(session->pauseGate->isPaused());
  settle();
  EXPECT_TRUE(session->pauseGate->isPaused());
  session->resume();
  EXPECT_EQ(session->progressLabel(), QStringLiteral("生 成 字 幕"));
  // The kept label is not cleared by the resume.
  EXPECT_EQ(session->labelBeforePause, QStringLiteral("生 成 字 幕"));
  settle();
  EXPECT_FALSE(session->pauseGate->isPaused());
}

// Follows a real child process by its pid and state: 'T' is stopped, 'Z' is ended but not yet
// collected, and 0 is taken as gone. The recognition driver starts the fake voice-activity tool
// because runVadTool_ is set.
TEST_F(SessionRunTest, PausingStopsTheRecognisersProcessesAndResumeContinuesThem) {
  const QString vadModel = QDir(resources_).filePath(QStringLiteral("ggml-silero-v5.1.2.bin"));
  // The 3 s sleep keeps the tool alive long enough to be stopped and continued.
  ASSERT_TRUE(writeScenario(vadModel, QJsonObject{{"sleep", 3.0}, {"segments", QJsonArray{}}}));
  runVadTool_ = true;
  ProjectSession& session = runSession();
  session.start();
  // The tool's own record of its run supplies the pid, so nothing can be checked before that
  // record exists.
  ASSERT_TRUE(waitUntil([&] { return !readFakeRuns(vadModel).isEmpty(); }));
  const QList<FakeRun> runs = readFakeRuns(vadModel);
  ASSERT_EQ(runs.size(), 1) << session.errorMessage().value_or("-").toStdString();
  const qint64 pid = runs.front().pid;
  ASSERT_TRUE(waitUntil([&] { return processState(pid) != 0; }));

  session.pause();
  EXPECT_TRUE(waitUntil([&] { return processState(pid) == 'T'; }, 5s));
  // Continued before the cancel, so the two effects are checked apart: first that the process
  // leaves the stopped state, then that it ends.
  session.resume();
  EXPECT_TRUE(waitUntil([&] { return processState(pid) != 'T'; }, 5s));
  session.cancel(false);
  EXPECT_TRUE(waitUntil([&] { return processState(pid) == 0 || processState(pid) == 'Z'; }, 10s));
}

// Pauses while the probe is held, before the runner exists. The runner made afterwards has missed
// the pause itself and must take over the paused state when it is created.
TEST_F(SessionRunTest, RunnersMadeWhilePausedStartPausedAndSigningOutCancels) {
  HeldStep probing;
  SessionServices services = runServices();
  services.probe = [&](const QString& url) {
    probing.pass();
    return MediaProbe::probe(url);
  };
  signIn(QStringLiteral("a@example.com"), QStringLiteral("tok"));
  retireSession();
  session_ = makeSession(services);
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  session.start();
  ASSERT_TRUE(probing.waitUntilReached());
  session.pause();
  probing.release();
  // The runner appears although the session is paused: the pause holds the run at its next pause
  // point, not before the runner is made.
  ASSERT_TRUE(waitUntil([&] { return session.whisper != nullptr; }));
  EXPECT_TRUE(session.whisper->isPaused());

  // The account is emptied before the change is announced, so the session finds nobody signed in
  // when it reacts. The checks follow without settle(), so the cancellation has to be done when
  // the announcement returns.
  AccountSession::clear();
  announceAccountChange();
  EXPECT_EQ(session.stage(), Stage::idle);
  EXPECT_FALSE(session.isPaused());
  EXPECT_TRUE(session.whisper->isCancelled());
  EXPECT_EQ(session.errorMessage(), std::nullopt);
}

// ---------------------------------------------------------------- progress

TEST_F(SessionRunTest, PhaseReportsMapToProgressForChineseAndBilingual) {
  // Each row gives a phase with its own fraction and the overall progress expected from it. Both
  // readingMedia rows fit 0.01 + 0.025 × fraction: 0.0225 at 0.5 and 0.035 at 1. The
  // recognizingSpeech rows for Chinese and for no mode fit 0.045 + 0.61 × fraction, giving 0.655
  // at 1 and 0.35 at 0.5; bilingual reaches 0.3 at half.
  struct Case {
    std::optional<ProjectSession::SubtitleMode> mode;
    Phase phase;
    double fraction;
    double progress;
    const char* label;
  };
  using Mode = ProjectSession::SubtitleMode;
  const std::vector<Case> cases = {
      {Mode::chinese, Phase::readingMedia, 0.5, 0.0225, "准 备 素 材"},
      {Mode::bilingual, Phase::readingMedia, 1.0, 0.035, "准 备 素 材"},
      {Mode::chinese, Phase::recognizingSpeech, 1.0, 0.655, "生 成 字 幕"},
      {std::nullopt, Phase::recognizingSpeech, 0.5, 0.35, "生 成 字 幕"},
      {Mode::bilingual, Phase::recognizingSpeech, 0.5, 0.3, "生 成 字 幕"},
      {Mode::chinese, Phase::qualityReview, 0.3, 0.69, "审 校 字 幕"},
      {Mode::bilingual, Phase::qualityReview, 0.9, 0.6, "审 校 字 幕"},
  };
  for (const Case& c : cases) {
    // A new session for each row, because progress does not go backwards within a phase and
    // earlier phases are ignored; on a shared session one row would affect the next.
    auto session = makeSession(runServices());
    session->setSubtitleMode(c.mode);
    session->applyPhaseProgress(c.phase, c.fraction);
    EXPECT_NEAR(session->progress(), c.progress, 1e-12) << int(c.phase) << " " << c.fraction;
    EXPECT_EQ(session->progressLabel(), QString::fromUtf8(c.label));
    EXPECT_EQ(session->processingPhase(), c.phase);
  }

  auto session = makeSession(runServices());
  // From here on the three-argument setProgress is called with overall values, not fractions of a
  // phase, so the ordering rules show without the mapping above.
  session->setProgress(Phase::recognizingSpeech, QStringLiteral("生 成 字 幕"), 0.5);
  session->setProgress(Phase::readingMedia, QStringLiteral("准 备 素 材"), 0.9);
  EXPECT_EQ(session->progress(), 0.5) << "an earlier phase is ignored";
  EXPECT_EQ(session->progressLabel(), QStringLiteral("生 成 字 幕"));
  // The lower value is refused, but the label of the same report is still taken.
  session->setProgress(Phase::recognizingSpeech, QStringLiteral("新"), 0.3);
  EXPECT_EQ(session->progress(), 0.5) << "never backwards within a phase";
  EXPECT_EQ(session->progressLabel(), QStringLiteral("新"));
  session->setProgress(Phase::qualityReview, QStringLiteral("审 校 字 幕"), 0.2);
  EXPECT_EQ(session->progress(), 0.2) << "a later phase may lower it";
  // Values above the range are cut to 1.
  session->setProgress(Phase::qualityReview, QStringLiteral("审 校 字 幕"), 7);
  EXPECT_EQ(session->progress(), 1);

  session->setIsPaused(true);
  session->applyPhaseProgress(Phase::qualityReview, 0);
  // The one-argument setter writes the value directly, pause or not. It puts progress at a known
  // 0.1, so a report that got through the pause would show.
  session->setProgress(0.1);
  session->applyPhaseProgress(Phase::qualityReview, 0);
  session->reportCorrectionProgress(1.0);
  settle();
  EXPECT_EQ(session->progress(), 0.1) << "reports wait while paused";
  session->setIsPaused(false);
  // The same kind of report counts once the pause is lifted. The settle() after it is needed
  // because the value is looked at only after a turn of the event loop.
  session->reportCorrectionProgress(0.5);
  settle();
  EXPECT_DOUBLE_EQ(session->progress(), 0.735);
}

TEST_F(SessionRunTest, AudioReviewReports) {
  auto session = makeSession(runServices());
  session->setStage(Stage::processing);
  session->setProgress(0.5);
  struct Case {
    int done, total;
    double progress;
  };
  // The rows share one session, so their order matters. Accepted values follow 0.87 + 0.09 × done
  // / total: 0/4 gives 0.87 and 2/4 gives 0.915. A total of 0 is ignored and leaves 0.5. 1/4 would
  // be 0.8925, which is lower, so 0.915 stays. 9/4 is cut to a full share, 0.96.
  for (const Case& c : {Case{1, 0, 0.5}, Case{0, 4, 0.87}, Case{2, 4, 0.915}, Case{1, 4, 0.915}, Case{9, 4, 0.96}}) {
    session->reportAudioReviewProgress(c.done, c.total);
    settle();
    EXPECT_DOUBLE_EQ(session->progress(), c.progress) << c.done << "/" << c.total;
  }
  EXPECT_TRUE(diagnostics_.isEmpty());

  // Paused counts; outside processing nothing; the test line in the local
  // end-to-end environment.
  environment_ = localE2E();
  // Built after environment_ has changed; the session above keeps the plain environment and wrote
  // no lines.
  auto e2e = makeSession(runServices());
  e2e->setStage(Stage::processing);
  e2e->setIsPaused(true);
  e2e->reportAudioReviewProgress(1, 2);
  settle();
  EXPECT_DOUBLE_EQ(e2e->progress(), 0.915);
  EXPECT_EQ(diagnostics_, QStringList{"VORL E2E: Full 1/2\n"});
  e2e->setStage(Stage::done);
  // 2/2 would give 0.96, so staying at 0.915 shows that the report was dropped.
  e2e->reportAudioReviewProgress(2, 2);
  settle();
  EXPECT_DOUBLE_EQ(e2e->progress(), 0.915);
}

// Moves the ticker with the manual clock, one tick per 400 ms. A tick adds 7.5 % of the gap to the
// ceiling, held between 0.00025 and 0.0012. The upper bound therefore applies while the gap is
// above 0.016, and the lower one once it is under about 0.0033.
TEST_F(SessionRunTest, TheQualityTickerCreepsTowardsItsCeilingOnTheClock) {
  auto session = makeSession(runServices());
  session->setStage(Stage::processing);
  session->setProgress(0.79);
  session->startQualityTicker(QStringLiteral("理 解 全 文 语 境"), 0.86);
  EXPECT_EQ(session->progressLabel(), QStringLiteral("理 解 全 文 语 境"));
  // One millisecond short of the first tick, so starting the ticker must not move progress by
  // itself. At the tick the gap is 0.07; 7.5 % of it would be 0.00525, so the cap of 0.0012
  // applies.
  scheduler_.advance(399ms);
  EXPECT_EQ(session->progress(), 0.79);
  scheduler_.advance(1ms);
  EXPECT_NEAR(session->progress(), 0.7912, 1e-12) << "0.0012 while the gap is large";

  // Paused: the ticker keeps time without advancing.
  session->setIsPaused(true);
  // Five ticks' worth of time. None of it may be made up after the pause, which the first step
  // recorded below confirms with its plain 0.0012.
  scheduler_.advance(2000ms);
  EXPECT_NEAR(session->progress(), 0.7912, 1e-12);
  session->setIsPaused(false);

  std::vector<double> steps;
  double last = session->progress();
  // An empty scheduler means that the ticker has ended. The limit of 400 only keeps a ticker that
  // does not end from hanging the test; fewer than a hundred ticks cover this gap.
  for (int i = 0; i < 400 && scheduler_.pendingCount() > 0; ++i) {
    scheduler_.advance(400ms);
    steps.push_back(session->progress() - last);
    last = session->progress();
  }
  EXPECT_EQ(scheduler_.pendingCount(), 0) << "ends near the ceiling";
  EXPECT_NEAR(steps.front(), 0.0012, 1e-9);
  // The ticker stops within 0.0002 of its ceiling and may pass it by less than 0.00005, because
  // its smallest step is not cut to the remaining gap.
  EXPECT_GT(session->progress(), 0.86 - 0.0002 - 1e-12);
  EXPECT_LT(session->progress(), 0.86 + 0.00005);
  // Middle steps follow 7.5 % of the gap, the last ones 0.00025.
  bool proportional = false;
  for (double step : steps)
    if (step < 0.0012 - 1e-9 && step > 0.00025 + 1e-9) proportional = true;
  EXPECT_TRUE(proportional);
  // The final advance may do no more than end the ticker, so the step before it is checked.
  EXPECT_NEAR(steps[steps.size() - 2], 0.00025, 1e-9);

  // Leaving processing ends it; a new ticker replaces the old one.
  session->setProgress(0.1);
  session->startQualityTicker(QStringLiteral("复 核 可 疑 片 段"), 0.97);
  // With both tickers alive, one interval would add 0.0024 and give 0.1024 instead of 0.1012.
  session->startQualityTicker(QStringLiteral("复 核 可 疑 片 段"), 0.97);
  scheduler_.advance(400ms);
  EXPECT_NEAR(session->progress(), 0.1012, 1e-12) << "one ticker only";
  session->setStage(Stage::done);
  // The ticker notices the changed stage at its next tick, so the clock has to move once before
  // the scheduler is empty.
  scheduler_.advance(400ms);
  EXPECT_EQ(scheduler_.pendingCount(), 0);
  EXPECT_NEAR(session->progress(), 0.1012, 1e-12);
  session->setStage(Stage::processing);
  session->startQualityTicker(QStringLiteral("x"), 0.97);
  session->stopQualityTicker();
  scheduler_.advance(400ms);
  EXPECT_NEAR(session->progress(), 0.1012, 1e-12);
}

// ---------------------------------------------------------------- failure rule

TEST_F(SessionRunTest, TheFailureRule) {
  // One row per kind of failure. A missing message together with no line marks a cancellation,
  // which leaves the old message in place. A missing message with a line marks the runner failure,
  // whose text is not fixed here. The models row has a message but no line.
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::optional<QString> message;  // none: unchanged
    bool e2eLine;
  };
  const std::vector<Case> cases = {
      {"cancellation", std::make_exception_ptr(CancellationError()), std::nullopt, false},
      {"whisper cancelled", std::make_exception_ptr(WhisperRunner::RunError::cancelled()), std::nullopt, false},
      {"SenseVoice cancelled", std::make_exception_ptr(SenseVoiceRunner::RunError::cancelled()), std::nullopt, false},
      {"models", std::make_exception_ptr(ProjectSession::ModelNotReadyError()),
       QStringLiteral("识别功能准备异常，请重新安装完整版本"), false},
      {"semantic review unavailable", std::make_exception_ptr(PipelineError::semanticReviewUnavailable()),
       PipelineError::messageFor(PipelineError::Case::semanticReviewUnavailable), true},
      {"full rescue failed",
       std::make_exception_ptr(PipelineError::fullRescueFailed(
           std::make_exception_ptr(WhisperRunner::RunError::badOutput(QStringLiteral("坏输出"))))),
       QStringLiteral("完整链路未完成：疑难片段复听失败，请稍后重试。"), true},
      // However deep in the run the empty track came out, and without a track.
      {"no sound", std::make_exception_ptr(AudioExtractor::ExtractError::noSamples()),
       QStringLiteral("这个文件没有声音，无法生成字幕。"), true},
      {"no sound in the audio review",
       std::make_exception_ptr(PipelineError::fullRescueFailed(
           std::make_exception_ptr(AudioExtractor::ExtractError::noSamples()))),
       QStringLiteral("这个文件没有声音，无法生成字幕。"), true},
      {"no audio track in the proofreading",
       std::make_exception_ptr(PipelineError::semanticReviewFailed(
           std::make_exception_ptr(AudioExtractor::ExtractError::noAudioTrack()))),
       QStringLiteral("这个文件没有声音，无法生成字幕。"), true},
      {"runner failure", std::make_exception_ptr(WhisperRunner::RunError::processFailed(QStringLiteral("崩溃"), 6)),
       std::nullopt, true},
  };
  environment_ = localE2E();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagnostics_.clear();
    auto session = makeSession(runServices());
    session->setStage(Stage::processing);
    // An existing message makes "left unchanged" distinguishable from "cleared".
    session->setErrorMessage(QStringLiteral("之前"));
    // Gives each case a running ticker, so the check at the end of the loop has something to find.
    session->startQualityTicker(QStringLiteral("t"), 0.9);
    session->handleRunFailure(c.error, session->runGeneration);
    EXPECT_EQ(session->stage(), Stage::idle);
    EXPECT_FALSE(busy(*session));
    // The wording is left open; it must be new and not empty.
    if (std::string(c.name) == "runner failure") {
      EXPECT_NE(session->errorMessage(), QStringLiteral("之前"));
      EXPECT_FALSE(session->errorMessage()->isEmpty());
    } else {
      EXPECT_EQ(session->errorMessage(), c.message.value_or(QStringLiteral("之前")));
    }
    ASSERT_EQ(diagnostics_.size(), c.e2eLine ? 1 : 0);
    if (c.e2eLine) {
      EXPECT_TRUE(diagnostics_[0].startsWith(QStringLiteral("VORL E2E failure: ")));
      EXPECT_TRUE(diagnostics_[0].endsWith(QLatin1Char('\n')));
    }
    // Holds for the first three rows only. In the other rows the ticker is still set after the
    // failure; as the ticker test shows, it ends by itself at its next tick, because the stage is
    // no longer processing.
    const bool cancellation = !c.message && !c.e2eLine;
    EXPECT_EQ(session->qualityProgressTask == nullptr, cancellation) << "the ticker stops for a cancellation only";
  }
  // The list is cleared for each case, so its last entry comes from the last row, the runner
  // failure.
  EXPECT_TRUE(diagnostics_.back().contains(QStringLiteral("processFailed")));

  // The wrapped error is named in the line.
  diagnostics_.clear();
  auto wrapped = makeSession(runServices());
  wrapped->handleRunFailure(std::make_exception_ptr(PipelineError::semanticReviewFailed(std::make_exception_ptr(
                                Translator::TranslateError::badResponse()))),
                            wrapped->runGeneration);
  // The line is written although this session was not put into the processing stage.
  ASSERT_EQ(diagnostics_.size(), 1);
  EXPECT_TRUE(diagnostics_[0].contains(QStringLiteral("semanticReviewFailed")));
  EXPECT_TRUE(diagnostics_[0].contains(QStringLiteral("badResponse")));

  // Outside the local end-to-end environment: no line. A stale run: nothing.
  environment_ = {};
  diagnostics_.clear();
  auto plain = makeSession(runServices());
  plain->setStage(Stage::processing);
  // A random ID matches no run of this session and stands for a failure that arrives late from a
  // superseded one.
  plain->handleRunFailure(std::make_exception_ptr(PipelineError::outputVerificationFailed()), QUuid::createUuid());
  EXPECT_EQ(plain->stage(), Stage::processing);
  EXPECT_EQ(plain->errorMessage(), std::nullopt);
  // The same error with the current generation now takes effect, so it was the generation alone
  // that held it back before.
  plain->handleRunFailure(std::make_exception_ptr(PipelineError::outputVerificationFailed()), plain->runGeneration);
  EXPECT_EQ(plain->errorMessage(), QStringLiteral("完整链路未完成：输出文件校验失败，请重试。"));
  EXPECT_TRUE(diagnostics_.isEmpty());
}

// ---------------------------------------------------------------- preparation

TEST_F(SessionRunTest, ModelSets) {
  // The accurate model is turbo when installed, otherwise full. The rescue model is set only when
  // both are there, and is then full. So full alone serves as the accurate model and leaves no
  // rescue model, and without the VAD or the small model nothing is resolved at all.
  struct Case {
    const char* name;
    QStringList installed;
    bool ready;
    std::optional<QString> accurate, rescue;
  };
  const QString turbo = QStringLiteral("ggml-large-v3-turbo-q5_0");
  const QString full = QStringLiteral("ggml-large-v3-q5_0");
  const std::vector<Case> cases = {
      {"base only", {"ggml-silero-v5.1.2", "ggml-small-q5_1"}, true, std::nullopt, std::nullopt},
      {"full only", {"ggml-silero-v5.1.2", "ggml-small-q5_1", full}, true, full, std::nullopt},
      {"turbo only", {"ggml-silero-v5.1.2", "ggml-small-q5_1", turbo}, true, turbo, std::nullopt},
      {"both", {"ggml-silero-v5.1.2", "ggml-small-q5_1", turbo, full}, true, turbo, full},
      {"no VAD", {"ggml-small-q5_1", turbo, full}, false, std::nullopt, std::nullopt},
      {"no small", {"ggml-silero-v5.1.2"}, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per row, so models from one row cannot satisfy the next.
    QTemporaryDir dir;
    for (const QString& name : c.installed) ASSERT_TRUE(createModelFile(dir.filePath(name + ".bin")));
    // The first location does not exist; whatever is found must come from the second.
    const ModelStore::Locations locations{folder_.filePath(QStringLiteral("none")), dir.path()};
    // Turns an expected name into its full path and keeps "none" as none, so both optional models
    // can be compared directly.
    const auto file = [&](const std::optional<QString>& name) -> std::optional<QString> {
      if (!name) return std::nullopt;
      return dir.filePath(*name + ".bin");
    };
    if (!c.ready) {
      EXPECT_THROW(resolveRecognitionModels(locations), ProjectSession::ModelNotReadyError);
      continue;
    }
    const RecognitionModelSet models = resolveRecognitionModels(locations);
    EXPECT_EQ(models.vadModel, dir.filePath("ggml-silero-v5.1.2.bin"));
    EXPECT_EQ(models.model, dir.filePath("ggml-small-q5_1.bin"));
    EXPECT_EQ(models.accurateModel, file(c.accurate));
    EXPECT_EQ(models.semanticRescueModel, file(c.rescue));
  }
}

// Counts probes to show where a run ends: missing recognition files must stop it before the media
// is looked at. With a fixture the same lack is tolerated, because no recogniser is needed.
TEST_F(SessionRunTest, MissingModelsOrToolsFailBeforeTheProbeUnlessAFixtureStandsIn) {
  std::atomic<int> probes{0};
  const QString fixture = folder_.filePath(QStringLiteral("words.json"));
  ASSERT_TRUE(writeFile(fixture, R"([{"text":"你好","start":0.1,"end":0.5}])"));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool withFixture;
  };
  // Removed files are not put back between rows, so the fixture row runs without both base models
  // and without the VAD tool.
  const std::vector<Case> cases = {
      {"no small model", [&] { QFile::remove(QDir(resources_).filePath("ggml-small-q5_1.bin")); }, false},
      {"no VAD tool", [&] { QFile::remove(QDir(resources_).filePath("whisper-vad-speech-segments")); }, false},
      {"no models, fixture", [&] { QFile::remove(QDir(resources_).filePath("ggml-silero-v5.1.2.bin")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    environment_ = c.withFixture ? localE2E() : EnvironmentSnapshot{};
    if (c.withFixture) environment_.insert(QStringLiteral("VORL_E2E_ASR_FIXTURE"), fixture);
    diagnostics_.clear();
    probes = 0;
    // Built after environment_ is set for this row. The session is then assembled by hand, since
    // runSession() would use the plain probe.
    SessionServices services = runServices();
    services.probe = [&](const QString& url) {
      ++probes;
      return MediaProbe::probe(url);
    };
    retireSession();
    session_ = makeSession(services);
    session_->setMediaURL(media_);
    QStringList labels;
    // Collects each label as it changes; the fixture label is replaced as the run goes on and
    // could be missed by looking at the end.
    QObject::connect(session_.get(), &ProjectSession::progressLabelChanged,
                     [&labels, s = session_.get()] { labels << s->progressLabel(); });
    if (c.withFixture) {
      ASSERT_TRUE(startAndWaitForPublication(*session_));
      EXPECT_EQ(session_->errorMessage(), std::nullopt);
      EXPECT_EQ(session_->whisper, nullptr) << "the three models are not all there";
      EXPECT_EQ(recognitions_, 0);
      ASSERT_EQ(session_->recognitionCheckpoint->words.size(), 1u);
      // No voice-activity pass ran, so the checkpoint says "unknown" and not an empty list.
      EXPECT_EQ(session_->recognitionCheckpoint->speechRegions, std::nullopt);
      EXPECT_TRUE(labels.contains(QStringLiteral("E2E 识 别结果")));
    } else {
      session_->start();
      ASSERT_TRUE(waitForIdle(*session_));
      EXPECT_EQ(session_->errorMessage(), QStringLiteral("识别功能准备异常，请重新安装完整版本"));
      EXPECT_EQ(probes, 0);
      EXPECT_EQ(session_->mediaInfo, std::nullopt);
      EXPECT_TRUE(diagnostics_.isEmpty());
    }
  }
}

// Takes one session through three starts with different script sources. lastInputs, lastMode and
// the runner's prompt show what each start prepared.
TEST_F(SessionRunTest, ScriptsDialectPromptAndInputs) {
  // A script file is cleaned; a pasted script is used as it stands.
  const QString scriptFile = folder_.filePath(QStringLiteral("script.txt"));
  ASSERT_TRUE(writeFile(scriptFile, "今天讲什么？\n\n  第一句【注】  \n第二句\n"));
  ProjectSession& session = runSession();
  session.setScriptURL(scriptFile);
  // Must be ignored as long as a script file is set.
  session.setPastedScript(QStringLiteral("不会用到"));
  session.setDialectOutput(ProjectSession::DialectOutput::mandarin);
  session.setFollowSpeech(false);
  ASSERT_TRUE(startAndWaitForPublication(session));
  ASSERT_TRUE(session.lastInputs);
  EXPECT_EQ(session.lastInputs->scriptText, ScriptReader::clean(ScriptReader::readRaw(scriptFile)));
  // The bracketed note 【注】 is removed by the cleaning; this checks it apart from ScriptReader,
  // which also supplies the expected text above.
  EXPECT_FALSE(session.lastInputs->scriptText.contains(QStringLiteral("注")));
  EXPECT_EQ(session.lastInputs->baseName, QStringLiteral("talk"));
  EXPECT_EQ(session.lastInputs->outputDir, folder_.path());
  // Not following the speech gives strict alignment; the second start below turns it on and gets
  // hybrid.
  EXPECT_EQ(session.lastMode, PipelineAlignMode::strict);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].mode, PipelineAlignMode::strict);
  // What the session remembers and what the recogniser was given must be the same text.
  EXPECT_EQ(calls_[0].inputs.scriptText, session.lastInputs->scriptText);
  EXPECT_EQ(session.whisper->promptOverride(),
            WhisperRunner::Config::defaultPrompt() + QStringLiteral(" 粤语按原意输出自然简体普通话；英文原样保留。"));
  EXPECT_EQ(session.whisper->config().whisperCLI, QDir(resources_).filePath(QStringLiteral("whisper-cli")));
  // Pins the length of the configured prompt in UTF-8 bytes, not characters, so an unnoticed
  // change to its text shows up.
  EXPECT_EQ(session.whisper->config().prompt.toUtf8().size(), 375);
  EXPECT_EQ(session.senseVoice, nullptr);

  session.cancel(false);
  // The file has to be unset, or it would still win over the pasted text.
  session.setScriptURL(std::nullopt);
  session.setPastedScript(QStringLiteral("  粘贴的\n\n稿子  "));
  session.setDialectOutput(ProjectSession::DialectOutput::preserve);
  session.setFollowSpeech(true);
  ASSERT_TRUE(startAndWaitForPublication(session));
  // Leading blanks and the empty line are kept, unlike in the file case.
  EXPECT_EQ(session.lastInputs->scriptText, QStringLiteral("  粘贴的\n\n稿子  "));
  // Preserving the dialect needs no extra instruction, so the runner stays with its configured
  // prompt.
  EXPECT_EQ(session.whisper->promptOverride(), std::nullopt);
  EXPECT_EQ(session.lastMode, PipelineAlignMode::hybrid);

  // An unreadable script ends the run before the probe.
  session.cancel(false);
  // The earlier starts left a probe result here. Emptying it lets the last check show that this
  // run did not get as far as the probe.
  session.mediaInfo.reset();
  session.setScriptURL(folder_.filePath(QStringLiteral("missing.txt")));
  session.start();
  ASSERT_TRUE(waitForIdle(session));
  EXPECT_TRUE(session.errorMessage().has_value());
  EXPECT_EQ(session.mediaInfo, std::nullopt);
}

// First checks the identity function by itself, then through runs. The identity is the SHA-256 of
// the ordered parts, and a checkpoint is reused only while it stays the same, so a part left out
// would let old results pass for new input.
TEST_F(SessionRunTest, TheMediaIdentityFollowsEveryInputAndAnUnchangedOneReusesTheCheckpoint) {
  // Builds the parts of the unchanged input anew at each call, which also reads the file's current
  // size and time again.
  const auto parts = [&](const std::function<void(QStringList&)>& change = {}) {
    QStringList p = mediaIdentityParts(media_, QString(), QStringLiteral("甲\n乙"), true, PipelineZhVariant::auto_,
                                       QStringLiteral("不转换"), 18, 18);
    if (change) change(p);
    return p;
  };
  const QStringList base = parts();
  // The order is path, size, file time, script, glossary, follow speech, variant, dialect and two
  // numbers. It must stay fixed, because the hash covers the parts in sequence.
  ASSERT_EQ(base.size(), 10);
  EXPECT_EQ(base[0], QDir::cleanPath(media_));
  EXPECT_EQ(base[1], QStringLiteral("64044"));
  EXPECT_TRUE(base[2].contains(QLatin1Char('.')));
  EXPECT_EQ(base.mid(3), (QStringList{"", "甲\n乙", "true", "auto", "不转换", "18", "18"}));
  const QString identity = mediaIdentity(base);
  // 64 lower-case hex digits, the length of a SHA-256 in hex.
  EXPECT_EQ(identity.size(), 64);
  EXPECT_EQ(identity, identity.toLower());
  EXPECT_EQ(mediaIdentity(parts()), identity);
  // The compact array with "\/", hashed.
  EXPECT_EQ(mediaIdentity({"a/b"}),
            QString::fromLatin1(QCryptographicHash::hash(R"(["a\/b"])", QCryptographicHash::Sha256).toHex()));

  // Each row differs from the base in a single argument, so a clash names the part that no longer
  // counts.
  const std::vector<std::pair<const char*, QStringList>> changed = {
      {"glossary", mediaIdentityParts(media_, {}, "甲", true, PipelineZhVariant::auto_, "不转换", 18, 18)},
      {"follow speech", mediaIdentityParts(media_, {}, "甲\n乙", false, PipelineZhVariant::auto_, "不转换", 18, 18)},
      {"variant", mediaIdentityParts(media_, {}, "甲\n乙", true, PipelineZhVariant::traditional, "不转换", 18, 18)},
      {"dialect", mediaIdentityParts(media_, {}, "甲\n乙", true, PipelineZhVariant::auto_, "粤语转普通话", 18, 18)},
      {"font size", mediaIdentityParts(media_, {}, "甲\n乙", true, PipelineZhVariant::auto_, "不转换", 16, 18)},
      {"script", mediaIdentityParts(media_, "稿", "甲\n乙", true, PipelineZhVariant::auto_, "不转换", 18, 18)},
  };
  for (const auto& [name, p] : changed) EXPECT_NE(mediaIdentity(p), identity) << name;
  QFile file(media_);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Moves the modification time back an hour. Path and size stay the same, so the difference can
  // come only from the time.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_NE(mediaIdentity(parts()), identity) << "file time";
  // A missing file throws instead of yielding an identity, so no checkpoint can be matched against
  // it.
  EXPECT_THROW(mediaIdentityParts(folder_.filePath("gone.wav"), {}, {}, true, PipelineZhVariant::auto_, {}, 1, 1),
               Error);

  // Through the run: an unchanged task reuses the checkpoint and restores
  // its speech regions; a changed glossary or font size recognises again.
  ProjectSession& session = runSession();
  ASSERT_TRUE(startAndWaitForPublication(session));
  ASSERT_EQ(recognitions_, 1);
  // Planted by hand, because the fake recogniser leaves no regions. The middle one starts at -1
  // and has to be dropped on restoring, both in the runner and in the checkpoint.
  session.recognitionCheckpoint->speechRegions =
      std::vector<RecognitionCheckpoint::SpeechRegion>{{0.1, 0.9}, {-1, 2}, {1.0, 1.9}};
  session.cancel(false);
  ASSERT_TRUE(startAndWaitForPublication(session));
  EXPECT_EQ(recognitions_, 1);
  EXPECT_EQ(session.whisper->stats().speechRegions,
            (std::vector<WhisperRunner::SpeechRegion>{{0.1, 0.9}, {1.0, 1.9}}));
  EXPECT_EQ(session.recognitionCheckpoint->speechRegions,
            (std::vector<RecognitionCheckpoint::SpeechRegion>{{0.1, 0.9}, {1.0, 1.9}}));
  // The engine comes back with the checkpoint's report, although nothing was recognised in this
  // run.
  EXPECT_EQ(session.report()->asrEngine, ASREngine::senseVoiceMandarinFast);

  // The changes add up on the same session. Each one must cost exactly one further recognition,
  // counted from just before the start.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { session.setGlossary(QStringLiteral("新词")); },
           [&] {
             auto style = session.style();
             style.zhSize = 80;
             session.setStyle(style);
           }}) {
    session.cancel(false);
    change();
    const int before = recognitions_;
    ASSERT_TRUE(startAndWaitForPublication(session));
    EXPECT_EQ(recognitions_, before + 1);
  }
}

// With the restore variable in the local environment a mismatch must end the run, not lead to a
// quiet new recognition. A first run without any checkpoint may still recognise.
TEST_F(SessionRunTest, StrictRestoreRefusesAMismatchedCheckpoint) {
  environment_ = localE2E();
  environment_.insert(QStringLiteral("VORL_E2E_RESTORE"), QStringLiteral("/tmp/restore.json"));
  ProjectSession& session = runSession();
  ASSERT_TRUE(startAndWaitForPublication(session));
  ASSERT_EQ(diagnostics_.size(), 1);
  EXPECT_TRUE(diagnostics_[0].startsWith(QStringLiteral("VORL E2E: restore checkpoint expected=none current=")));
  const QString identity = session.recognitionCheckpoint->identity;
  // The whole line is compared, including its newline and the current identity, since the second
  // start must report the same current value again.
  EXPECT_EQ(diagnostics_[0], QStringLiteral("VORL E2E: restore checkpoint expected=none current=") + identity + "\n");

  diagnostics_.clear();
  session.cancel(false);
  // Changes only the stored identity. The input is the same as before, so the mismatch comes from
  // the checkpoint side.
  session.recognitionCheckpoint->identity = QString(64, QLatin1Char('0'));
  session.start();
  ASSERT_TRUE(waitForIdle(session));
  EXPECT_EQ(session.errorMessage(),
            QStringLiteral("验收恢复已停止：ASR 检查点与当前输入或处理参数不一致，禁止静默重新识别。"));
  // Still the one recognition of the first run.
  EXPECT_EQ(recognitions_, 1);
  // The comparison is logged before the failure, so the log shows both identities even though the
  // run stops.
  ASSERT_EQ(diagnostics_.size(), 2);
  EXPECT_EQ(diagnostics_[0], QStringLiteral("VORL E2E: restore checkpoint expected=") + QString(64, QLatin1Char('0')) +
                                 " current=" + identity + "\n");
  EXPECT_TRUE(diagnostics_[1].startsWith(QStringLiteral("VORL E2E failure: ")));
}

TEST_F(SessionRunTest, TheFixtureCountsOnlyInTheLocalTestEnvironment) {
  const QString fixture = folder_.filePath(QStringLiteral("words.json"));
  struct Case {
    const char* name;
    QByteArray content;
    bool local;
    bool fixtureTaken;
    bool fails;
  };
  // Outside the local environment the fixture is ignored and the recogniser runs. An empty array
  // still counts as a fixture and must not fall back to recognition. Malformed content fails the
  // run, again without recognising.
  const std::vector<Case> cases = {
      {"outside", R"([{"text":"你好","start":0,"end":1}])", false, false, false},
      {"empty array", "[]", true, true, false},
      {"words", R"([{"text":"你好","start":0,"end":1,"confidence":0.5}])", true, true, false},
      {"bad JSON", R"({"text": 1})", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(fixture, c.content));
    environment_ = c.local ? localE2E() : EnvironmentSnapshot{};
    environment_.insert(QStringLiteral("VORL_E2E_ASR_FIXTURE"), fixture);
    recognitions_ = 0;
    ProjectSession& session = runSession();
    session.start();
    // Either end of the wait is fine here; the next check tells which one was expected for the
    // row.
    ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems() || session.stage() != Stage::processing; }));
    EXPECT_EQ(session.stage() == Stage::idle, c.fails);
    EXPECT_EQ(recognitions_, c.fixtureTaken || c.fails ? 0 : 1);
    // A fixture names no engine, whereas the fake recogniser would have left one in the report.
    if (c.fixtureTaken) EXPECT_EQ(session.report()->asrEngine, std::nullopt);
  }
  EXPECT_FALSE(loadE2EASRFixture(EnvironmentSnapshot{}).has_value());
}

// ---------------------------------------------------------------- result and checkpoint

TEST_F(SessionRunTest, TheCheckpointAndTheFirstPublication) {
  // Emptied and given a rescue count of 2, so the added stages stand out and the count shows that
  // the rest of the report is carried over.
  recognition_.report.completedStages = {};
  recognition_.report.semanticAudioRescueCount = 2;
  SessionServices services = runServices();
  // The recognition leaves its speech regions in the runner.
  services.recognize = [this](const RecognitionCall& call) {
    ++recognitions_;
    call.whisper->restoreSpeechRegionsFromCheckpoint({{0.0, 0.7}, {0.9, 1.9}});
    return recognition_;
  };
  retireSession();
  session_ = makeSession(services);
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  QStringList order;
  std::optional<PipelineQualityReport> firstReport;
  // Connected before the start, so no signal of the run can be missed.
  QObject::connect(&session, &ProjectSession::rawRecognitionItemsChanged, [&] { order << "raw"; });
  QObject::connect(&session, &ProjectSession::reportChanged, [&] {
    order << "report";
    // While the session has no report this assigns nothing, so the first real report is the one
    // kept.
    if (!firstReport) firstReport = session.report();
  });
  session.start();
  session.pause();
  // Drops the signals that start() itself causes by clearing old results; what follows belongs to
  // the publication.
  order.clear();
  ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems().has_value(); }));
  ASSERT_EQ(session.stage(), Stage::processing);
  settle();

  const RecognitionCheckpoint& checkpoint = *session.recognitionCheckpoint;
  EXPECT_EQ(checkpoint.identity.size(), 64);
  // 32 upper-case characters without dashes; the length and form are checked, as the value differs
  // from run to run.
  EXPECT_EQ(checkpoint.requestID.size(), 32);
  EXPECT_EQ(checkpoint.requestID, checkpoint.requestID.toUpper());
  EXPECT_FALSE(checkpoint.requestID.contains(QLatin1Char('-')));
  EXPECT_EQ(described(checkpoint.items), described(recognition_.items));
  EXPECT_EQ(described(checkpoint.words), described(recognition_.words));
  EXPECT_EQ(checkpoint.report, ProjectQualityReportSnapshot(recognition_.report));
  EXPECT_EQ(checkpoint.report.completedStages, std::vector<PipelineQualityReport::Stage>{}) << "before asr, rawTrack";
  EXPECT_EQ(checkpoint.mediaInfo, ProjectMediaInfoSnapshot(recognition_.mediaInfo));
  EXPECT_EQ(checkpoint.speechRegions,
            (std::vector<RecognitionCheckpoint::SpeechRegion>{{0.0, 0.7}, {0.9, 1.9}}));

  ASSERT_GE(order.size(), 2);
  // The raw lines come first, so whoever reacts to the report already finds them.
  EXPECT_EQ(order.mid(0, 2), (QStringList{"raw", "report"}));
  ASSERT_TRUE(firstReport);
  EXPECT_EQ(firstReport->completedStages, (Stages{PipelineQualityReport::Stage::asr, PipelineQualityReport::Stage::rawTrack}));
  EXPECT_EQ(firstReport->semanticAudioRescueCount, 2);
  EXPECT_EQ(described(session.cachedWords), described(recognition_.words));
  EXPECT_EQ(session.mediaInfo, recognition_.mediaInfo);
  // The raw track: the re-cut lines, timed.
  const RecutResult recut = recutLines({recognition_.items, recognition_.words, 18, 18, {}, false, {}});
  SubtitleTimingRefiner::Options options;
  // The expected track is worked out with the real recut and refiner, so the test fixes the order
  // of the two steps and not their wording or times.
  EXPECT_EQ(described(*session.rawRecognitionItems()), described(SubtitleTimingRefiner::refine(recut.items, options)));
}

// The target is held between 5 and 18 and the hard maximum to at most 22, each by itself: 20/27
// becomes 18/22, 12/15 stays, and 3/4 becomes 5/4, where the target ends up above the maximum.
TEST(SessionRunBudget, TheRunNarrowsTheBudget) {
  struct Case {
    int target, hardMax, runTarget, runHardMax;
  };
  for (const Case& c : {Case{20, 27, 18, 22}, Case{12, 15, 12, 15}, Case{5, 6, 5, 6}, Case{3, 4, 5, 4}}) {
    const auto narrowed = ProjectSession::narrowedForRecut({c.target, c.hardMax});
    EXPECT_EQ(narrowed.target, c.runTarget) << c.target << "," << c.hardMax;
    EXPECT_EQ(narrowed.hardMax, c.runHardMax) << c.target << "," << c.hardMax;
  }
}

// Replaces the recut with one that records its request and returns a single short line. This shows
// both what the run hands over and that the timing step still follows.
TEST_F(SessionRunTest, TheRecutGetsTheRunsBudgetAndItsPreparedInputs) {
  SessionServices services = runServices();
  std::vector<RecutRequest> requests;
  // The recut may be called from a worker while the test reads the list.
  std::mutex mutex;
  services.recut = [&](const RecutRequest& request) {
    std::lock_guard lock(mutex);
    // Keeps the first request only, the one made for the raw track.
    if (requests.empty()) requests.push_back(request);
    // A line of 0.1 s is too short to show; the timing step has to stretch it to at least 0.72 s,
    // which the last check looks for.
    return RecutResult{{SubtitleItem(QStringLiteral("一"), 0, 0.1)}, {0}};
  };
  retireSession();
  session_ = makeSession(services);
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  session.setPastedScript(QStringLiteral("稿子"));
  auto style = session.style();
  style.zhSize = 30;  // a wide budget
  session.setStyle(style);
  ASSERT_TRUE(startAndWaitForPublication(session));
  std::lock_guard lock(mutex);
  ASSERT_EQ(requests.size(), 1u);
  // Derived from the session's own budget, so the expectation follows the chosen font size; the
  // limit of 22 is then checked as a plain number.
  const auto budget = ProjectSession::narrowedForRecut(session.lineBudget());
  EXPECT_EQ(requests[0].target, budget.target);
  EXPECT_EQ(requests[0].hardMax, budget.hardMax);
  EXPECT_LE(requests[0].hardMax, 22);
  EXPECT_FALSE(requests[0].preserveSourceBoundaries);
  EXPECT_TRUE(requests[0].protectedSourceIndices.empty());
  EXPECT_EQ(requests[0].scriptText, QStringLiteral("稿子"));
  EXPECT_EQ(described(requests[0].items), described(recognition_.items));
  ASSERT_EQ(session.rawRecognitionItems()->size(), 1u);
  EXPECT_GE(session.rawRecognitionItems()->front().end - session.rawRecognitionItems()->front().start, 0.72 - 1e-9)
      << "timed";
}

// The checkpoint is saved before the recut begins. Stopping there must lose the lines, the report
// and the words but keep the recognition, so that a restart does not repeat it.
TEST_F(SessionRunTest, ACancelOrRestartDuringTheRecutLeavesOnlyTheCheckpoint) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart);
    // Shared with the service lambda, which keeps the gate alive as long as the services exist.
    auto held = std::make_shared<HeldStep>();
    std::atomic<int> recuts{0};
    SessionServices services = runServices();
    services.recut = [held, &recuts](const RecutRequest& request) {
      // Holds the first recut only; after a restart the second run's recut goes through.
      if (recuts++ == 0) held->pass();
      return recutLines(request);
    };
    retireSession();
    session_ = makeSession(services);
    ProjectSession& session = *session_;
    session.setMediaURL(media_);
    session.start();
    ASSERT_TRUE(held->waitUntilReached());
    EXPECT_TRUE(session.recognitionCheckpoint.has_value());
    const QString requestID = session.recognitionCheckpoint->requestID;
    if (restart) {
      session.start();
      // Paused at once, so that the new run is still in the processing stage when it is checked.
      session.pause();
    } else {
      session.cancel(false);
    }
    // Let go after the cancel or restart, so the old recut finishes for a run that no longer
    // counts.
    held->release();
    if (restart) {
      ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems().has_value(); }));
      EXPECT_EQ(session.stage(), Stage::processing);
      // The same request ID means the same recognition.
      EXPECT_EQ(session.recognitionCheckpoint->requestID, requestID) << "the new run reused it";
    } else {
      settle();
      // The released worker needs a moment to finish its recut. The settle() after the sleep then
      // gives a late result its chance to arrive, which makes the emptiness checks meaningful.
      QThread::msleep(50);
      settle();
      EXPECT_EQ(session.stage(), Stage::idle);
      EXPECT_EQ(session.rawRecognitionItems(), std::nullopt);
      EXPECT_EQ(session.report(), std::nullopt);
      EXPECT_TRUE(session.cachedWords.empty());
      EXPECT_TRUE(session.recognitionCheckpoint.has_value());
    }
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    session_->cancel(false);
    settle();
  }
}

// The pause falls during the recut, before anything is shown. The finished lines, report and words
// must still appear; the gate takes hold after that.
TEST_F(SessionRunTest, APausePublishesThenWaits) {
  auto held = std::make_shared<HeldStep>();
  SessionServices services = runServices();
  services.recut = [held](const RecutRequest& request) {
    held->pass();
    return recutLines(request);
  };
  bool reachedQualityStage = false;
  retireSession();
  session_ = makeSession(services);
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  session.start();
  ASSERT_TRUE(held->waitUntilReached());
  session.pause();
  held->release();
  ASSERT_TRUE(waitUntil([&] { return session.rawRecognitionItems().has_value(); }));
  EXPECT_TRUE(session.report().has_value());
  EXPECT_FALSE(session.cachedWords.empty());
  settle();
  EXPECT_TRUE(session.pauseGate->isPaused());
  // Neither finished nor failed: the run is waiting at the gate, and the cancel below has to get
  // it out of there without leaving an error message.
  EXPECT_EQ(session.stage(), Stage::processing);
  (void)reachedQualityStage;
  session.cancel(false);
  ASSERT_TRUE(waitUntil([&] { return session.stage() == Stage::idle; }));
  EXPECT_EQ(session.errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace vorlane::test
