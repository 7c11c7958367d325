#pragma once

#include "core/asr_engine.h"
#include "core/contextual_asr_corrector.h"
#include "core/pipeline_types.h"

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// The stored quality report of a run, field by field.
struct ProjectQualityReportSnapshot {
  // One (first, last) pair of the suspect ranges.
  struct RangeValue {
    int first = 0;
    int last = 0;
    bool operator==(const RangeValue&) const = default;
  };
  // One contextual correction: "itemIndex", "original", "replacement".
  using ChangeValue = ContextualASRCorrector::Change;
  using Stage = PipelineQualityReport::Stage;

  std::vector<RangeValue> suspectRanges;
  double anchorRatio = 1.0;
  std::vector<int> suspects;
  std::vector<int> insertions;
  QStringList skippedScript;
  bool noScript = false;
  std::vector<ChangeValue> semanticCorrections;
  std::vector<int> semanticSuspects;
  std::optional<int> semanticAudioRescueCount;  // always written; absent reads as 0
  bool semanticReviewFailed = false;
  std::optional<ASREngine> asrEngine;
  std::optional<std::vector<Stage>> completedStages;  // always written, in ascending order of the names
  std::optional<Stage> failedStage;

  ProjectQualityReportSnapshot() = default;
  explicit ProjectQualityReportSnapshot(const PipelineQualityReport& report);

  PipelineQualityReport makeReport() const;

  bool operator==(const ProjectQualityReportSnapshot&) const = default;
};

void to_json(nlohmann::json& j, const ProjectQualityReportSnapshot::RangeValue& range);
void from_json(const nlohmann::json& j, ProjectQualityReportSnapshot::RangeValue& range);
// JSON: every field under its own name; the optional ones when present. An
// engine or stage name outside the known ones fails.
void to_json(nlohmann::json& j, const ProjectQualityReportSnapshot& report);
void from_json(const nlohmann::json& j, ProjectQualityReportSnapshot& report);

}  // namespace vorlane
