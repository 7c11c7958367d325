// Rebuilding a task from its stored record. The steps run in their fixed
// order: later ones read what earlier ones wrote, and the resolution and
// target-language observers run as they would for a user's change.

#include "session/project_session.h"

#include "core/file_name.h"
#include "session/session_async.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace vorlane {
namespace {

const QString movedMediaMessage = QStringLiteral("原音频或视频已被移动，请重新选择源文件后再预览或重新识别");
const QString interruptedWhileFinishing = QStringLiteral("上次任务在完成收尾时退出，已恢复现有字幕结果");
const QString interruptedWhileProcessing = QStringLiteral("上次任务在处理中退出，已保留输入设置，请重新开始识别");
const QString doneLabel = QStringLiteral("处 理 完 成");

// No bookmarks on this platform: a reference resolves to its stored path.
std::optional<QString> resolve(const std::optional<ProjectFileReference>& reference) {
  if (!reference) return std::nullopt;
  return reference->resolvedPath();
}

bool equalTexts(const std::vector<SubtitleItem>& a, const std::vector<SubtitleItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SubtitleItem& x, const SubtitleItem& y) { return x.text == y.text; });
}

bool isIdentity(const std::vector<int>& indices, size_t count) {
  if (indices.size() != count) return false;
  for (size_t i = 0; i < count; ++i)
    if (indices[i] != static_cast<int>(i)) return false;
  return true;
}

std::vector<int> identity(size_t count) {
  std::vector<int> indices(count);
  for (size_t i = 0; i < count; ++i) indices[i] = static_cast<int>(i);
  return indices;
}

// The placeholder file of a task made from an imported subtitle whose file
// reference was never stored: the task's name in the Documents folder.
QString placeholderSubtitlePath(const std::optional<QString>& projectName) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString name = fileNameComponent(projectName.value_or(QString()), QStringLiteral("字幕"));
  return QDir(documents).filePath(name + QStringLiteral(".srt"));
}

// The preview frame at the stored time, decoded on a worker. The session is
// held weakly throughout (only the main thread looks at it): a task closed
// or given other material meanwhile gets nothing.
void loadPreviewFrame(ProjectSession& session) {
  auto task = CancellationToken::create();
  session.previewFrameTask = task;
  QPointer<ProjectSession> weak(&session);
  QMetaObject::invokeMethod(
      &session,
      [weak, task] {
        if (!weak || task->isCancelled() || !weak->mediaURL()) return;
        const QString url = *weak->mediaURL();
        const double at = weak->previewFrameTime();
        runOffMainThread(
            weak.data(), [url, at] { return MediaProbe::frame(url, at); },
            [weak, task](const Outcome<std::optional<QImage>>& outcome) {
              if (!weak || task->isCancelled()) return;
              weak->setPreviewFrame(outcome.value && *outcome.value ? **outcome.value : QImage());
            });
      },
      Qt::QueuedConnection);
}

}  // namespace

bool ProjectSession::isInterruptedRunNotice(const QString& message) {
  return message == interruptedWhileFinishing || message == interruptedWhileProcessing;
}

