#pragma once

// A SenseVoice runtime folder for tests: the fake recogniser installed as
// sensevoice/bin/sherpa-onnx-offline, an empty model and token table, a library
// folder, and a private temporary folder that the runner's files go to
// (TMPDIR points there while the runtime lives), so a test can tell that
// nothing was left behind.

#include "engines/sense_voice_runner.h"
#include "support/coded_wav.h"
#include "support/fake_recognizer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace vorlane::test {

class FakeSenseVoiceRuntime {
 public:
  FakeSenseVoiceRuntime();
  ~FakeSenseVoiceRuntime();
  FakeSenseVoiceRuntime(const FakeSenseVoiceRuntime&) = delete;
  FakeSenseVoiceRuntime& operator=(const FakeSenseVoiceRuntime&) = delete;

  bool ok() const { return ok_; }
  QString path(const QString& relative) const { return folder_.filePath(relative); }
  QString modelPath() const { return path(QStringLiteral("runtime/models/sensevoice-small-int8.onnx")); }
  QString tokensPath() const { return path(QStringLiteral("runtime/models/sensevoice-small-tokens.txt")); }
  QString libraryPath() const { return path(QStringLiteral("runtime/sensevoice/lib")); }
  QString cliPath() const { return path(QStringLiteral("runtime/sensevoice/bin/sherpa-onnx-offline")); }
  // The folder QDir::tempPath() gives while the runtime lives.
  QString temporaryFolder() const { return path(QStringLiteral("tmp")); }

  SenseVoiceRunner::Config config(int threads = 4) const;
  bool setScenario(const QJsonObject& scenario) const;

  QList<FakeRun> runs() const { return readFakeRuns(modelPath()); }
  QList<FakeRun> waitForRuns(int count) const { return waitForFakeRuns(modelPath(), count); }
  // One object per input file the fake read: "file", "samples", "firstSample", "language", "itn".
  QList<QJsonObject> inputs() const;
  // What is left in the temporary folder.
  QStringList leftovers() const;

 private:
  QTemporaryDir folder_;
  QByteArray previousTmpdir_;
  bool hadTmpdir_ = false;
  bool ok_ = false;
};

// Waits until the process is gone (reaped) or the time runs out.
bool waitUntilGone(qint64 pid, int timeoutMs = 5000);

}  // namespace vorlane::test
