// Input far beyond the ordinary, in the whole program: a recogniser that
// prints progress lines by the hundred thousand, and a subtitle file whose
// one cue is a megabyte long. The window keeps answering the user.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::button;
using test::ProgramUnderTest;

// Merges `keys` into every scenario of the program's recognisers whose file
// name passes `which`.
bool changeScenarios(ProgramUnderTest& program, const std::function<bool(const QString&)>& which,
                     const QJsonObject& keys) {
  int changed = 0;
  for (QDirIterator it(program.home(), {"*.scenario"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    if (!which(QFileInfo(file).fileName())) continue;
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    for (auto key = keys.begin(); key != keys.end(); ++key) scenario.insert(key.key(), key.value());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    file.write(QJsonDocument(scenario).toJson());
    ++changed;
  }
  return changed > 0;
}

TEST(WindowHeavyInput, ARecogniserFloodingProgressLinesLeavesTheWindowAnswering) {
  ProgramUnderTest program;
  // SenseVoice hears another language, so the run goes to whisper, whose
  // recogniser prints 300,000 progress lines (15 MB) and then waits to be
  // stopped: the test looks at the window once the lines are read.
  const QString flooded = program.files(QStringLiteral("flooded"));
  ASSERT_TRUE(changeScenarios(program, [](const QString& name) { return name.startsWith("sensevoice"); },
                              {{"lang", "<|en|>"}}));
  ASSERT_TRUE(changeScenarios(
      program, [](const QString& name) { return name.startsWith("ggml-") && !name.startsWith("ggml-silero"); },
      {{"floodProgress", 300000}, {"floodDone", flooded}, {"hang", true}}));
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const QString media = program.makeCodedMedia("talk", 3.0, false);
  ASSERT_FALSE(media.isEmpty());
  ASSERT_TRUE(program.startRecognising(media));
  ASSERT_TRUE(program.waitFor(button("暂停"), 60s)) << program.notFound("the processing screen").message();
  ASSERT_TRUE(program.waitUntil([&] { return QFileInfo::exists(flooded); }, 120s)) << "the recogniser never flooded";

  // Posted one by one, the lines kept the window from answering for minutes.
  ASSERT_TRUE(program.clickButton("暂停", 20s)) << program.notFound("the pause button").message();
  EXPECT_TRUE(program.waitFor(button("继续"), 20s)) << program.notFound("the paused run").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

// The program's resident memory in megabytes, now ("VmRSS") or at its
// peak so far ("VmHWM"); 0 when unknown.
qint64 megabytes(const ProgramUnderTest& program, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() / 1024;
  return 0;
}

TEST(WindowHeavyInput, AOneMegabyteCueImportsAndShows) {
  ProgramUnderTest program;
  // One cue of a megabyte of Chinese, no line breaks: wrapped, thousands
  // of lines taller than any frame.
  const QString sentence = QStringLiteral("今天我们在这里讨论字幕的长度与画面的关系，");
  // Three bytes a character.
  const QString text = sentence.repeated((1 << 20) / (3 * sentence.size()) + 1);
  const QByteArray srt = "1\n00:00:01,000 --> 00:00:05,000\n" + text.toUtf8() + "\n\n";
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const qint64 before = megabytes(program, "VmRSS");
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(program.openSubtitles(srt));
  // Shown: the preview and the list have drawn it and the window answers.
  ASSERT_TRUE(program.steadyPicture(QRect(QPoint(0, 0), program.grabScreen().size()), 60s)) << "the window kept changing";
  const qint64 peak = megabytes(program, "VmHWM");
  std::cout << "imported and shown in " << clock.elapsed() << " ms, " << before << " MB before, peak " << peak << " MB\n";
  // Pictures of the whole wrapped text took gigabytes; what is seen of it
  // takes what any line does (a sanitized build counts about twice).
  EXPECT_LT(peak - before, 700) << "megabytes more than before the import";
  // For a look at what the window shows.
  QDir().mkpath(test::binaryDir() + "/program_pictures");
  program.grabScreen().save(test::binaryDir() + "/program_pictures/one_megabyte_cue.png");
  ASSERT_TRUE(program.chooseExportFormat(QStringLiteral("SRT（剪映 / 通用）"))) << program.notFound("the export sheet").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
