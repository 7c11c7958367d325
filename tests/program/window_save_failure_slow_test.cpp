// A workspace that cannot be saved, in the whole program: the window says so
// once, names the file and the reason, and keeps saying it until a save
// succeeds; the edits stay in memory and are saved with the next change once
// the folder can be written again; quitting while it fails asks whether to
// try again or quit anyway.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AccessibleTree;
using test::button;
using test::ProgramUnderTest;

class WindowSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
    ASSERT_TRUE(program_.waitUntil([&] { return !program_.savedTasks().isEmpty(); }, 20s)) << "never saved";
    QDirIterator it(program_.home("data/Vorlane/projects"), {"workspace.json"}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    accountFolder_ = QFileInfo(it.next()).absolutePath();
  }

  // The account folder moved aside and a file in its place: the store can
  // neither make the folder nor write into it, whoever runs the test.
  void blockTheFolder() {
    ASSERT_TRUE(QDir().rename(accountFolder_, accountFolder_ + ".aside"));
    QFile blocker(accountFolder_);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  void unblockTheFolder() {
    ASSERT_TRUE(QFile::remove(accountFolder_));
    ASSERT_TRUE(QDir().rename(accountFolder_ + ".aside", accountFolder_));
  }

  static AccessibleTree::Query notice() {
    AccessibleTree::Query query;
    query.nameContains = QStringLiteral("项目未能保存");
    return query;
  }

  // The first task as saved (its lines and their drafts).
  QString savedText() { return QString::fromUtf8(QJsonDocument(program_.savedTask()).toJson(QJsonDocument::Compact)); }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
  QString accountFolder_;
};

TEST_F(WindowSaveFailure, TheNoticeStaysUntilASaveSucceedsAndQuittingAsks) {
  blockTheFolder();
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  const auto shown = program_.waitFor(notice(), 20s);
  ASSERT_TRUE(shown) << program_.notFound("the save failure notice").message();
  EXPECT_TRUE(program_.tree().name(*shown).contains(QStringLiteral("workspace.json")))
      << program_.tree().name(*shown).toStdString();
  // One notice, however many failed saves.
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  program_.waitUntil([] { return false; }, 2s);
  EXPECT_EQ(program_.findAllTopToBottom(notice()).size(), 1);

  unblockTheFolder();
  ASSERT_TRUE(program_.typeIntoTheFirstLine("y"));
  EXPECT_TRUE(program_.gone(notice(), 20s)) << "the notice stayed after a save";
  EXPECT_TRUE(program_.waitUntil([&] { return savedText().contains("xxy"); }, 10s)) << savedText().toStdString();

  blockTheFolder();
  ASSERT_TRUE(program_.typeIntoTheFirstLine("z"));
  ASSERT_TRUE(program_.waitFor(notice(), 20s)) << program_.notFound("the save failure notice").message();
  ASSERT_TRUE(program_.closeWindow());
  // Trying again while the folder is still blocked fails again and asks again.
  ASSERT_TRUE(program_.clickButton("再试一次")) << program_.notFound("the question").message();
  ASSERT_TRUE(program_.clickButton("仍然退出")) << program_.notFound("the question again").message();
  EXPECT_EQ(program_.waitForEnd(15s), 0) << program_.errors().toStdString();
  unblockTheFolder();
  EXPECT_TRUE(savedText().contains("xxy")) << "the last saved workspace is whole: " << savedText().toStdString();
}

}  // namespace
}  // namespace vorlane
