#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorlane::test {

// The fake recogniser of tests/fixtures/fake_recognizer (its scenario format is described
// in scenario.h there). Install it per test into the test's own temporary folder.
QString fakeRecognizerProgram();

// Links the fake into `folder` (created when missing) under the tool name
// ("whisper-cli", "whisper-vad-speech-segments", "sherpa-onnx-offline"); returns its path,
// or an empty text when it cannot.
QString installFakeTool(const QString& folder, const QString& toolName);

// Creates the model file (empty) when missing and writes the scenario beside it; false
// when a file cannot be written.
bool writeScenario(const QString& modelPath, const QJsonObject& scenario);
bool createModelFile(const QString& modelPath);

// One run of a fake tool, as its log records it.
struct FakeRun {
  QString tool;
  qint64 pid = 0;
  QStringList args;
  QJsonObject env;  // LD_LIBRARY_PATH, DYLD_LIBRARY_PATH (null when unset), VORL_*
};

// The runs logged beside the model (model path + ".log"), in the order they started.
QList<FakeRun> readFakeRuns(const QString& modelPath);
// Waits until at least `count` runs are logged (or the time runs out) and returns them.
QList<FakeRun> waitForFakeRuns(const QString& modelPath, int count, int timeoutMs = 10000);

// The state letter of /proc/PID/stat ('R', 'S', 'T', 'Z', ...), or 0 when there is no
// such process.
char processState(qint64 pid);
// Waits (ten seconds at most) until the process is in that state; returns the last one seen.
char waitForProcessState(qint64 pid, char wanted);
// Waits (ten seconds at most) until the process ignores SIGTERM, as the fake does
// with "ignoreSigterm" before it hangs; false when it never does.
bool waitUntilIgnoresTerminate(qint64 pid);

}  // namespace vorlane::test
