#include "platform/process/child_process.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <vector>

namespace vorlane {
namespace {

using Clock = std::chrono::steady_clock;

Q_LOGGING_CATEGORY(lcChildProcess, "vorlane.process", QtInfoMsg)

// More lines than a recogniser prints for an hour of speech.
constexpr qint64 kManyStderrLines = 100000;

// Moves a descriptor above the standard three so that the child's dup2 onto 1 and 2
// can never overwrite one of ours.
int aboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The length of the bytes without a UTF-8 sequence that the end cuts short.
qsizetype utf8CharacterEnd(const QByteArray& bytes) {
  qsizetype end = bytes.size();
  qsizetype lead = end;
  // At most three continuation bytes follow a lead byte.
  while (lead > 0 && end - lead < 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return end;
  const auto first = uchar(bytes[lead - 1]);
  const qsizetype length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  return end - (lead - 1) < length ? lead - 1 : end;
}

int openPidFd(qint64 pid) {
#ifdef SYS_pidfd_open
  return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
  (void)pid;
  return -1;
#endif
}

// The children started and not yet destroyed, for stopAllRunning().
struct RunningChildren {
  std::mutex mutex;
  std::set<ChildProcess*> children;
};

RunningChildren& runningChildren() {
  static RunningChildren* registry = new RunningChildren;  // never destroyed: children may outlive statics
  return *registry;
}

}  // namespace

ChildProcess::ChildProcess(Options options) : options_(std::move(options)) {}

ChildProcess::~ChildProcess() {
  {
    RunningChildren& registry = runningChildren();
    std::lock_guard lock(registry.mutex);
    registry.children.erase(this);
  }
  bool running;
  {
    std::lock_guard lock(mutex_);
    running = state_ == State::Running;
  }
  if (running) {
    stop();
  } else {
    reap();
  }
  closeFd(outputFd_);
  closeFd(stderrWrite_);
  closeFd(stderrRead_);
  closeFd(pidFd_);
}

void ChildProcess::openStandardOutput(const QString& path) {
  closeFd(outputFd_);
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw ChildProcessError("outputFile", path + QStringLiteral(": ") + systemReason());
  outputFd_ = aboveStandardDescriptors(fd);
  if (outputFd_ < 0) throw ChildProcessError("outputFile", path + QStringLiteral(": ") + systemReason());
}

void ChildProcess::start() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::NotStarted) throw ChildProcessError("launch", QStringLiteral("already started"));
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw ChildProcessError("launch", systemReason());
  stderrRead_ = aboveStandardDescriptors(fds[0]);
  stderrWrite_ = aboveStandardDescriptors(fds[1]);
  if (stderrRead_ < 0 || stderrWrite_ < 0) throw ChildProcessError("launch", systemReason());

  process_ = std::make_unique<QProcess>();
  process_->setProgram(options_.program);
  process_->setArguments(options_.arguments);
  if (options_.environment) process_->setProcessEnvironment(*options_.environment);
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  const int out = outputFd_;
  const int err = stderrWrite_;
  // Runs in the child between fork and exec: async-signal-safe calls only.
  process_->setChildProcessModifier([out, err] {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setpgid(0, 0);
    if (out >= 0) ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
  });
  process_->start();
  if (!process_->waitForStarted(-1)) {
    const QString reason = process_->errorString();
    process_.reset();
    closeFd(stderrWrite_);
    closeFd(stderrRead_);
    closeFd(outputFd_);
    throw ChildProcessError("launch", options_.program + QStringLiteral(": ") + reason);
  }
  const qint64 pid = process_->processId();
  // Nobody reaps the child before we do, so the id still names it here.
  pidFd_ = openPidFd(pid);
  {
    std::lock_guard lock(mutex_);
    pid_ = pid;
    state_ = State::Running;
  }
  // The child holds its own copies now.
  closeFd(stderrWrite_);
  closeFd(outputFd_);
  reader_ = std::thread([this] { readStderr(); });
  RunningChildren& registry = runningChildren();
  std::lock_guard lock(registry.mutex);
  registry.children.insert(this);
}

int ChildProcess::stopAllRunning(int graceMs) {
  RunningChildren& registry = runningChildren();
  // Held throughout, so no child is destroyed under us; a destructor elsewhere waits
  // at most the grace period.
  std::lock_guard lock(registry.mutex);
  std::vector<ChildProcess*> signalled;
  for (ChildProcess* child : registry.children) {
    if (!child->resume()) continue;  // already ended
    child->terminate();
    signalled.push_back(child);
  }
  const int running = int(signalled.size());
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(graceMs, 0));
  for (;;) {
    // observeExit(0) neither waits nor reaps: the owning thread reaps.
    std::erase_if(signalled, [](ChildProcess* child) { return child->observeExit(0); });
    if (signalled.empty() || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (ChildProcess* child : signalled) child->kill();
  return running;
}

qint64 ChildProcess::pid() const {
  std::lock_guard lock(mutex_);
  return pid_;
}

bool ChildProcess::isRunning() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Running;
}

bool ChildProcess::suspend() { return sendSignal(SIGSTOP); }
bool ChildProcess::resume() { return sendSignal(SIGCONT); }
bool ChildProcess::terminate() { return sendSignal(SIGTERM); }
bool ChildProcess::kill() { return sendSignal(SIGKILL); }

