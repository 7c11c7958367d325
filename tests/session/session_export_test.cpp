/*
 * Drives the export of a ProjectSession from the format pop-up to the files on disk. A test queues
 * its answers in the scripted prompter, and run() requests the export, empties the manual
 * scheduler and waits until exportTask is gone. The prompter hands out the answers for formats,
 * places and alerts in order and records each question, so answers left over from one run serve
 * the next. Files go to a temporary folder, except where a test puts its own function in place of
 * the batch writer. The video tests render real videos.
 */
#include "session_test_support.h"

#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "export/subtitle_file_export_batch.h"
#include "snapshot/busy_state.h"
#include "snapshot/pipeline_error.h"
#include "support/media_fixtures.h"
#include "support/writer_step_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane::test {
namespace {

using Mode = ProjectSession::SubtitleMode;
using Selection = ProjectSession::ExportSelection;
using Format = PipelineExportFormat;
using Answer = SessionPrompter::FormatAnswer;
using ReportStage = PipelineQualityReport::Stage;

// Rows of the format pop-up for audio-only media.
constexpr int kSrtRow = 0;
// Media with a picture puts the video row first and moves the others down by one: FCPXML is row 3
// for audio and row 4, written kFcpxmlRow + 1, for video.
constexpr int kFcpxmlRow = 3;
constexpr int kAllRow = 4;

// outputVerification is not expected among these stages: a failed export must end without it and a
// successful one with it.
PipelineQualityReport fullReport() {
  PipelineQualityReport report;
  for (ReportStage stage : ProjectSession::requiredExportStages()) report.completedStages.insert(stage);
  return report;
}

// The first line starts above zero and a gap separates the two, so a time offset wrongly applied
// to them would show.
std::vector<SubtitleItem> finalLines() { return {line("大家好", 0.5, 1.5), line("欢迎回来", 2, 3.2)}; }

class SessionExportTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(out_.isValid());
  }

  // A session that passes validation and stands at the done stage. Its inputs name m.mp4, but no
  // such file is created and no media URL is set, so it counts as a task without a media file.
  std::unique_ptr<ProjectSession> finishedTask(const EnvironmentSnapshot* environment = nullptr) {
    SessionServices given;
    given.prompter = &prompter_;
    given.scheduler = &scheduler_;
    given.environment = environment ? *environment : noEnvironment_;
    FontFolders folders;  // no application fonts: the font check passes
    given.fontFolders = folders;
    // The session gets the function as it is at this moment. A test must set exportBatch_ before
    // it calls finishedTask(), and clearing it later affects only sessions made afterwards.
    if (exportBatch_) given.exportBatch = exportBatch_;
    auto session = makeSession(given);
    session->setItems(finalLines());
    session->lastInputs = PipelineInputs(out_.filePath(QStringLiteral("m.mp4")), QString(), out_.path(), QStringLiteral("访谈"));
    session->setReport(fullReport());
    // A duration and nothing else: without a picture size the media is audio only.
    session->mediaInfo = MediaProbe::Info(4);
    session->setStage(ProjectSession::Stage::done);
    return session;
  }

  // Runs the export task that requestExport() queued.
  void run(ProjectSession& session) {
    // The format dialog is answered during this call; the rest waits in the scheduler. When the
    // request is refused no task is created, and the wait below ends at once.
    session.requestExport();
    scheduler_.runUntilIdle();
    // A video renders outside the manual scheduler, so Qt events are processed for up to a minute.
    // A timeout ends only this helper, and the calling test goes on with its own checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.exportTask; }, 60000));
  }

  QString path(const QString& name) const { return out_.filePath(name); }
  // Hidden files are listed too, because the temporary files that an export must not leave behind
  // start with a dot.
  QStringList files() const { return QDir(out_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir out_;
  ManualScheduler scheduler_;
  ScriptedPrompter prompter_;
  EnvironmentSnapshot noEnvironment_;
  std::function<std::optional<std::vector<PipelineOutputs>>(const SubtitleFileExportBatch&)> exportBatch_;
};

TEST_F(SessionExportTest, TheButtonShowsTheWholePercentWhileAVideoRenders) {
  auto session = finishedTask();
  EXPECT_EQ(session->exportButtonTitle(), QStringLiteral("导出"));
  const struct {
    double progress;
    const char* title;
  } rows[] = {{0.5, "正在导出 50%"}, {0.999, "正在导出 99%"}, {0.25, "正在导出 25%"}, {1.0, "正在导出 100%"}, {0, "正在导出 0%"}};
  // The percentage is cut, not rounded: 0.999 shows 99%, and 100% appears only at 1.0. The title
  // follows the value given, also when it falls.
  for (const auto& row : rows) {
    session->setVideoExportProgress(row.progress);
    EXPECT_EQ(session->exportButtonTitle(), QString::fromUtf8(row.title));
  }
}

TEST_F(SessionExportTest, RefusalsComeBeforeAnyDialogAndOneExportRunsAtATime) {
  auto session = finishedTask();
  PipelineQualityReport failed = fullReport();
  // Every stage is still listed as complete, so the failure flag alone stops the export.
  failed.semanticReviewFailed = true;
  session->setReport(failed);
  session->requestExport();
  EXPECT_EQ(session->errorMessage(),
            QStringLiteral("完整链路未完成：语义审校服务失败，当前仅有本地识别初稿。请恢复审校服务后重试。"));
  session->setReport(std::nullopt);
  session->requestExport();
  EXPECT_EQ(session->errorMessage(), QStringLiteral("当前项目缺少导出数据，请重新导入字幕或运行识别"));
  EXPECT_TRUE(prompter_.formatChoices.empty());

  session->setReport(fullReport());
  // Two answers although one is used: were the second request not ignored, it would find an answer
  // and open a second dialog.
  prompter_.formatAnswers = {Answer{kSrtRow}, Answer{kSrtRow}};
  session->requestExport();
  ASSERT_TRUE(session->exportTask);
  session->requestExport();  // while one runs: nothing
  EXPECT_EQ(prompter_.formatChoices.size(), 1u);
  // The save answer can be given this late because the place is asked for by the queued task, not
  // by requestExport() itself.
  prompter_.saveAnswers = {path(QStringLiteral("访谈"))};
  scheduler_.runUntilIdle();
  EXPECT_FALSE(session->exportTask);
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("字幕导出成功"));
}

