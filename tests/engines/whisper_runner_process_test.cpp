/*
 * Runs WhisperRunner against fake command line tools in a temporary folder and checks both what
 * the caller gets back and what is left behind. A test describes the fake's behaviour with
 * scenario(), runs it through capture(), which turns the returned bytes or the exception into an
 * Outcome, and then reads the fake's log to see how often and with which arguments it was started.
 * Tests that interfere with a live child start the run on a second thread, wait for the child's
 * pid in the log, and only then pause, cancel or stop the runner. Leftover output files and
 * unreaped children are checked after successes and failures alike.
 */
#include "engines/whisper_runner.h"

#include "platform/process/child_process.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace vorlane {
namespace {

using RunError = WhisperRunner::RunError;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

using ScopedEnv = test::ScopedEnvironment;

// The outcome of a run: the bytes, or the error's case, text and status.
struct Outcome {
  bool ok = false;
  QByteArray output;
  std::string error;  // "cancelled", "processFailed", "badOutput", "task", "launch", "outputFile"
  QString text;
  // The exit code, the bare signal number for a child killed by a signal, or 124 for a time-out.
  // It stays 0 for errors that are not a RunError.
  int status = 0;
  QString message;
};

// Fake tools in the test's own folder; the system temporary folder is pointed into it
// too, so the output files a run leaves behind can be counted.
class WhisperRunnerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    tmp_ = dir_.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp_));
    // Must be in place before the first run, because leftoverOutputFiles() looks only in this
    // folder.
    tmpEnv_ = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(tmp_));
    cli_ = test::installFakeTool(dir_.filePath("bin"), "whisper-cli");
    vad_ = test::installFakeTool(dir_.filePath("bin"), "whisper-vad-speech-segments");
    model_ = dir_.filePath("models/ggml-small.bin");
    vadModel_ = dir_.filePath("models/ggml-silero.bin");
    wav_ = dir_.filePath("audio.wav");
    ASSERT_TRUE(test::createModelFile(model_));
    ASSERT_TRUE(test::createModelFile(vadModel_));
    ASSERT_TRUE(test::writeCodedWav(wav_, words_, 3.0));
    runner_ = std::make_shared<WhisperRunner>(WhisperRunner::Config(cli_, vad_, model_, vadModel_));
  }

  // A failed write marks the test as failed, but ASSERT_TRUE returns only from this helper, so the
  // calling test goes on.
  void scenario(const QJsonObject& keys) { ASSERT_TRUE(test::writeScenario(model_, keys)); }

  // The tool's own result goes to chunk_0 in dir_, outside tmp_, so it is not counted among the
  // leftover files.
  QStringList whisperArguments(bool dtw) const {
    QStringList a = {"-ng", "-m", model_, "-f", wav_, "-l", "zh", "-t", "2", "-bs", "5", "-bo", "5",
                     "-oj", "-ojf", "-of", dir_.filePath("chunk_0"), "--prompt", "前文：你好", "--carry-initial-prompt",
                     "-np", "-pp"};
    // Kept at the end, so that the list without DTW is exactly this one minus three arguments; the
    // retry test compares the two.
    if (dtw) a << "-nfa" << "--dtw" << "small";
    return a;
  }

  // Other exception types pass through and fail the test. On a second thread they are held in the
  // future and thrown again by get().
  template <typename Run>
  static Outcome capture(Run run) {
    Outcome o;
    try {
      o.output = run();
      o.ok = true;
    } catch (const RunError& e) {
      o.error = e.caseName();
      o.text = e.text();
      o.status = e.status();
      o.message = e.message();
    } catch (const CancellationError&) {
      o.error = "task";
    } catch (const ChildProcessError& e) {
      o.error = e.caseName();
    }
    return o;
  }

  // Takes the time-out before allowRecovery, the reverse of runWhisper's order, so that a call can
  // give a time-out alone.
  Outcome whisper(bool dtw, std::optional<double> timeout = std::nullopt, bool allowRecovery = true) {
    return capture([&] { return runner_->runWhisper(whisperArguments(dtw), allowRecovery, timeout); });
  }

  // Matches by name prefix, so an empty list means something only while runs use that prefix. The
  // test that cancels a suspended child confirms it by finding one such file during the run.
  QStringList leftoverOutputFiles() const {
    return QDir(tmp_).entryList({"vorl-whisper-*"}, QDir::Files | QDir::Hidden | QDir::System);
  }

  // The pid of the n-th run once it has logged itself.
  qint64 pidOfRun(int n) const {
    // n counts from 0, so run 0 needs one logged run. If too few appear the result is 0, which
    // callers that go on to use the pid rule out first.
    const auto runs = test::waitForFakeRuns(model_, n + 1);
    return runs.size() > n ? runs[n].pid : 0;
  }

  QTemporaryDir dir_;
  QString tmp_;
  // Declared after dir_ and so destroyed before it: the override ends before the folder is
  // removed.
  std::unique_ptr<ScopedEnv> tmpEnv_;
  QString cli_, vad_, model_, vadModel_, wav_;
  // The times are in seconds. The same words make up the audio and the fake's script, so both
  // describe the same speech.
  const QList<test::CodedWord> words_ = {{"你好", 0.5, 1.0}, {"世界", 1.5, 2.0}};
  std::shared_ptr<WhisperRunner> runner_;
};

