#pragma once

// The Chinese Markdown report of one evaluation: the summary's tables per
// configuration, then every sample's row and the stage durations. Pure.

#include "evaluation/eval_summary.h"
#include "evaluation/sample_report.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vorlane::EvalReport {

// The whole document; it always ends with two line feeds.
QString markdown(const EvalRunner::Summary& summary, const std::vector<EvalRunner::SampleReport>& reports);

// Cell formatters: "—" for a missing value, "." as the decimal point
// whatever the locale, no digit grouping.
QString percentText(const std::optional<double>& fraction, int digits);
QString numberText(const std::optional<double>& value, int digits);
QString cerIntervalText(const EvalMetrics::ConfidenceInterval& cer);
QString deltaText(const std::optional<EvalMetrics::ConfidenceInterval>& delta);
// Reports by configuration label, each list in input order.
std::map<QString, std::vector<const EvalRunner::SampleReport*>> reportsByConfig(
    const std::vector<EvalRunner::SampleReport>& reports);

}  // namespace vorlane::EvalReport