TEST_F(SessionExportTest, TheFormatChoiceFollowsTheMediaAndTheStoredChoices) {
  auto session = finishedTask();
  defaults_->set(QStringLiteral("vorl.lastExportFormat"), QStringLiteral("带字幕视频（MP4 / MOV / M4V）"));
  // No answer is queued, which the prompter treats as closing the dialog, so there is no
  // selection.
  EXPECT_FALSE(session->presentExportFormatDialog());  // closed
  ASSERT_EQ(prompter_.formatChoices.size(), 1u);
  const auto& audio = prompter_.formatChoices[0];
  EXPECT_EQ(audio.message, QStringLiteral("选择导出格式"));
  EXPECT_EQ(audio.informativeText, QStringLiteral("当前素材只有音频，可选择 SRT、ASS、WebVTT 或 FCPXML 字幕文件。"));
  EXPECT_EQ(audio.optionTitles.size(), 5);
  EXPECT_EQ(audio.optionTitles[0], QStringLiteral("SRT（剪映 / 通用）"));
  EXPECT_EQ(audio.selectedIndex, 0);  // the stored video title finds no row
  EXPECT_FALSE(audio.hasVideoChoice);
  EXPECT_FALSE(audio.canEmbedMedia);
  EXPECT_EQ(audio.frameRate, 25);
  EXPECT_TRUE(audio.embedsMedia);  // nothing stored: on

  // Without a media file FCPXML never embeds, whatever the checkbox says.
  prompter_.formatAnswers = {Answer{kFcpxmlRow, 2.5, true}};
  // The offset of 2.5 s passes through unchanged, while the ticked embedding is turned off for
  // want of a media file.
  EXPECT_EQ(session->presentExportFormatDialog(), Selection::subtitles(Format::fcpxml, 2.5, false));
  EXPECT_EQ(defaults_->string(QStringLiteral("vorl.lastExportFormat")), QStringLiteral("FCPXML（Final Cut Pro）"));

  session->setMediaURL(path(QStringLiteral("m.mp4")));
  session->mediaInfo = MediaProbe::Info(4, 29.97, 640, 360);
  defaults_->set(QStringLiteral("vorl.fcpxmlEmbedsSourceMedia"), QStringLiteral("yes"));  // not a Bool: off
  // One answer for each of the next three calls: FCPXML in its moved row, the video row, and a row
  // past the end.
  prompter_.formatAnswers = {Answer{kFcpxmlRow + 1, 0, true}, Answer{0}, Answer{9}};
  EXPECT_EQ(session->presentExportFormatDialog(), Selection::subtitles(Format::fcpxml, 0, true));
  // Index 2, since the two dialogs for the audio-only state were recorded before it.
  const auto& video = prompter_.formatChoices[2];
  EXPECT_EQ(video.informativeText, QStringLiteral("可导出带字幕视频，或选择 SRT、ASS、WebVTT、FCPXML 字幕文件。"));
  EXPECT_EQ(video.optionTitles[0], QStringLiteral("带字幕视频（MP4 / MOV / M4V）"));
  // The choice is stored by title, not by row, so FCPXML is found again although it moved from row
  // 3 to row 4.
  EXPECT_EQ(video.selectedIndex, kFcpxmlRow + 1);
  EXPECT_TRUE(video.canEmbedMedia);
  EXPECT_DOUBLE_EQ(video.frameRate, 29.97);
  EXPECT_FALSE(video.embedsMedia);
  EXPECT_EQ(session->presentExportFormatDialog(), Selection::video());
  EXPECT_FALSE(session->presentExportFormatDialog());  // a row that does not exist
  defaults_->set(QStringLiteral("vorl.fcpxmlEmbedsSourceMedia"), false);
  // The answers are used up and the dialog closes without a selection; just the recorded state of
  // the checkbox is of interest.
  session->presentExportFormatDialog();
  EXPECT_FALSE(prompter_.formatChoices.back().embedsMedia);
}

