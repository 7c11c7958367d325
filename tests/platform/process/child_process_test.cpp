/*
 * Runs real children, either a fake recogniser driven by a scenario file or short shell scripts,
 * and checks how ChildProcess starts, pauses, ends and reaps them. A test fills Options, may open
 * a file for standard output, calls start, and after waitForExit reads the exit status and whether
 * a signal ended the child. Standard error is delivered line by line on another thread, so
 * collected lines are guarded by a mutex where they are shared. Timeouts are generous upper
 * limits, and tight ones appear where promptness itself is tested. Process states are the letters
 * Linux shows, such as T for stopped and S for sleeping.
 */
#include "platform/process/child_process.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vorlane {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using test::processState;

// The lines a child's handler was given on its reader thread.
class CollectedLines {
 public:
  // The handler keeps a pointer to this object, so the collector must outlive the child. Tests
  // declare it before the child, which makes it the later one to be destroyed.
  ChildProcess::LineHandler handler() {
    return [this](const QString& line) {
      std::lock_guard lock(mutex_);
      lines_.append(line);
    };
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  QStringList lines_;
};

// The fake recogniser installed as whisper-cli in the test's own folder, with a model
// file whose scenario each test writes.
class ChildProcessTest : public ::testing::Test {
 protected:
  // Sets the path of the model file but does not write it; fake() does that with the scenario.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    tool_ = test::installFakeTool(dir_.path(), QStringLiteral("whisper-cli"));
    ASSERT_FALSE(tool_.isEmpty());
    model_ = dir_.filePath(QStringLiteral("ggml-small.bin"));
    wav_ = dir_.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(test::writeCodedWav(wav_, {{QStringLiteral("你好"), 0.2, 0.6}}, 1.0));
  }

  // The scenario goes into the one model file that -m names, so a second call replaces the first.
  // Children prepared side by side therefore need the same scenario, as the two hanging ones in
  // the stop-all test have.
  ChildProcess::Options fake(const QJsonObject& scenario, QStringList extra = {}) {
    EXPECT_TRUE(test::writeScenario(model_, scenario));
    ChildProcess::Options o;
    o.program = tool_;
    o.arguments = QStringList{QStringLiteral("-m"), model_, QStringLiteral("-f"), wav_} + extra;
    return o;
  }

  // Passes the script as one argument to sh -c, for behaviour that a line of shell shows more
  // directly than a scenario.
  static ChildProcess::Options shell(const QString& script) {
    ChildProcess::Options o;
    o.program = QStringLiteral("/bin/sh");
    o.arguments = {QStringLiteral("-c"), script};
    return o;
  }


  QTemporaryDir dir_;
  QString tool_;
  QString model_;
  QString wav_;
};

