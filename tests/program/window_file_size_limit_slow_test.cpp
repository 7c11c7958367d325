// The whole program under a limit on the size of the files it may write
// (RLIMIT_FSIZE, `ulimit -f`): a write past the limit fails like any other
// failed write, shown in the window, and the program goes on.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>


namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AccessibleTree;
using test::ProgramUnderTest;

const QList<test::CodedWord> kSpeech = {{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};

// Started under `ulimit -f 512` (512 blocks of 512 bytes): the window comes,
// a short recording is recognised, and the program ends normally when asked.
TEST(WindowFileSizeLimit, TheProgramStartsAndRecognisesUnderASmallLimit) {
  ProgramUnderTest::Options options;
  options.speech = kSpeech;
  options.fileSizeLimit = 512 * 512;
  ProgramUnderTest program(options);
  ASSERT_TRUE(program.startOnAFinishedTask(3.0)) << program.errors().toStdString();
  EXPECT_TRUE(program.running());
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

// A burned-in video export whose file grows past the limit: the window says
// the export failed, no exported file is left, and the program still works.
TEST(WindowFileSizeLimit, AVideoExportPastTheLimitFailsInTheWindowAndTheProgramLives) {
  ProgramUnderTest program({kSpeech, {}});
  ASSERT_TRUE(program.startOnAFinishedTask(3.0));
  ASSERT_TRUE(program.limitFileSize(32 * 1024));
  ASSERT_TRUE(program.exportVideoUnderItsProposedName());

  AccessibleTree::Query failure;
  failure.role = test::AccessibleRole::alert;
  failure.nameContains = "出错了";
  std::optional<ProgramUnderTest::Node> shown;
  program.waitUntil([&] { return !program.running() || (shown = program.find(failure)).has_value(); }, 120s);
  ASSERT_TRUE(program.running()) << "the limit ended the program: " << program.errors().toStdString();
  ASSERT_TRUE(shown) << program.notFound("the export failure").message();
  const QString message = program.tree().description(*shown);
  EXPECT_TRUE(message.contains(QStringLiteral("失败"))) << message.toStdString();

  // Nothing half-written is left where the video was to go.
  const QStringList left = QDir(program.files()).entryList({"*_带字幕.*", ".vorl-export-*"},
                                                           QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();

  // Without the limit the same export goes through.
  ASSERT_TRUE(program.answerAlert("出错了", "关闭"));
  ASSERT_TRUE(program.limitFileSize(std::nullopt));
  ASSERT_TRUE(program.exportVideoUnderItsProposedName());
  const QString video = program.files("talk_带字幕.mp4");
  EXPECT_TRUE(program.waitUntil([&] { return QFileInfo(video).size() > 32 * 1024; }, 120s))
      << program.dump().toStdString();
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
