#pragma once

// The scores of a report that follow from its hypothesis and the sample's
// reference text and labels: what a run computes and a rescoring recomputes.

#include "evaluation/sample_labels.h"
#include "evaluation/sample_report.h"

#include <optional>

namespace vorlane::EvalRunner {

// Sets text, referenceLanguageAssessment, comparableText,
// ignoredUnspokenReferenceCharacters and properNouns from report.hypothesis.
void scoreAgainstReferenceText(SampleReport& report, const QString& referenceText,
                               const std::optional<SampleLabels>& labels);

}  // namespace vorlane::EvalRunner
