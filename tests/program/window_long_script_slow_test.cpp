// A script that is one long line without punctuation (an unpunctuated
// transcript exported by another tool, lyrics, a copy out of a PDF) with a
// short recording: its lines come in reasonable time, 取消 during its
// preparation stops the work, and quitting then ends the program cleanly.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::button;
using test::ProgramUnderTest;

// Characters of spoken Mandarin without a mark, cycled to the length asked.
QByteArray unpunctuatedScript(int characters) {
  static const QString speech = QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手自动驾驶汽车"
      "还有实时翻译其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法我们需要面对现实技术进步的同时"
      "隐私保护的问题也越来越突出接下来我会用三个例子说明这个问题希望大家看完之后能有自己的判断");
  QString out;
  out.reserve(characters);
  for (int i = 0; i < characters; ++i) out += speech.at(i % speech.size());
  return out.toUtf8();
}

// The processor time the program has used so far, in seconds.
double processorSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  // utime and stime, fields 14 and 15 of the line (11 and 12 after the name).
  if (fields.size() < 13) return -1;
  return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class WindowLongScript : public ::testing::Test {
 protected:
  // Imports a recording of 4 s and a script of `characters` characters
  // without punctuation and starts the run; the recognisers of the whisper
  // pass hang when `holdWhisper`, so the run stays in its work until stopped.
  ::testing::AssertionResult startRun(int characters, bool holdWhisper) {
    if (holdWhisper) holdWhisperRecognisers();
    QFile script(program_.files(QStringLiteral("transcript.txt")));
    if (!script.open(QIODevice::WriteOnly) || script.write(unpunctuatedScript(characters)) < 0)
      return ::testing::AssertionFailure() << "the script was not written";
    script.close();
    if (auto started = program_.start(); !started) return started;
    if (auto signedIn = program_.signIn(); !signedIn) return signedIn;
    const QString media = program_.makeCodedMedia(QStringLiteral("talk"), 4.0, false);
    if (media.isEmpty()) return ::testing::AssertionFailure() << "no media";
    if (auto clicked = program_.clickButton("音频 / 视频"); !clicked) return clicked;
    if (auto answered = program_.answerFileDialog(media); !answered) return answered;
    if (program_.waitFor(button("知道了"), 5s)) {
      if (auto clicked = program_.clickButton("知道了"); !clicked) return clicked;
    }
    if (auto clicked = program_.clickButton("逐字稿"); !clicked) return clicked;
    if (auto answered = program_.answerFileDialog(script.fileName()); !answered) return answered;
    if (auto clicked = program_.clickButton("生成字幕"); !clicked) return clicked;
    if (!program_.waitFor(button("暂停"), 60s)) return program_.notFound("the processing screen");
    return ::testing::AssertionSuccess();
  }

  // A scripted run asks SenseVoice first and cuts the script to align its
  // words; the whisper pass comes after that, and only then.
  ::testing::AssertionResult waitForThePreparation() {
    const auto senseVoiceRan = [&] {
      QDirIterator it(program_.home(), {"*.inputs"}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile inputs(it.next());
        if (inputs.open(QIODevice::ReadOnly) && !inputs.readAll().trimmed().isEmpty()) return true;
      }
      return false;
    };
    if (!program_.waitUntil(senseVoiceRan, 120s)) return ::testing::AssertionFailure() << "SenseVoice never ran";
    return ::testing::AssertionSuccess();
  }

  void holdWhisperRecognisers() {
    for (QDirIterator it(program_.home(), {"ggml-*.scenario"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
      QFile file(it.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
      file.close();
      scenario.insert("hang", true);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(QJsonDocument(scenario).toJson());
    }
  }

  ProgramUnderTest program_;
};

TEST_F(WindowLongScript, AHundredThousandCharactersWithoutPunctuationGiveTheirLines) {
  ASSERT_TRUE(startRun(100000, false));
  // The result, or a message that says what went wrong: never a window that
  // works for minutes.
  const auto result = program_.waitFor(button("导出"), 180s);
  if (!result) {
    const auto alert = program_.find(test::named("出错了", test::AccessibleRole::alert));
    ASSERT_TRUE(alert) << program_.notFound("the result screen or a message").message();
    EXPECT_FALSE(program_.tree().description(*alert).isEmpty());
  }
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  if (result) {
    const QJsonArray items = program_.savedTask()["items"].toArray();
    EXPECT_FALSE(items.isEmpty());
  }
}

TEST_F(WindowLongScript, CancellingTheScriptsPreparationStopsItsWork) {
  // Long enough that its preparation is still running when 取消 comes.
  ASSERT_TRUE(startRun(400000, true));
  ASSERT_TRUE(waitForThePreparation());
  // The preparation works: the program uses processor time.
  const qint64 pid = program_.processId();
  const double start = processorSeconds(pid);
  EXPECT_TRUE(program_.waitUntil([&] { return processorSeconds(pid) - start > 0.5; }, 60s)) << "no work to cancel";
  ASSERT_TRUE(program_.clickButton("取消"));
  ASSERT_TRUE(program_.waitFor(button("生成字幕"), 30s)) << program_.notFound("the import screen").message();
  // The work has stopped: the program, left alone, uses next to no processor time.
  QThread::sleep(2);
  const double before = processorSeconds(pid);
  QThread::sleep(3);
  const double used = processorSeconds(pid) - before;
  EXPECT_GE(before, 0);
  EXPECT_LT(used, 1.0) << "the program kept working after the cancel: " << used << " s in 3 s";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowLongScript, QuittingWhileTheScriptIsPreparedEndsTheProgramCleanly) {
  ASSERT_TRUE(startRun(400000, true));
  ASSERT_TRUE(waitForThePreparation());
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.clickButton("放弃并关闭")) << program_.notFound("the question").message();
  const int code = program_.waitForEnd(30s);
  const QByteArray errors = program_.errors();
  EXPECT_EQ(code, 0) << errors.toStdString();
  EXPECT_FALSE(errors.contains("work still running at quit")) << errors.toStdString();
  EXPECT_TRUE(program_.savedTask()["items"].toArray().isEmpty());
}

}  // namespace
}  // namespace vorlane
