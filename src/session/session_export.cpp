// The session's export controller: the export button's title, the format
// choice, subtitle files (with the raw-recognition track when it differs),
// confirmed replacement of existing files, verification of what was
// written, the burned-in video, and the success notice.

#include "session/project_session.h"

#include "core/e2e_scenario.h"
#include "core/replace_file_atomically.h"
#include "core/scheduler.h"
#include "core/user_defaults.h"
#include "core/when_finished.h"
#include "export/subtitle_file_export_batch.h"
#include "export/subtitle_horizontal_layout.h"
#include "export/subtitle_video_exporter.h"
#include "session/session_prompter.h"
#include "snapshot/pipeline_error.h"
#include "stores/remote/error_text.h"

#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <set>

namespace vorlane {
namespace {

using Format = PipelineExportFormat;

const QString kLastExportFormatKey = QStringLiteral("vorl.lastExportFormat");
const QString kLastExportDirectoryKey = QStringLiteral("vorl.lastExportDirectory");
const QString kEmbedsSourceMediaKey = QStringLiteral("vorl.fcpxmlEmbedsSourceMedia");
const QString kVideoTitle = QStringLiteral("带字幕视频（MP4 / MOV / M4V）");

struct ExportOption {
  QString title;
  ProjectSession::ExportSelection selection;
};

// The prompter answers with an index into this list, so the titles shown and the selections must
// come from the same call. The video row shifts the others by one when it is present.
std::vector<ExportOption> exportOptions(bool withVideo) {
  using Selection = ProjectSession::ExportSelection;
  std::vector<ExportOption> options;
  if (withVideo) options.push_back({kVideoTitle, Selection::video()});
  options.push_back({QStringLiteral("SRT（剪映 / 通用）"), Selection::subtitles(Format::srt)});
  options.push_back({QStringLiteral("ASS（含字幕样式）"), Selection::subtitles(Format::ass)});
  options.push_back({QStringLiteral("WebVTT（网页 / 播放器）"), Selection::subtitles(Format::vtt)});
  options.push_back({QStringLiteral("FCPXML（Final Cut Pro）"), Selection::subtitles(Format::fcpxml)});
  options.push_back({QStringLiteral("全部字幕格式（SRT + ASS + VTT + FCPXML）"), Selection::subtitles(Format::all)});
  return options;
}

// exportVideo relies on this test before it reads width and height out of their optionals; a size
// of 0 counts as no picture.
bool hasPicture(const std::optional<MediaProbe::Info>& info) {
  return info && info->width && info->height && *info->width >= 1 && *info->height >= 1;
}

bool isCancellation(const std::exception& e) { return dynamic_cast<const CancellationError*>(&e) != nullptr; }

// Overlay lines moved by the offset, kept only while they still last.
std::vector<SubtitleItem> shiftedOverlays(const std::vector<SubtitleItem>& overlays, double offset) {
  std::vector<SubtitleItem> shifted;
  for (SubtitleItem item : overlays) {
    // With an offset of -5, a line at 3 to 7 becomes 0 to 2 and stays, while one at 1 to 4 would
    // end at -1 and is dropped. A NaN end fails the comparison below and is dropped too.
    const double start = item.start + offset;
    item.start = std::isnan(start) ? 0.0 : std::max(0.0, start);
    item.end = item.end + offset;
    if (item.end > item.start) shifted.push_back(std::move(item));
  }
  return shifted;
}

// What the success notice adds when the files of this format leave the
// overlay lines out: SRT, WebVTT and ASS hold the main track alone.
QString overlaysLeftOutNote(const std::vector<SubtitleItem>& overlays, Format format) {
  if (overlays.empty() || format == Format::fcpxml) return {};
  // The set sorts the track numbers and removes repeats, while the count covers each line: lines
  // on tracks 3, 2 and 3 read as tracks 2、3 with 3 lines.
  std::set<int> tracks;
  for (const SubtitleItem& item : overlays) tracks.insert(item.track);
  QStringList names;
  for (int track : tracks) names << QString::number(track);
  return QStringLiteral("；字幕轨 %1 的 %2 条字幕只保存在 FCPXML 和带字幕视频中")
      .arg(names.join(QStringLiteral("、")))
      .arg(overlays.size());
}

}  // namespace

QString ProjectSession::exportButtonTitle() const {
  if (!videoExportProgress_) return QStringLiteral("导出");
  // Truncated, not rounded, so 0.999 shows 99% and 100% waits for a fraction of 1.
  const int percent = static_cast<int>(std::trunc(*videoExportProgress_ * 100));
  return QStringLiteral("正在导出 ") + QString::number(percent) + QStringLiteral("%");
}

void ProjectSession::requestExport() {
  // A set exportTask means an export is under way, so a second request is dropped without a
  // message.
  if (exportTask) return;
  if (report_ && report_->semanticReviewFailed) {
    setErrorMessage(QStringLiteral("完整链路未完成：语义审校服务失败，当前仅有本地识别初稿。请恢复审校服务后重试。"));
    return;
  }
  try {
    // Checked before the dialog so that a task that can't be exported is refused at once.
    // performExport validates again, because the session can change before the next turn runs.
    validateForExport();
  } catch (const Error& e) {
    setErrorMessage(userFacingText(e));
    return;
  }
  const std::optional<ExportSelection> selection = presentExportFormatDialog();
  if (!selection) return;
  // Cleared once a format has been chosen; backing out of the dialog leaves an earlier notice
  // standing.
  setExportSuccessMessage(std::nullopt);
  const std::shared_ptr<CancellationToken> token = CancellationToken::create();
  // The token serves both as the way to cancel this export and as its identity, which cleanUp
  // compares later.
  exportTask = token;
  exportsVideo_ = selection->kind == ExportSelection::Kind::video;
  updateBusyState();
  QPointer<ProjectSession> self(this);
  scheduler().nextTurn(
      [self, token, selection = *selection] {
        // Ends the busy state. The token comparison keeps a late finish from releasing an export
        // that has since taken over exportTask, and the guarded pointer makes the call harmless
        // once the session is gone.
        const auto cleanUp = [self, token] {
          if (!self) return;
          self->setVideoExportProgress(std::nullopt);
          if (self->exportTask == token) {
            self->exportTask.reset();
            self->exportsVideo_ = false;
          }
          self->updateBusyState();
        };
        // A cancel that arrives between the request and this turn ends the export before the save
        // dialog opens.
        if (token->isCancelled()) return cleanUp();
        self->performExport(selection, cleanUp);
      },
      this);
}

std::optional<ProjectSession::ExportSelection> ProjectSession::presentExportFormatDialog() {
  const EnvironmentSnapshot& env = environment();
  // A local test run gets its format from the scenario and shows no dialog; it neither reads nor
  // stores the user's last format.
  if (isLocalE2ETestEnvironment(env)) {
    const bool fullChain = e2eScenarioFromString(env.value(QStringLiteral("VORL_E2E_SCENARIO"))) ==
                           E2EScenario::fullChain;
    return ExportSelection::subtitles(fullChain ? Format::all : Format::both);
  }
  const bool picture = hasPicture(mediaInfo);
  const std::vector<ExportOption> options = exportOptions(picture);
  SessionPrompter::FormatChoice choice;
  choice.message = QStringLiteral("选择导出格式");
  choice.informativeText = picture ? QStringLiteral("可导出带字幕视频，或选择 SRT、ASS、WebVTT、FCPXML 字幕文件。")
                                   : QStringLiteral("当前素材只有音频，可选择 SRT、ASS、WebVTT 或 FCPXML 字幕文件。");
  for (const ExportOption& option : options) choice.optionTitles << option.title;
  // The last format is remembered by its title. A title that is not offered now, such as the video
  // one for audio-only media, gives -1 and so falls back to the first row; rewording a title has
  // the same effect on saved choices.
  choice.selectedIndex = std::max<int>(0, choice.optionTitles.indexOf(userDefaults().string(kLastExportFormatKey).value_or(QString())));
  choice.hasVideoChoice = picture;
  choice.canEmbedMedia = mediaURL_.has_value();
  choice.frameRate = mediaInfo && mediaInfo->fps ? *mediaInfo->fps : frameRateChoice_.framesPerSecond();
  // Missing means on; a value of another kind means off.
  const QVariant stored = userDefaults().object(kEmbedsSourceMediaKey);
  choice.embedsMedia = !stored.isValid() || userDefaults().boolValue(kEmbedsSourceMediaKey).value_or(false);

  const std::optional<SessionPrompter::FormatAnswer> answer =
      services_.prompter ? services_.prompter->chooseExportFormat(choice) : std::nullopt;
  // The index comes from outside this class, so it is range-checked before it is used on options.
  if (!answer || answer->selectedIndex < 0 || answer->selectedIndex >= static_cast<int>(options.size()))
    return std::nullopt;
  const ExportOption& option = options[answer->selectedIndex];
  userDefaults().set(kLastExportFormatKey, option.title);
  // The time offset and the embed answer belong to subtitle files, so a video selection goes back
  // without them.
  if (option.selection.kind == ExportSelection::Kind::video) return option.selection;
  const Format format = option.selection.format;
  // Embedding needs three things at once: a format that includes FCPXML, a media file to embed,
  // and the user's tick.
  return ExportSelection::subtitles(format, answer->selectedTimeOffset,
                                    includesFCPXML(format) && choice.canEmbedMedia && answer->embedsMedia);
}

// Subtitle export is finished when exportSubtitles returns, so done runs right after it. Video
// export goes on in the background and takes done with it; calling done here as well would end the
// busy state during the encode.
void ProjectSession::performExport(const ExportSelection& selection, const std::function<void()>& done) {
  PipelineInputs inputs;
  PipelineQualityReport report;
  try {
    std::tie(inputs, report) = validateForExport();
  } catch (const Error& e) {
    setErrorMessage(userFacingText(e));
    return done();
  }
  if (selection.kind == ExportSelection::Kind::video) return exportVideo(inputs, done);
  exportSubtitles(selection, std::move(inputs), std::move(report));
  done();
}

// Gathers the location, settings and tracks before anything is written. A plain return without an
// error message means the user backed out or the message has already been set.
void ProjectSession::exportSubtitles(const ExportSelection& selection, PipelineInputs inputs,
                                     PipelineQualityReport report) {
  const EnvironmentSnapshot& env = environment();
  const bool e2e = isLocalE2ETestEnvironment(env);
  const std::optional<QString> e2eFolder = e2e ? e2eFileURL(QStringLiteral("VORL_E2E_OUTPUT_DIR")) : std::nullopt;
  if (e2eFolder) {
    inputs.outputDir = *e2eFolder;
  } else {
    SessionPrompter::SaveLocation location;
    location.title = QStringLiteral("命名字幕导出");
    location.message = QStringLiteral("输入文件名；中文与双语文件会以此名称分别生成。");
    location.prompt = QStringLiteral("导出字幕");
    const std::optional<QString> last = userDefaults().string(kLastExportDirectoryKey);
    // A remembered folder that has since been deleted or unmounted is passed over for the task's
    // own output folder.
    location.folder = last && QFileInfo::exists(*last) ? *last : inputs.outputDir;
    location.name = inputs.baseName;
    const std::optional<QString> chosen =
        services_.prompter ? services_.prompter->chooseSaveLocation(location) : std::nullopt;
    if (!chosen || chosen->isEmpty()) return;
    const QFileInfo file(*chosen);
    const QString folder = file.absolutePath();
    // Stored before the export runs, so the folder is remembered even if a later step is cancelled
    // or fails.
    userDefaults().set(kLastExportDirectoryKey, folder);
    // Just the last suffix is removed: "talk.v2.srt" gives "talk.v2". A name that is all suffix,
    // such as ".srt", leaves nothing, and the earlier base name stays.
    if (const QString name = file.completeBaseName(); !name.isEmpty()) inputs.baseName = name;
    inputs.outputDir = folder;
  }

  PipelineSettings settings;
  // Measured values win over the user's assumed ones. Rate, width and height each fall back
  // separately.
  if (mediaInfo && mediaInfo->fps) settings.frameRate = FCPXMLGenerator::FrameRate::exact(*mediaInfo->fps);
  else settings.frameRate = frameRateChoice_.frameRate();
  settings.width = mediaInfo && mediaInfo->width ? *mediaInfo->width : resolution_.width();
  settings.height = mediaInfo && mediaInfo->height ? *mediaInfo->height : resolution_.height();
  settings.style = style_;
  settings.english = secondLanguageLinesForExport();
  settings.timeOffset = selection.timeOffset;
  // Overlays are moved here, while the main lines enter the batch unmoved with timeOffset beside
  // them in the settings. The success note counts this moved list, so lines dropped by the offset
  // are not mentioned.
  settings.overlays = shiftedOverlays(overlayItems_, selection.timeOffset);

  // confirmFinalCutProFonts may copy fonts into the user's folder and reports its own failure, so
  // false needs no further message here.
  if (includesFCPXML(selection.format) &&
      !confirmFinalCutProFonts(style_, settings.english.has_value() && !settings.english->isEmpty()))
    return;
  if (selection.embedsMedia && mediaURL_) {
    try {
      // Read before the batch is built, so unreadable media stops the export with no subtitle file
      // written.
      settings.sourceMedia = MediaProbe::sourceMedia(*mediaURL_, selection.timeOffset);
    } catch (const std::exception& e) {
      setErrorMessage(QStringLiteral("读取原素材信息失败，无法把素材写进 FCPXML：") + userFacingText(e) +
                      QStringLiteral("。可在导出时取消勾选「附带原素材」后重试。"));
      return;
    }
  }

  SubtitleFileExportBatch batch;
  // The main track must stay first: firstTrackCount is taken from the first output to tell whether
  // a raw track was written as well.
  batch.tracks.push_back({items_, inputs, settings});
  const bool rawTrackWanted =
      !e2e || e2eScenarioFromString(env.value(QStringLiteral("VORL_E2E_SCENARIO"))) == E2EScenario::fullChain;
  // Without a real difference the second set of files would repeat the first; times within a
  // millisecond count as equal.
  if (rawTrackWanted && rawRecognitionItems_ && !rawRecognitionItems_->empty() &&
      subtitleItemsDiffer(*rawRecognitionItems_, items_)) {
    PipelineInputs rawInputs = inputs;
    // Both tracks share one output folder, so the suffix is what keeps the raw files from taking
    // the main track's names.
    rawInputs.baseName += QStringLiteral("_原始识别轨");
    PipelineSettings rawSettings = settings;
    // The second-language lines are matched by count to items_, and the raw track may be split
    // differently, so they can't be paired with it.
    rawSettings.english.reset();
    rawSettings.overlays.clear();
    batch.tracks.push_back({*rawRecognitionItems_, std::move(rawInputs), std::move(rawSettings)});
  }
  batch.report = std::move(report);
  batch.format = selection.format;

  QStringList written;
  int firstTrackCount = 0;
  try {
    // A supplied exportBatch replaces exportSubtitleBatch entirely, including its overwrite
    // question. An empty optional means the user declined, which ends the export quietly.
    const std::optional<std::vector<PipelineOutputs>> outputs =
        services_.exportBatch ? services_.exportBatch(batch) : exportSubtitleBatch(batch);
    if (!outputs || outputs->empty()) return;
    for (const PipelineOutputs& output : *outputs) written << output.writtenURLs;
    firstTrackCount = static_cast<int>(outputs->front().writtenURLs.size());
    // all_of is true for an empty list, hence the separate isEmpty test. One missing or
    // zero-length file fails the whole export.
    const bool verified = !written.isEmpty() && std::all_of(written.begin(), written.end(), [](const QString& path) {
      const QFileInfo file(path);
      return file.exists() && file.size() > 0;
    });
    if (!verified) throw PipelineError::outputVerificationFailed();
  } catch (const std::exception& e) {
    // A cancelled export ends as silently as a refused replacement.
    if (!isCancellation(e)) setErrorMessage(QStringLiteral("导出失败：") + userFacingText(e));
    return;
  }
  if (report_) {
    // Recorded once the files have been checked, which is why requiredExportStages leaves this
    // stage out.
    PipelineQualityReport updated = *report_;
    updated.completedStages.insert(PipelineQualityReport::Stage::outputVerification);
    setReport(std::move(updated));
  }
  // More files than the first track wrote means the raw track was exported too.
  const QString done = written.size() > firstTrackCount ? QStringLiteral("字幕导出成功（含 AI 优化轨与原始识别轨）")
                                                        : QStringLiteral("字幕导出成功");
  showExportSuccess(written, done + overlaysLeftOutNote(settings.overlays, selection.format));
}

// Runs every check on all tracks before the first write, so a raw track that fails validation
// can't leave the main track's files behind alone. Refusal returns nullopt; failures and
// cancellation leave as exceptions for exportSubtitles to sort out.
std::optional<std::vector<PipelineOutputs>> ProjectSession::exportSubtitleBatch(const SubtitleFileExportBatch& batch) {
  for (const SubtitleFileExportBatch::Track& track : batch.tracks)
    Pipeline::validateExport(track.items, track.settings, batch.format);
  // Only a file that can be replaced is offered for replacement: a folder
  // or a FIFO in a file's place fails the export at once, with its reason.
  for (const QString& destination : batch.destinationURLs()) checkReplaceable(destination);
  QSet<QString> confirmed;
  // Looks again after each answer, because files can appear while the question is open. If a.srt
  // is confirmed and b.srt turns up meanwhile, the second round asks about b.srt alone; the loop
  // ends when no unconfirmed file exists.
  for (;;) {
    QStringList conflicts;
    for (const QString& destination : batch.destinationURLs())
      if (QFileInfo::exists(destination) && !confirmed.contains(destination) && !conflicts.contains(destination))
        conflicts << destination;
    if (conflicts.isEmpty()) break;
    if (!confirmOverwrite(conflicts)) return std::nullopt;
    for (const QString& path : conflicts) confirmed.insert(path);
  }
  // The last point at which a cancel made during the questions can stop the export before existing
  // files are replaced.
  CancellationToken::throwIfCancelled(exportTask);
  std::vector<PipelineOutputs> outputs;
  // The raw track's files lay out most lines as the main track's do.
  const SubtitleHorizontalLayout::RememberingScope sameLayouts;
  // sameLayouts must remain a named local: it lives until the function returns and so spans both
  // tracks, while an unnamed temporary would end before this loop.
  for (const SubtitleFileExportBatch::Track& track : batch.tracks)
    outputs.push_back(Pipeline::export_(track.items, batch.report, track.inputs, track.settings, batch.format));
  return outputs;
}

bool ProjectSession::confirmOverwrite(const QStringList& paths) {
  // An unattended test run exports into its own output folder without any
  // dialog; an earlier run's files there are replaced.
  if (isLocalE2ETestEnvironment(environment())) return true;
  SessionPrompter::Alert alert;
  alert.style = SessionPrompter::Alert::Style::warning;
  alert.message = QStringLiteral("替换 ") + QString::number(paths.size()) + QStringLiteral(" 个已有字幕文件？");
  // Names are listed without their folder, and the folder line comes from the first path alone.
  // This holds because the tracks of a batch share one output folder.
  QStringList names;
  for (const QString& path : paths) names << QFileInfo(path).fileName();
  alert.informativeText = QStringLiteral("以下文件已存在，继续导出会替换它们：\n\n") + names.join(u'\n') +
                          QStringLiteral("\n\n保存目录：") +
                          (paths.isEmpty() ? QString() : QFileInfo(paths.front()).absolutePath());
  alert.buttons = {QStringLiteral("替换这些文件"), QStringLiteral("取消导出")};
  // Replacing needs an explicit press of the first button. No prompter, a dismissed alert or the
  // second button all count as refusal, since an empty optional never equals 0.
  return services_.prompter && services_.prompter->alert(alert) == 0;
}

void ProjectSession::showExportSuccess(const QStringList& urls, const QString& message) {
  setExportedURLs(urls);
  // Numbers the notices so that an old timer can't clear a newer one. With exports ending at 0 s
  // and 2 s, the timer at 3 s holds the older number and does nothing; the one at 5 s clears the
  // notice.
  const int generation = ++exportSuccessGeneration;
  setExportSuccessMessage(message);
  QPointer<ProjectSession> self(this);
  scheduler().after(
      std::chrono::seconds(3),
      [self, generation] {
        if (self && self->exportSuccessGeneration == generation) self->setExportSuccessMessage(std::nullopt);
      },
      this);
}

// Asks for format and destination, then encodes on a pool thread and reports through whenFinished.
// The session stays busy until done runs, so a new early return has to call it as the present ones
// do.
void ProjectSession::exportVideo(const PipelineInputs& inputs, const std::function<void()>& done) {
  if (!hasPicture(mediaInfo)) {
    setErrorMessage(QStringLiteral("当前素材没有视频画面，不能导出带字幕视频"));
    return done();
  }
  SessionPrompter::Alert alert;
  alert.message = QStringLiteral("选择视频格式");
  alert.informativeText = QStringLiteral("MP4 兼容性最好；MOV 更适合 Apple 剪辑流程；M4V 适合 Apple 设备与媒体库。");
  alert.buttons = {QStringLiteral("MP4（推荐）"), QStringLiteral("MOV"), QStringLiteral("M4V"), QStringLiteral("取消")};
  const std::optional<int> button = services_.prompter ? services_.prompter->alert(alert) : std::nullopt;
  // The button number is used directly as an index into allCases, so the labels above must keep
  // its order, with the cancel button after the last format.
  if (!button || *button < 0 || *button >= static_cast<int>(SubtitleVideoExporter::allCases.size())) return done();
  const SubtitleVideoExporter::Format format = SubtitleVideoExporter::allCases[*button];
  const QString extension = SubtitleVideoExporter::fileExtension(format);

  SessionPrompter::SaveLocation location;
  location.title = QStringLiteral("导出带字幕视频");
  location.message = QStringLiteral("将按当前字幕文字、时间轴和预览样式生成 ") + extension.toUpper() + QStringLiteral(" 视频。");
  location.prompt = QStringLiteral("导出视频");
  location.folder = inputs.outputDir;
  location.name = inputs.baseName + QStringLiteral("_带字幕.") + extension;
  location.fileExtension = extension;
  const std::optional<QString> chosen = services_.prompter ? services_.prompter->chooseSaveLocation(location) : std::nullopt;
  if (!chosen || chosen->isEmpty()) return done();

  // From here the export button shows a percentage; cleanUp sets the progress back to none.
  setVideoExportProgress(0.0);
  QPointer<ProjectSession> self(this);
  // All the encoder needs is collected here, on the session's side. The pool job works from its
  // captured request and token, and reaches the session through the progress callback alone.
  SubtitleVideoExporter::Request request;
  request.sourcePath = inputs.mediaURL;
  request.outputPath = *chosen;
  request.items = items_;
  request.english = secondLanguageLinesForExport();
  // The overlay track as the preview shows it: burned in, unlike in the
  // subtitle files other than FCPXML.
  request.overlays = overlayItems_;
  request.style = style_;
  request.canvasSize = QSizeF(*mediaInfo->width, *mediaInfo->height);
  request.format = format;
  // Called on the encoding thread and posted to the application object,
  // which outlives the session; stored only while the session exists.
  request.progress = [self](double fraction) {
    postToMainThread<ProjectSession>(self, [fraction](ProjectSession& session) {
      session.setVideoExportProgress(fraction);
    });
  };
  // Held separately so that the job and the finish handler keep this export's token whatever
  // happens to exportTask.
  const std::shared_ptr<CancellationToken> token = exportTask;
  const QString destination = *chosen;
  // The job reports by value: no text for success, empty text for a cancel, and otherwise the
  // message to show. The specific catches must stay ahead of std::exception, or a cancel would be
  // shown as a failure.
  const QFuture<std::optional<QString>> exported = runOnPool([request, token]() -> std::optional<QString> {
    try {
      SubtitleVideoExporter::export_(request, token);
      return std::nullopt;
    } catch (const CancellationError&) {
      return QString();  // empty: cancelled
    } catch (const FileWriteError& e) {
      // The writer names the file and the reason; the exporter's own
      // failures say what failed themselves.
      return QStringLiteral("视频导出失败：") + e.message();
    } catch (const std::exception& e) {
      return userFacingText(e);
    }
  });
  whenFinished(this, exported, [this, token, destination, done](const QFuture<std::optional<QString>>& ended) {
    if (ended.resultCount() == 0) return;
    const std::optional<QString> failure = ended.result();
    // Success is tested first, so a file completed just before a cancel took effect is still
    // announced. After that a cancelled token silences whatever error the interrupted encode gave.
    if (!failure) {
      showExportSuccess({destination}, QStringLiteral("带字幕视频导出成功"));
    } else if (failure->isEmpty() || CancellationToken::isCancelled(token)) {
      setExportSuccessMessage(std::nullopt);
    } else {
      setErrorMessage(*failure);
    }
    done();
  });
}

}  // namespace vorlane
