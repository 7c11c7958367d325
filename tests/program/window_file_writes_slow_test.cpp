// Files as the program writes them, driven through its window: the
// settings and the workspace kept as links into a dotfiles folder stay
// links and their targets get every save; a subtitle file kept as a link
// stays a link and its target gets the new lines; a folder or a FIFO where
// an export's file would go is not offered for replacement, and the failed
// export tells the user which of their files failed and why, in Chinese (not
// the hidden temporary, not an error's class name); a burned-in video into
// a full folder says the disk is full.

#include "support/failing_writes.h"
#include "support/program/program_under_test.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AccessibleTree;
using test::ProgramUnderTest;

class WindowFileWrites : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(3.0)); }

  // Exports the SRT under the typed name.
  ::testing::AssertionResult exportSrt(const QString& name) {
    if (auto chosen = program_.chooseExportFormat("SRT（剪映 / 通用）"); !chosen) return chosen;
    if (auto clicked = program_.clickButton("继续"); !clicked) return clicked;
    return program_.answerFileDialog(name);
  }
  // The same, confirming the replacement of what is already there.
  ::testing::AssertionResult exportSrtReplacing(const QString& name) {
    if (auto exported = exportSrt(name); !exported) return exported;
    return program_.clickButton("替换这些文件");
  }

  static void expectNamesOnlyTheFile(const QString& message) {
    EXPECT_FALSE(message.contains(".vorl-")) << message.toStdString();
    EXPECT_FALSE(message.contains("Error")) << message.toStdString();
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
};

TEST_F(WindowFileWrites, ASubtitleFileKeptAsALinkStaysOneAndWhatCannotBeReplacedFailsAtOnce) {
  // The user's export name is a link into their synced folder.
  const QString synced = program_.files("synced");
  ASSERT_TRUE(QDir().mkpath(synced));
  {
    QFile old(synced + "/clip_中文.srt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier export\n");
  }
  const QString linked = program_.files("clip_中文.srt");
  ASSERT_EQ(::symlink("synced/clip_中文.srt", QFile::encodeName(linked).constData()), 0);
  ASSERT_TRUE(exportSrtReplacing("clip"));
  ASSERT_TRUE(program_.waitUntil([&] { return test::fileBytes(synced + "/clip_中文.srt")->contains("大家好"); }, 30s))
      << program_.errors().toStdString();
  EXPECT_TRUE(QFileInfo(linked).isSymLink()) << "the link became a plain file";
  EXPECT_EQ(QFile::symLinkTarget(linked), QFileInfo(synced + "/clip_中文.srt").absoluteFilePath());
  EXPECT_EQ(test::folderEntries(synced), QStringList{"clip_中文.srt"});

  // A folder, then a FIFO, stands where the next export's file would go:
  // neither is offered for replacement; the export fails at once and says why.
  const struct {
    const char* name;
    std::function<bool(const QString& path)> make;
    QString reason;
  } places[] = {
      {"talk2", [](const QString& path) { return QDir().mkdir(path); }, QStringLiteral("这个位置是一个文件夹")},
      {"talk3", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
       QStringLiteral("这个位置不是普通文件")},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const QString file = program_.files(QString::fromLatin1(place.name) + QStringLiteral("_中文.srt"));
    ASSERT_TRUE(place.make(file));
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
    ASSERT_TRUE(exportSrt(QString::fromLatin1(place.name)));
    const QString message = program_.errorAlertMessage("导出失败");
    EXPECT_EQ(message, QStringLiteral("导出失败：无法保存文件“") + file + QStringLiteral("”：") + place.reason)
        << program_.dump().toStdString();
    expectNamesOnlyTheFile(message);
    EXPECT_FALSE(program_.find(ProgramUnderTest::button("替换这些文件"))) << "offered for replacement";
    EXPECT_TRUE(program_.clickButton("关闭"));
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  }
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

// Moves the file into the dotfiles folder and leaves a relative link in its place.
::testing::AssertionResult keepAsLink(const QString& file, const QString& dotfiles) {
  const QString target = dotfiles + u'/' + QFileInfo(file).fileName();
  if (!QDir().mkpath(dotfiles) || !QFile::rename(file, target))
    return ::testing::AssertionFailure() << "cannot move " << file.toStdString();
  const QString relative = QDir(QFileInfo(file).absolutePath()).relativeFilePath(target);
  if (::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(file).constData()) != 0)
    return ::testing::AssertionFailure() << "cannot link " << file.toStdString();
  return ::testing::AssertionSuccess();
}

