// Input far beyond the ordinary, in the whole program: a recogniser that
// prints progress lines by the hundred thousand, and a subtitle file whose
// one cue is a megabyte long. The window keeps answering the user.

#include "support/program/program_under_test.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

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
  ASSERT_TRUE(program.clickButton("音频 / 视频"));
  ASSERT_TRUE(program.answerFileDialog(media));
  if (program.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program.clickButton("知道了"));
  ASSERT_TRUE(program.clickButton("生成字幕"));
  ASSERT_TRUE(program.waitFor(button("暂停"), 60s)) << program.notFound("the processing screen").message();
  ASSERT_TRUE(program.waitUntil([&] { return QFileInfo::exists(flooded); }, 120s)) << "the recogniser never flooded";

  // Posted one by one, the lines kept the window from answering for minutes.
  ASSERT_TRUE(program.clickButton("暂停", 20s)) << program.notFound("the pause button").message();
  EXPECT_TRUE(program.waitFor(button("继续"), 20s)) << program.notFound("the paused run").message();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
