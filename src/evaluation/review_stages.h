#pragma once

// The production review replayed inside one evaluation sample recognised
// without a script: the service proofreads the lines, the session's rules
// take or repair each revision, the doubtful lines are heard again from the
// audio, and the reviewed lines are re-cut and re-timed. The decisions are
// the session's own (session/proofread_reply.h); this file only strings them
// together in the evaluation's order and keeps the audit.

#include "core/line_metrics.h"
#include "core/pipeline_types.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "engines/whisper_runner.h"
#include "evaluation/eval_config.h"
#include "evaluation/sample_report.h"
#include "service/translator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vorlane {
class CancellationToken;
}

namespace vorlane::EvalRunner {

// The stages' working state from the proofreading reply to the re-cut.
struct ReviewState {
  QStringList sent;      // the texts sent for proofreading, one per line
  QStringList reviewed;  // the reply's sentences as received
  std::vector<SubtitleItem> lines;
  std::vector<ContextualASRCorrector::Change> corrections;
  std::vector<int> suspects;  // semantic suspects, ascending after acceptance
  int rescueCount = 0;
  std::set<int> audioCandidates;
  std::vector<QStringList> candidateLists;  // per line, for the audio rescue
  std::vector<SampleReport::ReviewAudit::AudioChange> audioChanges;
};

// What the report is assembled from after the review.
struct ReviewedLines {
  std::vector<SubtitleItem> lines;
  PipelineQualityReport report;  // semantic suspects, corrections and rescue count replaced
  SampleReport::ReviewAudit audit;
};

// The proofreading client of a review: fails when the toolchain has no
// semantic-rescue model (naming the file looked for), then with
// Translator::TranslateError::notLoggedIn without a signed-in account.
Translator openReview(const Toolchain& toolchain);

// The dialect mode sent for proofreading: "mandarin" only for exactly that.
QString proofreadDialectMode(const Config& config);

// The reply applied to the lines: the reply must hold one sentence per sent
// one (else badResponse); the doubtful lines with numeric or reduplication
// risk (all lines with `fullRescue`) become audio candidates with generated
// wordings, and every revision the rules refuse leaves its line repaired,
// doubted and a candidate.
ReviewState acceptProofreading(const std::vector<SubtitleItem>& lines, const PipelineQualityReport& report,
                               const Translator::ProofreadResult& reply, bool mandarin, bool fullRescue);

// The lines heard again: the first eight candidates, ascending.
std::vector<int> rescueIndices(const ReviewState& state);

// The audio rescue's revisions applied in order, each counted and audited.
void applyRescue(ReviewState& state, const std::vector<WhisperRunner::SemanticAudioRevision>& revisions);

// The reviewed lines re-cut to the budget (the "SubtitleTimeline" error, code
// 1, when the content changed), re-timed, and the report's line references
// moved onto the new lines.
ReviewedLines resegmentReview(const ReviewState& state, const std::vector<TimedWord>& words,
                              const LineMetrics::Budget& budget, const PipelineQualityReport& report);

// Everything of the review that needs the service and the audio: proofreads
// with `translator`, hears the candidates again with `whisper` when there
// are any, re-cuts. Progress texts "DeepSeek 语义审校" and, only when the
// rescue runs, "Full 局部复核". Throws what the steps throw.
ReviewedLines runReviewStages(const Translator& translator, WhisperRunner& whisper, const QString& media,
                              const Config& config, const PipelineProcessResult& result,
                              const LineMetrics::Budget& budget, const std::function<void(const QString&)>& onProgress,
                              const std::shared_ptr<CancellationToken>& cancel);

}  // namespace vorlane::EvalRunner
