// The end of a recognition run: the audio review's revisions, the proofread
// punctuation, the re-cut of the reviewed lines, the report's line
// references moved onto the new lines, the publication, the preview frame,
// the completion display and the notification.

#include "core/text_util.h"
#include "core/text_util_proofreading.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "session/domain_error.h"
#include "session/project_session.h"
#include "session/recognition_run.h"
#include "session/session_async.h"
#include "snapshot/pipeline_error.h"

#include <algorithm>

namespace vorlane {
namespace {

using Stage = PipelineQualityReport::Stage;

// The scalars of the text that are neither punctuation nor white space.
QString content(const QString& text) {
  QString out;
  // Walking UCS-4 keeps characters outside the basic plane whole; by QChar they would be split
  // into surrogate halves.
  for (const char32_t scalar : text.toUcs4()) {
    if (TextUtil::isPunctuationScalar(scalar) || TextUtil::isWhitespaceScalar(scalar)) continue;
    out.append(QString::fromUcs4(&scalar, 1));
  }
  return out;
}

QString joinedTexts(const std::vector<SubtitleItem>& items) {
  QString out;
  for (const SubtitleItem& item : items) out += item.text;
  return out;
}

}  // namespace

// Takes over the proofread sentence where it differs from the line in punctuation and white space
// alone. "你好世界" becomes "你好，世界。", while "你好，世间。" is ignored because its wording differs.
std::vector<SubtitleItem> adoptProofreadPunctuation(std::vector<SubtitleItem> items, const QStringList& proofread) {
  // Lines are matched by position, so lists of different length leave everything as it was.
  if (proofread.size() != qsizetype(items.size())) return items;
  for (size_t i = 0; i < items.size(); ++i) {
    // A line of nothing but punctuation has empty content and would equal any other such line, so
    // it is left alone.
    const QString own = content(items[i].text);
    if (!own.isEmpty() && own == content(proofread[qsizetype(i)])) items[i].text = proofread[qsizetype(i)];
  }
  return items;
}

// Both ways out of proofreading end here: with the audio review's revisions, or with an empty list
// when no audio was reviewed. It closes the review in the report and keeps the line references
// that have to survive the re-cut.
void RecognitionRun::afterReview(std::vector<WhisperRunner::SemanticAudioRevision> revisions) {
  ProjectSession* session = current();
  if (!session) return fail(std::make_exception_ptr(CancellationError()));

  AudioRevisionOutcome revised = applyAudioRevisions(std::move(workingItems_), revisions);
  workingItems_ = std::move(revised.items);
  // A reference into the report, so the erase below also removes the line from the report itself.
  auto& suspects = workingReport_.semanticSuspects;
  for (size_t k = 0; k < revised.changes.size(); ++k) {
    workingReport_.semanticCorrections.push_back(revised.changes[k]);
    ++workingReport_.semanticAudioRescueCount;
    // A line the audio review has rewritten is settled and no longer a suspect. One it left alone
    // stays in the list.
    suspects.erase(std::remove(suspects.begin(), suspects.end(), revised.revisedLines[k]), suspects.end());
  }
  workingReport_.completedStages.insert(Stage::semanticReview);
  workingReport_.completedStages.insert(Stage::fullRescue);
  session->stopQualityTicker();

  // Corrections and suspects are saved in the numbering from before the re-cut.
  // afterResegmentation needs these copies, since the report's own lists are overwritten with the
  // new numbering.
  savedCorrections_ = workingReport_.semanticCorrections;
  std::set<int> protectedLines;
  for (const auto& change : savedCorrections_) protectedLines.insert(change.itemIndex);
  // Stored before the proofread punctuation is adopted, so these items hold the reviewed wording
  // with the lines' own punctuation. Swapping the two steps would change what is stored.
  session->setStrictReviewedItems(workingItems_);
  suspectSet_ = std::set<int>(suspects.begin(), suspects.end());
  workingItems_ = adoptProofreadPunctuation(std::move(workingItems_), reply_.sentences);
  // Here source boundaries are preserved and the result is treated as a run without script, which
  // makes afterResegmentation renumber the report.
  resegment(std::move(protectedLines), true, true);
}

// The path for a run with a script: proofreading and audio review are skipped, and source
// boundaries need not be preserved.
void RecognitionRun::resegmentWithScript(std::set<int> correctedLines) {
  if (!current()) return fail(std::make_exception_ptr(CancellationError()));
  resegment(std::move(correctedLines), false, false);
}

void RecognitionRun::resegment(std::set<int> protectedLines, bool preserveSourceBoundaries, bool withoutScript) {
  ProjectSession* session = session_.data();
  if (!session) return;
  // The request is a copy, so the worker doesn't read the run's members while it cuts. The set of
  // protected lines becomes an ascending vector.
  RecutRequest request{workingItems_,
                       words_,
                       target_,
                       hardMax_,
                       std::vector<int>(protectedLines.begin(), protectedLines.end()),
                       preserveSourceBoundaries,
                       scriptText_};
  // A re-cut supplied by the session's services takes precedence over the built-in one.
  auto recut = session->services().recut ? session->services().recut
                                         : std::function<RecutResult(const RecutRequest&)>(&recutLines);
  // Capturing shared_from_this keeps the run alive until the result arrives, even if its owner
  // lets go of it meanwhile.
  runOffMainThread(session, [recut, request] { return recut(request); },
                   [self = shared_from_this(), withoutScript](const Outcome<RecutResult>& outcome) {
                     if (outcome.error) return self->fail(outcome.error);
                     self->afterResegmentation(*outcome.value, withoutScript);
                   });
}

void RecognitionRun::afterResegmentation(RecutResult result, bool withoutScript) {
  ProjectSession* session = session_.data();
  if (!session) return;
  if (captured_.task->isCancelled()) return fail(std::make_exception_ptr(CancellationError()));
  // Compared before anything is published: a re-cut may move boundaries but must keep the content,
  // otherwise the run fails with the session's items untouched.
  if (!ReviewedSubtitleResegmenter::preservesContent(workingItems_, result.items)) {
    if (withoutScript && session->environment().value(QStringLiteral("VORL_E2E")) == QLatin1String("1")) {
      session->writeDiagnostic(QStringLiteral("VORL content mismatch before=") + joinedTexts(workingItems_) +
                               QStringLiteral(" after=") + joinedTexts(result.items) + QLatin1Char('\n'));
    }
    return fail(std::make_exception_ptr(PipelineError::semanticReviewFailed(std::make_exception_ptr(
        DomainError(QStringLiteral("SubtitleTimeline"), 1, QStringLiteral("重分段改变了字幕内容顺序或数量"))))));
  }
  // A newer run has taken over the session, so this one leaves without writing and without
  // reporting a failure.
  if (session->runGeneration != captured_.generation) return;

  // The defaults are the run's: 0.72 s to 7 s, 12 columns a second, no gap.
  const SubtitleTimingRefiner::Options options;
  const std::vector<SubtitleItem> refined = SubtitleTimingRefiner::refine(std::move(result.items), options);
  // A run with a script hasn't been through afterReview, so it has no saved suspects or
  // corrections to map. Its report keeps what it holds.
  if (withoutScript) reindexReport(workingReport_, result.sourceIndices, suspectSet_, savedCorrections_);
  // Fills the gap for a run that stored no strict items earlier; those set in afterReview are
  // kept.
  if (!session->strictReviewedItems()) session->setStrictReviewedItems(refined);
  session->setSemanticSegmentedItems(refined);
  workingReport_.completedStages.insert(Stage::segmentation);
  workingReport_.completedStages.insert(Stage::timeline);
  if (session->runGeneration != captured_.generation) return;

  session->setItems(TextUtil::displayTexts(refined));
  session->setReport(workingReport_);
  session->mediaInfo = mediaFacts_;
  session->recognitionCheckpoint.reset();
  if (mediaFacts_.width && mediaFacts_.height)
    session->setResolution(ResolutionChoice::nearest(*mediaFacts_.width, *mediaFacts_.height));
  session->cachedWords = words_;
  placeSubtitleBlock(*session);
  session->setPreviewIndex(longestItemIndex(refined));
  session->setProcessingPhase(ProjectSession::ProcessingPhase::qualityReview);
  // The larger value is kept so that the displayed progress doesn't move backwards.
  session->setProgress(std::max(session->progress(), 0.985));
  session->setProgressLabel(QStringLiteral("生 成 预 览"));
  const int index = session->previewIndex();
  // The middle of the longest line, so the preview shows a moment with a subtitle on screen: a
  // line from 10 s to 14 s gives 12 s. Without a valid index, the frame at 1 s is used.
  const double previewTime = index >= 0 && index < int(refined.size())
                                 ? (refined[size_t(index)].start + refined[size_t(index)].end) * 0.5
                                 : 1.0;
  session->setPreviewFrameTime(previewTime);

  // A failed or missing frame becomes a null image and the run still completes, because the
  // subtitles are already published at this point.
  runOffMainThread(session, [media = captured_.mediaURL, previewTime] { return MediaProbe::frame(media, previewTime); },
                   [self = shared_from_this()](const Outcome<std::optional<QImage>>& outcome) {
                     self->afterPreviewFrame(outcome.value && *outcome.value ? **outcome.value : QImage());
                   });
}

void RecognitionRun::afterPreviewFrame(QImage frame) {
  // From here on a superseded run writes nothing: it would finish the run
  // that replaced it.
  ProjectSession* session = current();
  if (!session) return;
  session->setPreviewFrame(std::move(frame));
  session->setProgress(1.0);
  session->setProgressLabel(QStringLiteral("处 理 完 成"));
  // Full progress stays on display for three seconds before the stage changes. A cancel during
  // that time goes to failQualityStage instead of finish.
  waitOnClock(std::chrono::seconds(3), [self = shared_from_this()] { self->finish(); });
}

// After the media facts and resolution are in, so the clamp uses the new frame; no other
// style field changes.
void RecognitionRun::placeSubtitleBlock(ProjectSession& session) {
  // Works on a copy and sets it back whole, so the other style fields pass through as they were.
  FCPXMLGenerator::Style style = session.style();
  style.posY = session.clampedSubtitlePosY(session.defaultSubtitlePosY(), session.style());
  session.setStyle(std::move(style));
}

void RecognitionRun::finish() {
  ProjectSession* session = current();
  if (!session) return;
  // The stage moves to done only from processing with full progress, so a stage changed during the
  // wait isn't overwritten. The notification and the pause reset below don't depend on this.
  if (session->stage() == ProjectSession::Stage::processing && session->progress() >= 0.999) {
    session->setStage(ProjectSession::Stage::done);
    session->updateBusyState();
  }
  session->postCompletionNotification();
  session->setIsPaused(false);
}

}  // namespace vorlane
