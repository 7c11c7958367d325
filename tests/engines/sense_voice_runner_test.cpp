/*
 * Drives runRecognizer, a single launch of the recogniser, against a fake program and checks its
 * arguments, its parsed results, its errors and its control while running. The fixture writes one
 * WAV; scenario() must be called before a launch, since it tells the fake how to behave. Tests of
 * cancel and pause run the call on a second thread, wait until the fake has recorded its start,
 * and only then act on the runner. Within a test the runtime is shared, so its run records add up
 * from one launch to the next.
 */
#include "core/cancellation_token.h"
#include "engines/sense_voice_runner.h"
#include "support/engines/sense_voice_runtime.h"
#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

namespace vorlane {
namespace {

using Case = SenseVoiceRunner::RunError::Case;

class SenseVoiceRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.ok());
    words_ = {{QStringLiteral("你好"), 0.50, 0.90}, {QStringLiteral("世界"), 1.20, 1.60}};
    ASSERT_TRUE(test::writeCodedWav(wav(), words_, 2.0));
  }

  QString wav() const { return runtime_.path("input.wav"); }
  // Puts the script for the fixture's WAV into every scenario, so a test names just the behaviour
  // it wants to change.
  void scenario(QJsonObject keys) {
    keys.insert("script", test::codedScript(words_));
    ASSERT_TRUE(runtime_.setScenario(keys));
  }

  test::FakeSenseVoiceRuntime runtime_;
  QList<test::CodedWord> words_;
};

TEST_F(SenseVoiceRunnerTest, PassesTheExactArgumentsAndLibraryPath) {
  scenario({});
  struct Case {
    int threads;
    const char* previousLibraryPath;  // nullptr: unset
    QString expectedThreads;
    QString expectedLibraryPath;
  };
  const QString lib = runtime_.libraryPath();
  // Thread counts below 1 become 1. The runtime's library directory goes in front of an existing
  // path, and without one no colon is added, because an empty entry also stands for the current
  // directory.
  const Case cases[] = {
      {0, nullptr, "1", lib},
      {-3, "", "1", lib},  // an empty value would add the current directory
      {1, "/opt/a:/opt/b", "1", lib + ":/opt/a:/opt/b"},
      {2, nullptr, "2", lib},
      {8, "/usr/local/lib", "8", lib + ":/usr/local/lib"},
  };
  // qgetenv returns an empty array for an unset variable too, so the flag is needed to restore
  // "unset" rather than an empty value.
  const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
  const bool hadSaved = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.threads);
    if (c.previousLibraryPath) {
      qputenv("LD_LIBRARY_PATH", c.previousLibraryPath);
    } else {
      qunsetenv("LD_LIBRARY_PATH");
    }
    SenseVoiceRunner runner(runtime_.config(c.threads));
    // The same file given twice must yield two payloads: results are counted by argument, not by
    // distinct file.
    const auto payloads = runner.runRecognizer({wav(), wav()}, "zh", c.threads % 2 == 0);
    ASSERT_EQ(payloads.size(), 2u);
    const auto run = runtime_.runs().last();
    EXPECT_EQ(run.args, (QStringList{"--sense-voice-model=" + runtime_.modelPath(),
                                     "--tokens=" + runtime_.tokensPath(), "--sense-voice-language=zh",
                                     QString("--sense-voice-use-itn=") + (c.threads % 2 == 0 ? "true" : "false"),
                                     "--num-threads=" + c.expectedThreads, "--provider=cpu", "--debug=false",
                                     "--print-args=false", wav(), wav()}));
    EXPECT_EQ(run.env.value("LD_LIBRARY_PATH").toString(), c.expectedLibraryPath);
  }
  if (hadSaved) {
    qputenv("LD_LIBRARY_PATH", saved);
  } else {
    qunsetenv("LD_LIBRARY_PATH");
  }
  EXPECT_EQ(runtime_.leftovers(), QStringList());  // every output file removed
}

TEST_F(SenseVoiceRunnerTest, ReadsResultsFromEitherStream) {
  for (bool onStdout : {false, true}) {
    SCOPED_TRACE(onStdout);
    scenario({{"resultsOnStdout", onStdout}});
    SenseVoiceRunner runner(runtime_.config());
    const auto payloads = runner.runRecognizer({wav()}, "auto", true);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].language, QStringLiteral("<|zh|>"));
    EXPECT_EQ(payloads[0].text, QStringLiteral("你好世界"));
    EXPECT_EQ(payloads[0].tokens, (QStringList{"你", "好", "世", "界"}));
    // The fake spreads a word's characters evenly over its time: 你好 from 0.50 to 0.90 gives tokens
    // at 0.50 and 0.70.
    EXPECT_EQ(payloads[0].timestamps, (std::vector<double>{0.50, 0.70, 1.20, 1.40}));
  }
}

