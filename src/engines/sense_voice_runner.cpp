#include "engines/sense_voice_runner.h"

#include "core/cancellation_token.h"
#include "platform/process/child_process.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QUuid>

namespace vorlane {

namespace {

const QString kLibraryPathVariable = QStringLiteral("LD_LIBRARY_PATH");

// The recogniser finds its own shared libraries (ONNX Runtime among them)
// first; an existing search path follows. An empty previous value is not
// appended, since an empty entry would mean the current directory.
QProcessEnvironment recognizerEnvironment(const QString& libraryDirectory) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString previous = environment.value(kLibraryPathVariable);
  environment.insert(kLibraryPathVariable,
                     previous.isEmpty() ? libraryDirectory : libraryDirectory + QLatin1Char(':') + previous);
  return environment;
}

QString decodeUtf8OrEmpty(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder(bytes);
  return decoder.hasError() ? QString() : text;
}

}  // namespace

SenseVoiceRunner::SenseVoiceRunner(Config config) : config_(std::move(config)) {}

SenseVoiceRunner::~SenseVoiceRunner() = default;

void SenseVoiceRunner::pause() {
  std::vector<std::shared_ptr<ChildProcess>> snapshot;
  {
    std::lock_guard lock(processLock_);
    paused_ = true;
    for (const auto& [key, process] : runningProcesses_) snapshot.push_back(process);
  }
  // ChildProcess signals only a child still running.
  for (const auto& process : snapshot) process->suspend();
}

void SenseVoiceRunner::resume() {
  std::vector<std::shared_ptr<ChildProcess>> snapshot;
  bool wasPaused = false;
  {
    std::lock_guard lock(processLock_);
    wasPaused = paused_;
    paused_ = false;
    for (const auto& [key, process] : runningProcesses_) snapshot.push_back(process);
  }
  if (!wasPaused) return;
  for (const auto& process : snapshot) process->resume();
}

void SenseVoiceRunner::cancel() {
  std::vector<std::shared_ptr<ChildProcess>> snapshot;
  bool wasPaused = false;
  {
    std::lock_guard lock(processLock_);
    cancelled_ = true;
    wasPaused = paused_;
    paused_ = false;
    for (const auto& [key, process] : runningProcesses_) snapshot.push_back(process);
  }
  // Only a request: the invocation waiting on each child notices the flag
  // within one poll, and ends and reaps its child.
  for (const auto& process : snapshot) {
    if (!process->isRunning()) continue;
    if (wasPaused) process->resume();  // a stopped process cannot act on SIGTERM
    process->terminate();
  }
}

bool SenseVoiceRunner::isCancelledFlag() {
  std::lock_guard lock(processLock_);
  return cancelled_;
}

void SenseVoiceRunner::throwIfCancelled(const std::shared_ptr<CancellationToken>& task) {
  CancellationToken::throwIfCancelled(task);
  if (isCancelledFlag()) throw RunError::cancelled();
}

std::vector<SenseVoiceRunner::Payload> SenseVoiceRunner::runRecognizer(const QStringList& wavs,
                                                                      const QString& language, bool useITN,
                                                                      const std::shared_ptr<CancellationToken>& task) {
  throwIfCancelled(task);

  QStringList arguments = {
      QStringLiteral("--sense-voice-model=") + config_.model,
      QStringLiteral("--tokens=") + config_.tokens,
      QStringLiteral("--sense-voice-language=") + language,
      QStringLiteral("--sense-voice-use-itn=") + (useITN ? QStringLiteral("true") : QStringLiteral("false")),
      QStringLiteral("--num-threads=") + QString::number(config_.threads < 2 ? 1 : config_.threads),
      QStringLiteral("--provider=cpu"),
      QStringLiteral("--debug=false"),
      QStringLiteral("--print-args=false"),
  };
  arguments += wavs;

  ChildProcess::Options options;
  options.program = config_.cli;
  options.arguments = arguments;
  options.environment = recognizerEnvironment(config_.runtimeLibraryDirectory);
  options.collectStderr = true;
  const auto process = std::make_shared<ChildProcess>(std::move(options));

  // Standard output goes to a file so a large result can never block the child.
  const QString outputPath = QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("vorl-sensevoice-") +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                           QStringLiteral(".out"));

  // On every way out: the child is ended and reaped, forgotten by the table,
  // and its output file removed.
  struct CleanUp {
    SenseVoiceRunner& runner;
    const std::shared_ptr<ChildProcess>& process;
    const QString& outputPath;
    ~CleanUp() {
      if (process->isRunning()) process->stop();
      {
        std::lock_guard lock(runner.processLock_);
        runner.runningProcesses_.erase(process.get());
      }
      QFile::remove(outputPath);
    }
  } cleanUp{*this, process, outputPath};

  process->openStandardOutput(outputPath);
  {
    std::lock_guard lock(processLock_);
    CancellationToken::throwIfCancelled(task);
    if (cancelled_) throw RunError::cancelled();
    process->start();
    runningProcesses_[process.get()] = process;
    // A pause covers processes launched while it is in force.
    if (paused_) process->suspend();
  }

  // No time-out: the recogniser runs until it ends or the run is cancelled.
  while (!process->waitForExit(ChildProcess::kPollIntervalMs)) {
    const bool taskCancelled = CancellationToken::isCancelled(task);
    if (taskCancelled || isCancelledFlag()) {
      cancel();
      process->stop();
      if (taskCancelled) throw CancellationError();
      throw RunError::cancelled();
    }
  }

  QFile output(outputPath);
  if (!output.open(QIODevice::ReadOnly)) throw FileError("readFailed", outputPath, output.errorString());
  QByteArray combined = output.readAll();
  if (output.error() != QFileDevice::NoError) throw FileError("readFailed", outputPath, output.errorString());
  output.close();

  const QByteArray standardError = process->standardError();
  combined.append('\n');
  combined.append(standardError);

  throwIfCancelled(task);
  if (process->exitStatus() != 0) {
    throw RunError::processFailed(process->exitStatus(), decodeUtf8OrEmpty(standardError));
  }
  return parsePayloads(combined);
}

}  // namespace vorlane
