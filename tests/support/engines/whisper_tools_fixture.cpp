/*
 * SetUp installs both fake tools and their empty models in one private folder and points TMPDIR at
 * its `tmp` subfolder. Tests then write scenarios, build runners with makeRunner and read back the
 * run logs, each found by the model's path. ProgressLog gathers fractions under a mutex, so
 * reports may come from other threads while a test reads.
 */
#include "support/engines/whisper_tools_fixture.h"

#include <QDir>
#include <QFile>

namespace vorlane::test {

std::function<void(double)> ProgressLog::callback() {
  // The callback keeps a pointer to this log, so the log must outlive whatever holds the callback.
  return [this](double fraction) {
    std::lock_guard lock(mutex_);
    values_.push_back(fraction);
  };
}

std::vector<double> ProgressLog::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void WhisperToolsTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  tmp_ = dir_.filePath(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(tmp_));
  // The folder exists by now, so temporary files can go there as soon as the variable is set.
  tmpVariable_ = std::make_unique<ScopedVariable>("TMPDIR", QFile::encodeName(tmp_));
  cli_ = installFakeTool(dir_.filePath(QStringLiteral("bin")), QStringLiteral("whisper-cli"));
  vad_ = installFakeTool(dir_.filePath(QStringLiteral("bin")), QStringLiteral("whisper-vad-speech-segments"));
  ASSERT_FALSE(cli_.isEmpty());
  ASSERT_FALSE(vad_.isEmpty());
  model_ = dir_.filePath(QStringLiteral("models/ggml-small-q5_1.bin"));
  vadModel_ = dir_.filePath(QStringLiteral("models/ggml-silero-v5.1.2.bin"));
  ASSERT_TRUE(createModelFile(model_));
  ASSERT_TRUE(createModelFile(vadModel_));
}

// Ends the override before dir_, which holds the folder it names, is destroyed with the fixture.
void WhisperToolsTest::TearDown() { tmpVariable_.reset(); }

std::shared_ptr<WhisperRunner> WhisperToolsTest::makeRunner(
    const std::function<void(WhisperRunner::Config&)>& adjust) const {
  WhisperRunner::Config config(cli_, vad_, model_, vadModel_);
  config.threads = 2;
  // Runs last, so a test can override the thread count as well.
  if (adjust) adjust(config);
  return std::make_shared<WhisperRunner>(config);
}

void WhisperToolsTest::whisperScenario(const QJsonObject& keys, const QString& model) const {
  ASSERT_TRUE(writeScenario(model.isEmpty() ? model_ : model, keys));
}

void WhisperToolsTest::vadScenario(const QJsonObject& keys) const { ASSERT_TRUE(writeScenario(vadModel_, keys)); }

QList<FakeRun> WhisperToolsTest::whisperRuns(const QString& model) const {
  return readFakeRuns(model.isEmpty() ? model_ : model);
}

QList<FakeRun> WhisperToolsTest::vadRuns() const { return readFakeRuns(vadModel_); }

QStringList WhisperToolsTest::leftovers() const {
  return QDir(tmp_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace vorlane::test
