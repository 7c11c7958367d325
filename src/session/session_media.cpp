// Outside material entering a task after it was created: a media file's
// facts and a subtitle file's lines.

#include "session/project_session.h"

#include "core/pipeline.h"
#include "core/script_reader.h"
#include "export/subtitle_file_importer.h"
#include "platform/language/task_words.h"
#include "session/run_failure_text.h"
#include "session/session_async.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>

namespace vorlane {

// Probes the file on a worker and applies the facts on the main thread. The future finishes
// whether the probe succeeded, failed or went stale, so a waiter learns only that it has ended.
QFuture<void> ProjectSession::probeMedia(const QString& url) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QPointer<ProjectSession> weak(this);
  // A failed probe changes nothing; a session gone meanwhile drops the
  // continuation, and with it the promise, which then counts as finished.
  runOffMainThread(
      this, [url, probe = services_.probe] { return probe ? probe(url) : MediaProbe::probe(url); },
      [weak, url, promise](const Outcome<MediaProbe::Info>& outcome) {
        // The only stale check: the user may have chosen another file meanwhile.
        if (weak && outcome.value && weak->mediaURL_ == url) {
          const MediaProbe::Info& info = *outcome.value;
          // A file with no known frame rate keeps the choice already set.
          if (info.fps) weak->setFrameRateChoice(FrameRateChoice::nearest(*info.fps));
          // Stored before the resolution is set, so anything that reacts to the resolution already
          // finds the new facts.
          weak->mediaInfo = info;
          if (info.width && info.height) weak->setResolution(ResolutionChoice::nearest(*info.width, *info.height));
        }
        // Outside the condition on purpose: an outdated or failed probe must still release whoever
        // waits on the future.
        promise->finish();
      });
  return promise->future();
}

// Replaces the whole task with the lines of a subtitle file. A false return means the session was
// busy or the file could not be read, and then only the error message has changed.
bool ProjectSession::importSubtitleFile(const QString& url) {
  if (translating_ || exportTask) {
    setErrorMessage(QStringLiteral("请等待翻译或导出完成后再导入字幕"));
    return false;
  }
  SubtitleFileImporter::Result parsed;
  try {
    // Parsed into a local before anything is cancelled or cleared, so an unreadable file costs the
    // user nothing.
    parsed = SubtitleFileImporter::parse(ScriptReader::readUTF8Text(url));
  } catch (const Error& e) {
    setErrorMessage(QStringLiteral("读取字幕失败：") + e.message());
    return false;
  }

  cancel(false);

  // Everything the task had goes; the file's lines replace it.
  setIsPaused(false);
  // Cancel comes before reset: a pending tick holds its own copy of the token, and dropping the
  // session's copy alone would not stop it.
  if (qualityProgressTask) qualityProgressTask->cancel();
  qualityProgressTask.reset();
  // Queued, so the gate opens once control is back in the event loop. The closure keeps its own
  // pointer to the gate.
  QMetaObject::invokeMethod(this, [gate = pauseGate] { gate->resume(); }, Qt::QueuedConnection);
  if (previewFrameTask) previewFrameTask->cancel();
  previewFrameTask.reset();
  setMediaURL(std::nullopt);
  mediaInfo.reset();
  recognitionCheckpoint.reset();
  lastInputs.reset();
  setImportedSubtitleURL(std::nullopt);
  setScriptURL(std::nullopt);
  setPastedScript(QString());
  setProgress(0);
  setProcessingPhase(ProcessingPhase::readingMedia);
  setErrorMessage(std::nullopt);
  setAlignmentNotice(std::nullopt);
  setItems({});
  setReviewDraftItems(std::nullopt);
  setOverlayItems({});
  setReviewDraftSourceIndices(std::nullopt);
  setReviewDraftTranslationSources(std::nullopt);
  setReport(std::nullopt);
  setPreviewFrame(QImage());
  setPreviewFrameTime(0);
  setPreviewFrameLoading(false);
  setPreviewIndex(0);
  setEnglish(std::nullopt);
  setChineseConfirmed(false);
  setExportedURLs({});
  setExportSuccessMessage(std::nullopt);
  // Without these words replaceReferenceScript refuses to work, so an imported task cannot be cut
  // again from a script.
  cachedWords.clear();
  setRawRecognitionItems(std::nullopt);
  setStrictReviewedItems(std::nullopt);
  setSemanticSegmentedItems(std::nullopt);

  const std::vector<SubtitleItem>& items = parsed.items;
  setImportedSubtitleURL(url);
  setReviewRevision(reviewRevision_ + 1);
  setItems(items);
  setReviewDraftItems(items);
  // Draft line i comes from item i, and its translation source is its own text. With three lines
  // the indices are 0, 1, 2. applyReviewedItems compares against these sources to decide which
  // translations survive an edit.
  std::vector<int> indices(items.size());
  std::vector<std::optional<QString>> sources;
  sources.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    indices[i] = static_cast<int>(i);
    sources.push_back(items[i].text);
  }
  setReviewDraftSourceIndices(std::move(indices));
  setReviewDraftTranslationSources(std::move(sources));
  // A file without translations leaves this empty and makes the task Chinese only on the next
  // line.
  setEnglish(parsed.translations);
  setSubtitleMode(parsed.translations ? SubtitleMode::bilingual : SubtitleMode::chinese);
  setChineseConfirmed(true);
  setMediaURL(std::nullopt);
  mediaInfo.reset();
  setScriptURL(std::nullopt);
  setPastedScript(QString());
  setProjectName(QFileInfo(url).completeBaseName());
  setPreviewIndex(0);
  setStage(Stage::done);
  updateBusyState();
  setExportedURLs({});
  ++exportSuccessGeneration;
  setExportSuccessMessage(std::nullopt);
  return true;
}

