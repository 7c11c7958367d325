#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QProcess;

namespace vorlane {

// A child process could not be prepared or started. Cases: "outputFile" (the
// standard-output file cannot be created or opened; nothing was started) and "launch"
// (the program cannot be started). The message is the system's reason.
class ChildProcessError : public Error {
 public:
  ChildProcessError(std::string caseName, QString reason)
      : Error("ChildProcess.Error", std::move(caseName), std::move(reason)) {}
};

// One external program run to completion, driven synchronously from the thread that
// starts it (a worker thread; no Qt event loop is needed or used).
//
// - Standard output goes to a private file (openStandardOutput) or is discarded.
// - Standard error is drained by a reader thread of its own, so a chatty child never
//   blocks; it is split into lines at line feeds (bytes of a line that arrive in
//   several reads are joined first, so a character split between reads stays whole)
//   and each complete line is handed to the line handler on that reader thread. A
//   line is kept up to kMaxStderrLineBytes (cut at a character's end; the rest is
//   dropped), so a child that never ends its line cannot fill the memory; the lines
//   and the cut ones are counted, and the counts go to the log when the child ends.
// - Standard input is the null device; the child leads a process group of its own, so
//   suspend, resume and stop reach anything it starts.
// - suspend(), resume(), terminate() and kill() may be called from any thread. They
//   signal the child only while it is known to be running: the exit is observed
//   without reaping, under the same lock, before the child is reaped, so a signal can
//   never reach a reaped (and possibly reused) process id.
// - A child that ends is always reaped; the destructor stops and reaps one still
//   running.
// - exitStatus() is the exit code, or the number of the signal that killed the child
//   (an abort gives 6).
class ChildProcess {
 public:
  using LineHandler = std::function<void(const QString& line)>;

  struct Options {
    QString program;
    QStringList arguments;
    // None: the application's own environment.
    std::optional<QProcessEnvironment> environment;
    // Called on the reader thread, once per complete line, in order, without the line
    // feed (a carriage return before it stays). A last piece without a line feed is
    // not delivered.
    LineHandler onStderrLine;
    // Keep every standard-error byte for standardError().
    bool collectStderr = false;
  };

  static constexpr int kPollIntervalMs = 50;
  // Far longer than any line the recognisers print (progress, model information
  // and error messages are under a kilobyte).
  static constexpr qsizetype kMaxStderrLineBytes = 16 * 1024;
  static constexpr int kDefaultStopGraceMs = 2000;

  explicit ChildProcess(Options options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Creates (or truncates) the file that becomes the child's standard output, readable
  // by the user alone. Throws ChildProcessError("outputFile"). Call before start().
  void openStandardOutput(const QString& path);

  // Starts the child. Throws ChildProcessError("launch"); the child is then not running.
  void start();

  // Any thread.
  qint64 pid() const;
  bool isRunning() const;
  // Each returns whether the signal was sent (false once the child has ended).
  bool suspend();
  bool resume();
  bool terminate();
  bool kill();

  // The starting thread only. True once the child has ended (it is then reaped and its
  // standard error drained); never waits.
  bool hasExited();
  // Waits up to timeoutMs (negative: without limit) for the end; true when it ended.
  bool waitForExit(int timeoutMs);
  // Ends the child: resumes it (a stopped child cannot act on a termination request),
  // requests termination, waits up to graceMs, then kills it; always reaps it.
  void stop(int graceMs = kDefaultStopGraceMs);

  // Every child that is running in this process, whichever thread drives it: resumed,
  // asked to terminate, and killed when still running after graceMs; for a process that
  // is about to end, whose children would otherwise run on. Their own threads still
  // reap them. Returns how many were running.
  static int stopAllRunning(int graceMs = kDefaultStopGraceMs);

  // After the end.
  int exitStatus() const;
  bool killedBySignal() const;
  QByteArray standardError() const;
  // The complete standard-error lines read, and those of them cut at
  // kMaxStderrLineBytes. Final once the child has ended.
  qint64 stderrLineCount() const { return stderrLines_.load(); }
  qint64 cutStderrLineCount() const { return cutStderrLines_.load(); }

 private:
  enum class State { NotStarted, Running, Exited };

  bool sendSignal(int signal);
  bool observeExit(int waitMs);
  void reap();
  void readStderr();
  void deliverLines(const char* data, size_t size);
  void closeFd(int& fd);

  Options options_;
  std::unique_ptr<QProcess> process_;
  int outputFd_ = -1;
  int stderrRead_ = -1;
  int stderrWrite_ = -1;
  int pidFd_ = -1;

  mutable std::mutex mutex_;  // guards state_, pid_ and the exit fields
  State state_ = State::NotStarted;
  qint64 pid_ = 0;
  int exitStatus_ = -1;
  bool killedBySignal_ = false;
  bool reaped_ = false;

  std::thread reader_;
  std::atomic<bool> readerShouldStop_{false};
  QByteArray lineBuffer_;                 // reader thread only
  qint64 lineLength_ = 0;                 // reader thread only: the bytes of that line so far
  std::atomic<qint64> stderrLines_{0};
  std::atomic<qint64> cutStderrLines_{0};
  mutable std::mutex stderrMutex_;        // guards collected_
  QByteArray collected_;
};

}  // namespace vorlane
