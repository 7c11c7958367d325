// The real time-out floor: a whisper tool that hangs is stopped after 30 s even when
// VORL_PROCESS_TIMEOUT asks for less.
#include "engines/whisper_runner.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace vorlane {
namespace {

// Wall time is measured around a single decode whose fake tool hangs: the runner must throw
// RunError with status 124, no sooner than 30 s and before 40 s, although the variable asks for 5.
// Returning normally is a failure of its own, reported by FAIL.
TEST(WhisperRunnerTimeoutSlowTest, AHungRecogniserIsStoppedAfterThirtySeconds) {
  QTemporaryDir dir;
  const QString cli = test::installFakeTool(dir.filePath("bin"), "whisper-cli");
  const QString model = dir.filePath("ggml-small.bin");
  const QString wav = dir.filePath("a.wav");
  ASSERT_TRUE(test::writeScenario(model, {{"hang", true}}));
  ASSERT_TRUE(test::writeCodedWav(wav, {{"你好", 0.2, 0.6}}, 1.0));
  qputenv("VORL_PROCESS_TIMEOUT", "5");
  WhisperRunner runner(WhisperRunner::Config(cli, cli, model, model));

  // The steady clock cannot be moved by a change of the system time, so both bounds stay
  // meaningful.
  const auto start = std::chrono::steady_clock::now();
  try {
    runner.runWhisper({"-m", model, "-f", wav, "-oj", "-ojf", "-of", dir.filePath("chunk_0")}, true);
    FAIL() << "a hung recogniser returned";
  } catch (const WhisperRunner::RunError& e) {
    EXPECT_EQ(e.status(), 124);
    EXPECT_EQ(e.message(), "语音识别超时（whisper-cli）。系统已停止这个过长的识别分块，请重试。");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 30.0);
  EXPECT_LT(seconds, 40.0);
  // The log is found through the model path; its single entry shows that the time-out did not lead
  // to a second attempt.
  const auto runs = test::readFakeRuns(model);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(test::processState(runs[0].pid), 0);
  qunsetenv("VORL_PROCESS_TIMEOUT");
}

}  // namespace
}  // namespace vorlane
