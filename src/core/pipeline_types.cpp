/*
 * Converts the run's enums to raw strings and back, and answers two yes/no questions about a
 * report and an export format. The toString switches hold the spelling: each FromString function
 * runs through the enum's values, compares toString of each with the input and returns the match,
 * so what one writes the other reads. The JSON pair for Stage goes through the same two functions
 * and turns a value with no match into a JSONCodingError.
 */
#include "core/pipeline_types.h"

#include "core/json_coding.h"

#include <algorithm>

namespace vorlane {

QString toString(PipelineAlignMode mode) {
  switch (mode) {
    case PipelineAlignMode::strict: return QStringLiteral("strict");
    case PipelineAlignMode::hybrid: return QStringLiteral("hybrid");
  }
  // Reached only by a number cast into the enum that names no enumerator; the result is then a
  // null QString.
  return {};
}

std::optional<PipelineAlignMode> alignModeFromString(const QString& raw) {
  // The modes are listed by hand here: a new one missing from this list would be written by
  // toString but not read back.
  for (PipelineAlignMode mode : {PipelineAlignMode::strict, PipelineAlignMode::hybrid})
    if (toString(mode) == raw) return mode;
  return std::nullopt;
}

QString toString(PipelineZhVariant variant) {
  switch (variant) {
    case PipelineZhVariant::auto_: return QStringLiteral("auto");
    case PipelineZhVariant::simplified: return QStringLiteral("simplified");
    case PipelineZhVariant::traditional: return QStringLiteral("traditional");
  }
  return {};
}

std::optional<PipelineZhVariant> zhVariantFromString(const QString& raw) {
  // Matching is exact: "auto" gives auto_, while "Auto" or "auto_" gives nullopt.
  for (PipelineZhVariant variant : allZhVariants)
    if (toString(variant) == raw) return variant;
  return std::nullopt;
}

bool PipelineQualityReport::isComplete() const {
  // A recorded failure outweighs the set: with all seven stages completed and failedStage set, the
  // report is still incomplete. Six of seven without a failure is incomplete too.
  return !semanticReviewFailed && !failedStage &&
         std::all_of(allStages.begin(), allStages.end(),
                     [this](Stage stage) { return completedStages.count(stage) > 0; });
}

QString toString(PipelineQualityReport::Stage stage) {
  using Stage = PipelineQualityReport::Stage;
  switch (stage) {
    case Stage::asr: return QStringLiteral("asr");
    case Stage::rawTrack: return QStringLiteral("rawTrack");
    case Stage::semanticReview: return QStringLiteral("semanticReview");
    case Stage::fullRescue: return QStringLiteral("fullRescue");
    case Stage::segmentation: return QStringLiteral("segmentation");
    case Stage::timeline: return QStringLiteral("timeline");
    case Stage::outputVerification: return QStringLiteral("outputVerification");
  }
  return {};
}

std::optional<PipelineQualityReport::Stage> stageFromString(const QString& raw) {
  for (PipelineQualityReport::Stage stage : PipelineQualityReport::allStages)
    if (toString(stage) == raw) return stage;
  return std::nullopt;
}

void to_json(nlohmann::json& j, PipelineQualityReport::Stage stage) { j = toString(stage).toStdString(); }

void from_json(const nlohmann::json& j, PipelineQualityReport::Stage& stage) {
  std::optional<PipelineQualityReport::Stage> found;
  // A non-string leaves `found` empty, so a number and an unknown name end in the same error.
  // `stage` is assigned only after that check and keeps its old value on failure.
  if (j.is_string()) found = stageFromString(QString::fromStdString(j.get<std::string>()));
  if (!found) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "");
  stage = *found;
}

bool includesFCPXML(PipelineExportFormat format) {
  switch (format) {
    case PipelineExportFormat::fcpxml:
    case PipelineExportFormat::both:
    case PipelineExportFormat::all:
      return true;
    case PipelineExportFormat::srt:
    case PipelineExportFormat::ass:
    case PipelineExportFormat::vtt:
      return false;
  }
  return false;
}

}  // namespace vorlane