TEST_F(SessionExportTest, TheLocalTestEnvironmentSkipsTheDialogs) {
  const EnvironmentSnapshot chain{{"VORL_E2E", "1"}, {"VORL_API", "http://127.0.0.1:9/"}, {"VORL_E2E_SCENARIO", "full-chain"},
                                  {"VORL_E2E_OUTPUT_DIR", out_.filePath(QStringLiteral("e2e"))}};
  // The full-chain scenario selects every format, and the other scenario below selects SRT with
  // FCPXML.
  EXPECT_EQ(finishedTask(&chain)->presentExportFormatDialog(), Selection::subtitles(Format::all));
  EnvironmentSnapshot plain = chain;
  plain.insert(QStringLiteral("VORL_E2E_SCENARIO"), QStringLiteral("chinese-no-script"));
  // The output folder has to exist before the run. It replaces the save panel, which is why no
  // place is asked for.
  QDir().mkpath(out_.filePath(QStringLiteral("e2e")));
  auto session = finishedTask(&plain);
  EXPECT_EQ(session->presentExportFormatDialog(), Selection::subtitles(Format::both));
  // This raw line differs from the final one, so an ordinary export would add a raw track. The two
  // files expected below show that this scenario leaves it out.
  session->setRawRecognitionItems(std::vector<SubtitleItem>{line("大家好啊", 0.5, 1.5)});
  run(*session);
  EXPECT_TRUE(prompter_.formatChoices.empty());
  EXPECT_TRUE(prompter_.saveLocations.empty());
  EXPECT_EQ(QDir(out_.filePath(QStringLiteral("e2e"))).entryList(QDir::Files),
            (QStringList{"访谈_中文.srt", "访谈_纯中文.fcpxml"}));  // no raw track
  // Without the output folder the format is still chosen automatically, but the save panel comes
  // back.
  plain.remove(QStringLiteral("VORL_E2E_OUTPUT_DIR"));
  session = finishedTask(&plain);
  run(*session);
  EXPECT_EQ(prompter_.saveLocations.size(), 1u);  // the panel, cancelled
}

TEST_F(SessionExportTest, SettingsComeFromTheMediaElseTheChoicesAndOverlaysMoveWithTheOffset) {
  std::vector<SubtitleFileExportBatch> batches;
  // Records the batch and returns an empty optional, so nothing is written and the settings can be
  // inspected as the session built them.
  exportBatch_ = [&](const SubtitleFileExportBatch& batch) {
    batches.push_back(batch);
    return std::optional<std::vector<PipelineOutputs>>();
  };
  auto session = finishedTask();
  session->setFrameRateChoice(FrameRateChoice::fps30);
  session->setResolution(ResolutionChoice::portraitHD);
  // The width is known, the frame rate and the height are not. Each value is settled by itself:
  // 1280 from the media, 1920 and 30 frames per second from the session's choices.
  session->mediaInfo = MediaProbe::Info(4, std::nullopt, 1280, std::nullopt);
  session->setOverlayItems({line("叠一", 0, 1), line("叠二", 1, 2), line("叠三", 4, 6)});
  prompter_.formatAnswers = {Answer{kSrtRow, 2.5}, Answer{kSrtRow + 1, -3}};  // the video row comes first then
  prompter_.saveAnswers = {path(QStringLiteral("a.srt")), path(QStringLiteral("a.srt"))};
  run(*session);
  ASSERT_EQ(batches.size(), 1u);
  const PipelineSettings& shifted = batches[0].tracks[0].settings;
  EXPECT_EQ(shifted.frameRate, FrameRateChoice(FrameRateChoice::fps30).frameRate());
  EXPECT_EQ(shifted.width, 1280);
  EXPECT_EQ(shifted.height, 1920);
  EXPECT_EQ(shifted.timeOffset, 2.5);
  ASSERT_EQ(shifted.overlays.size(), 3u);
  // Overlays reach the batch already moved: 0 + 2.5 = 2.5 and 1 + 2.5 = 3.5. The ordinary lines
  // keep their times and travel with timeOffset beside them.
  EXPECT_EQ(shifted.overlays[0].start, 2.5);
  EXPECT_EQ(shifted.overlays[0].end, 3.5);
  EXPECT_EQ(shifted.overlays[2].start, 6.5);
  EXPECT_EQ(batches[0].tracks[0].items[0].start, 0.5);  // the lines themselves are moved by the export

  // The media now supplies rate, width and height, so the choices made above no longer count.
  session->mediaInfo = MediaProbe::Info(4, 29.97, 640, 360);
  run(*session);
  ASSERT_EQ(batches.size(), 2u);
  const PipelineSettings& back = batches[1].tracks[0].settings;
  EXPECT_EQ(back.frameRate, FCPXMLGenerator::FrameRate::exact(29.97));
  EXPECT_EQ(back.height, 360);
  ASSERT_EQ(back.overlays.size(), 1u);  // 0–1 and 1–2 s would end before they start
  // With an offset of −3 s the last overlay goes from 4–6 s to 1–3 s. The first would lie at −3 to
  // −2 s and the second at −2 to −1 s, and both are dropped.
  EXPECT_EQ(back.overlays[0].text, QStringLiteral("叠三"));
  EXPECT_EQ(back.overlays[0].start, 1);
  EXPECT_EQ(back.overlays[0].end, 3);
}