TEST_F(ChildProcessTest, ReportsExitCodesAndKillingSignalsAsStatus) {
  struct Case {
    const char* name;
    QJsonObject scenario;
    // Holds an exit code or a signal number, and the flag beside it tells which: 6 with the flag
    // is an abort, 6 without it would be an ordinary exit.
    int status;
    bool bySignal;
  };
  const Case cases[] = {
      {"success", {}, 0, false},
      {"exit 3", {{"exit", 3}}, 3, false},
      {"abort", {{"signal", 6}}, 6, true},
      {"SIGKILL", {{"signal", 9}}, 9, true},
      {"SIGSEGV", {{"signal", 11}}, 11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChildProcess child(fake(c.scenario));
    child.start();
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_FALSE(child.isRunning());
    EXPECT_EQ(child.exitStatus(), c.status);
    EXPECT_EQ(child.killedBySignal(), c.bySignal);
  }
}

TEST_F(ChildProcessTest, AbortWithDTWArgumentsGivesStatusSixAndWithoutThemSucceeds) {
  for (bool dtw : {true, false}) {
    SCOPED_TRACE(dtw ? "with --dtw" : "without --dtw");
    ChildProcess child(fake({{"abortWithDTW", true}},
                            dtw ? QStringList{"-nfa", "--dtw", "small"} : QStringList{}));
    child.start();
    ASSERT_TRUE(child.waitForExit(10000));
    EXPECT_EQ(child.exitStatus(), dtw ? 6 : 0);
  }
}

TEST_F(ChildProcessTest, StandardOutputGoesToAPrivateFileWhileBothStreamsFlood) {
  // Far more than a pipe holds on either stream: a child writing to an undrained pipe
  // would block and never finish.
  const int bytes = 4 * 1024 * 1024;
  auto options = fake({{"floodStdout", bytes}, {"floodStderr", bytes}, {"noOutput", true}});
  int lines = 0;
  // A plain counter suffices only if waitForExit returns after the last line was delivered, since
  // the test reads it straight afterwards.
  options.onStderrLine = [&](const QString&) { ++lines; };
  const QString out = dir_.filePath(QStringLiteral("vorl-whisper-test.out"));
  ChildProcess child(std::move(options));
  // The file has to be open before start, when the child receives its standard output.
  child.openStandardOutput(out);
  child.start();
  ASSERT_TRUE(child.waitForExit(30000));
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_EQ(QFileInfo(out).size(), bytes);
  // 4194304 / 100 gives 41943 in whole numbers: lines of 100 bytes, with the 4 bytes left over not
  // counted as a line.
  EXPECT_EQ(lines, bytes / 100);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
  // The mask drops the file type bits; 0600 leaves the output readable and writable for its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ChildProcessTest, StandardOutputFileIsTruncatedAndNeverFollowsALink) {
  const QString out = dir_.filePath(QStringLiteral("out.txt"));
  {
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Longer than the new output, so without truncation its tail would remain. The block closes
    // the file before the child writes to it.
    f.write("old content that must go");
  }
  ChildProcess child(shell(QStringLiteral("printf new")));
  child.openStandardOutput(out);
  child.start();
  ASSERT_TRUE(child.waitForExit(10000));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("new"));

  const QString victim = dir_.filePath(QStringLiteral("victim"));
  // Creates the target, so that the refusal below is due to the link and not to a missing file.
  QFile(victim).open(QIODevice::WriteOnly);
  const QString link = dir_.filePath(QStringLiteral("planted.out"));
  ASSERT_TRUE(QFile::link(victim, link));
  ChildProcess other(shell(QStringLiteral("true")));
  try {
    other.openStandardOutput(link);
    FAIL() << "opened a planted link";
  } catch (const ChildProcessError& e) {
    EXPECT_EQ(e.caseName(), "outputFile");
  }
}

