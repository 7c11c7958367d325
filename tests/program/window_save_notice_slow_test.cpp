// The notice of a failed save in the whole program: it has a strip of its
// own and covers no control ("导出", the way to keep the work, stays whole
// and takes its click), it names the task and the file, it can be closed
// and comes back only when the failure changes; a failure is kept per file
// (another account's successful save leaves it, and the work, in place);
// and quitting asks whichever kind of save failed, the glossary alone too.

#include "support/program/program_under_test.h"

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

// The share of pixels that differ clearly between two pictures of one size.
double differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60) ++count;
    }
  return double(count) / (a.width() * a.height());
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

  // Types at the end of the first line and waits until the line shows it.
  ::testing::AssertionResult typeIntoTheFirstLine(const QString& text) {
    const auto lines = program_.findAllTopToBottom(named("中文字幕"));
    if (lines.isEmpty()) return program_.notFound("the lines");
    const auto first = lines.at(0);
    program_.input().click(program_.tree().extents(first).center());
    if (!program_.waitUntil([&] { return program_.tree().hasState(first, test::AccessibleState::selected); }, 5s))
      return ::testing::AssertionFailure() << "the line was not selected";
    program_.input().key("End");
    program_.input().type(text);
    if (!program_.waitUntil([&] { return program_.tree().text(first).endsWith(text); }, 5s))
      return ::testing::AssertionFailure() << "typed text not shown: " << program_.tree().text(first).toStdString();
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult signOut() {
    if (auto clicked = program_.clickButton("账号中心"); !clicked) return clicked;
    if (auto clicked = program_.clickButton("退出登录"); !clicked) return clicked;
    if (!program_.waitFor(button("登录"), 20s)) return program_.notFound("the sign-in screen");
    return ::testing::AssertionSuccess();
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
  const std::optional<QImage> before = program_.steadyPicture(*restingBefore);
  ASSERT_TRUE(before);

  block(projects("user@example.com"));
  ASSERT_TRUE(typeIntoTheFirstLine("x"));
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
  const std::optional<QImage> after = program_.steadyPicture(*restingAfter);
  ASSERT_TRUE(after);
  EXPECT_LT(differing(*before, *after), 0.02) << "the button is not drawn as it was";
  if (differing(*before, *after) >= 0.02) {
    before->save(program_.files("export-before.png"));
    after->save(program_.files("export-after.png"));
    program_.grabScreen().save(program_.files("window.png"));
  }
  program_.input().click(restingAfter->center());
  AccessibleTree::Query formats;
  formats.role = AccessibleRole::comboBox;
  formats.nameContains = "（";
  EXPECT_TRUE(program_.waitFor(formats, 10s)) << program_.notFound("the format sheet").message();
  program_.input().key("Escape");
  ASSERT_TRUE(program_.gone(formats, 10s)) << "the format sheet stayed";

  // Closed, it stays closed while the same failure repeats.
  ASSERT_TRUE(program_.clickButton("关闭提示"));
  ASSERT_TRUE(program_.gone(containing("项目未能保存"), 10s));
  ASSERT_TRUE(typeIntoTheFirstLine("y"));
  program_.waitUntil([] { return false; }, 3s);
  EXPECT_FALSE(program_.find(containing("项目未能保存"))) << "the same failure showed again";

  unblock(projects("user@example.com"));
  ASSERT_TRUE(typeIntoTheFirstLine("z"));
  EXPECT_TRUE(program_.waitUntil([&] { return savedText("user@example.com").contains("xyz"); }, 20s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowSaveNotice, AnotherAccountsSuccessfulSaveLeavesTheFailureAndTheWork) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.waitUntil([&] { return !savedText("user@example.com").isEmpty(); }, 20s)) << "never saved";
  block(projects("user@example.com"));
  ASSERT_TRUE(typeIntoTheFirstLine("x"));
  ASSERT_TRUE(program_.waitFor(containing("项目未能保存：任务“talk”"), 20s)) << program_.notFound("the notice").message();

  // Account B signs in and its workspace saves.
  ASSERT_TRUE(signOut());
  ASSERT_TRUE(program_.signIn("b@example.com"));
  ASSERT_TRUE(program_.waitFor(button("正在准备"), 30s) || program_.waitFor(button("生成字幕"), 5s));
  program_.input().key("ctrl+n");
  ASSERT_TRUE(program_.waitUntil([&] { return !savedText("b@example.com").isEmpty(); }, 20s)) << "B never saved";
  program_.waitUntil([] { return false; }, 2s);
  const auto still = program_.find(containing("项目未能保存：任务“talk”"));
  EXPECT_TRUE(still) << "B's save cleared A's failure\n" << program_.dump().toStdString();

  // Quitting asks; once A's folder takes a save again, trying again writes
  // A's work, kept in memory across the switch.
  ASSERT_TRUE(program_.closeWindow());
  AccessibleTree::Query question;
  question.role = AccessibleRole::alert;
  const auto asked = program_.waitFor(question, 20s);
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
  AccessibleTree::Query question;
  question.role = AccessibleRole::alert;
  const auto asked = program_.waitFor(question, 20s);
  ASSERT_TRUE(asked) << program_.notFound("the quit question").message();
  EXPECT_TRUE(program_.waitFor(containing("词库未能保存"), 5s, asked)) << program_.notFound("the glossary in the question").message();
  ASSERT_TRUE(program_.clickButton("仍然退出"));
  EXPECT_EQ(program_.waitForEnd(20s), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