TEST_F(SessionExportTest, TheSavePanelStartsInTheLastFolderThatExistsAndKeepsTheNameWhenEmpty) {
  auto session = finishedTask();
  // The stored folder does not exist, so the panel must open in the output folder of the session's
  // inputs.
  defaults_->set(QStringLiteral("vorl.lastExportDirectory"), out_.filePath(QStringLiteral("gone")));
  QDir().mkpath(path(QStringLiteral("chosen")));
  prompter_.formatAnswers = {Answer{kSrtRow}, Answer{kSrtRow}};
  // Nothing is left of ".srt" once the suffix is taken off, so the suggested name 访谈 is used in
  // the chosen folder. The nullopt cancels the second panel.
  prompter_.saveAnswers = {path(QStringLiteral("chosen/.srt")), std::nullopt};
  run(*session);
  ASSERT_EQ(prompter_.saveLocations.size(), 1u);
  const auto& first = prompter_.saveLocations[0];
  EXPECT_EQ(first.title, QStringLiteral("命名字幕导出"));
  EXPECT_EQ(first.message, QStringLiteral("输入文件名；中文与双语文件会以此名称分别生成。"));
  EXPECT_EQ(first.prompt, QStringLiteral("导出字幕"));
  EXPECT_EQ(first.folder, out_.path());
  EXPECT_EQ(first.name, QStringLiteral("访谈"));
  EXPECT_EQ(QDir(path(QStringLiteral("chosen"))).entryList(QDir::Files), QStringList{"访谈_中文.srt"});
  EXPECT_EQ(defaults_->string(QStringLiteral("vorl.lastExportDirectory")), path(QStringLiteral("chosen")));
  // Cancelled, but the panel still opened, and in the folder remembered from the first run.
  run(*session);
  EXPECT_EQ(prompter_.saveLocations[1].folder, path(QStringLiteral("chosen")));
}

TEST_F(SessionExportTest, TheRawTrackIsWrittenOnlyWhenItDiffers) {
  auto session = finishedTask();
  auto raw = finalLines();
  // Half a millisecond is within the tolerance for equal times, so this raw track counts as the
  // same as the final lines.
  raw[1].end += 0.0005;
  session->setRawRecognitionItems(raw);
  prompter_.formatAnswers = {Answer{kAllRow}, Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("one")), path(QStringLiteral("two"))};
  run(*session);
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("字幕导出成功"));
  // SRT, ASS, WebVTT and FCPXML, once each for the single Chinese track. A raw track would have
  // added files of its own.
  EXPECT_EQ(session->exportedURLs().size(), 4);
  EXPECT_TRUE(session->report()->completedStages.count(ReportStage::outputVerification));

  // One changed text is enough for the raw track to be written. Its files carry 原始识别轨 in their
  // names, so they do not collide with those of the final lines.
  raw[0].text = QStringLiteral("大家好呀");
  session->setRawRecognitionItems(raw);
  run(*session);
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("字幕导出成功（含 AI 优化轨与原始识别轨）"));
  EXPECT_EQ(session->exportedURLs(), (QStringList{path(QStringLiteral("two_中文.srt")), path(QStringLiteral("two_原始识别轨_中文.srt"))}));
  QFile rawFile(path(QStringLiteral("two_原始识别轨_中文.srt")));
  ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(rawFile.readAll()).contains(QStringLiteral("大家好呀")));
}

