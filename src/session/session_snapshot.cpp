// The session as its stored record, and the stored texts of its stage and mode.

#include "session/project_session.h"

namespace vorlane {
namespace {

// An unset path stays unset in the record instead of becoming a reference to an empty path.
std::optional<ProjectFileReference> reference(const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  return ProjectFileReference(*path);
}

}  // namespace

// The texts go into the stored record, so changing one makes stageFromRaw reject records written
// with the old spelling.
QString ProjectSession::rawValue(Stage value) {
  switch (value) {
    case Stage::modeSelection: return QStringLiteral("modeSelection");
    case Stage::idle: return QStringLiteral("idle");
    case Stage::processing: return QStringLiteral("processing");
    case Stage::done: return QStringLiteral("done");
  }
  // Reached only by a value outside the four enumerators, which yields a null string.
  return {};
}

// Searches the stages through rawValue, so each text is spelled in one place. A new stage must
// join this list as well as the switch. The comparison is exact: "done" is found, "Done" gives
// nullopt.
std::optional<ProjectSession::Stage> ProjectSession::stageFromRaw(const QString& raw) {
  for (Stage value : {Stage::modeSelection, Stage::idle, Stage::processing, Stage::done})
    if (rawValue(value) == raw) return value;
  return std::nullopt;
}

// Everything other than chinese is written as bilingual, so a third mode would need its own case
// here.
QString ProjectSession::rawValue(SubtitleMode value) {
  return value == SubtitleMode::chinese ? QStringLiteral("chinese") : QStringLiteral("bilingual");
}

std::optional<ProjectSession::SubtitleMode> ProjectSession::subtitleModeFromRaw(const QString& raw) {
  for (SubtitleMode value : {SubtitleMode::chinese, SubtitleMode::bilingual})
    if (rawValue(value) == raw) return value;
  return std::nullopt;
}

ProjectSessionSnapshot ProjectSession::makeSnapshot() const {
  ProjectSessionSnapshot s;
  s.id = id_;
  // An empty name is left unset, which keeps an unnamed task distinct from a named one;
  // displayTitle then derives a title from the media file.
  if (!projectName_.isEmpty()) s.projectName = projectName_;
  s.createdAt = createdAt_;
  s.deletedAt = deletedAt_;
  s.stage = rawValue(stage_);
  // A mode that was never chosen stays unset in the record rather than being stored as one of the
  // two.
  if (subtitleMode_) s.subtitleMode = rawValue(*subtitleMode_);
  s.media = reference(mediaURL_);
  s.script = reference(scriptURL_);
  s.pastedScript = pastedScript_;
  s.glossary = glossary_;
  s.progress = progress_;
  s.frameRate = frameRateChoice_.rawValue();
  s.resolution = resolution_.rawValue();
  s.followSpeech = followSpeech_;
  s.zhVariant = toString(zhVariant_);
  s.dialectOutput = rawValue(dialectOutput_);
  s.items = items_;
  if (report_) s.report = ProjectQualityReportSnapshot(*report_);
  s.style = ProjectStyleSnapshot(style_);
  s.previewFrameTime = previewFrameTime_;
  s.previewIndex = previewIndex_;
  s.english = english_;
  s.chineseConfirmed = chineseConfirmed_;
  s.targetLanguage = Translator::toString(targetLanguage_);
  s.autoTranslateAfterChineseConfirmation = autoTranslateAfterChineseConfirmation_;
  s.cachedWords = cachedWords;
  s.alignMode = toString(lastMode);
  // Of the last run's inputs only the script text is kept.
  if (lastInputs) s.recognizedScriptText = lastInputs->scriptText;
  if (mediaInfo) s.mediaInfo = ProjectMediaInfoSnapshot(*mediaInfo);
  s.reviewDraftItems = reviewDraftItems_;
  s.reviewDraftSourceIndices = reviewDraftSourceIndices_;
  s.rawRecognitionItems = rawRecognitionItems_;
  s.strictReviewedItems = strictReviewedItems_;
  s.semanticSegmentedItems = semanticSegmentedItems_;
  s.updatedAt = updatedAt;
  s.recognitionCheckpoint = recognitionCheckpoint;
  s.importedSubtitle = reference(importedSubtitleURL_);
  s.reviewDraftTranslationSources = reviewDraftTranslationSources_;
  // The field is filled only when there are overlay lines, so an empty list and no list look the
  // same in the record.
  if (!overlayItems_.empty()) s.overlayItems = overlayItems_;
  return s;
}

}  // namespace vorlane
