// Closing the window while a video with burned-in subtitles is exported:
// the question names the export that runs (not the making of subtitles,
// which is done), keeping it lets the export go on, and giving up ends the
// export and the program without leaving a video or a part of one behind.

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
using test::named;
using test::ProgramUnderTest;

class WindowRunningWork : public ::testing::Test {
 protected:
  // Long enough that the export is still running when the window is closed.
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(90.0)); }

  // The question's texts as the window shows them.
  QStringList questionTexts() {
    QStringList found;
    AccessibleTree::Query labels;
    labels.role = AccessibleRole::label;
    for (const auto& node : program_.tree().findAll(*program_.application(), labels))
      if (const QString name = program_.tree().name(node); !name.isEmpty()) found << name;
    return found;
  }

  QStringList leftInTheFolder() {
    return QDir(program_.files()).entryList({"*_带字幕.*", ".vorl-export-*"}, QDir::Files | QDir::Hidden);
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
};

TEST_F(WindowRunningWork, ClosingDuringAVideoExportAsksAboutTheExportAndGivingUpLeavesNoVideo) {
  ASSERT_TRUE(program_.exportVideoUnderItsProposedName());
  ASSERT_TRUE(program_.waitFor(button("取消导出"), 60s)) << program_.notFound("the running export").message();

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

  // Given up: the export ends with the program, and nothing of it stays.
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.clickButton("放弃并关闭")) << program_.notFound("the question").message();
  EXPECT_EQ(program_.waitForEnd(30s), 0) << program_.errors().toStdString();
  EXPECT_TRUE(leftInTheFolder().isEmpty()) << leftInTheFolder().join(", ").toStdString();
}

}  // namespace
}  // namespace vorlane