TEST_F(ChildProcessTest, StandardErrorLinesAreJoinedAcrossReadsAndDeliveredOnAnotherThread) {
  struct Case {
    const char* name;
    QString script;
    QStringList lines;
  };
  // The pauses make it likely that the pieces arrive in separate reads. In the second case the
  // first character is three bytes long and is cut after two, so decoding each read on its own
  // would damage it.
  const Case cases[] = {
      {"a, line feed, b in one write; c, line feed in the next",
       QStringLiteral("printf 'a\\nb' >&2; sleep 0.1; printf 'c\\n' >&2"), {"a", "bc"}},
      {"a character split between two writes",
       QStringLiteral("printf '\\344\\275' >&2; sleep 0.1; printf '\\240\\345\\245\\275\\n' >&2"),
       {QStringLiteral("你好")}},
      {"a carriage return stays, a last piece without a line feed is dropped",
       QStringLiteral("printf 'r\\r\\nlast' >&2"), {"r\r"}},
      {"empty lines are lines", QStringLiteral("printf '\\n\\nx\\n' >&2"), {"", "", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex m;
    QStringList got;
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();
    auto options = shell(c.script);
    options.onStderrLine = [&](const QString& line) {
      std::lock_guard lock(m);
      got.append(line);
      // Remembers whether any line came on the thread that started the child; later lines cannot
      // clear it.
      onCaller = onCaller || std::this_thread::get_id() == caller;
    };
    ChildProcess child(std::move(options));
    child.start();
    ASSERT_TRUE(child.waitForExit(10000));
    std::lock_guard lock(m);
    EXPECT_EQ(got, c.lines);
    EXPECT_FALSE(onCaller);
  }
}

// A child that prints a line without end (a stuck progress bar, binary
// garbage) cannot fill the reader's memory: each line is kept up to the
// bound, cut where a character ends, and the lines and cut lines counted.
TEST_F(ChildProcessTest, AnOverlongStandardErrorLineIsCutAtACharacterAndCounted) {
  constexpr qsizetype bound = ChildProcess::kMaxStderrLineBytes;
  // n letters x on standard error.
  const auto xs = [](qsizetype n) { return QStringLiteral("head -c %1 /dev/zero | tr '\\0' x >&2").arg(n); };
  struct Case {
    const char* name;
    QString script;
    QStringList lines;
    qint64 cut;
  };
  // The bound counts bytes. After bound - 1 letters a three-byte character no longer fits and is
  // dropped whole, leaving bound - 1. After bound - 3 letters it ends exactly at the bound and
  // stays, so just the two letters y are cut. A line of exactly the bound counts as uncut.
  const Case cases[] = {
      {"a megabyte in one line, then a short one", xs(1 << 20) + QStringLiteral("; printf '\\nnext\\n' >&2"),
       {QString(bound, u'x'), QStringLiteral("next")}, 1},
      {"exactly the bound", xs(bound) + QStringLiteral("; printf '\\n' >&2"), {QString(bound, u'x')}, 0},
      {"the bound inside a character", xs(bound - 1) + QStringLiteral("; printf '\\344\\275\\240yy\\n' >&2"),
       {QString(bound - 1, u'x')}, 1},
      {"a character ending at the bound", xs(bound - 3) + QStringLiteral("; printf '\\344\\275\\240yy\\n' >&2"),
       {QString(bound - 3, u'x') + QStringLiteral("你")}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counting must not depend on a handler being set, so each script runs once with one and once
    // without.
    for (const bool handled : {true, false}) {
      SCOPED_TRACE(handled ? "with a line handler" : "counted only");
      CollectedLines got;
      auto options = shell(c.script);
      if (handled) options.onStderrLine = got.handler();
      ChildProcess child(std::move(options));
      child.start();
      ASSERT_TRUE(child.waitForExit(20000));
      EXPECT_EQ(child.stderrLineCount(), c.lines.size());
      EXPECT_EQ(child.cutStderrLineCount(), c.cut);
      if (handled) EXPECT_EQ(got.lines(), c.lines);
    }
  }
}

TEST_F(ChildProcessTest, FakeRecogniserProgressSplitInsideACharacterArrivesWhole) {
  CollectedLines collected;
  auto options = fake({{"splitStderr", true}, {"stderrLines", QJsonArray{QStringLiteral("加载模型：完成")}}},
                      {"-pp"});
  options.onStderrLine = collected.handler();
  ChildProcess child(std::move(options));
  child.start();
  ASSERT_TRUE(child.waitForExit(20000));
  const QStringList got = collected.lines();
  ASSERT_GE(got.size(), 21);
  EXPECT_EQ(got.first(), QStringLiteral("加载模型：完成"));
  // The number is padded to three places, hence two spaces before 50 and one before 100.
  EXPECT_TRUE(got.contains(QStringLiteral("whisper_print_progress_callback: progress =  50%")));
  EXPECT_TRUE(got.contains(QStringLiteral("whisper_print_progress_callback: progress = 100%")));
}

TEST_F(ChildProcessTest, CollectsStandardErrorBytesExactly) {
  auto options = shell(QStringLiteral("printf 'one\\n\\377tail' >&2"));
  options.collectStderr = true;
  ChildProcess child(std::move(options));
  child.start();
  ASSERT_TRUE(child.waitForExit(10000));
  // Unlike the line handler, collecting keeps the last piece without a line feed, and it keeps the
  // byte FF, which is not valid UTF-8, unchanged.
  EXPECT_EQ(child.standardError(), QByteArray("one\n\xFFtail"));
}

TEST_F(ChildProcessTest, SuspendedChildShowsStoppedStateAndResumes) {
  ChildProcess child(fake({{"hang", true}}));
  child.start();
  const qint64 pid = child.pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(child.suspend());
  // Signals take effect a moment after they are sent, so the state is waited for instead of read
  // once.
  EXPECT_EQ(test::waitForProcessState(pid, 'T'), 'T');
  // A stopped child has changed state but not ended; waiting must time out here and not take the
  // stop for an exit.
  EXPECT_FALSE(child.waitForExit(100));
  ASSERT_TRUE(child.resume());
  EXPECT_EQ(test::waitForProcessState(pid, 'S'), 'S');
  child.stop();
  EXPECT_EQ(child.exitStatus(), 15);
  // A child that ended but was not waited for would remain as a zombie with a state of its own, so
  // 0 shows that it was reaped.
  EXPECT_EQ(processState(pid), 0) << "the child was not reaped";
}

TEST_F(ChildProcessTest, StoppingASuspendedChildIsPromptAndReapsIt) {
  ChildProcess child(fake({{"hang", true}}));
  child.start();
  const qint64 pid = child.pid();
  child.suspend();
  ASSERT_EQ(test::waitForProcessState(pid, 'T'), 'T');
  const auto before = steady_clock::now();
  child.stop(5000);
  // A stopped process does not act on SIGTERM until it is continued, so stop has to wake it too.
  // Otherwise the full 5000 ms would pass and the status would be 9, not 15.
  EXPECT_LT(steady_clock::now() - before, milliseconds(2500)) << "the termination waited for the grace period";
  EXPECT_TRUE(child.killedBySignal());
  EXPECT_EQ(child.exitStatus(), 15);
  EXPECT_EQ(processState(pid), 0);
}

TEST_F(ChildProcessTest, AChildIgnoringTerminationIsKilledAfterTheGracePeriod) {
  ChildProcess child(fake({{"ignoreSigterm", true}, {"hang", true}}));
  child.start();
  const qint64 pid = child.pid();
  ASSERT_EQ(test::waitForFakeRuns(model_, 1).size(), 1);  // it is past its signal set-up
  // SIGTERM has no effect on this child, so after 300 ms SIGKILL must follow, which cannot be
  // ignored; that gives status 9.
  child.stop(300);
  EXPECT_EQ(child.exitStatus(), 9);
  EXPECT_TRUE(child.killedBySignal());
  EXPECT_EQ(processState(pid), 0);
}

TEST_F(ChildProcessTest, NoSignalAfterTheChildEnded) {
  ChildProcess child(shell(QStringLiteral("exit 0")));
  child.start();
  ASSERT_TRUE(child.waitForExit(10000));
  // Once a child is reaped, the system may give its pid to another process, so each of these must
  // refuse instead of sending a signal.
  EXPECT_FALSE(child.suspend());
  EXPECT_FALSE(child.resume());
  EXPECT_FALSE(child.terminate());
  EXPECT_FALSE(child.kill());
  EXPECT_TRUE(child.hasExited());
}

TEST_F(ChildProcessTest, HasExitedNeverWaits) {
  ChildProcess child(fake({{"hang", true}}));
  child.start();
  const auto before = steady_clock::now();
  EXPECT_FALSE(child.hasExited());
  EXPECT_LT(steady_clock::now() - before, milliseconds(40));
  child.kill();
  EXPECT_TRUE(child.waitForExit(10000));
  EXPECT_TRUE(child.hasExited());
  EXPECT_EQ(child.exitStatus(), 9);
}

TEST_F(ChildProcessTest, DrivenFromAPlainThreadWhileAnotherThreadPausesAndTerminates) {
  ChildProcess child(fake({{"hang", true}}));
  std::atomic<bool> ended{false};
  std::atomic<int> status{-1};
  std::atomic<qint64> pid{0};
  std::thread worker([&] {
    child.start();
    pid = child.pid();
    // The owner waits in short slices, and the other thread's signals have to work while such a
    // wait is in progress.
    while (!child.waitForExit(ChildProcess::kPollIntervalMs)) {
    }
    status = child.exitStatus();
    ended = true;
  });
  ASSERT_TRUE(test::waitUntil([&] { return pid != 0; })) << "the child never started";
  EXPECT_TRUE(child.suspend());
  EXPECT_EQ(test::waitForProcessState(pid, 'T'), 'T');
  // The pause must not look like an exit to the worker's loop.
  EXPECT_FALSE(ended);
  EXPECT_TRUE(child.resume());
  EXPECT_TRUE(child.terminate());
  worker.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 15);
  EXPECT_EQ(processState(pid), 0);
}

TEST_F(ChildProcessTest, DestroyingARunningChildStopsAndReapsIt) {
  qint64 pid = 0;
  {
    ChildProcess child(fake({{"hang", true}}));
    child.start();
    pid = child.pid();
    // Confirms that the child was alive, or the check after the block would prove nothing about
    // the destructor.
    ASSERT_NE(processState(pid), 0);
  }
  EXPECT_EQ(processState(pid), 0);
}

TEST_F(ChildProcessTest, StopAllRunningEndsEveryRunningChildOfEveryThread) {
  // A hanging child, one that ignores termination and a suspended one, each driven
  // from a thread of its own; one that already ended is left out.
  const QString ready = dir_.filePath(QStringLiteral("ready"));
  // The ready file is created after the trap is set, so its existence proves that SIGTERM is
  // already ignored. The short sleeps keep the shell alive without using much processor time.
  ChildProcess deaf(shell(QStringLiteral("trap '' TERM; : > '%1'; while :; do sleep 0.05; done").arg(ready)));
  ChildProcess hanging(fake({{"hang", true}}));
  ChildProcess paused(fake({{"hang", true}}));
  ChildProcess ended(shell(QStringLiteral("exit 0")));
  ended.start();
  ASSERT_TRUE(ended.waitForExit(10000));

  std::vector<std::thread> owners;
  std::array<std::atomic<int>, 3> statuses{-1, -1, -1};
  std::atomic<int> started{0};
  int index = 0;
  for (ChildProcess* child : {&hanging, &deaf, &paused}) {
    // Each thread takes its own slot number from the loop: hanging 0, deaf 1, paused 2. The status
    // checks at the end rely on that order.
    owners.emplace_back([child, &statuses, &started, at = index++] {
      child->start();
      ++started;
      // A negative timeout waits without limit, so each owner stays blocked until its child has
      // ended.
      child->waitForExit(-1);
      statuses[at] = child->exitStatus();
    });
  }
  ASSERT_TRUE(test::waitUntil([&] { return started == 3; })) << started << " of 3 started";
  ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(ready); })) << "the deaf child never set its trap";
  test::waitForProcessState(paused.pid(), 'S');  // settled in its wait, past exec
  paused.suspend();
  EXPECT_EQ(test::waitForProcessState(paused.pid(), 'T'), 'T');  // the threads are joined whatever happens

  const auto before = steady_clock::now();
  // Counts the three that were running and not the one that had ended. The deaf child uses up the
  // 300 ms and is then killed, which the time limit below allows for.
  EXPECT_EQ(ChildProcess::stopAllRunning(300), 3);
  EXPECT_LT(steady_clock::now() - before, milliseconds(2000));
  for (std::thread& owner : owners) owner.join();
  EXPECT_EQ(statuses[0], 15);
  EXPECT_EQ(statuses[1], 9);
  EXPECT_EQ(statuses[2], 15);
  // Nothing is left to stop once the owners have seen their children end, so a repeated call
  // returns 0.
  EXPECT_EQ(ChildProcess::stopAllRunning(300), 0);
}

