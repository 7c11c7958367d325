// Closing the window while a video with burned-in subtitles is exported:
// the question names the export that runs (not the making of subtitles,
// which is done), keeping it lets the export go on, and giving up ends the
// export at once, before the window goes, without leaving a video or a part
// of one behind. An export that ends while the question is open takes the
// question with it: nothing is left to lose, and the window closes.
//
// The export is held where a slow disk holds it, in the sync of its
// finished file, until the test lets it go: nothing races the export's
// length.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::ProgramUnderTest;

class WindowRunningWork : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.startOnAFinishedTask(4.0));
    // Held from the export's last step until the test lets it go.
    ASSERT_TRUE(program_.holdExportSyncs());
    ASSERT_TRUE(program_.exportVideoUnderItsProposedName());
    ASSERT_TRUE(program_.waitForHeldExportSync(120s)) << program_.notFound("the export at its last step").message();
    ASSERT_TRUE(program_.find(button("取消导出"))) << "the export is not running";
  }

  // The question's texts as the window shows them.
  QStringList questionTexts() {
    QStringList found;
    AccessibleTree::Query labels;
    labels.role = AccessibleRole::label;
    for (const auto& node : program_.tree().findAll(*program_.application(), labels))
      if (const QString name = program_.tree().name(node); !name.isEmpty()) found << name;
    return found;
  }

  // The video and anything of its writing (a temporary) in the folder.
  QStringList leftInTheFolder() {
    return QDir(program_.files()).entryList({"*_带字幕.*", ".vorl-export-*"}, QDir::Files | QDir::Hidden);
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}},
                             {},
                             {},
                             std::nullopt,
                             /*heldExportSyncs=*/true}};
};

TEST_F(WindowRunningWork, ClosingDuringAVideoExportAsksAboutTheExportAndGivingUpLeavesNoVideo) {
  // Kept: the export goes on.
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.waitFor(button("继续导出"), 10s)) << program_.notFound("the question").message();
  const QStringList asked = questionTexts();
  EXPECT_TRUE(asked.contains("视频还在导出中")) << asked.join('|').toStdString();
  EXPECT_TRUE(asked.contains("现在关闭会中止视频导出，已导出的部分不会保留，确定要关闭吗？")) << asked.join('|').toStdString();
  EXPECT_FALSE(asked.contains("字幕还在生成中")) << asked.join('|').toStdString();
  EXPECT_FALSE(program_.find(button("继续生成")));
  ASSERT_TRUE(program_.clickButton("继续导出"));
  ASSERT_TRUE(program_.gone(button("继续导出")));
  EXPECT_TRUE(program_.running());
  EXPECT_TRUE(program_.find(button("取消导出"))) << "the export stopped";

  // Given up: the export is cancelled at the answer, so when the disk then
  // lets the file go, nothing is put in place.
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.clickButton("放弃并关闭")) << program_.notFound("the question").message();
  program_.releaseExportSyncs();
  EXPECT_EQ(program_.waitForEnd(30s), 0) << program_.errors().toStdString();
  EXPECT_TRUE(leftInTheFolder().isEmpty()) << leftInTheFolder().join(", ").toStdString();
}

TEST_F(WindowRunningWork, AnExportThatEndsWhileTheQuestionIsOpenTakesTheQuestionAndTheWindowCloses) {
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.waitFor(button("继续导出"), 10s)) << program_.notFound("the question").message();
  EXPECT_TRUE(questionTexts().contains("视频还在导出中"));

  // The export finishes underneath: the question no longer claims it runs,
  // and the close the user asked for goes on with the video in place.
  program_.releaseExportSyncs();
  EXPECT_TRUE(program_.gone(button("继续导出"), 30s)) << "the question still says the export runs";
  EXPECT_EQ(program_.waitForEnd(30s), 0) << program_.errors().toStdString();
  const QStringList left = leftInTheFolder();
  ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
  EXPECT_TRUE(left[0].endsWith("_带字幕.mp4")) << left[0].toStdString();
  EXPECT_GT(QFileInfo(program_.files(left[0])).size(), 0);
}

}  // namespace
}  // namespace vorlane
