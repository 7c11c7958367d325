// The result screen's tools and the account centre in the whole program,
// driven through its window: the account button and signing out, find and
// replace, the glossary sheet, a position preset, and the workbench fitting
// the window at the sizes users run it at.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::ProgramUnderTest;
using test::named;

// The saved workspace's text, after the program was asked to end.
QString savedWorkspace(ProgramUnderTest& program) {
  QDirIterator it(program.home("data/Vorlane/projects"), {"workspace.json"}, QDir::Files, QDirIterator::Subdirectories);
  if (!it.hasNext()) return {};
  QFile file(it.next());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class WindowResult : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(4.0)); }

  std::optional<AccessibleTree::Node> find(const AccessibleTree::Query& query) { return program_.find(query); }

  ProgramUnderTest program_{{{{"大家", 0.4, 0.8}, {"好", 0.8, 1.1}, {"Alpha", 2.0, 2.6}, {"开会", 2.6, 3.2}}, {}}};
};

TEST_F(WindowResult, TheAccountButtonOpensTheCentreWhoseLogoutReturnsToSignIn) {
  ASSERT_TRUE(program_.clickButton("账号中心"));
  ASSERT_TRUE(program_.clickButton("关闭个人中心"));
  ASSERT_TRUE(program_.gone(ProgramUnderTest::button("退出登录")));
  // The menu reaches it too.
  AccessibleTree::Query menu = named("Vorlane");
  menu.role = AccessibleRole::menuBar;
  ASSERT_TRUE(program_.click(menu));
  ASSERT_TRUE(program_.click(named("个人中心…")));
  ASSERT_TRUE(program_.clickButton("退出登录"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("登录"), 20s)) << program_.notFound("the sign-in screen").message();
  EXPECT_TRUE(program_.waitUntil([&] { return !program_.service().requests("/v1/auth/logout").empty(); }, 10s));
  // Signing in again opens the workspace with the task kept.
  ASSERT_TRUE(program_.signIn());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 30s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowResult, FindAndReplaceReplacesAndOpensAgain) {
  AccessibleTree::Query findField = named("查找内容");
  AccessibleTree::Query replacementField = named("替换为");
  ASSERT_TRUE(program_.clickButton("查找/替换"));
  ASSERT_TRUE(program_.typeInto(findField, "Alpha"));
  ASSERT_TRUE(program_.typeInto(replacementField, "Beta"));
  ASSERT_TRUE(program_.clickButton("全部替换"));
  ASSERT_TRUE(program_.gone(findField));
  // Open again, and leave it by cancelling.
  ASSERT_TRUE(program_.clickButton("查找/替换"));
  ASSERT_TRUE(program_.waitFor(findField)) << program_.notFound("the dialog a second time").message();
  ASSERT_TRUE(program_.clickButton("取消"));
  ASSERT_TRUE(program_.gone(findField));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  // The replacement is staged into the task as its unconfirmed lines.
  const QJsonObject task =
      QJsonDocument::fromJson(savedWorkspace(program_).toUtf8()).object()["sessions"].toArray().at(0).toObject();
  const QString drafts = QString::fromUtf8(QJsonDocument(task["reviewDraftItems"].toArray()).toJson());
  EXPECT_TRUE(drafts.contains("大家好Beta开会")) << drafts.toStdString();
}

TEST_F(WindowResult, TheGlossaryToolShowsTheGlossarySheet) {
  ASSERT_TRUE(program_.clickButton("词库"));
  ASSERT_TRUE(program_.waitFor(ProgramUnderTest::button("完成"))) << program_.notFound("the glossary sheet").message();
  ASSERT_TRUE(program_.clickButton("完成"));
  ASSERT_TRUE(program_.gone(ProgramUnderTest::button("完成")));
  ASSERT_TRUE(program_.clickButton("词库"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("完成"))) << "it opens again";
}

TEST_F(WindowResult, APositionPresetMovesTheLineInThePreviewAndIsKept) {
  // Into the line, so the preview draws it.
  AccessibleTree::Query slider;
  slider.role = AccessibleRole::slider;
  slider.name = "播放进度";
  const auto seek = program_.waitFor(slider);
  ASSERT_TRUE(seek) << program_.notFound("the transport's slider").message();
  const QRect track = program_.tree().extents(*seek);
  program_.input().click(QPoint(track.left() + track.width() * 3 / 16, track.center().y()));
  const auto preview = program_.waitFor(ProgramUnderTest::button("播放"));
  ASSERT_TRUE(preview);
  const QRect frame = program_.tree().extents(*preview);
  QThread::sleep(1);
  const QImage before = program_.grabScreen().copy(frame);

  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(program_.clickButton("自定义"));
  ASSERT_TRUE(program_.scrollToAndClick(ProgramUnderTest::button("画面正中")));
  EXPECT_TRUE(program_.waitUntil([&] { return program_.grabScreen().copy(frame) != before; }, 10s))
      << "the previewed line did not move";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  // The task's style keeps the middle of the frame.
  const QJsonObject task =
      QJsonDocument::fromJson(savedWorkspace(program_).toUtf8()).object()["sessions"].toArray().at(0).toObject();
  EXPECT_EQ(task["style"].toObject()["posY"].toInt(-1), 0)
      << QJsonDocument(task["style"].toObject()).toJson().toStdString();
}

TEST_F(WindowResult, TheWorkbenchFitsTheWindowWithItsTransportStripAtEverySize) {
  const QString pictures = test::binaryDir() + "/program_pictures";
  QDir().mkpath(pictures);
  AccessibleTree::Query window;
  window.role = AccessibleRole::frame;
  window.name = "Vorlane";
  for (const QSize size : {QSize(1560, 943), QSize(1600, 981), QSize(2000, 1216)}) {
    SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    ASSERT_TRUE(program_.input().resizeWindow("Vorlane", size));
    ASSERT_TRUE(program_.waitUntil([&] {
      const auto frame = find(window);
      return frame && program_.tree().extents(*frame).size() == size;
    }, 10s));
    QThread::msleep(800);
    const QRect inside = program_.tree().extents(*find(window));
    for (const char* control : {"撤回上次操作  Ctrl+Z", "重做上次操作  Shift+Ctrl+Z", "播放音频", "循环播放当前字幕",
                                "播放进度", "导出"}) {
      const auto node = find(named(control));
      ASSERT_TRUE(node) << program_.notFound(control).message();
      const QRect box = program_.tree().extents(*node);
      EXPECT_TRUE(inside.contains(box)) << control << " at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                        << box.height() << " outside the window";
    }
    program_.grabScreen().copy(inside).save(
        QString("%1/workbench_%2x%3.png").arg(pictures).arg(size.width()).arg(size.height()));
  }
}

}  // namespace
}  // namespace vorlane