TEST_F(ChildProcessTest, LaunchFailuresAreReported) {
  {
    ChildProcess::Options o;
    o.program = dir_.filePath(QStringLiteral("no-such-program"));
    ChildProcess child(std::move(o));
    // A program that cannot be started must show up as an exception from start itself, not as the
    // exit status of some child.
    try {
      child.start();
      FAIL() << "started a missing program";
    } catch (const ChildProcessError& e) {
      EXPECT_EQ(e.caseName(), "launch");
      EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(child.isRunning());
    // After a failed start there is no process to signal, and suspend must say so by returning
    // false.
    EXPECT_FALSE(child.suspend());
  }
  {
    ChildProcess child(shell(QStringLiteral("true")));
    try {
      child.openStandardOutput(dir_.filePath(QStringLiteral("missing-folder/out")));
      FAIL() << "opened an output file in a missing folder";
    } catch (const ChildProcessError& e) {
      EXPECT_EQ(e.caseName(), "outputFile");
    }
  }
}

TEST_F(ChildProcessTest, PassesTheGivenEnvironmentAndArgumentsUnchanged) {
  auto options = fake({}, {QStringLiteral("--prompt"), QStringLiteral("前文：带 空格\t和\"引号\"")});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("/opt/sense voice/lib"));
  options.environment = env;
  // Copied first, because the options are moved into the child on the next line. The prompt holds
  // a space, a tab and quotes, which would be split or changed if a shell came between.
  const QStringList expectedArgs = options.arguments;
  ChildProcess child(std::move(options));
  child.start();
  ASSERT_TRUE(child.waitForExit(10000));
  const auto runs = test::readFakeRuns(model_);
  ASSERT_EQ(runs.size(), 1);
  // Equal pids show that the program was run directly, without a wrapper process in between.
  EXPECT_EQ(runs[0].pid, child.pid());
  EXPECT_EQ(runs[0].args, expectedArgs);
  EXPECT_EQ(runs[0].env.value(QStringLiteral("LD_LIBRARY_PATH")).toString(), QStringLiteral("/opt/sense voice/lib"));
}

