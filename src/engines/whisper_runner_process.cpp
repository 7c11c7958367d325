// The process wrapper every whisper tool run goes through.
#include "engines/whisper_runner.h"

#include "platform/process/child_process.h"
#include "platform/process/private_temporary_folder.h"
#include "platform/process/process_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>
#include <cstdio>

namespace vorlane {
namespace {

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The arguments without "--dtw" and its value (the first occurrence) and without every
// "-nfa"; none when no "--dtw" is followed by a value.
std::optional<QStringList> withoutDTW(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--dtw"));
  if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
  QStringList reduced = arguments;
  reduced.remove(at, 2);
  reduced.removeAll(QStringLiteral("-nfa"));
  return reduced;
}

void note(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

}  // namespace

// Only the exact value 1 turns recovery off; with the variable unset, or set to 0, it stays on.
bool WhisperRunner::dtwRecoveryEnabled() { return qEnvironmentVariable("VORL_DISABLE_DTW_RECOVERY") != QStringLiteral("1"); }

// A missing, NaN or infinite argument gives way to VORL_PROCESS_TIMEOUT, and without that to 600
// seconds. The lower bound applies to whichever source won, so a shorter argument is raised to
// minimumProcessTimeout_.
double WhisperRunner::effectiveProcessTimeout(std::optional<double> timeout) const {
  double seconds = 600;
  if (timeout && std::isfinite(*timeout)) {
    seconds = *timeout;
  } else if (const auto fromEnvironment = decimalVariable("VORL_PROCESS_TIMEOUT")) {
    seconds = *fromEnvironment;
  }
  return std::max(seconds, minimumProcessTimeout_);
}

// Blocks the calling thread until the child ends, polling for cancellation, pause and deadline.
// Standard output goes through a uniquely named temporary file that is read back whole after a
// zero exit status.
QByteArray WhisperRunner::runProcess(const QString& executable, const QStringList& arguments,
                                     std::optional<double> timeout, LineHandler onStderrLine) {
  throwIfStopped();

  ChildProcess::Options options;
  options.program = executable;
  options.arguments = arguments;
  options.onStderrLine = onStderrLine;
  const auto child = std::make_shared<ChildProcess>(std::move(options));
  const QString outputPath = QDir(PrivateTemporaryFolder::systemTemporaryFolder())
                                 .filePath(QStringLiteral("vorl-whisper-") +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                           QStringLiteral(".out"));
  child->openStandardOutput(outputPath);  // nothing is started when this throws

  // From here on every path ends the child (reaped), removes the output file and
  // leaves currentProcess no longer pointing at the child.
  struct Cleanup {
    WhisperRunner* runner;
    std::shared_ptr<ChildProcess> child;
    QString outputPath;
    // Lets run() be called early, before a retry, and again by the destructor without a second
    // effect.
    bool done = false;
    void run() {
      if (done) return;
      done = true;
      if (child->isRunning()) child->stop();
      QFile::remove(outputPath);
      std::lock_guard lock(runner->processStateLock_);
      // The identity test keeps a different child, stored by another run, from being dropped.
      if (runner->currentProcess_ == child) runner->currentProcess_.reset();
    }
    ~Cleanup() { run(); }
  } cleanup{this, child, outputPath};

  {
    // The cancel checks, the start and the publication share one lock, so code that takes this
    // lock sees either no started child or one reachable through currentProcess_. A pause
    // requested beforehand suspends the child at once.
    std::lock_guard lock(processStateLock_);
    CancellationToken::throwIfCancelled(taskCancellation_);
    if (isCancelled_) throw RunError::cancelled();
    child->start();
    currentProcess_ = child;
    if (isPaused_) child->suspend();
  }

  double deadline = ProcessInfo::systemUptime() + effectiveProcessTimeout(timeout);
  bool previousPaused = false;  // before the first poll the runner counts as running
  double pauseStart = 0;
  if (!child->hasExited()) {
    for (;;) {
      bool taskCancelled;
      std::optional<RunError> stopReason;
      bool paused;
      {
        std::lock_guard lock(processStateLock_);
        taskCancelled = CancellationToken::isCancelled(taskCancellation_);
        stopReason = stopReasonLocked();
        paused = isPaused_;
      }
      // Tested before stopReason, so when both apply the caller gets CancellationError and not a
      // RunError.
      if (taskCancelled) {
        child->stop();
        throw CancellationError();
      }
      if (stopReason) {
        child->stop();
        throw *stopReason;
      }
      const double now = ProcessInfo::systemUptime();
      if (paused) {
        if (!previousPaused) pauseStart = now;
      } else {
        // Time spent paused is given back. With a deadline of 1600, a pause noticed at 1200 and
        // its end noticed at 1500, the deadline becomes 1900. While paused, the deadline isn't
        // tested at all.
        if (previousPaused) deadline += now - pauseStart;
        if (now >= deadline) {
          child->stop();
          // Status 124 differs from the 6 that runWhisper retries on, so a timeout is not run
          // again.
          throw RunError::processFailed(fileNameOf(executable) + QStringLiteral(" (timeout)"), 124);
        }
      }
      previousPaused = paused;
      // Serves as both the sleep between polls and the exit test; a pause or cancel request is
      // noticed at the next poll.
      if (child->waitForExit(ChildProcess::kPollIntervalMs)) break;
    }
  }

  {
    std::lock_guard lock(processStateLock_);
    if (currentProcess_ == child) currentProcess_.reset();
  }
  // Cancelled, or out of budget, while the child finished: still a stop.
  throwIfStopped();

  const int status = child->exitStatus();
  if (status != 0) {
    // The recursion ends because each retry has at least two arguments fewer. With a single
    // "--dtw" pair, a second status 6 finds nothing to remove and is thrown below.
    if (status == 6 && dtwRecoveryEnabled()) {
      if (const auto reduced = withoutDTW(arguments)) {
        // Run by hand so that the failed attempt's file and process are gone before the next
        // attempt starts. That attempt computes a fresh deadline, and its stderr lines go to the
        // same handler.
        cleanup.run();
        note("VORL: DTW abort recovered in process wrapper\n");
        return runProcess(executable, *reduced, timeout, onStderrLine);
      }
    }
    throw RunError::processFailed(fileNameOf(executable), status);
  }

  QByteArray output;
  QFile file(outputPath);
  if (file.open(QIODevice::ReadOnly)) output = file.readAll();
  return output;
}

QByteArray WhisperRunner::runWhisper(const QStringList& arguments, bool allowDTWRecovery,
                                     std::optional<double> timeout, LineHandler onStderrLine) {
  try {
    return runProcess(config_.whisperCLI, arguments, timeout, onStderrLine);
  } catch (const RunError& error) {
    // Other kinds of RunError, such as a cancellation, pass through unchanged.
    if (error.which() != RunError::Case::processFailed) throw;
    if (error.status() == 6 && allowDTWRecovery && !isCancelled_) {
      if (const auto reduced = withoutDTW(arguments)) {
        note("VORL: DTW aborted; retrying with standard token timestamps\n");
        // An exception from this second run leaves from inside the handler, so it isn't caught
        // here again.
        return runProcess(config_.whisperCLI, *reduced, timeout, onStderrLine);
      }
    }
    throw RunError::processFailed(fileNameOf(config_.whisperCLI), error.status());
  }
}

}  // namespace vorlane
