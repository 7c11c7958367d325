#pragma once

// Scores a stored sample report again against the sample's current
// reference and labels, without recognising again.

#include "evaluation/sample_labels.h"
#include "evaluation/sample_report.h"

#include <optional>

namespace vorlane::EvalRunner {

// None when the sample's reference cannot be found. Scores that need what a
// report does not keep (speech regions, stage timings) keep their stored
// values; so do segmentation and timing of a report without items, and
// timing when the reference has no timed items.
std::optional<SampleReport> rescore(const SampleReport& report, const std::optional<SampleLabels>& labels);

}  // namespace vorlane::EvalRunner
