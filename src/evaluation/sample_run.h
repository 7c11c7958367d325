#pragma once

// One sample through the production recognition chain under one
// configuration, with recognisers of its own, scored into a sample report.

#include "core/media_probe.h"
#include "core/pipeline.h"
#include "engines/whisper_runner.h"
#include "evaluation/eval_config.h"
#include "evaluation/eval_dataset.h"
#include "evaluation/sample_labels.h"
#include "evaluation/sample_report.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
class CancellationToken;
}

namespace vorlane::EvalRunner {

// The recogniser's prompt in every evaluation run (375 bytes of UTF-8).
const QString& dialectPrompt();
// Appended to it as the prompt override when the configuration's dialect mode is "mandarin".
const QString& mandarinDialectSuffix();

// The whisper configuration of a run: the toolchain's files, this machine's
// thread count, the dialect prompt, beam 5, DTW, no GPU; the configuration's
// beam size only for the accurate pass.
WhisperRunner::Config whisperConfig(const Config& config, const Toolchain& toolchain);

// The line budget at caption size 55 for the probed picture width; without a
// width, 1920 when there is no height either or it is below 2, else 1080.
LineMetrics::Budget lineBudget(const MediaProbe::Info& info);

using Clock = std::chrono::steady_clock;

// What the report is assembled from.
struct RunOutcome {
  QString media;
  Reference reference;
  Config config;
  std::optional<SampleLabels> labels;
  std::vector<SubtitleItem> lines;
  Pipeline::ProcessResult result;  // its items are not read: `lines` are
  WhisperRunner::Stats whisperStats;
  int hardMax = 0;
  Clock::time_point start;
  std::optional<Clock::time_point> recognitionStart;
  std::optional<Clock::time_point> alignmentStart;
  QString workingFolder;  // removed by the assembly
  std::optional<SampleReport::ReviewAudit> review;  // when the review stages ran
};

// Stops the clock, scores the lines against the reference and fills the
// report; removes the working folder (a failure to remove it is ignored).
SampleReport assembleReport(const RunOutcome& outcome);

// Runs the sample on the calling worker thread. Progress texts ("识别 N%")
// may come from any thread. Throws what the steps throw (the probe's error,
// the pipeline's, CancellationError, the review stages'); no working folder
// survives. With productionReview and no script the review stages
// (review_stages.h) run between the pipeline and the assembly; a run that
// cannot review (no rescue model, not signed in) fails before it recognises
// anything when its script is empty.
SampleReport run(const QString& media, const Reference& reference, const Config& config, const Toolchain& toolchain,
                 const std::optional<SampleLabels>& labels,
                 const std::function<void(const QString&)>& onProgress = {},
                 const std::shared_ptr<CancellationToken>& cancel = nullptr);

}  // namespace vorlane::EvalRunner