// Cuts the lines anew from the cached recognised words and the new script, without running
// recognition again. A url wins over pasted text; with neither, or with empty text, nothing
// happens.
void ProjectSession::replaceReferenceScript(const std::optional<QString>& url, const std::optional<QString>& pastedText) {
  if (cachedWords.empty()) {
    setErrorMessage(QStringLiteral("识别结果已失效，请点「再来一条」重新生成"));
    return;
  }
  QString scriptText;
  if (!url) {
    if (!pastedText || pastedText->isEmpty()) return;
    setPastedScript(*pastedText);
    setScriptURL(std::nullopt);
    scriptText = *pastedText;
  } else {
    try {
      // Read before the script fields are set, so a failed read leaves the previous script in
      // place.
      scriptText = ScriptReader::clean(ScriptReader::readRaw(*url));
    } catch (const Error& e) {
      setErrorMessage(scriptReadFailureText(e));
      return;
    }
    setScriptURL(*url);
    setPastedScript(QString());
  }

  const LineMetrics::Budget budget = narrowedForRecut(lineBudget());
  // The task's glossary terms and the script's names stay whole in the new lines.
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(scriptText, glossary_));
  // An injected realign takes the place of the pipeline's own and gets the same script, words,
  // mode, variant and budget.
  const auto& realign = services_.realign;
  RealignedLines result =
      realign ? realign(scriptText, cachedWords, lastMode, zhVariant_, budget.target, budget.hardMax)
              : Pipeline::realign(scriptText, cachedWords, lastMode, zhVariant_,
                                  Pipeline::LineBudget{budget.target, budget.hardMax}, PipelineAblation::full, 0, true);

  // A reference into result. Only the report is moved out of result further down, so the items
  // stay valid to the end.
  const std::vector<SubtitleItem>& items = result.items;
  setItems(items);
  setReviewDraftItems(items);
  std::vector<int> indices(items.size());
  for (size_t i = 0; i < items.size(); ++i) indices[i] = static_cast<int>(i);
  setReviewDraftSourceIndices(std::move(indices));
  // The old translations belong to lines that no longer exist, so their sources go here and the
  // translations themselves below.
  setReviewDraftTranslationSources(std::nullopt);
  setReviewRevision(reviewRevision_ + 1);
  setReport(std::move(result.report));
  setPreviewIndex(longestItemIndex(items));
  // Keeps the last run's inputs in step with the script the lines now follow.
  if (lastInputs) lastInputs->scriptText = scriptText;
  setEnglish(std::nullopt);
  // The new lines have not been reviewed, so an earlier confirmation does not carry over.
  setChineseConfirmed(false);
  setExportedURLs({});
  ++exportSuccessGeneration;
  setExportSuccessMessage(std::nullopt);
  setAlignmentNotice(QStringLiteral("已按新文稿更新 ") + QString::number(items.size()) + QStringLiteral(" 条字幕。"));
}

}  // namespace vorlane
