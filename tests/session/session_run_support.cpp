/*
 * Gives the recognition-run tests their gate and their fixture. SetUp lays out tools, models and a
 * WAV file in the test folder, runServices turns the fixture's fields into a session's services,
 * and runSession builds a session from them. A test then starts the run and pumps the event loop
 * until results or an end show up. Workers call into the fixture, so retireSession has to drain
 * them before a session goes away.
 */
#include "session_run_support.h"

#include "engines/whisper_runner.h"
#include "session/session_async.h"
#include "support/fake_recognizer.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>

namespace vorlane::test {

// Marks the step as reached, then blocks the calling worker until release(). released_ is not set
// back, so after one release later calls go straight through. The predicate also covers spurious
// wake-ups.
void HeldStep::pass() {
  std::unique_lock lock(mutex_);
  reached_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return released_; });
}

// Polls instead of waiting on changed_, so that this thread keeps handling events while the run is
// on its way to the gate.
bool HeldStep::waitUntilReached(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reached()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void HeldStep::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

bool HeldStep::reached() const {
  std::lock_guard lock(mutex_);
  return reached_;
}

void RunTest::SetUp() {
  SessionTest::SetUp();
  resources_ = folder_.filePath(QStringLiteral("resources"));
  QDir().mkpath(resources_);
  ASSERT_FALSE(installFakeTool(resources_, QStringLiteral("whisper-cli")).isEmpty());
  ASSERT_FALSE(installFakeTool(resources_, QStringLiteral("whisper-vad-speech-segments")).isEmpty());
  addModel(QStringLiteral("ggml-silero-v5.1.2"));
  addModel(QStringLiteral("ggml-small-q5_1"));
  media_ = folder_.filePath(QStringLiteral("talk.wav"));
  // 32000 silent 16-bit samples are 64000 bytes; with the WAV header the file has 64044, the size
  // the identity test expects.
  ASSERT_TRUE(writeWavFile(media_, std::vector<int16_t>(16000 * 2, 0)));
  environment_ = EnvironmentSnapshot{{QStringLiteral("PATH"), QString()}};
  recognition_ = twoLineRecognition();
}

void RunTest::TearDown() {
  retireSession();
  SessionTest::TearDown();
}

// Order matters: cancel first so that the workers can finish, wait up to 20 s for them, run
// settle() while the session still exists, and destroy it last.
void RunTest::retireSession() {
  if (session_) session_->cancel(false);
  // Every worker of the run ends once cancelled; none may outlive the test.
  sessionWorkers().waitForDone(20'000);
  settle();
  session_.reset();
}

void RunTest::addModel(const QString& name) {
  ASSERT_TRUE(createModelFile(QDir(resources_).filePath(name + QStringLiteral(".bin"))));
}

// The environment and the resource folder are copied here, so a test has to change environment_
// before this call. runVadTool_ and recognition_ are read at each recognition instead.
SessionServices RunTest::runServices() {
  SessionServices services;
  services.scheduler = &scheduler_;
  services.environment = environment_;
  services.writeDiagnostic = [this](const QString& line) { diagnostics_.push_back(line); };
  services.resourceDirectory = resources_;
  services.recognize = [this](const RecognitionCall& call) {
    {
      std::lock_guard lock(callsMutex_);
      calls_.push_back(call);
    }
    ++recognitions_;
    if (runVadTool_) {
      call.whisper->runProcess(call.whisper->config().vadCLI,
                               {"-vm", call.whisper->config().vadModel, "-f", call.inputs.mediaURL, "-np", "-t", "1"});
    }
    return recognition_;
  };
  // Joins all words into one line from the first start to the last end: the words of
  // twoLineRecognition() give 大家好今天开会 from 0.0 to 1.8.
  services.realign = [](const QString&, const std::vector<TimedWord>& words, PipelineAlignMode, PipelineZhVariant, int,
                        int) {
    RealignedLines lines;
    lines.report.noScript = false;
    QString text;
    for (const TimedWord& word : words) text += word.text;
    if (!words.empty()) lines.items.push_back(SubtitleItem(text, words.front().start, words.back().end));
    return lines;
  };
  return services;
}

ProjectSession& RunTest::runSession() {
  retireSession();
  session_ = makeSession(runServices());
  session_->setMediaURL(media_);
  return *session_;
}

// Also true when the run ended without results, since leaving the processing stage satisfies the
// wait.
bool RunTest::startAndWaitForPublication(ProjectSession& session, bool pause) {
  session.start();
  if (pause) session.pause();
  return waitUntil([&] { return session.rawRecognitionItems().has_value() || session.stage() != ProjectSession::Stage::processing; });
}

bool RunTest::waitForIdle(ProjectSession& session) {
  return waitUntil([&] { return session.stage() != ProjectSession::Stage::processing; });
}

QStringList described(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const SubtitleItem& item : items)
    out.push_back(QStringLiteral("%1@%2-%3").arg(item.text).arg(item.start).arg(item.end));
  return out;
}

QStringList described(const std::vector<TimedWord>& words) {
  QStringList out;
  for (const TimedWord& word : words)
    out.push_back(QStringLiteral("%1@%2-%3").arg(word.text).arg(word.start).arg(word.end));
  return out;
}

PipelineProcessResult twoLineRecognition() {
  PipelineProcessResult result;
  result.words = {TimedWord(QStringLiteral("大家"), 0.0, 0.4), TimedWord(QStringLiteral("好"), 0.4, 0.6),
                  TimedWord(QStringLiteral("今天"), 1.0, 1.3), TimedWord(QStringLiteral("开会"), 1.3, 1.8)};
  result.items = {SubtitleItem(QStringLiteral("大家好"), 0.0, 0.6), SubtitleItem(QStringLiteral("今天开会"), 1.0, 1.8)};
  // As a run with a script: no quality stage; the run goes on to its
  // completion and waits in the 3 s display on the manual clock.
  result.report.noScript = false;
  result.mediaInfo = MediaProbe::Info(2.0);
  result.asrEngine = ASREngine::senseVoiceMandarinFast;
  result.report.asrEngine = ASREngine::senseVoiceMandarinFast;
  return result;
}

}  // namespace vorlane::test
