// The whole program driven by its window as a user drives it: sign in by the
// form, choose a recording in the import screen, let the fixture recognisers
// hear it, and export from the result screen through the format sheet and
// the save dialog.

#include "export/subtitle_file_importer.h"
#include "support/file_manager_stand_in.h"
#include "support/private_session_bus.h"
#include "support/program/program_under_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::ProgramUnderTest;

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

::testing::AssertionResult wellFormedXML(const QString& path) {
  QXmlStreamReader reader(readText(path));
  while (!reader.atEnd()) reader.readNext();
  if (reader.hasError())
    return ::testing::AssertionFailure() << path.toStdString() << ": " << reader.errorString().toStdString();
  return ::testing::AssertionSuccess();
}

// The files the program wrote into the test's folder.
QStringList writtenFiles(ProgramUnderTest& program) {
  return QDir(program.files()).entryList({"clip*", "*_带字幕.*"}, QDir::Files, QDir::Name);
}

class WindowExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(3.0)); }

  ::testing::AssertionResult chooseFormat(const QString& row, bool byShortcut = false) {
    return program_.chooseExportFormat(row, byShortcut);
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}}, {}}};
};

TEST_F(WindowExport, WritesTheChosenFormatsUnderATypedNameAndAsksBeforeReplacing) {
  // Cancelling the format sheet writes nothing.
  ASSERT_TRUE(chooseFormat("SRT（剪映 / 通用）"));
  ASSERT_TRUE(program_.clickButton("取消"));
  ASSERT_TRUE(program_.gone(button("继续")));
  EXPECT_TRUE(writtenFiles(program_).isEmpty());

  ASSERT_TRUE(chooseFormat("全部字幕格式（SRT + ASS + VTT + FCPXML）", true));
  ASSERT_TRUE(program_.clickButton("继续"));
  // The Final Cut Pro font check asks only when the style's fonts are the
  // program's own and not installed; either way the save dialog follows.
  AccessibleTree::Query exportAnyway = button("直接导出");
  AccessibleTree::Query dialog;
  dialog.role = AccessibleRole::dialog;
  dialog.nameContains = "命名字幕导出";
  ASSERT_TRUE(program_.waitUntil([&] {
    if (auto fonts = program_.tree().find(*program_.application(), exportAnyway)) {
      program_.input().click(program_.tree().extents(*fonts).center());
    }
    return program_.tree().find(*program_.application(), dialog).has_value();
  }, 20s)) << program_.notFound("the save dialog").message();
  ASSERT_TRUE(program_.answerFileDialog("clip"));

  const QString srt = program_.files("clip_中文.srt");
  const QString fcpxml = program_.files("clip_纯中文.fcpxml");
  ASSERT_TRUE(program_.waitUntil([&] { return QFileInfo::exists(srt) && QFileInfo::exists(fcpxml); }, 30s))
      << writtenFiles(program_).join(", ").toStdString() << program_.errors().toStdString();
  for (const char* name : {"clip_中文.ass", "clip_中文.vtt"}) EXPECT_TRUE(QFileInfo::exists(program_.files(name))) << name;
  const SubtitleFileImporter::Result read = SubtitleFileImporter::parse(readText(srt));
  QString text;
  for (const SubtitleItem& item : read.items) text += item.text;
  EXPECT_TRUE(text.contains("大家好")) << text.toStdString();
  EXPECT_TRUE(text.contains("今天开会")) << text.toStdString();
  EXPECT_FALSE(SubtitleFileImporter::parse(readText(program_.files("clip_中文.vtt"))).items.empty());
  EXPECT_TRUE(wellFormedXML(fcpxml));

  // 文件 → "在文件管理器中显示导出文件" shows the written files in the
  // desktop's file manager.
  test::FileManagerStandIn fileManager;
  ASSERT_TRUE(test::PrivateSessionBus::own("file-manager", test::FileManagerStandIn::service,
                                           test::FileManagerStandIn::path, &fileManager));
  const auto menu = program_.waitFor(test::named("文件", AccessibleRole::menuBar));
  ASSERT_TRUE(menu);
  const auto reveal = test::named("在文件管理器中显示导出文件", AccessibleRole::menuItem);
  for (int attempt = 0; attempt < 3 && !program_.waitFor(reveal, 2s); ++attempt)
    program_.input().click(program_.tree().extents(*menu).center());
  ASSERT_TRUE(program_.click(reveal));
  ASSERT_TRUE(program_.waitUntil([&] { return !fileManager.calls().empty(); }, 10s)) << "no ShowItems call";
  const QString shown = fileManager.calls().front().join(' ');
  EXPECT_TRUE(shown.contains(QUrl::fromLocalFile(srt).toString(QUrl::FullyEncoded))) << shown.toStdString();
  test::PrivateSessionBus::release("file-manager");

  // The same name again: the program asks before replacing, and refusing
  // leaves the files as they were.
  const QStringList before = writtenFiles(program_);
  const QDateTime written = QFileInfo(srt).lastModified();
  ASSERT_TRUE(chooseFormat("SRT（剪映 / 通用）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.answerFileDialog("clip"));
  ASSERT_TRUE(program_.clickButton("取消导出"));
  ASSERT_TRUE(program_.gone(button("替换这些文件")));
  EXPECT_EQ(writtenFiles(program_), before);
  EXPECT_EQ(QFileInfo(srt).lastModified(), written);

  // Asked again and confirmed, it replaces them.
  ASSERT_TRUE(chooseFormat("SRT（剪映 / 通用）"));
  ASSERT_TRUE(program_.clickButton("继续"));
  ASSERT_TRUE(program_.answerFileDialog("clip"));
  ASSERT_TRUE(program_.clickButton("替换这些文件"));
  EXPECT_TRUE(program_.waitUntil([&] { return QFileInfo(srt).lastModified() != written; }, 20s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowExport, BurnsTheSubtitlesIntoAVideo) {
  ASSERT_TRUE(program_.exportVideoUnderItsProposedName());
  const QString video = program_.files("talk_带字幕.mp4");
  // Written to a temporary file and moved into place when complete.
  ASSERT_TRUE(program_.waitUntil([&] { return QFileInfo(video).size() > 0; }, 120s))
      << writtenFiles(program_).join(", ").toStdString();
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of", "csv=p=0", video});
  ASSERT_TRUE(probe.waitForFinished(30000));
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  EXPECT_TRUE(QString::fromUtf8(probe.readAllStandardOutput()).contains("video,640,360"));
}

// A recording long enough that its video export can be stopped by hand.
class WindowLongExport : public WindowExport {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(90.0)); }
};

TEST_F(WindowLongExport, CancellingAVideoExportLeavesNoFileAndTheButtonReturns) {
  ASSERT_TRUE(program_.exportVideoUnderItsProposedName());
  // While it runs, the footer offers the cancel button and shows the progress.
  ASSERT_TRUE(program_.clickButton("取消导出", 60s)) << program_.notFound("the running export").message();
  ASSERT_TRUE(program_.waitFor(button("导出"), 30s)) << program_.notFound("the export button again").message();
  // Looked at once the program has ended, so nothing written late is missed.
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  EXPECT_TRUE(writtenFiles(program_).isEmpty()) << writtenFiles(program_).join(", ").toStdString();
  const QStringList unfinished = QDir(program_.files()).entryList({".vorl-export-*"}, QDir::Files | QDir::Hidden);
  EXPECT_TRUE(unfinished.isEmpty()) << unfinished.join(", ").toStdString();
}

TEST_F(WindowExport, ClosingTheWindowWhileTheFormatSheetIsOpenCancelsItAndQuits) {
  ASSERT_TRUE(chooseFormat("SRT（剪映 / 通用）"));
  // The window manager's close: nothing is running, so the program saves and ends.
  program_.input().key("alt+F4");
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.running(); }, 30s)) << program_.errors().toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  EXPECT_TRUE(writtenFiles(program_).isEmpty());
}

}  // namespace
}  // namespace vorlane
