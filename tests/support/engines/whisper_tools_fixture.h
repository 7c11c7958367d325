#pragma once

// A test's own whisper tools: the fake recogniser and voice-activity tool installed in
// a private folder, their models beside them (each with its scenario and run log), and
// the system temporary folder pointed into the same folder, so that chunk folders and
// output files a decode leaves behind can be counted.

#include "engines/whisper_runner.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"
#include "support/scoped_environment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Readable texts in failure messages (QString is in the global namespace).
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vorlane::test {

// Sets an environment variable for its lifetime (each test runs in its own process).
using ScopedVariable = ScopedEnvironment;

// What a call ended with: its error's kind and text, or success.
struct RunOutcome {
  bool ok = false;
  std::string error;  // RunError case ("badOutput", ...), "task", or another error's case name
  QString text;       // RunError text
  int status = 0;
  QString message;
};

// Collects progress reports from any thread.
class ProgressLog {
 public:
  std::function<void(double)> callback();
  std::vector<double> values() const;

 private:
  mutable std::mutex mutex_;
  std::vector<double> values_;
};

class WhisperToolsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A runner over the test's tools, 2 threads (so the argument lists are fixed).
  std::shared_ptr<WhisperRunner> makeRunner(const std::function<void(WhisperRunner::Config&)>& adjust = {}) const;

  void whisperScenario(const QJsonObject& keys, const QString& model = {}) const;
  void vadScenario(const QJsonObject& keys) const;
  QList<FakeRun> whisperRuns(const QString& model = {}) const;
  QList<FakeRun> vadRuns() const;

  // Folders and files a decode or a run left in the temporary folder.
  QStringList leftovers() const;

  QString path(const QString& name) const { return dir_.filePath(name); }

  template <typename F>
  static RunOutcome capture(F&& f);

  QTemporaryDir dir_;
  QString tmp_, cli_, vad_, model_, vadModel_;
  std::unique_ptr<ScopedVariable> tmpVariable_;
};

template <typename F>
RunOutcome WhisperToolsTest::capture(F&& f) {
  RunOutcome o;
  try {
    f();
    o.ok = true;
  } catch (const WhisperRunner::RunError& e) {
    o.error = e.caseName();
    o.text = e.text();
    o.status = e.status();
    o.message = e.message();
  } catch (const CancellationError&) {
    o.error = "task";
  } catch (const Error& e) {
    o.error = e.caseName();
    o.message = e.message();
  }
  return o;
}

}  // namespace vorlane::test