TEST_F(ChildProcessTest, ChildReadsTheNullDeviceAsInput) {
  // A child that reads its input must not wait for a terminal.
  ChildProcess child(shell(QStringLiteral("cat")));
  child.start();
  // From the null device cat reads the end of input at once and exits with 0; with an inherited
  // terminal it would wait until this timeout.
  ASSERT_TRUE(child.waitForExit(10000));
  EXPECT_EQ(child.exitStatus(), 0);
}

TEST_F(ChildProcessTest, SuspendReachesTheChildsOwnChildren) {
  // A wrapper script that runs the real tool as its child: pausing must stop both.
  const QString pidFile = dir_.filePath(QStringLiteral("grandchild.pid"));
  ChildProcess child(shell(QStringLiteral("sleep 30 & echo $! > '%1'; wait").arg(pidFile)));
  child.start();
  qint64 grandchild = 0;
  const auto deadline = steady_clock::now() + std::chrono::seconds(5);
  while (grandchild == 0 && steady_clock::now() < deadline) {
    QFile f(pidFile);
    // The shell may have created the file but not yet written the number; the empty text converts
    // to 0 and the loop tries again.
    if (f.open(QIODevice::ReadOnly)) grandchild = f.readAll().trimmed().toLongLong();
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_GT(grandchild, 0);
  child.suspend();
  // The signal has to reach the grandchild, whose parent is the shell and not this process.
  EXPECT_EQ(test::waitForProcessState(grandchild, 'T'), 'T');
  child.stop(1000);
  // Stopping must not leave the grandchild frozen behind its parent.
  EXPECT_NE(test::waitForProcessState(grandchild, 0), 'T');
}

}  // namespace
}  // namespace vorlane
