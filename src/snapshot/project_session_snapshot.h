#pragma once

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "snapshot/project_file_reference.h"
#include "snapshot/project_media_info_snapshot.h"
#include "snapshot/project_quality_report_snapshot.h"
#include "snapshot/project_style_snapshot.h"
#include "snapshot/recognition_checkpoint.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// One stored task. The task settings are plain strings: an unknown one falls
// back to its default when the task is rebuilt, not when the file is read.
struct ProjectSessionSnapshot {
  QUuid id;
  std::optional<QString> projectName;  // always written
  std::optional<QDateTime> createdAt;  // always written
  std::optional<QDateTime> deletedAt;  // while the task is in the trash
  QString stage;                       // "modeSelection", "idle", "processing", "done"
  std::optional<QString> subtitleMode;  // "chinese", "bilingual"
  std::optional<ProjectFileReference> media;
  std::optional<ProjectFileReference> script;
  QString pastedScript;
  std::optional<QString> glossary;  // always written
  double progress = 0;
  QString frameRate;
  QString resolution;
  bool followSpeech = false;
  QString zhVariant;
  QString dialectOutput;
  std::vector<SubtitleItem> items;
  std::optional<ProjectQualityReportSnapshot> report;
  ProjectStyleSnapshot style;
  double previewFrameTime = 0;
  int previewIndex = 0;
  std::optional<QStringList> english;
  bool chineseConfirmed = false;
  QString targetLanguage;
  std::optional<bool> autoTranslateAfterChineseConfirmation;  // always written
  std::vector<TimedWord> cachedWords;
  QString alignMode;
  std::optional<QString> recognizedScriptText;
  std::optional<ProjectMediaInfoSnapshot> mediaInfo;
  std::optional<std::vector<SubtitleItem>> reviewDraftItems;
  std::optional<std::vector<int>> reviewDraftSourceIndices;
  std::optional<std::vector<SubtitleItem>> rawRecognitionItems;
  std::optional<std::vector<SubtitleItem>> strictReviewedItems;
  std::optional<std::vector<SubtitleItem>> semanticSegmentedItems;
  QDateTime updatedAt;
  std::optional<RecognitionCheckpoint> recognitionCheckpoint;
  std::optional<ProjectFileReference> importedSubtitle;
  // One per draft line; none where a line has no source text (written as null).
  std::optional<std::vector<std::optional<QString>>> reviewDraftTranslationSources;
  std::optional<std::vector<SubtitleItem>> overlayItems;  // omitted when there are none
};

// JSON: the field names as keys; optional fields only when present; dates as
// "yyyy-MM-ddTHH:mm:ssZ" (read also with fractional seconds or an offset),
// identifiers as upper-case UUID text (read in either case).
void to_json(nlohmann::json& j, const ProjectSessionSnapshot& session);
void from_json(const nlohmann::json& j, ProjectSessionSnapshot& session);
// As to_json, with every line list and word list of the task and of its
// checkpoint written as an empty array: for a writer that writes those
// lists itself.
nlohmann::json sessionJSONWithoutLists(const ProjectSessionSnapshot& session);

}  // namespace vorlane