// SRT, WebVTT and ASS hold the main track alone: the notice of an export
// that writes any of them names the overlay lines it left out and where
// they are kept; an FCPXML alone holds them and says nothing more.
TEST_F(SessionExportTest, TheNoticeSaysWhichOverlayLinesTheFilesLeaveOut) {
  auto session = finishedTask();
  // The first two overlays keep the track that line() gives them and are reported as track 2. The
  // third is moved to 3, so the notice has two tracks to name and three lines to count.
  SubtitleItem third = line("叠三", 2.5, 3);
  third.track = 3;
  session->setOverlayItems({line("叠一", 0, 1), line("叠二", 1, 2), third});
  const QString note = QStringLiteral("；字幕轨 2、3 的 3 条字幕只保存在 FCPXML 和带字幕视频中");
  const struct {
    int row;
    QString message;
  } rows[] = {{kSrtRow, QStringLiteral("字幕导出成功") + note},
              {kFcpxmlRow, QStringLiteral("字幕导出成功")},
              {kAllRow, QStringLiteral("字幕导出成功") + note}};
  int exports = 0;
  for (const auto& row : rows) {
    // A new name for each export, so that no earlier file is in the way and no replacement alert
    // uses up an answer.
    const QString name = QStringLiteral("导出%1").arg(++exports);
    prompter_.formatAnswers = {Answer{row.row}};
    prompter_.saveAnswers = {path(name)};
    run(*session);
    EXPECT_EQ(session->exportSuccessMessage(), row.message) << row.row;
  }
  // With this overlay alone the notice must say track 3 and one line: the number comes from the
  // item, not from counting tracks.
  session->setOverlayItems({third});
  prompter_.formatAnswers = {Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("导出4"))};
  run(*session);
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("字幕导出成功；字幕轨 3 的 1 条字幕只保存在 FCPXML 和带字幕视频中"));
}