TEST_F(WhisperRunnerProcessTest, ReturnsStandardOutputAndDeliversProgressLines) {
  // Guards lines and handlerThread, as the line handler is called on another thread than the one
  // that waits for the run.
  std::mutex m;
  QStringList lines;
  std::thread::id handlerThread;
  const Outcome o = capture([&] {
    return runner_->runProcess(vad_, {"-vm", vadModel_, "-f", wav_, "-np", "-t", "1"}, std::nullopt,
                               [&](const QString& line) {
                                 std::lock_guard lock(m);
                                 lines.append(line);
                                 handlerThread = std::this_thread::get_id();
                               });
  });
  ASSERT_TRUE(o.ok) << o.error;
  // The words at 0.5 to 1.0 s and 1.5 to 2.0 s are 50 to 100 and 150 to 200 in hundredths of a
  // second. Each segment is 3 wider at both ends, which gives 47 to 103 and 147 to 203.
  EXPECT_EQ(o.output, QByteArray("\nDetected 2 speech segments:\n"
                                 "Speech segment 0: start = 47.00, end = 103.00\n"
                                 "Speech segment 1: start = 147.00, end = 203.00\n\n"));
  EXPECT_TRUE(leftoverOutputFiles().isEmpty());

  scenario({{"script", test::codedScript(words_)}});
  const Outcome w = capture([&] {
    return runner_->runWhisper(whisperArguments(true), true, std::nullopt, [&](const QString& line) {
      std::lock_guard lock(m);
      lines.append(line);
      handlerThread = std::this_thread::get_id();
    });
  });
  ASSERT_TRUE(w.ok) << w.error;
  std::lock_guard lock(m);
  EXPECT_TRUE(lines.contains("whisper_print_progress_callback: progress =  50%"));
  // An id that was never set would differ too; the progress line found above shows that the
  // handler did run.
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  // The file the tool writes itself belongs to the caller and has to survive the clean-up of the
  // runner's own output files.
  EXPECT_TRUE(QFile::exists(dir_.filePath("chunk_0.json")));
  EXPECT_TRUE(leftoverOutputFiles().isEmpty());
}

TEST_F(WhisperRunnerProcessTest, FailuresCarryTheExecutableNameAndStatus) {
  struct Case {
    const char* name;
    QJsonObject keys;
    int status;
  };
  // A signal is reported as its plain number, 9 for a kill and not the 137 a shell would show, so
  // the status alone does not tell an exit code from a signal.
  const Case cases[] = {
      {"exit 3", {{"exit", 3}}, 3},
      {"abort without DTW arguments", {{"signal", 6}}, 6},
      {"killed", {{"signal", 9}}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scenario(c.keys);
    const Outcome o = capture([&] { return runner_->runProcess(cli_, whisperArguments(false)); });
    EXPECT_EQ(o.error, "processFailed");
    EXPECT_EQ(o.text, "whisper-cli");
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.message, QString("语音识别组件运行失败：whisper-cli（退出码 %1）").arg(c.status));
    EXPECT_TRUE(leftoverOutputFiles().isEmpty());
  }
}

