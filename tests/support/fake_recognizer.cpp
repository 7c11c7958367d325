/*
 * Installs a fake command-line tool and talks to it through files beside the model: a `.scenario`
 * file tells it what to do, and a `.log` file holds one JSON object per run. The remaining
 * functions read /proc to follow a process by its pid. Waiting is done by polling up to a time
 * limit.
 */
#include "support/fake_recognizer.h"

#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <chrono>
#include <csignal>

namespace vorlane::test {

QString fakeRecognizerProgram() {
#ifdef VORLANE_FAKE_RECOGNIZER
  // The path is a string literal set when the tests are built; without it installFakeTool gives an
  // empty path.
  return QStringLiteral(VORLANE_FAKE_RECOGNIZER);
#else
  return {};
#endif
}

QString installFakeTool(const QString& folder, const QString& toolName) {
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(toolName);
  // QFile::link does not replace an existing file, so an earlier link has to go first.
  QFile::remove(path);
  if (fakeRecognizerProgram().isEmpty() || !QFile::link(fakeRecognizerProgram(), path)) return {};
  return path;
}

bool createModelFile(const QString& modelPath) {
  QDir().mkpath(QFileInfo(modelPath).absolutePath());
  // An existing model keeps its content; opening it for writing would empty it.
  if (QFileInfo::exists(modelPath)) return true;
  QFile file(modelPath);
  return file.open(QIODevice::WriteOnly);
}

bool writeScenario(const QString& modelPath, const QJsonObject& scenario) {
  if (!createModelFile(modelPath)) return false;
  QFile file(modelPath + QStringLiteral(".scenario"));
  const QByteArray bytes = QJsonDocument(scenario).toJson();
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QList<FakeRun> readFakeRuns(const QString& modelPath) {
  QList<FakeRun> runs;
  QFile file(modelPath + QStringLiteral(".log"));
  if (!file.open(QIODevice::ReadOnly)) return runs;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The newline that ends the last record leaves an empty piece after the split.
    if (line.trimmed().isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    FakeRun run;
    run.tool = o.value(QStringLiteral("tool")).toString();
    run.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
    for (const auto& a : o.value(QStringLiteral("args")).toArray()) run.args.append(a.toString());
    run.env = o.value(QStringLiteral("env")).toObject();
    runs.append(run);
  }
  return runs;
}

QList<FakeRun> waitForFakeRuns(const QString& modelPath, int count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    auto runs = readFakeRuns(modelPath);
    // On timeout this returns the runs found so far, so the caller must check the size.
    if (runs.size() >= count || std::chrono::steady_clock::now() >= deadline) return runs;
    QThread::msleep(10);
  }
}

char processState(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  // "pid (name) S ...": the name may hold spaces and parentheses, so look after the last ')'.
  const qsizetype close = text.lastIndexOf(')');
  // A space separates the bracket from the state letter: in "12 (a) b) S 1" the last ')' is at 8
  // and the 'S' at 10.
  if (close < 0 || close + 2 >= text.size()) return 0;
  return text.at(close + 2);
}

char waitForProcessState(qint64 pid, char wanted) {
  char state = processState(pid);
  // The predicate stores each state it sees, so the last one is returned even when the wanted one
  // did not come.
  waitUntil([&] { return (state = processState(pid)) == wanted; });
  return state;
}

bool waitUntilIgnoresTerminate(qint64 pid) {
  return waitUntil([pid] {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("SigIgn:")) continue;
      bool ok = false;
      const qulonglong ignored = line.mid(7).trimmed().toULongLong(&ok, 16);
      // The mask is hexadecimal, with signal n at bit n-1: SIGTERM is 15, so the bit tested is
      // 0x4000.
      return ok && (ignored & (1ULL << (SIGTERM - 1))) != 0;
    }
    return false;
  });
}

}  // namespace vorlane::test