TEST_F(SessionExportTest, ExistingFilesAreReplacedOnlyAfterOneConfirmation) {
  auto session = finishedTask();
  // Bilingual mode with confirmed Chinese and a translation for each line makes one SRT choice
  // produce two files, 中文 and 双语. Both already exist below.
  session->setSubtitleMode(Mode::bilingual);
  session->setChineseConfirmed(true);
  session->setEnglish(QStringList{QStringLiteral("Hello"), QStringLiteral("Welcome back")});
  for (const char* name : {"访谈_中文.srt", "访谈_双语.srt"}) {
    QFile file(path(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
  }
  prompter_.formatAnswers = {Answer{kSrtRow}, Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("访谈")), path(QStringLiteral("访谈"))};
  // The second button first, then the first: the same export is cancelled once and then confirmed.
  prompter_.alertAnswers = {1, 0};
  run(*session);  // "取消导出"
  ASSERT_EQ(prompter_.alerts.size(), 1u);
  const auto& alert = prompter_.alerts[0];
  EXPECT_EQ(alert.style, SessionPrompter::Alert::Style::warning);
  EXPECT_EQ(alert.message, QStringLiteral("替换 2 个已有字幕文件？"));
  EXPECT_EQ(alert.informativeText, QStringLiteral("以下文件已存在，继续导出会替换它们：\n\n访谈_中文.srt\n访谈_双语.srt\n\n保存目录：") +
                                       out_.path());
  EXPECT_EQ(alert.buttons, (QStringList{"替换这些文件", "取消导出"}));
  QFile kept(path(QStringLiteral("访谈_中文.srt")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "earlier");
  // Declining the replacement is a choice, not a failure, so neither an error nor a success notice
  // may appear.
  EXPECT_FALSE(session->errorMessage());
  EXPECT_FALSE(session->exportSuccessMessage());

  run(*session);  // "替换这些文件": one alert, then the files
  EXPECT_EQ(prompter_.alerts.size(), 2u);
  EXPECT_EQ(session->exportedURLs().size(), 2);
  QFile replaced(path(QStringLiteral("访谈_双语.srt")));
  ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
  EXPECT_TRUE(replaced.readAll().contains("Welcome back"));
}

// Only files are offered for replacement. Whatever else stands in a
// destination's place (reached through a link or not) fails the export at
// once with the writer's reason, before any question and before any file is
// written, even when another destination is a file that could be replaced.
TEST_F(SessionExportTest, WhatCannotBeReplacedFailsTheExportBeforeTheQuestion) {
  const struct {
    const char* name;
    std::function<bool(const QString& path)> make;
    QString reason;
  } places[] = {
      {"a folder", [](const QString& at) { return QDir().mkdir(at); }, QStringLiteral("这个位置是一个文件夹")},
      {"a FIFO", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
       QStringLiteral("这个位置不是普通文件")},
      {"a link to a folder",
       [this](const QString& at) {
         // The link points to a real folder outside the destination's name. The expected reason
         // speaks of a folder, so the check has to look at what the link leads to.
         return QDir().mkdir(path(QStringLiteral("elsewhere"))) &&
                QFile::link(path(QStringLiteral("elsewhere")), at);
       },
       QStringLiteral("这个位置是一个文件夹")},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    // The rows share one output folder, so what the previous row left is removed first.
    // QDir::System is needed to list the FIFO and a link whose target is already gone.
    for (const QString& name : QDir(out_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      const QString entry = path(name);
      // A link to a folder also answers true to isDir(). The extra test makes sure that the link
      // itself is removed, not the contents of its target.
      if (QFileInfo(entry).isDir() && !QFileInfo(entry).isSymLink()) QDir(entry).removeRecursively();
      else QFile::remove(entry);
    }
    auto session = finishedTask();
    session->setSubtitleMode(Mode::bilingual);
    session->setChineseConfirmed(true);
    session->setEnglish(QStringList{QStringLiteral("Hello"), QStringLiteral("Welcome back")});
    {
      // This destination is an ordinary file that could be replaced. Finding its text unchanged at
      // the end proves that all destinations were examined before anything was written.
      QFile earlier(path(QStringLiteral("访谈_中文.srt")));
      ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
      earlier.write("earlier");
    }
    ASSERT_TRUE(place.make(path(QStringLiteral("访谈_双语.srt"))));
    prompter_.alerts.clear();
    prompter_.formatAnswers = {Answer{kSrtRow}};
    prompter_.saveAnswers = {path(QStringLiteral("访谈"))};
    // An answer that would allow the replacement is ready, so a question asked by mistake would
    // lead on to writing and be noticed.
    prompter_.alertAnswers = {0};
    run(*session);
    EXPECT_TRUE(prompter_.alerts.empty()) << "offered for replacement";
    EXPECT_EQ(session->errorMessage(), QStringLiteral("导出失败：无法保存文件“") + path(QStringLiteral("访谈_双语.srt")) +
                                           QStringLiteral("”：") + place.reason);
    EXPECT_FALSE(session->exportSuccessMessage());
    QFile kept(path(QStringLiteral("访谈_中文.srt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier") << "a file was written before the failure";
  }
}

TEST_F(SessionExportTest, FailuresAndCancelsKeepTheEarlierResults) {
  QString emptyFile;
  // Reports one written file that has no content. The path is captured by reference, because it is
  // filled in after the session has been made.
  exportBatch_ = [&](const SubtitleFileExportBatch&) {
    PipelineOutputs output;
    output.writtenURLs = {emptyFile};
    return std::optional<std::vector<PipelineOutputs>>(std::vector<PipelineOutputs>{output});
  };
  auto checked = finishedTask();
  // The session above keeps its own function; this makes the next one write real files again.
  exportBatch_ = nullptr;
  emptyFile = path(QStringLiteral("empty.srt"));
  // Opening the temporary QFile creates the file, and its destructor closes it at once with a
  // length of zero.
  QFile(emptyFile).open(QIODevice::WriteOnly);
  checked->setExportedURLs({QStringLiteral("/earlier.srt")});
  prompter_.formatAnswers = {Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("x"))};
  run(*checked);
  EXPECT_EQ(checked->errorMessage(), QStringLiteral("导出失败：") + PipelineError::outputVerificationFailed().message());
  // The results of the earlier export stay, since the new list is taken over only after the
  // written files have been verified.
  EXPECT_EQ(checked->exportedURLs(), QStringList{QStringLiteral("/earlier.srt")});
  EXPECT_FALSE(checked->report()->completedStages.count(ReportStage::outputVerification));

  // A cancel while the replacement alert is up ends silently.
  auto session = finishedTask();
  // The existing file brings up the replacement alert, in which the cancel takes place. Its length
  // of zero lets the test see whether anything was written.
  QFile(path(QStringLiteral("访谈_中文.srt"))).open(QIODevice::WriteOnly);
  prompter_.formatAnswers = {Answer{kSrtRow}, Answer{kSrtRow, 0, true}, Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("访谈")), path(QStringLiteral("y")), path(QStringLiteral("z"))};
  prompter_.alertAnswers = {0};
  // The cancel comes while the alert is open, and the alert then still returns the answer to
  // replace. The export must notice the cancel after the answer and before writing.
  prompter_.onAlert = [&] { session->cancel(true); };
  run(*session);
  prompter_.onAlert = nullptr;
  EXPECT_EQ(QFileInfo(path(QStringLiteral("访谈_中文.srt"))).size(), 0);
  EXPECT_FALSE(session->errorMessage());
  EXPECT_FALSE(session->exportTask);
  EXPECT_EQ(session->stage(), ProjectSession::Stage::done);

  // Source media is described for FCPXML only...
  session->setMediaURL(path(QStringLiteral("not-media.mp4")));
  // An empty file that cannot be read as media. The embedding is ticked in this run's answer, so
  // an SRT export that tried to describe the source would fail here.
  QFile(path(QStringLiteral("not-media.mp4"))).open(QIODevice::WriteOnly);
  run(*session);
  EXPECT_FALSE(session->errorMessage());  // embedding applies to FCPXML only
  // ... and a track that fails validation gives its message.
  session->setItems({line("倒", 3, 1)});
  run(*session);
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("导出失败：")));

  prompter_.formatAnswers = {Answer{kFcpxmlRow + 1, 0, true}};  // a picture adds the video row
  prompter_.saveAnswers = {path(QStringLiteral("w"))};
  session->setItems(finalLines());
  // A picture size brings in the video row, so the answer queued above means FCPXML. With
  // embedding on, the empty media file now has to be described, and that fails.
  session->mediaInfo = MediaProbe::Info(4, 25, 64, 64);
  run(*session);
  ASSERT_TRUE(session->errorMessage());
  EXPECT_TRUE(session->errorMessage()->startsWith(QStringLiteral("读取原素材信息失败，无法把素材写进 FCPXML：")));
  EXPECT_TRUE(session->errorMessage()->endsWith(QStringLiteral("。可在导出时取消勾选「附带原素材」后重试。")));
}

TEST_F(SessionExportTest, TheNoticeClearsAfterThreeSecondsUnlessANewerOneReplacedIt) {
  auto session = finishedTask();
  session->showExportSuccess({QStringLiteral("/a")}, QStringLiteral("一"));
  scheduler_.advance(std::chrono::milliseconds(2000));
  session->showExportSuccess({QStringLiteral("/b")}, QStringLiteral("二"));
  // 3.5 s after the first notice and 1.5 s after the second. The first one's three seconds are
  // over, but they must not clear the text that replaced it.
  scheduler_.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("二"));
  // Three full seconds after the second notice. Only the message goes; the exported files stay
  // listed.
  scheduler_.advance(std::chrono::milliseconds(1500));
  EXPECT_FALSE(session->exportSuccessMessage());
  EXPECT_EQ(session->exportedURLs(), QStringList{QStringLiteral("/b")});
  EXPECT_EQ(session->exportSuccessGeneration, 2);
}

