// The notice of a failed save in the whole program: it has a strip of its
// own and covers no control ("导出", the way to keep the work, stays whole
// and takes its click), it names the task and the file, it can be closed
// and comes back only when the failure changes; a failure is kept per file
// (another account's successful save leaves it, and the work, in place);
// and quitting asks whichever kind of save failed, the glossary alone too.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

QString hashOf(const QString& email) {
  return QString::fromLatin1(QCryptographicHash::hash(email.toUtf8(), QCryptographicHash::Sha256).toHex());
}

AccessibleTree::Query containing(const QString& text) {
  AccessibleTree::Query query;
  query.nameContains = text;
  return query;
}

// What a picture of a control shows: its ink (the label and the symbol, dark
// pixels) and any of the notice's red over it. The workbench fits itself into
// the room the notice leaves, so the button may be drawn a little smaller:
// its ink is compared, not each pixel.
struct Drawn {
  int ink = 0;
  int red = 0;
};
Drawn drawnIn(const QImage& picture) {
  Drawn drawn;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.lightness() < 110) ++drawn.ink;
      if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++drawn.red;
    }
  return drawn;
}

class WindowSaveNotice : public ::testing::Test {
 protected:
  // The folder moved aside and a file in its place: nothing can be saved into it.
  static void block(const QString& folder) {
    ASSERT_TRUE(QDir().rename(folder, folder + ".aside"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  static void unblock(const QString& folder) {
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".aside", folder));
  }
  QString projects(const QString& email) const {
    return program_.home("data/Vorlane/projects/" + hashOf(email));
  }
  QString savedText(const QString& email) const {
    QFile file(projects(email) + "/workspace.json");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  ::testing::AssertionResult signOut() {
    if (auto clicked = program_.clickButton("账号中心"); !clicked) return clicked;
    if (auto clicked = program_.clickButton("退出登录"); !clicked) return clicked;
    if (!program_.waitFor(button("登录"), 20s)) return program_.notFound("the sign-in screen");
    return ::testing::AssertionSuccess();
  }

  // The question closing the window asks while changes are unsaved.
  std::optional<AccessibleTree::Node> waitForTheQuitQuestion() {
    AccessibleTree::Query question;
    question.role = AccessibleRole::alert;
    question.name = "修改未能保存";
    return program_.waitFor(question, 20s);
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
};

TEST_F(WindowSaveNotice, TheNoticeCoversNoControlNamesTheTaskAndCanBeClosed) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.waitUntil([&] { return !savedText("user@example.com").isEmpty(); }, 20s)) << "never saved";
  const auto exportButton = program_.waitFor(button("导出"));
  ASSERT_TRUE(exportButton);
  const auto restingBefore = program_.restingPlace(*exportButton);
  ASSERT_TRUE(restingBefore);
  // Both pictures without the pointer over the button (its hover look).
  program_.input().moveTo(QPoint(2, 2));
  const std::optional<QImage> before = program_.steadyPicture(*restingBefore);
  ASSERT_TRUE(before);

  block(projects("user@example.com"));
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  // Confirmed, the edit may be exported: the user's way to keep the work.
  ASSERT_TRUE(program_.clickButton("确认中文"));
  const auto shown = program_.waitFor(containing("项目未能保存"), 20s);
  ASSERT_TRUE(shown) << program_.notFound("the save failure notice").message();
  const QString text = program_.tree().name(*shown);
  EXPECT_TRUE(text.contains("任务“talk”")) << text.toStdString();
  EXPECT_TRUE(text.contains("workspace.json")) << text.toStdString();
  EXPECT_FALSE(text.contains(hashOf("user@example.com"))) << "the account's folder tells the user nothing";

  // "导出" is whole, drawn as before, apart from the notice, and takes its click.
  const auto exportAfter = program_.waitFor(button("导出"));
  ASSERT_TRUE(exportAfter);
  const auto restingAfter = program_.restingPlace(*exportAfter);
  const auto noticePlace = program_.restingPlace(*shown);
  ASSERT_TRUE(restingAfter && noticePlace);
  EXPECT_FALSE(restingAfter->intersects(*noticePlace)) << "the notice lies over the button";
  program_.input().moveTo(QPoint(2, 2));
  const std::optional<QImage> after = program_.steadyPicture(*restingAfter);
  ASSERT_TRUE(after);
  {
    const QString pictures = test::binaryDir() + "/program_pictures";
    QDir().mkpath(pictures);
    program_.grabScreen().save(pictures + "/save_failure_notice.png");
  }
  const Drawn was = drawnIn(*before);
  const Drawn is = drawnIn(*after);
  EXPECT_EQ(is.red, 0) << "the notice shows over the button";
  ASSERT_GT(was.ink, 50);
  EXPECT_NEAR(is.ink, was.ink, was.ink * 0.15) << "the label is not drawn whole";
  if (is.red != 0 || std::abs(is.ink - was.ink) > was.ink * 0.15) {
    const QString pictures = test::binaryDir() + "/program_pictures";
    QDir().mkpath(pictures);
    before->save(pictures + "/export_before_failure.png");
    after->save(pictures + "/export_during_failure.png");
    program_.grabScreen().save(pictures + "/export_during_failure_window.png");
  }
  program_.input().click(restingAfter->center());
  AccessibleTree::Query formats;
  formats.role = AccessibleRole::comboBox;
  formats.nameContains = "（";
  const bool opened = program_.waitFor(formats, 10s).has_value();
  if (!opened) program_.grabScreen().save(test::binaryDir() + "/program_pictures/export_click_during_failure.png");
  EXPECT_TRUE(opened) << program_.notFound("the format sheet").message();
  program_.input().key("Escape");
  ASSERT_TRUE(program_.gone(formats, 10s)) << "the format sheet stayed";

  // Closed, it stays closed while the same failure repeats.
  ASSERT_TRUE(program_.clickButton("关闭提示"));
  ASSERT_TRUE(program_.gone(containing("项目未能保存"), 10s));
  ASSERT_TRUE(program_.typeIntoTheFirstLine("y"));
  program_.waitUntil([] { return false; }, 3s);
  EXPECT_FALSE(program_.find(containing("项目未能保存"))) << "the same failure showed again";

  unblock(projects("user@example.com"));
  ASSERT_TRUE(program_.typeIntoTheFirstLine("z"));
  EXPECT_TRUE(program_.waitUntil([&] { return savedText("user@example.com").contains("xyz"); }, 20s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowSaveNotice, AnotherAccountsSuccessfulSaveLeavesTheFailureAndTheWork) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.waitUntil([&] { return !savedText("user@example.com").isEmpty(); }, 20s)) << "never saved";
  block(projects("user@example.com"));
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  ASSERT_TRUE(program_.waitFor(containing("项目未能保存：任务“talk”"), 20s)) << program_.notFound("the notice").message();

  // Account B signs in and its workspace saves.
  ASSERT_TRUE(signOut());
  ASSERT_TRUE(program_.signIn("b@example.com"));
  ASSERT_TRUE(program_.waitFor(button("生成字幕"), 30s)) << program_.notFound("B's workspace").message();
  program_.input().key("ctrl+n");
  ASSERT_TRUE(program_.waitUntil([&] { return !savedText("b@example.com").isEmpty(); }, 20s)) << "B never saved";
  program_.waitUntil([] { return false; }, 2s);
  const auto still = program_.find(containing("项目未能保存：任务“talk”"));
  EXPECT_TRUE(still) << "B's save cleared A's failure\n" << program_.dump().toStdString();

  // Quitting asks; once A's folder takes a save again, trying again writes
  // A's work, kept in memory across the switch.
  ASSERT_TRUE(program_.closeWindow());
  const auto asked = waitForTheQuitQuestion();
  ASSERT_TRUE(asked) << program_.notFound("the quit question").message();
  EXPECT_TRUE(program_.waitFor(containing("任务“talk”"), 5s, asked)) << program_.notFound("A's task in the question").message();
  unblock(projects("user@example.com"));
  ASSERT_TRUE(program_.clickButton("再试一次"));
  EXPECT_EQ(program_.waitForEnd(20s), 0) << program_.errors().toStdString();
  EXPECT_TRUE(savedText("user@example.com").contains("开会x")) << savedText("user@example.com").left(400).toStdString();
}

TEST_F(WindowSaveNotice, QuittingWithOnlyTheGlossaryUnsavedAsks) {
  // A file where the account's glossary folder goes: its saves fail.
  const QString glossary = program_.home("data/Vorlane/glossary/" + hashOf("user@example.com"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(glossary).absolutePath()));
  {
    QFile blocker(glossary);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.clickButton("管理词库…"));
  ASSERT_TRUE(program_.typeInto(named("每行一个词，例如：黄浦江"), "Zorvex"));
  ASSERT_TRUE(program_.clickButton("添加"));
  ASSERT_TRUE(program_.waitFor(containing("词库未能保存"), 20s)) << program_.notFound("the glossary's notice").message();
  ASSERT_TRUE(program_.clickButton("完成"));
  EXPECT_FALSE(program_.find(containing("项目未能保存"))) << "only the glossary failed";

  ASSERT_TRUE(program_.closeWindow());
  const auto asked = waitForTheQuitQuestion();
  ASSERT_TRUE(asked) << program_.notFound("the quit question").message();
  EXPECT_TRUE(program_.waitFor(containing("词库未能保存"), 5s, asked)) << program_.notFound("the glossary in the question").message();
  ASSERT_TRUE(program_.clickButton("仍然退出"));
  EXPECT_EQ(program_.waitForEnd(20s), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
