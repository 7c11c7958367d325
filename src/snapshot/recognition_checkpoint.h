#pragma once

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "snapshot/project_media_info_snapshot.h"
#include "snapshot/project_quality_report_snapshot.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// The result of the last recognition, kept so that a later run with the same
// media identity resumes after recognition instead of recognising again.
struct RecognitionCheckpoint {
  // A voice-activity region in seconds.
  struct SpeechRegion {
    double start = 0;
    double end = 0;
    bool operator==(const SpeechRegion&) const = default;
  };

  QString identity;   // 64 lower-case hex digits: the run's media identity
  QString requestID;  // 32 upper-case hex digits: the recognition request
  std::vector<SubtitleItem> items;
  ProjectQualityReportSnapshot report;
  std::vector<TimedWord> words;
  ProjectMediaInfoSnapshot mediaInfo;
  // Absent when the run had no whisper runner; an empty list is kept as such.
  std::optional<std::vector<SpeechRegion>> speechRegions;
};

void to_json(nlohmann::json& j, const RecognitionCheckpoint::SpeechRegion& region);
void from_json(const nlohmann::json& j, RecognitionCheckpoint::SpeechRegion& region);
// JSON: every field under its own name, all required but "speechRegions".
void to_json(nlohmann::json& j, const RecognitionCheckpoint& checkpoint);
void from_json(const nlohmann::json& j, RecognitionCheckpoint& checkpoint);
// As to_json, with "items" and "words" written as empty arrays.
nlohmann::json checkpointJSONWithoutLists(const RecognitionCheckpoint& checkpoint);

}  // namespace vorlane