// Reads the streams of a finished file through ffprobe. If the tool fails or prints no JSON the
// array is empty, and the caller's check of the count reports it.
QJsonArray streams(const QString& file) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-of", "json", file});
  probe.waitForFinished(60000);
  return QJsonDocument::fromJson(probe.readAllStandardOutput()).object()[QStringLiteral("streams")].toArray();
}

TEST_F(SessionExportTest, AVideoAsksFormatAndPlaceShowsProgressAndEndsWithItsFile) {
  auto session = finishedTask();
  session->mediaInfo = MediaProbe::Info(4);
  // performExport() is called directly here, so the test sets the task that requestExport() would
  // otherwise have made. The completion callback has to run for a refusal as well.
  session->exportTask = CancellationToken::create();
  bool ended = false;
  session->performExport(Selection::video(), [&] { ended = true; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(session->errorMessage(), QStringLiteral("当前素材没有视频画面，不能导出带字幕视频"));
  EXPECT_TRUE(prompter_.alerts.empty());
  // A task left in place would make the next requestExport() do nothing.
  session->exportTask.reset();

  const QString source = makeVideo(path(QStringLiteral("m.mp4")), 320, 180, 25, 2, true);
  session->setMediaURL(source);
  // Probing the generated file gives the media a picture size, which makes row 0 the video row.
  session->mediaInfo = MediaProbe::probe(source);
  session->setErrorMessage(std::nullopt);
  prompter_.formatAnswers = {Answer{0}};
  // The container is chosen in an alert: answer 1 is MOV, which then appears in the panel's
  // message and in the suggested name.
  prompter_.alertAnswers = {1};
  prompter_.saveAnswers = {path(QStringLiteral("out.mov"))};
  QSignalSpy progress(session.get(), &ProjectSession::videoExportProgressChanged);
  QStringList titles;
  // While it renders, the question before quitting names the video export.
  bool namedTheVideo = true;
  // The signal also comes when the progress is cleared at the end. The title is recorded then too,
  // but the kind of work is checked only while there is a progress value.
  QObject::connect(session.get(), &ProjectSession::videoExportProgressChanged, [&] {
    titles << session->exportButtonTitle();
    if (session->videoExportProgress())
      namedTheVideo = namedTheVideo && BusyState::shared().leadingWork() == BusyState::Work::videoExport;
  });
  run(*session);
  EXPECT_TRUE(namedTheVideo);
  EXPECT_FALSE(BusyState::shared().leadingWork());
  ASSERT_EQ(prompter_.alerts.size(), 1u);
  EXPECT_EQ(prompter_.alerts[0].message, QStringLiteral("选择视频格式"));
  EXPECT_EQ(prompter_.alerts[0].buttons, (QStringList{"MP4（推荐）", "MOV", "M4V", "取消"}));
  ASSERT_EQ(prompter_.saveLocations.size(), 1u);
  const auto& location = prompter_.saveLocations[0];
  EXPECT_EQ(location.title, QStringLiteral("导出带字幕视频"));
  EXPECT_EQ(location.message, QStringLiteral("将按当前字幕文字、时间轴和预览样式生成 MOV 视频。"));
  EXPECT_EQ(location.prompt, QStringLiteral("导出视频"));
  EXPECT_EQ(location.name, QStringLiteral("访谈_带字幕.mov"));
  EXPECT_EQ(location.folder, out_.path());
  EXPECT_EQ(session->exportSuccessMessage(), QStringLiteral("带字幕视频导出成功"));
  EXPECT_EQ(session->exportedURLs(), QStringList{path(QStringLiteral("out.mov"))});
  EXPECT_EQ(session->exportButtonTitle(), QStringLiteral("导出"));
  ASSERT_GE(titles.size(), 3);
  EXPECT_EQ(titles.front(), QStringLiteral("正在导出 0%"));
  // The last title is the plain 导出 after clearing, so 100% is the one before it.
  EXPECT_EQ(titles[titles.size() - 2], QStringLiteral("正在导出 100%"));
  const QJsonArray out = streams(path(QStringLiteral("out.mov")));
  // The picture comes first and the sound second: the export keeps the audio of the source beside
  // the rendered captions.
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[0].toObject()[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
  EXPECT_EQ(out[1].toObject()[QStringLiteral("codec_type")].toString(), QStringLiteral("audio"));
}

// What the user reads of a failed export names the file they chose, in
// Chinese: not the hidden temporary, not the error's class.
TEST_F(SessionExportTest, AFailedExportNamesTheChosenFileAndTheReason) {
  auto session = finishedTask();
  // A folder where the subtitle file would go: refused at once, never offered for replacement.
  ASSERT_TRUE(QDir(out_.path()).mkdir(QStringLiteral("访谈_中文.srt")));
  prompter_.formatAnswers = {Answer{kSrtRow}};
  prompter_.saveAnswers = {path(QStringLiteral("访谈"))};
  run(*session);
  EXPECT_TRUE(prompter_.alerts.empty());
  EXPECT_EQ(session->errorMessage(),
            QStringLiteral("导出失败：无法保存文件“") + path(QStringLiteral("访谈_中文.srt")) + QStringLiteral("”：这个位置是一个文件夹"));

  // A video whose first write the disk refuses as full.
  const QString source = makeVideo(path(QStringLiteral("m.mp4")), 160, 90, 25, 1, true);
  session->setMediaURL(source);
  session->mediaInfo = MediaProbe::probe(source);
  // The message from the failed subtitle export is removed, so that the one checked below can only
  // come from the video export.
  session->setErrorMessage(std::nullopt);
  {
    QFile earlier(path(QStringLiteral("out.mp4")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  prompter_.formatAnswers = {Answer{0}};
  prompter_.alertAnswers = {0};
  prompter_.saveAnswers = {path(QStringLiteral("out.mp4"))};
  {
    // Makes each step named "write" fail with ENOSPC and lets the others through. The hook lives
    // in this block only, so later file work in the test is not affected.
    WriterStepHook full([](const WriterStep& step) { return step.name == "write" ? ENOSPC : 0; });
    run(*session);
  }
  EXPECT_EQ(session->errorMessage(),
            QStringLiteral("视频导出失败：无法写入文件“") + path(QStringLiteral("out.mp4")) + QStringLiteral("”：磁盘已满"));
  EXPECT_FALSE(session->exportSuccessMessage());
  QFile kept(path(QStringLiteral("out.mp4")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The earlier file must survive a failed export byte for byte, and the loop below looks for
  // temporaries left beside it.
  EXPECT_EQ(kept.readAll(), "earlier");
  for (const QString& file : files()) EXPECT_FALSE(file.startsWith(QStringLiteral(".vorl-"))) << file.toStdString();
}

TEST_F(SessionExportTest, CancellingAVideoExportLeavesTheDestinationAsItWas) {
  auto session = finishedTask();
  // Longer than the videos of the other tests, so that rendering is still going on when the cancel
  // arrives.
  const QString source = makeVideo(path(QStringLiteral("long.mp4")), 320, 180, 25, 20, false);
  session->setMediaURL(source);
  session->lastInputs->mediaURL = source;
  session->mediaInfo = MediaProbe::probe(source);
  {
    QFile earlier(path(QStringLiteral("kept.mp4")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier bytes");
  }
  prompter_.formatAnswers = {Answer{0}};
  prompter_.alertAnswers = {0};
  prompter_.saveAnswers = {path(QStringLiteral("kept.mp4"))};
  // Cancels from within the progress signal, at the first value above zero. The initial 0% is
  // passed over, so the rendering has really begun.
  QObject::connect(session.get(), &ProjectSession::videoExportProgressChanged, [&] {
    if (session->videoExportProgress().value_or(0) > 0) session->cancel(true);
  });
  run(*session);
  // The streamed text is evaluated only when the check fails, and then the optional does hold a
  // message.
  EXPECT_FALSE(session->errorMessage()) << session->errorMessage()->toStdString();
  EXPECT_FALSE(session->exportSuccessMessage());
  EXPECT_EQ(session->exportButtonTitle(), QStringLiteral("导出"));
  QFile kept(path(QStringLiteral("kept.mp4")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The destination has to keep its old bytes although rendering had started, and no hidden
  // .vorl-export- file may remain.
  EXPECT_EQ(kept.readAll(), "earlier bytes");
  for (const QString& name : files()) EXPECT_FALSE(name.startsWith(QStringLiteral(".vorl-export-"))) << name.toStdString();
}

}  // namespace
}  // namespace vorlane::test