bool ChildProcess::sendSignal(int signal) {
  std::lock_guard lock(mutex_);
  if (state_ != State::Running) return false;
  // The child leads its own group; fall back to the child alone should the group be gone.
  if (::kill(-pid_t(pid_), signal) != 0) ::kill(pid_t(pid_), signal);
  return true;
}

bool ChildProcess::observeExit(int waitMs) {
  if (waitMs > 0) {
    if (pidFd_ >= 0) {
      pollfd p{pidFd_, POLLIN, 0};
      ::poll(&p, 1, waitMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, 10)));
    }
  }
  std::lock_guard lock(mutex_);
  if (state_ != State::Running) return state_ == State::Exited;
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  // WNOWAIT: learn of the end without reaping, so the id stays ours until state_ says
  // the child is gone.
  const int r = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  if (r == 0 && info.si_pid == pid_t(pid_)) {
    state_ = State::Exited;
    killedBySignal_ = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    exitStatus_ = info.si_status;
    return true;
  }
  if (r != 0 && errno == ECHILD) {
    // Not ours to wait for any more; treat it as gone with an unknown status.
    state_ = State::Exited;
    exitStatus_ = -1;
    return true;
  }
  return false;
}

void ChildProcess::reap() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Exited || reaped_) return;
    reaped_ = true;
  }
  if (process_) {
    process_->waitForFinished(-1);
    process_.reset();
  }
  closeFd(pidFd_);
  readerShouldStop_ = true;
  if (reader_.joinable()) reader_.join();
  closeFd(stderrRead_);
  // A flood of lines (or of one line) is one entry of the log, not thousands.
  const qint64 lines = stderrLines_.load(), cut = cutStderrLines_.load();
  const QString name = QFileInfo(options_.program).fileName();
  if (cut > 0 || lines > kManyStderrLines)
    qCInfo(lcChildProcess, "%s wrote %lld lines on standard error, %lld of them cut at %lld bytes",
           qUtf8Printable(name), static_cast<long long>(lines), static_cast<long long>(cut),
           static_cast<long long>(kMaxStderrLineBytes));
  else
    qCDebug(lcChildProcess, "%s wrote %lld lines on standard error", qUtf8Printable(name),
            static_cast<long long>(lines));
}

bool ChildProcess::hasExited() {
  if (!observeExit(0)) return false;
  reap();
  return true;
}

bool ChildProcess::waitForExit(int timeoutMs) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::NotStarted) return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    int slice = kPollIntervalMs;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      slice = int(std::clamp<long long>(left, 0, kPollIntervalMs));
    }
    if (observeExit(slice)) {
      reap();
      return true;
    }
    if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
  }
}

void ChildProcess::stop(int graceMs) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::NotStarted) return;
  }
  resume();
  terminate();
  if (!waitForExit(std::max(graceMs, 0))) {
    kill();
    waitForExit(-1);
  }
}

int ChildProcess::exitStatus() const {
  std::lock_guard lock(mutex_);
  return exitStatus_;
}

bool ChildProcess::killedBySignal() const {
  std::lock_guard lock(mutex_);
  return killedBySignal_;
}

QByteArray ChildProcess::standardError() const {
  std::lock_guard lock(stderrMutex_);
  return collected_;
}

void ChildProcess::readStderr() {
  // After the child's end the pipe is drained to its end; a grandchild that keeps the
  // pipe open is not waited for longer than a quiet poll or one second of chatter.
  std::optional<Clock::time_point> stopDeadline;
  char buffer[65536];
  for (;;) {
    if (readerShouldStop_ && !stopDeadline) stopDeadline = Clock::now() + std::chrono::seconds(1);
    if (stopDeadline && Clock::now() >= *stopDeadline) break;
    pollfd p{stderrRead_, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollIntervalMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (stopDeadline) break;
      continue;
    }
    const ssize_t n = ::read(stderrRead_, buffer, sizeof buffer);
    if (n > 0) {
      if (options_.collectStderr) {
        std::lock_guard lock(stderrMutex_);
        collected_.append(buffer, qsizetype(n));
      }
      deliverLines(buffer, size_t(n));
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;  // end of the stream, or an error
  }
}

void ChildProcess::deliverLines(const char* data, size_t size) {
  // Each new byte is looked at once: the kept part of a line holds no line feed.
  const char* const end = data + size;
  for (const char* from = data; from < end;) {
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
    const qsizetype piece = (lf != nullptr ? lf : end) - from;
    if (options_.onStderrLine)
      lineBuffer_.append(from, std::min(piece, std::max<qsizetype>(0, kMaxStderrLineBytes - lineBuffer_.size())));
    lineLength_ += piece;
    if (lf == nullptr) break;
    ++stderrLines_;
    if (lineLength_ > kMaxStderrLineBytes) {
      ++cutStderrLines_;
      lineBuffer_.truncate(utf8CharacterEnd(lineBuffer_));
    }
    if (options_.onStderrLine) {
      try {
        options_.onStderrLine(QString::fromUtf8(lineBuffer_));
      } catch (...) {
        // A failing handler must not take the reader (and the process) down.
      }
    }
    lineBuffer_.resize(0);
    lineLength_ = 0;
    from = lf + 1;
  }
}

void ChildProcess::closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace vorlane
