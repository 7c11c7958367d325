#pragma once

// One evaluation's aggregate: a record per configuration with its pooled
// scores, and the dataset-wide record with the baseline and the warnings
// that tell a reader how far the numbers can be trusted.

#include "evaluation/confidence_interval.h"
#include "evaluation/eval_config.h"
#include "evaluation/sample_report.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <vector>

namespace vorlane::EvalRunner {

struct ConfigSummary {
  QString label;
  ScriptMode mode = ScriptMode::hybrid;
  int sampleCount = 0;
  double mediaSeconds = 0;
  EvalMetrics::ConfidenceInterval cer;
  std::optional<double> accuracy;
  std::optional<double> comparableAccuracy;
  std::optional<double> publishableSemanticAccuracy;
  std::optional<int> semanticReviewedSampleCount;
  std::optional<double> properNounCER;
  std::optional<double> properNounRecall;
  std::optional<double> omissionRate;
  std::optional<double> hallucinationRatio;
  std::optional<double> rtfMedian;
  std::optional<double> rtfP90;
  std::optional<double> timingCoverageMedian;
  std::optional<double> outOfSpeechRatioMedian;
  std::optional<double> overLimitRatioMedian;
  std::optional<double> overWidthRatioMedian;
  std::optional<double> widthP90;
  std::optional<double> boundaryOnBreakMedian;
  std::optional<double> anchorRatioMedian;
  std::map<QString, double> errorComposition;  // error kind name to its share of all errors
  std::optional<double> startMedianMs;
  std::optional<double> hitRate300ms;
  std::optional<EvalMetrics::ConfidenceInterval> deltaVsBaseline;

  bool operator==(const ConfigSummary&) const = default;
};

struct Summary {
  QString dataset;
  QString generatedAt;  // the caller's text, neither formatted nor parsed
  int sampleCount = 0;
  double totalMediaSeconds = 0;
  QStringList orphanReferences;
  QStringList excludedSamples;
  std::optional<QString> baseline;
  std::vector<ConfigSummary> configs;
  QStringList warnings;

  bool operator==(const Summary&) const = default;
};

// Keys in declaration order, absent optionals left out; reading fails on a
// missing required key (errorComposition included) or a wrong type.
void to_json(nlohmann::ordered_json& j, const ConfigSummary& s);
void from_json(const nlohmann::json& j, ConfigSummary& s);
void to_json(nlohmann::ordered_json& j, const Summary& s);
void from_json(const nlohmann::json& j, Summary& s);

// The median of the present values; none when no value is present.
std::optional<double> medianOfPresent(const std::vector<std::optional<double>>& values);

// The names, in their order and with repeats, that are the sample of some report.
QStringList sharedSampleNames(const QStringList& names, const std::vector<SampleReport>& reports);

// The cases of the named samples in the order of names, the first report of
// a name standing for it; names without a report are skipped.
std::vector<EvalMetrics::BootstrapCase> pairedCases(const std::vector<SampleReport>& reports,
                                                    const QStringList& samples);

// Every bootstrap of the summary draws this many resamples from this seed,
// so a summary is the same on every run and machine.
inline constexpr int summaryBootstrapIterations = 2000;
inline constexpr std::uint64_t summaryBootstrapSeed = 20260803;
// Below this much baseline audio an A/B comparison is only a direction.
inline constexpr double trustworthyDatasetSeconds = 10800;

// Pure: the same reports always give the same summary.
Summary summarize(const std::vector<SampleReport>& reports, const QString& dataset, const QString& generatedAt,
                  const QStringList& orphans, const std::optional<QString>& baselineLabel);

}  // namespace vorlane::EvalRunner