TEST_F(SenseVoiceRunnerTest, ReportsUnusableRunsAsErrors) {
  struct Bad {
    QJsonObject keys;
    Case expected;
    QString text;  // badOutput detail, or a piece of the standard error
    const char* why;
  };
  const std::vector<Bad> cases = {
      {{{"noOutput", true}}, Case::badOutput, "no result payload", "no result line"},
      {{{"invalidUtf8", true}}, Case::badOutput, "utf8", "output that is not UTF-8"},
      {{{"exitAfterResults", 1}}, Case::processFailed, "Done!", "exit 1 despite results"},
      {{{"exit", 3}, {"stderrLines", QJsonArray{"模型加载失败"}}}, Case::processFailed, "模型加载失败", "exit 3"},
      {{{"signal", 6}}, Case::processFailed, "", "an abort"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    scenario(c.keys);
    SenseVoiceRunner runner(runtime_.config());
    try {
      runner.runRecognizer({wav()}, "zh", true);
      ADD_FAILURE() << "no error";
    } catch (const SenseVoiceRunner::RunError& e) {
      EXPECT_EQ(e.errorCase(), c.expected) << e.what();
      // Bad output carries a fixed detail that must match exactly. A failed process carries its
      // standard error, of which a piece is enough; the empty piece for the abort matches any
      // text, so that row checks the case alone.
      if (c.expected == Case::badOutput) {
        EXPECT_EQ(e.text(), c.text);
      } else {
        EXPECT_TRUE(e.text().contains(c.text)) << e.text().toStdString();
      }
    }
  }

  SenseVoiceRunner runner(runtime_.config());
  scenario({{"exitAfterResults", 1}});
  try {
    runner.runRecognizer({wav()}, "zh", true);
  } catch (const SenseVoiceRunner::RunError& e) {
    // status() holds the exit code here and, for a child ended by a signal, the signal's number,
    // as with 6 below.
    EXPECT_EQ(e.status(), 1);
  }
  scenario({{"signal", 6}});
  try {
    runner.runRecognizer({wav()}, "zh", true);
  } catch (const SenseVoiceRunner::RunError& e) {
    EXPECT_EQ(e.status(), 6);
  }
  // A result line cut off mid-way.
  scenario({{"rawOutput", "a.wav\n{\"lang\": \"<|zh|>\", \"text\": \"ab\", \"tokens\": [\"a\", "}});
  EXPECT_THROW(runner.runRecognizer({wav()}, "zh", true), SenseVoiceRunner::ResultLineError);

  // A program that cannot be started.
  auto config = runtime_.config();
  // Failing to start is a ChildProcessError, not a RunError, since there was no run to judge.
  config.cli = runtime_.path("missing/sherpa-onnx-offline");
  SenseVoiceRunner missing(config);
  EXPECT_THROW(missing.runRecognizer({wav()}, "zh", true), ChildProcessError);
  EXPECT_EQ(runtime_.leftovers(), QStringList());
}

// Runs the recogniser on a thread; the future holds its outcome.
std::future<std::vector<SenseVoiceRunner::Payload>> runAsync(SenseVoiceRunner& runner, const QString& wav,
                                                             std::shared_ptr<CancellationToken> task = {}) {
  // The runner is captured by reference and must outlive the thread, while path and token are
  // copied. The async policy matters: a deferred call would not start before get(), and the tests
  // would wait for a launch that never comes.
  return std::async(std::launch::async,
                    [&runner, wav, task] { return runner.runRecognizer({wav}, "zh", true, task); });
}

// Cancels the runner when a test leaves early, so a pending run cannot keep
// the test waiting on a suspended or hanging child.
struct CancelOnExit {
  // Declare the guard after the future. It is then destroyed first, and its cancel() lets the
  // future's destructor, which waits for the thread, return.
  SenseVoiceRunner& runner;
  ~CancelOnExit() { runner.cancel(); }
};

TEST_F(SenseVoiceRunnerTest, CancelEndsAndReapsTheChildEvenWhenItIgnoresTerminate) {
  for (bool ignoreSigterm : {false, true}) {
    SCOPED_TRACE(ignoreSigterm);
    // Each round writes its own log. With a shared one, the wait for one run in the second round
    // would be met by the first round's record, whose process is long gone.
    scenario({{"hang", true}, {"ignoreSigterm", ignoreSigterm}, {"log", runtime_.path(ignoreSigterm ? "b.log" : "a.log")}});
    SenseVoiceRunner runner(runtime_.config());
    auto result = runAsync(runner, wav());
    CancelOnExit guard{runner};
    const auto runs = test::waitForFakeRuns(runtime_.path(ignoreSigterm ? "b" : "a"), 1);
    ASSERT_EQ(runs.size(), 1);
    // A terminate sent before the fake ignores it would not test the kill.
    if (ignoreSigterm) ASSERT_TRUE(test::waitUntilIgnoresTerminate(runs[0].pid));
    runner.cancel();
    try {
      result.get();
      ADD_FAILURE() << "no error";
    } catch (const SenseVoiceRunner::RunError& e) {
      EXPECT_EQ(e.errorCase(), Case::cancelled);
    }
    EXPECT_EQ(test::processState(runs[0].pid), 0) << "the child is still there";
    EXPECT_EQ(runtime_.leftovers(), QStringList());

    // The flag stays until the next decoding starts: nothing more is launched.
    EXPECT_THROW(runner.runRecognizer({wav()}, "zh", true), SenseVoiceRunner::RunError);
    // Still one record, so the refused call did not reach the launch. runRecognizer leaves the
    // cancel flag set; a new transcribeCandidate is what clears it.
    EXPECT_EQ(test::readFakeRuns(runtime_.path(ignoreSigterm ? "b" : "a")).size(), 1);
  }
}

TEST_F(SenseVoiceRunnerTest, TaskCancellationEndsTheRunWithTheCancellationError) {
  scenario({{"hang", true}});
  SenseVoiceRunner runner(runtime_.config());
  auto task = CancellationToken::create();
  auto result = runAsync(runner, wav(), task);
  CancelOnExit guard{runner};
  // Waiting for the launch makes sure that the token is cancelled with a child running, not before
  // there is one to end.
  const auto runs = runtime_.waitForRuns(1);
  ASSERT_EQ(runs.size(), 1);
  task->cancel();
  EXPECT_THROW(result.get(), CancellationError);
  EXPECT_EQ(test::processState(runs[0].pid), 0);

  // An already cancelled task launches nothing.
  EXPECT_THROW(runner.runRecognizer({wav()}, "zh", true, task), CancellationError);
  EXPECT_EQ(runtime_.runs().size(), 1);
}

TEST_F(SenseVoiceRunnerTest, PauseCoversChildrenLaunchedLaterAndCancelWorksWhilePaused) {
  // The fake spends 0.4 s in 20 steps; suspended right after its launch, it
  // cannot finish however long it is held.
  scenario({{"sleep", 0.4}});
  SenseVoiceRunner runner(runtime_.config());
  runner.pause();
  auto result = runAsync(runner, wav());
  CancelOnExit guard{runner};
  // Well over the 0.4 s the fake needs, so a child that was not suspended would normally be done
  // by now and the check below would fail.
  QThread::msleep(900);
  EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  runner.resume();
  EXPECT_EQ(result.get().size(), 1u);
  // One record shows that the held child went on after resume() and was not started again.
  EXPECT_EQ(runtime_.runs().size(), 1);

  // Cancelling a suspended child resumes it so it can end.
  scenario({{"hang", true}});
  SenseVoiceRunner second(runtime_.config());
  auto hanging = runAsync(second, wav());
  CancelOnExit secondGuard{second};
  // The finished run above is still in the record, so the hanging child is the second entry.
  const auto runs = runtime_.waitForRuns(2);
  ASSERT_EQ(runs.size(), 2);
  second.pause();
  // Signals take effect with a delay, so the state is polled: T is a stopped process, S a sleeping
  // one.
  EXPECT_EQ(test::waitForProcessState(runs[1].pid, 'T'), 'T');
  second.resume();
  // Hanging in pause(): asleep once it runs again.
  EXPECT_EQ(test::waitForProcessState(runs[1].pid, 'S'), 'S');
  // A stopped process does not act on a terminate until it is continued, so cancel() has to wake
  // the child or get() below would keep waiting.
  second.pause();
  second.cancel();
  EXPECT_THROW(hanging.get(), SenseVoiceRunner::RunError);
  EXPECT_EQ(test::processState(runs[1].pid), 0);
  EXPECT_EQ(runtime_.leftovers(), QStringList());
}

}  // namespace
}  // namespace vorlane
