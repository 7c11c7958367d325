/*
 * Builds a throwaway runtime tree and redirects TMPDIR into it for the object's lifetime.
 * Scenario, run log and input log are files named after the model path, which is how a test and
 * the fake exchange data. The constructor does not throw on a failed step, so check ok() first.
 */
#include "support/engines/sense_voice_runtime.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <chrono>

namespace vorlane::test {

FakeSenseVoiceRuntime::FakeSenseVoiceRuntime() {
  hadTmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
  previousTmpdir_ = qgetenv("TMPDIR");
  // The chain stops at the first step that fails; installFakeTool reports failure as an empty
  // path.
  ok_ = folder_.isValid() && QDir().mkpath(temporaryFolder()) && QDir().mkpath(libraryPath()) &&
        createModelFile(modelPath()) && createModelFile(tokensPath()) &&
        !installFakeTool(path(QStringLiteral("runtime/sensevoice/bin")), QStringLiteral("sherpa-onnx-offline"))
             .isEmpty();
  qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
}

FakeSenseVoiceRuntime::~FakeSenseVoiceRuntime() {
  // An unset variable has to be removed again, as restoring an empty value would leave it defined.
  if (hadTmpdir_) {
    qputenv("TMPDIR", previousTmpdir_);
  } else {
    qunsetenv("TMPDIR");
  }
}

SenseVoiceRunner::Config FakeSenseVoiceRuntime::config(int threads) const {
  return SenseVoiceRunner::Config(cliPath(), modelPath(), tokensPath(), libraryPath(), threads);
}

bool FakeSenseVoiceRuntime::setScenario(const QJsonObject& scenario) const {
  return writeScenario(modelPath(), scenario);
}

QList<QJsonObject> FakeSenseVoiceRuntime::inputs() const {
  QList<QJsonObject> out;
  QFile file(modelPath() + QStringLiteral(".inputs"));
  if (!file.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) out.append(QJsonDocument::fromJson(line).object());
  }
  return out;
}

QStringList FakeSenseVoiceRuntime::leftovers() const {
  return QDir(temporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool waitUntilGone(qint64 pid, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // An exited child that nobody has reaped still has a state ('Z'), so the wait goes on until it
  // is reaped.
  while (processState(pid) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QThread::msleep(10);
  }
  return true;
}

}  // namespace vorlane::test
