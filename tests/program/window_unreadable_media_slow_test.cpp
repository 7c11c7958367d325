// Media that cannot be read, driven through the window: a damaged video
// chosen on the import screen, and a source damaged after recognition that a
// burned-in export must read again. The window names the file and says, in
// Chinese, why it cannot be read and what to do; the decoder's English text
// never shows, and the task goes on.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AccessibleTree;
using test::ProgramUnderTest;

const QList<test::CodedWord> kSpeech = {{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};
const QString kDamaged = QStringLiteral("文件已损坏，或不是可以识别的音视频格式。请换用完好的文件，或先用转换工具转成 MP4 后再试");

// Bytes that no demuxer reads as media, under a video's name.
bool writeGarbage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(QByteArray(64 * 1024, 'Z')) == 64 * 1024 && file.flush();
}

// Latin letters left once the file's name and the format named in the advice
// are taken out: English that reached the window.
QString englishIn(QString message, const QString& fileName) {
  message.remove(QStringLiteral("“") + fileName + QStringLiteral("”"));
  message.remove(QStringLiteral("MP4"));
  QString letters;
  for (const QChar c : message)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) letters += c;
  return letters;
}

class WindowUnreadableMedia : public ::testing::Test {
 protected:
  ProgramUnderTest program_{{kSpeech, {}}};
};

TEST_F(WindowUnreadableMedia, ADamagedVideoSaysWhyInChineseAndAnotherFileStillRecognises) {
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  const QString broken = program_.files("broken.mp4");
  ASSERT_TRUE(writeGarbage(broken));
  ASSERT_TRUE(program_.clickButton("音频 / 视频"));
  ASSERT_TRUE(program_.answerFileDialog(broken));
  if (program_.waitFor(ProgramUnderTest::button("知道了"), 5s)) ASSERT_TRUE(program_.clickButton("知道了"));
  ASSERT_TRUE(program_.clickButton("生成字幕"));

  const QString message = program_.errorAlertMessage(QStringLiteral("无法打开媒体文件"));
  EXPECT_EQ(message, QStringLiteral("无法打开媒体文件“broken.mp4”：") + kDamaged) << program_.dump().toStdString();
  EXPECT_EQ(englishIn(message, "broken.mp4"), QString()) << message.toStdString();
  ASSERT_TRUE(program_.clickButton("关闭"));

  // The task is still there: a sound file in the same slot recognises.
  ASSERT_TRUE(program_.recognise(program_.makeCodedMedia("talk", 3.0, true)));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowUnreadableMedia, ABurnedInVideoOfASourceDamagedSinceSaysWhyInChinese) {
  ASSERT_TRUE(program_.startOnAFinishedTask(3.0));
  const QString source = program_.files("talk.mkv");
  ASSERT_TRUE(QFileInfo::exists(source));
  ASSERT_TRUE(writeGarbage(source));

  ASSERT_TRUE(program_.chooseExportFormat("带字幕视频（MP4 / MOV / M4V）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.clickButton("MP4（推荐）"));
  AccessibleTree::Query dialog;
  dialog.role = test::AccessibleRole::dialog;
  dialog.nameContains = "导出带字幕视频";
  ASSERT_TRUE(program_.waitFor(dialog)) << program_.notFound("the video save dialog").message();
  program_.input().key("Return");

  const QString message = program_.errorAlertMessage(QStringLiteral("视频导出失败"));
  EXPECT_EQ(message, QStringLiteral("视频导出失败：无法读取源视频“talk.mkv”：") + kDamaged)
      << program_.dump().toStdString();
  EXPECT_EQ(englishIn(message, "talk.mkv"), QString()) << message.toStdString();
  ASSERT_TRUE(program_.clickButton("关闭"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 30s));
  // Nothing half-written is left where the video was to go.
  const QStringList left =
      QDir(program_.files()).entryList({"*_带字幕.*", ".vorl-export-*"}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
