// Importing a subtitle file into a task whose recognition is running.

#include "core/user_defaults.h"
#include "session/session_async.h"
#include "session_run_support.h"
#include "support/document_fixtures.h"
#include "support/fake_recognizer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

using namespace std::chrono_literals;
using SessionImportRunTest = RunTest;

// The order is what makes this a test: the recogniser must be seen alive before the import, so
// that its end can be put down to the import.
TEST_F(SessionImportRunTest, AnImportStopsTheRunningRecognitionAndTheRunWritesNothingAfterwards) {
  const QString vadModel = QDir(resources_).filePath(QStringLiteral("ggml-silero-v5.1.2.bin"));
  // The long sleep keeps the process busy well past the 10 s wait below, so it cannot pass by
  // finishing on its own.
  ASSERT_TRUE(writeScenario(vadModel, QJsonObject{{"sleep", 30.0}, {"segments", QJsonArray{}}}));
  runVadTool_ = true;
  ProjectSession& session = runSession();
  session.start();
  ASSERT_TRUE(waitUntil([&] { return !readFakeRuns(vadModel).isEmpty(); }));
  const qint64 pid = readFakeRuns(vadModel).front().pid;
  ASSERT_TRUE(waitUntil([&] { return processState(pid) != 0; }));
  ASSERT_EQ(session.stage(), ProjectSession::Stage::processing);

  const QString srt = QDir(resources_).filePath(QStringLiteral("访谈.srt"));
  ASSERT_TRUE(writeFile(srt, QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n你好\n").toUtf8()));
  const int revision = session.reviewRevision();
  const int exports = session.exportSuccessGeneration;
  ASSERT_TRUE(session.importSubtitleFile(srt));
  // State 'Z' is a zombie, a process that has exited but has not been reaped by its parent, so it
  // counts as ended.
  EXPECT_TRUE(waitUntil([&] { return processState(pid) == 0 || processState(pid) == 'Z'; }, 10s))
      << "the recogniser's process ended";
  // Workers are drained first, then the events they posted are run. Without both steps a late
  // write by the stopped run could land after the checks.
  sessionWorkers().waitForDone(20'000);
  settle();

  EXPECT_EQ(session.stage(), ProjectSession::Stage::done);
  EXPECT_FALSE(session.errorMessage()) << session.errorMessage().value_or(QString()).toStdString();
  ASSERT_EQ(session.items().size(), 1u);
  EXPECT_EQ(session.items()[0].text, QStringLiteral("你好"));
  EXPECT_TRUE(session.chineseConfirmed());
  EXPECT_FALSE(session.mediaURL());
  EXPECT_FALSE(session.recognitionCheckpoint);
  EXPECT_FALSE(session.rawRecognitionItems());
  // Exactly one step each: a second would mean that the run also wrote.
  EXPECT_EQ(session.reviewRevision(), revision + 1);
  EXPECT_EQ(session.exportSuccessGeneration, exports + 1);
}

}  // namespace
}  // namespace vorlane::test