void ProjectSession::restore(const ProjectSessionSnapshot& snapshot) {
  const ProjectSessionSnapshot& s = snapshot;

  // 1-3: checkpoint, name, dates, mode.
  recognitionCheckpoint = s.recognitionCheckpoint;
  setProjectName(s.projectName.value_or(QString()));
  setDeletedAt(s.deletedAt);
  updatedAt = s.updatedAt;
  setSubtitleMode(s.subtitleMode ? subtitleModeFromRaw(*s.subtitleMode) : std::nullopt);

  // 4-5: media and imported subtitle; a finished task of imported lines whose
  // file was not recorded gets a placeholder file (never created).
  setMediaURL(resolve(s.media));
  setImportedSubtitleURL(resolve(s.importedSubtitle));
  if (!importedSubtitleURL_ && !mediaURL_ && !s.report && s.stage == u"done" && !s.items.empty())
    setImportedSubtitleURL(placeholderSubtitlePath(s.projectName));

  // 6-8: script, glossary (always the application's current one), choices.
  setScriptURL(resolve(s.script));
  setPastedScript(s.pastedScript);
  setGlossary(applicationGlossaryText());
  setFrameRateChoice(FrameRateChoice::fromRawValue(s.frameRate).value_or(FrameRateChoice::fps25));
  setResolution(ResolutionChoice::fromRawValue(s.resolution).value_or(ResolutionChoice::landscapeHD));
  setFollowSpeech(s.followSpeech);
  setZhVariant(zhVariantFromString(s.zhVariant).value_or(PipelineZhVariant::auto_));
  setDialectOutput(dialectOutputFromRaw(s.dialectOutput).value_or(DialectOutput::preserve));

  // 9: the lines. Confirmed drafts are the lines; otherwise a semantic track
  // that differs from an unreviewed raw track supersedes the raw lines.
  const bool hasDrafts = s.reviewDraftItems && !s.reviewDraftItems->empty();
  const bool itemsFromDrafts = s.chineseConfirmed && hasDrafts;
  if (itemsFromDrafts) {
    setItems(*s.reviewDraftItems);
  } else if (s.rawRecognitionItems && s.semanticSegmentedItems && equalTexts(s.items, *s.rawRecognitionItems) &&
             !equalTexts(*s.semanticSegmentedItems, *s.rawRecognitionItems)) {
    setItems(*s.semanticSegmentedItems);
  } else {
    setItems(s.items);
  }

  // 10: report and style, with the fixed positions of earlier versions moved.
  setReport(s.report ? std::optional(s.report->makeReport()) : std::nullopt);
  FCPXMLGenerator::Style restoredStyle = s.style.makeStyle();
  if (restoredStyle.posY) {
    const int y = *restoredStyle.posY;
    if (subtitleMode_ == SubtitleMode::bilingual) {
      if (y == -460 || y == -410) restoredStyle.posY = -300;
    } else if (y == -520 || y == -470) {
      restoredStyle.posY = -340;
    }
  }
  setStyle(std::move(restoredStyle));

  // 11-12: preview, language and the rest of the run's state.
  setPreviewFrameTime(s.previewFrameTime);
  setPreviewIndex(items_.empty() ? 0 : std::clamp(s.previewIndex, 0, static_cast<int>(items_.size()) - 1));
  setTargetLanguage(Translator::targetLanguageFromString(s.targetLanguage).value_or(Translator::TargetLanguage::english));
  setChineseConfirmed(s.chineseConfirmed);
  setAutoTranslateAfterChineseConfirmation(s.autoTranslateAfterChineseConfirmation.value_or(false));
  cachedWords = s.cachedWords;
  lastMode = s.alignMode == u"strict" ? PipelineAlignMode::strict : PipelineAlignMode::hybrid;
  mediaInfo = s.mediaInfo ? std::optional(s.mediaInfo->makeInfo()) : std::nullopt;

  // 13: review state. Drafts equal in every field to both the lines and the
  // semantic track, with identity indices, add nothing and are dropped.
  std::optional<std::vector<SubtitleItem>> drafts = s.reviewDraftItems;
  bool draftsDropped = false;
  if (drafts && s.semanticSegmentedItems && *drafts == items_ && *drafts == *s.semanticSegmentedItems &&
      (!s.reviewDraftSourceIndices || isIdentity(*s.reviewDraftSourceIndices, s.semanticSegmentedItems->size()))) {
    drafts.reset();
    draftsDropped = true;
  }
  setReviewDraftItems(drafts);
  setOverlayItems(s.overlayItems.value_or(std::vector<SubtitleItem>()));
  const size_t count = reviewDraftItems_ ? reviewDraftItems_->size() : items_.size();
  setEnglish(s.english && static_cast<size_t>(s.english->size()) == count ? s.english : std::nullopt);
  if (draftsDropped) setReviewDraftSourceIndices(std::nullopt);
  else if (itemsFromDrafts) setReviewDraftSourceIndices(identity(items_.size()));
  else setReviewDraftSourceIndices(s.reviewDraftSourceIndices);

  if (s.reviewDraftTranslationSources && s.reviewDraftTranslationSources->size() == count) {
    setReviewDraftTranslationSources(s.reviewDraftTranslationSources);
  } else if (reviewDraftItems_ && !s.chineseConfirmed) {
    const size_t draftCount = reviewDraftItems_->size();
    std::vector<std::optional<QString>> sources;
    sources.reserve(draftCount);
    for (size_t i = 0; i < draftCount; ++i) {
      std::optional<int> index;
      if (reviewDraftSourceIndices_ && reviewDraftSourceIndices_->size() > i) index = (*reviewDraftSourceIndices_)[i];
      else if (draftCount == items_.size()) index = static_cast<int>(i);
      if (index && *index >= 0 && *index < static_cast<int>(items_.size())) sources.push_back(items_[*index].text);
      else sources.push_back(std::nullopt);
    }
    setReviewDraftTranslationSources(std::move(sources));
  } else {
    std::vector<std::optional<QString>> sources;
    sources.reserve(items_.size());
    for (const SubtitleItem& item : items_) sources.push_back(item.text);
    setReviewDraftTranslationSources(std::move(sources));
  }
  setRawRecognitionItems(s.rawRecognitionItems);
  setStrictReviewedItems(s.strictReviewedItems);
  setSemanticSegmentedItems(s.semanticSegmentedItems);

  // 14: the last run's inputs, and whether the media is still there.
  bool mediaExists = false;
  if (mediaURL_) {
    const QFileInfo media(*mediaURL_);
    PipelineInputs inputs(*mediaURL_, s.recognizedScriptText.value_or(pastedScript_), media.path(),
                          media.completeBaseName());
    inputs.glossary = glossary_;
    lastInputs = std::move(inputs);
    mediaExists = media.exists();
    if (!mediaExists) setErrorMessage(movedMediaMessage);
  }

  // 15: stage. A restored task is never mid-run or choosing a mode.
  const bool hasItems = !items_.empty();
  if (s.stage == u"done") {
    setStage(hasItems ? Stage::done : Stage::idle);
  } else if (s.stage == u"processing") {
    if (hasItems) {
      setStage(Stage::done);
      if (!errorMessage_ || errorMessage_->isEmpty()) setErrorMessage(interruptedWhileFinishing);
    } else {
      if (!subtitleMode_) setSubtitleMode(SubtitleMode::chinese);
      setStage(Stage::idle);
      setErrorMessage(interruptedWhileProcessing);
    }
  } else if (s.stage == u"idle") {
    setStage(Stage::idle);
  } else {
    if (!subtitleMode_) setSubtitleMode(SubtitleMode::chinese);
    setStage(Stage::idle);
  }

  // 16-17: progress, and the preview frame of a finished task.
  const bool done = stage_ == Stage::done;
  setProgress(done ? 1.0 : std::clamp(s.progress, 0.0, 1.0));
  setProgressLabel(done ? doneLabel : QString());
  if (done && mediaExists) loadPreviewFrame(*this);
}

}  // namespace vorlane
