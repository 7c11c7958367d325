#pragma once

// The result of one evaluation run: one sample under one configuration,
// scored against its reference. Written to and read back from JSON without
// loss, so stored reports can be rescored and summarised again.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "evaluation/eval_config.h"
#include "evaluation/eval_dataset.h"
#include "evaluation/proper_noun_score.h"
#include "evaluation/sample_labels.h"
#include "evaluation/segmentation_score.h"
#include "evaluation/text_score.h"
#include "evaluation/timing_score.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane::EvalRunner {

// Stage timings of one run, in seconds.
struct Stage {
  double extractSeconds = 0;  // probing and audio extraction
  double vadSeconds = 0;
  double decodeSeconds = 0;
  double alignSeconds = 0;    // alignment and review stages
  double totalSeconds = 0;

  bool operator==(const Stage&) const = default;
};

struct SampleReport {
  // One difference judged by a meaning-level adjudication.
  struct SemanticIssue {
    QString reference;
    QString hypothesis;
    QString category;
    QString reason;
    bool operator==(const SemanticIssue&) const = default;
  };

  struct SemanticReview {
    bool valid = false;
    double accuracy = 0;
    std::int64_t totalMeaningUnits = 0;
    std::int64_t errorUnits = 0;
    std::vector<SemanticIssue> genuineErrors;
    std::vector<SemanticIssue> exemptDifferences;
    std::vector<SemanticIssue> referenceIssues;
    QString referenceReliability;
    QString verdict;
    bool operator==(const SemanticReview&) const = default;
  };

  // What the production review stages did.
  struct ReviewAudit {
    struct AudioChange {
      std::int64_t index = 0;
      QString original;
      QString replacement;
      bool operator==(const AudioChange&) const = default;
    };
    struct AudioFailure {
      std::vector<std::int64_t> indices;
      QString error;
      bool operator==(const AudioFailure&) const = default;
    };

    QStringList textReviewed;
    QStringList accepted;
    std::vector<std::int64_t> audioCandidateIndices;
    std::vector<AudioChange> audioChanges;
    std::optional<std::vector<AudioFailure>> audioFailures;
    std::optional<QString> audioCoverage;
    bool operator==(const ReviewAudit&) const = default;
  };

  QString sample;
  QString media;      // path of the media file
  QString reference;  // path of the reference file
  ReferenceKind referenceKind = ReferenceKind::txt;
  Config config;
  std::optional<SampleLabels> labels;
  double mediaSeconds = 0;
  double speechSeconds = 0;
  std::int64_t chunkCount = 0;
  Stage stage;
  std::optional<double> rtf;
  EvalMetrics::TextScore text;
  std::optional<EvalMetrics::TextScore> comparableText;
  std::optional<std::int64_t> ignoredUnspokenReferenceCharacters;
  EvalMetrics::ProperNounScore properNouns;
  EvalMetrics::HallucinationScore hallucination;
  EvalMetrics::TimingSanity timingSanity;
  std::optional<EvalMetrics::TimingScore> timing;
  EvalMetrics::SegmentationScore segmentation;
  double anchorRatio = 0;
  std::int64_t suspectCount = 0;
  std::int64_t insertionCount = 0;
  std::int64_t skippedScriptCount = 0;
  std::int64_t itemCount = 0;
  QString hypothesis;
  std::optional<double> meanTokenConfidence;
  std::optional<double> lowConfidenceRatio;
  std::optional<double> latinCharacterRatio;
  std::optional<std::vector<std::int64_t>> audioReviewCandidateIndices;
  std::optional<EvalMetrics::ReferenceLanguageAssessment> referenceLanguageAssessment;
  std::optional<bool> fullFallbackUsed;
  std::optional<QString> asrEngine;
  std::optional<bool> vadRescueUsed;
  std::optional<bool> internalGapRescueUsed;
  std::optional<std::int64_t> semanticAudioRescueCount;
  std::optional<std::vector<SubtitleItem>> items;
  std::optional<ReviewAudit> review;
  std::optional<SemanticReview> semanticReview;
  std::optional<std::vector<TimedWord>> words;
};

// Every record: keys in declaration order, absent optionals left out; on
// reading a missing or null optional is absent and a missing required key
// or a value of the wrong type (a fraction for a count) fails the record.
void to_json(nlohmann::ordered_json& j, const Stage& s);
void from_json(const nlohmann::json& j, Stage& s);
void to_json(nlohmann::ordered_json& j, const SampleReport::SemanticIssue& s);
void from_json(const nlohmann::json& j, SampleReport::SemanticIssue& s);
void to_json(nlohmann::ordered_json& j, const SampleReport::SemanticReview& s);
void from_json(const nlohmann::json& j, SampleReport::SemanticReview& s);
void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit::AudioChange& c);
void from_json(const nlohmann::json& j, SampleReport::ReviewAudit::AudioChange& c);
void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit::AudioFailure& f);
void from_json(const nlohmann::json& j, SampleReport::ReviewAudit::AudioFailure& f);
void to_json(nlohmann::ordered_json& j, const SampleReport::ReviewAudit& a);
void from_json(const nlohmann::json& j, SampleReport::ReviewAudit& a);
void to_json(nlohmann::ordered_json& j, const SampleReport& r);
void from_json(const nlohmann::json& j, SampleReport& r);

}  // namespace vorlane::EvalRunner