TEST_F(WindowFileWrites, TheSettingsAndTheWorkspaceKeptAsLinksStayLinks) {
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.savedTasks().isEmpty(); }, 20s)) << "never saved";
  ASSERT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  const QString settings = program_.home("config/Vorlane/Vorlane.json");
  QDirIterator found(program_.home("data/Vorlane/projects"), {"workspace.json"}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(found.hasNext());
  const QString workspace = found.next();
  const QString dotfiles = program_.home("dotfiles");
  ASSERT_TRUE(keepAsLink(settings, dotfiles));
  ASSERT_TRUE(keepAsLink(workspace, dotfiles + "/workspace"));
  const QByteArray settingsBefore = *test::fileBytes(dotfiles + "/Vorlane.json");

  // Started again, the program reads both through the links and saves an edit.
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(test::named("中文字幕"), 30s)) << program_.notFound("the restored lines").message();
  const auto lines = program_.findAllTopToBottom(test::named("中文字幕"));
  ASSERT_FALSE(lines.isEmpty()) << program_.notFound("the restored lines").message();
  program_.input().click(program_.tree().extents(lines.at(0)).center());
  ASSERT_TRUE(program_.waitUntil([&] { return program_.tree().hasState(lines.at(0), test::AccessibleState::selected); }, 5s));
  program_.input().key("End");
  program_.input().type("xyz");
  const QString target = dotfiles + "/workspace/workspace.json";
  EXPECT_TRUE(program_.waitUntil([&] { return test::fileBytes(target).value_or(QByteArray()).contains("xyz"); }, 30s))
      << "the edit never reached the link's target";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();

  for (const QString& link : {settings, workspace}) {
    SCOPED_TRACE(link.toStdString());
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link became a plain file";
  }
  // The settings written at the start went to the target too, whole.
  const std::optional<QByteArray> settingsAfter = test::fileBytes(dotfiles + "/Vorlane.json");
  ASSERT_TRUE(settingsAfter);
  EXPECT_TRUE(QJsonDocument::fromJson(*settingsAfter).isObject()) << settingsAfter->toStdString();
  EXPECT_GE(QJsonDocument::fromJson(*settingsAfter).object().size(), QJsonDocument::fromJson(settingsBefore).object().size());
  EXPECT_EQ(test::folderEntries(dotfiles), (QStringList{"Vorlane.json", "workspace"}));
  EXPECT_EQ(test::folderEntries(dotfiles + "/workspace"), QStringList{"workspace.json"});
  EXPECT_EQ(test::folderEntries(QFileInfo(settings).absolutePath()), QStringList{"Vorlane.json"});
}

TEST_F(WindowFileWrites, ABurnedInVideoIntoAFullFolderSaysTheDiskIsFull) {
  test::SmallTmpfs disk(512);
  if (disk.folder().isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  ASSERT_TRUE(disk.fill());
  ASSERT_TRUE(program_.chooseExportFormat("带字幕视频（MP4 / MOV / M4V）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.clickButton("MP4（推荐）"));
  const QString video = disk.folder() + "/talk.mp4";
  ASSERT_TRUE(program_.answerFileDialog(video));
  const QString message = program_.errorAlertMessage("视频导出失败");
  EXPECT_EQ(message, QStringLiteral("视频导出失败：无法写入文件“") + video + QStringLiteral("”：磁盘已满"))
      << program_.dump().toStdString();
  expectNamesOnlyTheFile(message);
  EXPECT_TRUE(program_.clickButton("关闭"));
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 30s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  EXPECT_EQ(test::folderEntries(disk.folder()), QStringList{"filler"});
}

}  // namespace
}  // namespace vorlane