TEST_F(WhisperRunnerProcessTest, DTWAbortIsRetriedWithoutDTWArguments) {
  scenario({{"script", test::codedScript(words_)}, {"abortWithDTW", true}});
  testing::internal::CaptureStderr();
  const Outcome o = whisper(true);
  // Fetched before the first ASSERT, which could leave the test with the capture still open;
  // Google Test allows one stderr capture at a time.
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(o.ok) << o.error << " " << o.status;
  EXPECT_NE(err.find("VORL: DTW abort recovered in process wrapper\n"), std::string::npos);
  const auto runs = test::readFakeRuns(model_);
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[0].args, whisperArguments(true));
  EXPECT_EQ(runs[1].args, whisperArguments(false)) << "the retry drops -nfa, --dtw and its preset only";
  EXPECT_TRUE(leftoverOutputFiles().isEmpty());
}

// Two layers can retry an abort. The process wrapper repeats a run that had DTW arguments once
// without them; if that aborts as well, runWhisper may start one more when allowRecovery is set. A
// fake that aborts every time therefore runs 1 + 1 + 1 = 3 times with allowRecovery and 2 times
// without it, and the last abort, status 6, reaches the caller.
TEST_F(WhisperRunnerProcessTest, DTWRecoveryRules) {
  struct Case {
    const char* name;
    QStringList extra;        // appended to the DTW-free arguments
    bool disableRecovery;     // VORL_DISABLE_DTW_RECOVERY=1
    bool allowRecovery;       // runWhisper's own retry
    bool alwaysAbort;         // abort whatever the arguments
    int runs;
    int status;               // 0: success
  };
  const Case cases[] = {
      // The decode passes dtwRecoveryEnabled() as allowRecovery.
      {"recovery off: the first abort reaches the caller", {"-nfa", "--dtw", "small"}, true, false, false, 1, 6},
      {"-nfa in front of --dtw is dropped too", {"-nfa", "-nfa", "--dtw", "base"}, false, true, false, 2, 0},
      {"an abort without DTW after the retry: the recogniser's retry runs once more",
       {"-nfa", "--dtw", "small"}, false, true, true, 3, 6},
      {"the same without the recogniser's retry", {"-nfa", "--dtw", "small"}, false, false, true, 2, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows with each run, so it is cleared to let every case count from zero.
    QFile::remove(model_ + ".log");
    scenario(c.alwaysAbort ? QJsonObject{{"signal", 6}} : QJsonObject{{"abortWithDTW", true}});
    // Optional, so that the variable is set only for the cases that ask for it and only for one
    // pass of the loop.
    std::optional<ScopedEnv> off;
    if (c.disableRecovery) off.emplace("VORL_DISABLE_DTW_RECOVERY", "1");
    testing::internal::CaptureStderr();
    const Outcome o = capture(
        [&] { return runner_->runWhisper(whisperArguments(false) + c.extra, c.allowRecovery, std::nullopt); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(int(test::readFakeRuns(model_).size()), c.runs);
    if (c.status == 0) {
      EXPECT_TRUE(o.ok) << o.error;
    } else {
      EXPECT_EQ(o.error, "processFailed");
      EXPECT_EQ(o.text, "whisper-cli");
      EXPECT_EQ(o.status, c.status);
    }
    // This message belongs to runWhisper's own retry, so it appears only in the case with three
    // runs. The wrapper's retry alone must not print it.
    EXPECT_EQ(err.find("VORL: DTW aborted; retrying with standard token timestamps") != std::string::npos,
              c.runs == 3);
    EXPECT_TRUE(leftoverOutputFiles().isEmpty());
  }
  EXPECT_FALSE(WhisperRunner::dtwRecoveryEnabled() && qgetenv("VORL_DISABLE_DTW_RECOVERY") == "1");
}

TEST_F(WhisperRunnerProcessTest, DTWAsTheLastArgumentIsNotRecoverable) {
  // The fake, like the real tool, refuses an option without its value before it could
  // abort, so a script that always aborts stands in for the recogniser here.
  const QString log = dir_.filePath("abort.log");
  const QString tool = dir_.filePath("bin/aborting-whisper");
  {
    // The inner block closes the file before the script is started: Linux refuses to execute a
    // file that is still open for writing.
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each start appends one line with its arguments and then aborts itself, so the number of line
    // breaks in the log is the number of runs.
    f.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nkill -ABRT $$\n").arg(log).toUtf8());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  WhisperRunner runner(WhisperRunner::Config(tool, vad_, model_, vadModel_));
  // With --dtw last there is no preset to remove along with it, so neither layer retries, although
  // allowRecovery is true.
  const Outcome o = capture([&] { return runner.runWhisper({"-m", model_, "-nfa", "--dtw"}, true); });
  EXPECT_EQ(o.error, "processFailed");
  EXPECT_EQ(o.text, "aborting-whisper");
  EXPECT_EQ(o.status, 6);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().count('\n'), 1) << "a run was retried";
}

TEST_F(WhisperRunnerProcessTest, TimeOutValues) {
  struct Case {
    const char* env;  // nullptr: unset
    std::optional<double> given;
    double expected;
  };
  // A finite value given by the caller wins over the variable, the variable wins over the default
  // of 600, and the result is then raised to at least 30. So 10 given with "50" set yields 30, not
  // 50, while an infinite value given falls back to 50. Text that is not a plain finite number,
  // even " 90" with its leading space, counts as unset.
  const Case cases[] = {
      {nullptr, std::nullopt, 600}, {"5", std::nullopt, 30},    {"abc", std::nullopt, 600},
      {"45.5", std::nullopt, 45.5}, {"inf", std::nullopt, 600}, {"nan", std::nullopt, 600},
      {"1e3", std::nullopt, 1000},  {" 90", std::nullopt, 600}, {"-100", std::nullopt, 30},
      {"50", 900, 900},             {"50", 10, 30},             {"50", std::numeric_limits<double>::infinity(), 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env ? c.env : "(unset)");
    std::optional<ScopedEnv> env;
    // Without the unset, a value from the surrounding environment would decide the first case.
    if (c.env) env.emplace("VORL_PROCESS_TIMEOUT", c.env); else qunsetenv("VORL_PROCESS_TIMEOUT");
    EXPECT_DOUBLE_EQ(runner_->effectiveProcessTimeout(c.given), c.expected);
  }
}

TEST_F(WhisperRunnerProcessTest, AHungChildTimesOutAndIsReaped) {
  // The second pass shows that a polite request to end is not enough: the child ignores it and
  // must still be gone when the run returns.
  for (bool ignoresTermination : {false, true}) {
    SCOPED_TRACE(ignoresTermination ? "ignores SIGTERM" : "obeys SIGTERM");
    QFile::remove(model_ + ".log");
    scenario({{"hang", true}, {"ignoreSigterm", ignoresTermination}});
    // The usual minimum would raise 0.3 to 30 seconds.
    runner_->setMinimumProcessTimeoutForTesting(0.3);
    const Outcome direct = capture([&] { return runner_->runProcess(cli_, whisperArguments(false), 0.3); });
    EXPECT_EQ(direct.error, "processFailed");
    EXPECT_EQ(direct.text, "whisper-cli (timeout)");
    EXPECT_EQ(direct.status, 124);
    EXPECT_EQ(direct.message, "语音识别超时（whisper-cli (timeout)）。系统已停止这个过长的识别分块，请重试。");
    // 0 means that no such process exists any more. A child that had ended without being waited
    // for would still show a state.
    EXPECT_EQ(test::processState(pidOfRun(0)), 0);
    EXPECT_TRUE(leftoverOutputFiles().isEmpty());

    const Outcome viaWhisper = whisper(false, 0.3);
    EXPECT_EQ(viaWhisper.status, 124);
    // Called directly, runProcess adds "(timeout)" to the tool's name; through runWhisper the
    // message has the bare name. Status 124 is the same for both.
    EXPECT_EQ(viaWhisper.message, "语音识别超时（whisper-cli）。系统已停止这个过长的识别分块，请重试。");
    // Run 1 is the second entry since the log was cleared, so the pid belongs to the runWhisper
    // call.
    EXPECT_EQ(test::processState(pidOfRun(1)), 0);
  }
}

TEST_F(WhisperRunnerProcessTest, PausedTimeDoesNotCountTowardTheTimeOut) {
  // 0.4 s of work inside a 0.8 s time-out, paused for 1 s: the paused second must not
  // count, or the run would time out right after the resume.
  scenario({{"sleep", 0.4}});
  // Lowers the minimum so that the 0.8 below is used as given.
  runner_->setMinimumProcessTimeoutForTesting(0.1);
  auto run = std::async(std::launch::async, [&] {
    return capture([&] { return runner_->runProcess(cli_, whisperArguments(false), 0.8); });
  });
  // Waiting for the pid makes sure that the pause meets a running child and not one still to be
  // launched.
  const qint64 pid = pidOfRun(0);
  ASSERT_GT(pid, 0);
  runner_->pause();
  EXPECT_EQ(test::waitForProcessState(pid, 'T'), 'T');
  // Longer than the whole time-out, so the run could not succeed if this second counted.
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_EQ(test::processState(pid), 'T') << "the child ran while the runner was paused";
  runner_->resume();
  const Outcome o = run.get();
  EXPECT_TRUE(o.ok) << o.error << " " << o.text.toStdString();
}

TEST_F(WhisperRunnerProcessTest, AChildLaunchedWhilePausedIsSuspendedAtOnce) {
  scenario({{"sleep", 0.1}});
  runner_->pause();
  auto run = std::async(std::launch::async, [&] {
    return capture([&] { return runner_->runProcess(cli_, whisperArguments(false)); });
  });
  // The fake needs only 0.1 s, so a run still open after 0.6 s means that the child is held.
  EXPECT_EQ(run.wait_for(milliseconds(600)), std::future_status::timeout) << "a paused run finished";
  runner_->resume();
  EXPECT_TRUE(run.get().ok);
  // Resuming continues the same child and does not start a new one.
  EXPECT_EQ(test::readFakeRuns(model_).size(), 1);
}

// A stopped process does not act on SIGTERM until it is continued, so ending a suspended child
// takes more than sending that signal.
TEST_F(WhisperRunnerProcessTest, CancellingASuspendedChildEndsPromptlyAndLeavesNothing) {
  scenario({{"hang", true}});
  auto run = std::async(std::launch::async, [&] {
    // DTW arguments and allowRecovery leave both retry layers open, so the single logged run at
    // the end shows that a cancellation is not taken for an abort.
    return capture([&] { return runner_->runWhisper(whisperArguments(true), true); });
  });
  const qint64 pid = pidOfRun(0);
  ASSERT_GT(pid, 0);
  runner_->pause();
  ASSERT_EQ(test::waitForProcessState(pid, 'T'), 'T');
  ASSERT_EQ(leftoverOutputFiles().size(), 1);
  // Measured from the cancel until the run has returned, so the limit includes ending the child
  // and cleaning up.
  const auto before = steady_clock::now();
  runner_->cancel();
  EXPECT_FALSE(runner_->isPaused());
  const Outcome o = run.get();
  EXPECT_LT(steady_clock::now() - before, milliseconds(1500));
  EXPECT_EQ(o.error, "cancelled");
  EXPECT_EQ(o.message, "语音识别已取消");
  EXPECT_EQ(test::processState(pid), 0) << "the child was left running or unreaped";
  EXPECT_TRUE(leftoverOutputFiles().isEmpty());
  EXPECT_EQ(test::readFakeRuns(model_).size(), 1) << "a cancelled run was retried";
}

TEST_F(WhisperRunnerProcessTest, OtherStopsDuringARunEndTheChild) {
  struct Case {
    const char* name;
    std::function<void(WhisperRunner&, CancellationToken&)> stop;
    std::string error;
    QString text;
  };
  const Case cases[] = {
      {"the task is cancelled", [](WhisperRunner&, CancellationToken& t) { t.cancel(); }, "task", {}},
      {"the review budget runs out",
       [](WhisperRunner& r, CancellationToken&) {
         // Set while the child is already running, so the run has to look at the runner's current
         // budget and not at the one it started with.
         r.setReviewBudget(std::make_shared<ProcessingTimeBudget>(r.processingClock(), 0.05));
       },
       "badOutput", "Full review deadline exceeded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(model_ + ".log");
    // Token and budget stay with a runner, so each case gets a new one and is not stopped by the
    // case before it.
    runner_ = std::make_shared<WhisperRunner>(WhisperRunner::Config(cli_, vad_, model_, vadModel_));
    auto token = CancellationToken::create();
    runner_->setTaskCancellation(token);
    scenario({{"hang", true}, {"ignoreSigterm", true}});
    auto run = std::async(std::launch::async, [&] {
      return capture([&] { return runner_->runProcess(cli_, whisperArguments(false)); });
    });
    const qint64 pid = pidOfRun(0);
    ASSERT_GT(pid, 0);
    c.stop(*runner_, *token);
    const Outcome o = run.get();
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.text, c.text);
    // The reason for the stop is reported, not the signal that ended the child, so there is no
    // status.
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(test::processState(pid), 0) << "a child ignoring SIGTERM was not killed";
    EXPECT_TRUE(leftoverOutputFiles().isEmpty());
  }
}

TEST_F(WhisperRunnerProcessTest, NothingStartsWhenTheRunnerIsAlreadyStopped) {
  // An empty scenario asks for no failure, so the errors below come from the runner's own stop
  // checks.
  scenario({});
  runner_->cancel();
  EXPECT_EQ(whisper(false).error, "cancelled");
  auto other = std::make_shared<WhisperRunner>(WhisperRunner::Config(cli_, vad_, model_, vadModel_));
  other->setReviewBudget(std::make_shared<ProcessingTimeBudget>(other->processingClock(), -1));
  const Outcome o = capture([&] { return other->runWhisper(whisperArguments(false), true); });
  EXPECT_EQ(o.error, "badOutput");
  EXPECT_EQ(o.text, "Full review deadline exceeded") << "the deadline passes the recogniser's layer unchanged";
  EXPECT_EQ(o.status, 0);
  // The empty log shows that the stop is checked before a launch and not only during a run.
  EXPECT_TRUE(test::readFakeRuns(model_).isEmpty());
  EXPECT_TRUE(leftoverOutputFiles().isEmpty());
}

TEST_F(WhisperRunnerProcessTest, LaunchAndOutputFileFailuresAreThePlatformsErrors) {
  const Outcome missing = capture([&] { return runner_->runProcess(dir_.filePath("bin/missing-tool"), {}); });
  EXPECT_EQ(missing.error, "launch");
  EXPECT_TRUE(leftoverOutputFiles().isEmpty()) << "the output file of a failed launch stayed";

  // A temporary "folder" that is a file: no output file can be made in it.
  const QString notAFolder = dir_.filePath("not-a-folder");
  QFile(notAFolder).open(QIODevice::WriteOnly);
  // Replaces the fixture's folder until the end of the test; the name matters, as an unnamed
  // object would end its override on this line.
  ScopedEnv gone("TMPDIR", QFile::encodeName(notAFolder));
  scenario({});
  const Outcome noFile = capture([&] { return runner_->runProcess(cli_, whisperArguments(false)); });
  EXPECT_EQ(noFile.error, "outputFile");
  EXPECT_TRUE(test::readFakeRuns(model_).isEmpty()) << "a child was started without its output file";
}

TEST_F(WhisperRunnerProcessTest, AFloodOfStandardOutputIsReturnedWhole) {
  // Both streams carry far more than a pipe can buffer, so a run that left either one unread until
  // the child ended would hang.
  scenario({{"floodStdout", 8 * 1024 * 1024}, {"floodStderr", 1024 * 1024}});
  const Outcome o = capture([&] { return runner_->runProcess(cli_, whisperArguments(false)); });
  ASSERT_TRUE(o.ok) << o.error;
  // A lower bound is enough to catch output that was cut short, and it leaves room for anything
  // else the fake prints.
  EXPECT_GE(o.output.size(), 8 * 1024 * 1024);
}

}  // namespace
}  // namespace vorlane
