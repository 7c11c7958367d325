/*
 * Turns the per-sample reports of one evaluation into a summary, and converts that summary to and
 * from JSON. summarize makes one pass to find the excluded samples and a second to group the
 * remaining reports by configuration label, then lets summarizeConfig score each group and adds a
 * paired delta where a group covers the whole baseline. The warnings are completed last, from
 * totals and sets gathered on the way. The groups hold pointers into the caller's vector, which
 * therefore has to stay unchanged until summarize returns. Writing and reading spell out the same
 * JSON keys separately, so a key has to change on both sides.
 */
#include "evaluation/eval_summary.h"

#include "evaluation/fixed_text.h"
#include "evaluation/record_json.h"
#include "evaluation/text_alignment.h"
#include "evaluation/timing_score.h"

#include <QSet>

#include <algorithm>
#include <set>

namespace vorlane::EvalRunner {

namespace {

using namespace EvalMetrics::record_json;
using EvalMetrics::ConfidenceInterval;

// Error kinds first in their declaration order, then any other key.
ordered_json compositionJSON(const std::map<QString, double>& composition) {
  // ordered_json keeps insertion order, so the two passes below decide the order in the output;
  // walking the map alone would sort the kinds by name.
  ordered_json j = ordered_json::object();
  for (EvalMetrics::ErrorKind k : EvalMetrics::allErrorKinds()) {
    const QString key = EvalMetrics::toString(k);
    const auto it = composition.find(key);
    if (it != composition.end()) putNumber(j, it->first.toUtf8().constData(), it->second);
  }
  for (const auto& [key, share] : composition) {
    // Leaves out the kinds the first pass has written; the remaining keys follow in the map's
    // sorted order.
    if (!EvalMetrics::errorKindFromString(key)) putNumber(j, key.toUtf8().constData(), share);
  }
  return j;
}

// A missing key and a value that is not an object fail with different problems, while an empty
// object is accepted and gives an empty map.
std::map<QString, double> requireComposition(const json& j) {
  const json* value = json_coding::field(j, "errorComposition");
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, "errorComposition");
  if (!value->is_object()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "errorComposition");
  std::map<QString, double> out;
  for (auto it = value->begin(); it != value->end(); ++it) {
    // requireNumber is handed only the inner object, so the error is passed through inside to
    // carry the outer key as well.
    try {
      out[QString::fromStdString(it.key())] = json_coding::requireNumber(*value, it.key().c_str());
    } catch (const JSONCodingError& e) {
      throw e.inside("errorComposition");
    }
  }
  return out;
}

// A zero denominator means nothing was measured, which is reported as no value and not as a rate
// of 0.
std::optional<double> ratio(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return std::nullopt;
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Insertions can push an error rate above 1, so the complement is held at 0: a rate of 0.25 gives
// 0.75, a rate of 1.3 gives 0 and not -0.3. No rate stays no value.
std::optional<double> floorAtZeroComplement(std::optional<double> rate) {
  if (!rate) return std::nullopt;
  return std::max(0.0, 1.0 - *rate);
}

// The counterpart of medianOfPresent at the 90th percentile: absent values are dropped first, so
// they neither count as 0 nor shift the rank.
std::optional<double> p90OfPresent(const std::vector<std::optional<double>>& values) {
  std::vector<double> present;
  for (const auto& v : values) {
    if (v) present.push_back(*v);
  }
  return EvalMetrics::percentile(std::move(present), 0.9);
}

// Passes the error count and the reference length on separately, not their quotient, so that a
// rate can be pooled over several samples.
EvalMetrics::BootstrapCase caseOf(const SampleReport& r) { return {r.text.errors, r.text.referenceCharacters}; }

// One such report is enough for summarize to drop its sample under every configuration, so that
// the configurations are still compared on the same samples.
bool isExcluding(const SampleReport& r) {
  if (r.labels && r.labels->referenceComplete == false) return true;
  return r.referenceLanguageAssessment && r.referenceLanguageAssessment->likelyTranslatedReference;
}

ConfigSummary summarizeConfig(const QString& label, const std::vector<const SampleReport*>& included) {
  ConfigSummary s;
  s.label = label;
  // A configuration whose samples were all excluded has no report to take the mode from and falls
  // back to hybrid; otherwise the first report speaks for the group.
  s.mode = included.empty() ? ScriptMode::hybrid : included.front()->config.mode;
  s.sampleCount = static_cast<int>(included.size());

  std::vector<EvalMetrics::BootstrapCase> cases;
  // Counts are summed and divided once at the end, so long samples weigh more than short ones: 5
  // errors in 10 characters and 5 in 90 pool to 10/100 = 0.1, while the mean of the two rates
  // would be about 0.28.
  std::int64_t comparableErrors = 0, comparableReference = 0;
  std::int64_t semanticErrors = 0, semanticUnits = 0;
  int semanticReviewed = 0;
  std::int64_t nounErrors = 0, nounCovered = 0, nounOccurrences = 0;
  double nounRecalled = 0;
  std::int64_t deletions = 0, referenceCharacters = 0;
  std::int64_t silentCharacters = 0, totalCharacters = 0;
  // These lists get at most one entry per report, so in the medians and P90s a short sample counts
  // as much as a long one, unlike in the pooled ratios.
  std::vector<std::optional<double>> rtf, coverage, outOfSpeech, overLimit, overWidth, widthP90, onBreak, anchor,
      startMedian, hitRate;
  std::map<QString, std::int64_t> kindCounts;
  std::int64_t allKindCounts = 0;

  for (const SampleReport* r : included) {
    s.mediaSeconds += r->mediaSeconds;
    cases.push_back(caseOf(*r));
    // A report without this score adds neither errors nor characters, so the numerator and the
    // denominator always cover the same samples.
    if (r->comparableText) {
      comparableErrors += r->comparableText->errors;
      comparableReference += r->comparableText->referenceCharacters;
    }
    // Only valid reviews with at least one meaning unit are pooled and counted as reviewed. Two
    // reviews with 2 errors in 40 units and 10 in 60 give 12/100, an accuracy of 0.88.
    if (r->semanticReview && r->semanticReview->valid && r->semanticReview->totalMeaningUnits > 0) {
      semanticErrors += r->semanticReview->errorUnits;
      semanticUnits += r->semanticReview->totalMeaningUnits;
      ++semanticReviewed;
    }
    nounErrors += r->properNouns.errors;
    nounCovered += r->properNouns.coveredCharacters;
    nounOccurrences += r->properNouns.occurrenceCount;
    // Weights each recall by its occurrences, to be divided by their sum below: 0.5 over 4
    // occurrences and 1.0 over 6 give 8/10 = 0.8. A missing recall counts as 0, so any occurrences
    // it has still lower the result.
    nounRecalled += r->properNouns.verbatimRecall.value_or(0) * r->properNouns.occurrenceCount;
    deletions += r->text.deletions;
    referenceCharacters += r->text.referenceCharacters;
    silentCharacters += r->hallucination.silentCharacters;
    totalCharacters += r->hallucination.totalCharacters;
    rtf.push_back(r->rtf);
    coverage.push_back(r->timingSanity.coverage);
    outOfSpeech.push_back(r->timingSanity.outOfSpeechRatio);
    overLimit.push_back(r->segmentation.overLimitRatio);
    overWidth.push_back(r->segmentation.overWidthRatio);
    // Already a P90 within one sample, so the summary's widthP90 is a P90 of P90s and not the
    // percentile over all widths pooled together.
    widthP90.push_back(r->segmentation.widthP90);
    onBreak.push_back(r->segmentation.boundaryOnBreakRatio);
    // Reports in transcribe mode add no anchor ratio, so a group made only of them has no median
    // here.
    if (r->config.mode != ScriptMode::transcribe) anchor.push_back(r->anchorRatio);
    // Without a single match there is nothing to take an offset or a hit rate from, so such a
    // report has no say in either median.
    if (r->timing && r->timing->matched > 0) {
      startMedian.push_back(r->timing->startMedianMs);
      hitRate.push_back(r->timing->hitRate300ms);
    }
    for (const auto& [kind, count] : r->text.errorsByKind) {
      kindCounts[kind] += count;
      allKindCounts += count;
    }
  }

  // The seed is the same for every configuration, so a rerun on the same cases repeats the
  // interval.
  s.cer = EvalMetrics::bootstrapCER(cases, summaryBootstrapIterations, summaryBootstrapSeed);
  s.accuracy = floorAtZeroComplement(s.cer.point);
  s.comparableAccuracy = floorAtZeroComplement(ratio(comparableErrors, comparableReference));
  s.publishableSemanticAccuracy = floorAtZeroComplement(ratio(semanticErrors, semanticUnits));
  s.semanticReviewedSampleCount = semanticReviewed;
  s.properNounCER = ratio(nounErrors, nounCovered);
  // Guards the division: with no occurrences at all the recall stays absent and does not become 0.
  if (nounOccurrences != 0) s.properNounRecall = nounRecalled / static_cast<double>(nounOccurrences);
  s.omissionRate = ratio(deletions, referenceCharacters);
  s.hallucinationRatio = ratio(silentCharacters, totalCharacters);
  s.rtfMedian = medianOfPresent(rtf);
  s.rtfP90 = p90OfPresent(rtf);
  s.timingCoverageMedian = medianOfPresent(coverage);
  s.outOfSpeechRatioMedian = medianOfPresent(outOfSpeech);
  s.overLimitRatioMedian = medianOfPresent(overLimit);
  s.overWidthRatioMedian = medianOfPresent(overWidth);
  s.widthP90 = p90OfPresent(widthP90);
  s.boundaryOnBreakMedian = medianOfPresent(onBreak);
  s.anchorRatioMedian = medianOfPresent(anchor);
  // The floor of 1 avoids dividing by zero when no kind has a count; kinds that are listed with a
  // count of 0 then get a share of 0.
  const double kindTotal = static_cast<double>(std::max<std::int64_t>(1, allKindCounts));
  for (const auto& [kind, count] : kindCounts) s.errorComposition[kind] = static_cast<double>(count) / kindTotal;
  s.startMedianMs = medianOfPresent(startMedian);
  s.hitRate300ms = medianOfPresent(hitRate);
  return s;
}

// The error count is almost all insertions and the hypothesis is clearly
// longer: the reference probably transcribes only the start of the audio.
bool looksLikePartialReference(const SampleReport& r) {
  const EvalMetrics::TextScore& t = r.text;
  // Below 20 errors the share of insertions says too little, so short or nearly correct samples
  // are never flagged.
  if (t.errors < 20) return false;
  if (static_cast<double>(t.insertions) < 0.8 * static_cast<double>(t.errors)) return false;
  // The cast drops the fraction of the limit: a reference of 99 characters gives 118.8, so a
  // hypothesis of 118 already counts as clearly longer.
  return t.hypothesisCharacters >= static_cast<int>(1.2 * static_cast<double>(t.referenceCharacters));
}

const QString listSeparator = QStringLiteral("、");

// The summary works on pointers so reports with long texts are never copied.
using ReportRefs = std::vector<const SampleReport*>;

// The pointers are valid only while the vector behind them lives and does not reallocate.
ReportRefs pointersTo(const std::vector<SampleReport>& reports) {
  ReportRefs refs;
  refs.reserve(reports.size());
  for (const SampleReport& r : reports) refs.push_back(&r);
  return refs;
}

// The set serves only for lookup; walking names is what preserves their order and repeats.
QStringList sharedNames(const QStringList& names, const ReportRefs& reports) {
  QSet<QString> samples;
  for (const SampleReport* r : reports) samples.insert(r->sample);
  QStringList shared;
  for (const QString& name : names) {
    if (samples.contains(name)) shared.append(name);
  }
  return shared;
}

std::vector<EvalMetrics::BootstrapCase> casesOf(const ReportRefs& reports, const QStringList& samples) {
  std::map<QString, const SampleReport*> first;
  // emplace does not overwrite, which is what makes the first report of a repeated sample win.
  for (const SampleReport* r : reports) first.emplace(r->sample, r);
  std::vector<EvalMetrics::BootstrapCase> cases;
  for (const QString& name : samples) {
    const auto it = first.find(name);
    // A skipped name shortens the result. Two lists meant to be paired therefore need names that
    // both sides have, which summarize ensures through sharedNames.
    if (it != first.end()) cases.push_back(caseOf(*it->second));
  }
  return cases;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ConfigSummary& s) {
  j = ordered_json::object();
  putString(j, "label", s.label);
  putString(j, "mode", toString(s.mode));
  j["sampleCount"] = s.sampleCount;
  putNumber(j, "mediaSeconds", s.mediaSeconds);
  j["cer"] = nested(s.cer, "cer");
  putOptionalNumber(j, "accuracy", s.accuracy);
  putOptionalNumber(j, "comparableAccuracy", s.comparableAccuracy);
  putOptionalNumber(j, "publishableSemanticAccuracy", s.publishableSemanticAccuracy);
  // summarizeConfig always sets this count, so a configuration without any review is written with
  // 0 and not left out.
  if (s.semanticReviewedSampleCount) j["semanticReviewedSampleCount"] = *s.semanticReviewedSampleCount;
  putOptionalNumber(j, "properNounCER", s.properNounCER);
  putOptionalNumber(j, "properNounRecall", s.properNounRecall);
  putOptionalNumber(j, "omissionRate", s.omissionRate);
  putOptionalNumber(j, "hallucinationRatio", s.hallucinationRatio);
  putOptionalNumber(j, "rtfMedian", s.rtfMedian);
  putOptionalNumber(j, "rtfP90", s.rtfP90);
  putOptionalNumber(j, "timingCoverageMedian", s.timingCoverageMedian);
  putOptionalNumber(j, "outOfSpeechRatioMedian", s.outOfSpeechRatioMedian);
  putOptionalNumber(j, "overLimitRatioMedian", s.overLimitRatioMedian);
  putOptionalNumber(j, "overWidthRatioMedian", s.overWidthRatioMedian);
  putOptionalNumber(j, "widthP90", s.widthP90);
  putOptionalNumber(j, "boundaryOnBreakMedian", s.boundaryOnBreakMedian);
  putOptionalNumber(j, "anchorRatioMedian", s.anchorRatioMedian);
  // A failure inside the composition would name only the error kind, so the outer key is added
  // before it goes on.
  try {
    j["errorComposition"] = compositionJSON(s.errorComposition);
  } catch (const JSONCodingError& e) {
    throw e.inside("errorComposition");
  }
  putOptionalNumber(j, "startMedianMs", s.startMedianMs);
  putOptionalNumber(j, "hitRate300ms", s.hitRate300ms);
  if (s.deltaVsBaseline) j["deltaVsBaseline"] = nested(*s.deltaVsBaseline, "deltaVsBaseline");
}

// Fields are assigned as they are read, so a throw midway leaves s partly filled and it should
// then be discarded.
void from_json(const nlohmann::json& j, ConfigSummary& s) {
  using namespace json_coding;
  requireObject(j);
  s.label = requireString(j, "label");
  const std::optional<ScriptMode> mode = scriptModeFromString(requireString(j, "mode"));
  // An unknown mode name is a string of the right type, yet it is reported as a type mismatch too.
  if (!mode) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "mode");
  s.mode = *mode;
  s.sampleCount = requireInt(j, "sampleCount");
  s.mediaSeconds = requireNumber(j, "mediaSeconds");
  s.cer = requireRecord<ConfidenceInterval>(j, "cer");
  s.accuracy = optionalNumber(j, "accuracy");
  s.comparableAccuracy = optionalNumber(j, "comparableAccuracy");
  s.publishableSemanticAccuracy = optionalNumber(j, "publishableSemanticAccuracy");
  s.semanticReviewedSampleCount = optionalInt(j, "semanticReviewedSampleCount");
  s.properNounCER = optionalNumber(j, "properNounCER");
  s.properNounRecall = optionalNumber(j, "properNounRecall");
  s.omissionRate = optionalNumber(j, "omissionRate");
  s.hallucinationRatio = optionalNumber(j, "hallucinationRatio");
  s.rtfMedian = optionalNumber(j, "rtfMedian");
  s.rtfP90 = optionalNumber(j, "rtfP90");
  s.timingCoverageMedian = optionalNumber(j, "timingCoverageMedian");
  s.outOfSpeechRatioMedian = optionalNumber(j, "outOfSpeechRatioMedian");
  s.overLimitRatioMedian = optionalNumber(j, "overLimitRatioMedian");
  s.overWidthRatioMedian = optionalNumber(j, "overWidthRatioMedian");
  s.widthP90 = optionalNumber(j, "widthP90");
  s.boundaryOnBreakMedian = optionalNumber(j, "boundaryOnBreakMedian");
  s.anchorRatioMedian = optionalNumber(j, "anchorRatioMedian");
  s.errorComposition = requireComposition(j);
  s.startMedianMs = optionalNumber(j, "startMedianMs");
  s.hitRate300ms = optionalNumber(j, "hitRate300ms");
  s.deltaVsBaseline = optionalRecord<ConfidenceInterval>(j, "deltaVsBaseline");
}

void to_json(nlohmann::ordered_json& j, const Summary& s) {
  j = ordered_json::object();
  putString(j, "dataset", s.dataset);
  putString(j, "generatedAt", s.generatedAt);
  j["sampleCount"] = s.sampleCount;
  putNumber(j, "totalMediaSeconds", s.totalMediaSeconds);
  j["orphanReferences"] = stringArray(s.orphanReferences);
  j["excludedSamples"] = stringArray(s.excludedSamples);
  // Absent only when the caller named no baseline and there were no reports to take one from.
  if (s.baseline) putString(j, "baseline", *s.baseline);
  j["configs"] = recordArray(s.configs, "configs");
  j["warnings"] = stringArray(s.warnings);
}

void from_json(const nlohmann::json& j, Summary& s) {
  using namespace json_coding;
  requireObject(j);
  s.dataset = requireString(j, "dataset");
  s.generatedAt = requireString(j, "generatedAt");
  s.sampleCount = requireInt(j, "sampleCount");
  s.totalMediaSeconds = requireNumber(j, "totalMediaSeconds");
  s.orphanReferences = requireStringArray(j, "orphanReferences");
  s.excludedSamples = requireStringArray(j, "excludedSamples");
  s.baseline = optionalString(j, "baseline");
  s.configs = requireRecordArray<ConfigSummary>(j, "configs");
  s.warnings = requireStringArray(j, "warnings");
}

std::optional<double> medianOfPresent(const std::vector<std::optional<double>>& values) {
  std::vector<double> present;
  for (const auto& v : values) {
    if (v) present.push_back(*v);
  }
  return EvalMetrics::percentile(std::move(present), 0.5);
}

QStringList sharedSampleNames(const QStringList& names, const std::vector<SampleReport>& reports) {
  return sharedNames(names, pointersTo(reports));
}

std::vector<EvalMetrics::BootstrapCase> pairedCases(const std::vector<SampleReport>& reports,
                                                    const QStringList& samples) {
  // The pointers made here live only for this call, which is enough because the cases returned
  // hold plain counts.
  return casesOf(pointersTo(reports), samples);
}

Summary summarize(const std::vector<SampleReport>& reports, const QString& dataset, const QString& generatedAt,
                  const QStringList& orphans, const std::optional<QString>& baselineLabel) {
  Summary summary;
  summary.dataset = dataset;
  summary.generatedAt = generatedAt;
  summary.orphanReferences = orphans;

  // Exclusion is settled over all reports before any grouping, since a later report can still
  // exclude a sample that an earlier one did not.
  std::set<QString> excluded;
  std::set<QString> allSamples;
  QStringList labelOrder;
  std::map<QString, ReportRefs> included;  // by label, excluded samples left out
  for (const SampleReport& r : reports) {
    if (isExcluding(r)) excluded.insert(r.sample);
    allSamples.insert(r.sample);
    if (!included.count(r.config.label)) {
      labelOrder.append(r.config.label);
      // Creates the empty group even if all its samples turn out excluded, so the configuration
      // still appears in the summary with a sample count of 0. labelOrder keeps the order of first
      // appearance, which the map would lose.
      included[r.config.label];
    }
  }
  for (const SampleReport& r : reports) {
    if (!excluded.count(r.sample)) included[r.config.label].push_back(&r);
  }
  for (const QString& name : excluded) summary.excludedSamples.append(name);
  // Counts distinct samples and not reports: 5 samples under 3 configurations, one of them
  // excluded, give 4. The subtraction cannot go below 0, as each excluded name is in allSamples
  // too.
  summary.sampleCount = static_cast<int>(allSamples.size() - excluded.size());

  summary.baseline = baselineLabel;
  // The fallback takes the first report's label even if that report's sample is excluded.
  if (!summary.baseline && !reports.empty()) summary.baseline = reports.front().config.label;

  const ReportRefs noReports;
  // Looks a label up without inserting it, so a baseline name that matches no configuration gives
  // the empty list and adds no group.
  auto reportsOf = [&](const QString& label) -> const ReportRefs& {
    const auto it = included.find(label);
    return it == included.end() ? noReports : it->second;
  };
  const ReportRefs& baselineReports = summary.baseline ? reportsOf(*summary.baseline) : noReports;
  QStringList baselineNames;
  for (const SampleReport* r : baselineReports) {
    baselineNames.append(r->sample);
    // Only the baseline's media is added up; summing over all configurations would count the same
    // audio several times.
    summary.totalMediaSeconds += r->mediaSeconds;
  }
  // Sorting makes the order of the pairs, and with it the seeded bootstrap, independent of the
  // order of the reports.
  std::sort(baselineNames.begin(), baselineNames.end());

  for (const QString& label : labelOrder) {
    ConfigSummary config = summarizeConfig(label, included[label]);
    // The baseline gets no delta against itself, and an unknown or fully excluded baseline leaves
    // nothing to compare with.
    if (summary.baseline && label != *summary.baseline && !baselineNames.isEmpty()) {
      const ReportRefs& own = reportsOf(label);
      const QStringList shared = sharedNames(baselineNames, own);
      // Every baseline sample has to be present: 9 of 10 gives a warning and no delta, while extra
      // samples of this configuration are merely left out of the pairing.
      if (shared.size() < baselineNames.size()) {
        summary.warnings.append(label + QStringLiteral(" 与基线样本集不一致(共有 ") + QString::number(shared.size()) +
                                QStringLiteral("/") + QString::number(baselineNames.size()) +
                                QStringLiteral(" 个)，跳过配对比较"));
      } else {
        // Both lists follow the names in shared, and each name has a report on both sides, so
        // equal positions hold the same sample.
        config.deltaVsBaseline =
            EvalMetrics::bootstrapPairedDelta(casesOf(baselineReports, shared), casesOf(own, shared),
                                              summaryBootstrapIterations, summaryBootstrapSeed);
      }
    }
    summary.configs.push_back(std::move(config));
  }

  // A total of 0 means there is no baseline audio to judge, so the warning is left out. Otherwise
  // 5400 seconds, for example, is reported as 90.0 minutes.
  if (summary.totalMediaSeconds > 0 && summary.totalMediaSeconds < trustworthyDatasetSeconds) {
    summary.warnings.append(QStringLiteral("数据集仅 ") + EvalMetrics::fixedText(summary.totalMediaSeconds / 60.0, 1) +
                            QStringLiteral(" 分钟音频，远小于可信 A/B 所需的 3 小时；CER 置信区间会很宽，只能作为方向性参考。"));
  }
  if (!summary.excludedSamples.isEmpty()) {
    summary.warnings.append(
        QStringLiteral("以下样本因标准答案不完整，或疑似把实际英文口播意译为中文，已从逐字 CER 聚合与最低排名中隔离，仅保留逐样本和语义审核明细：") +
        summary.excludedSamples.join(listSeparator));
  }
  QStringList partial;
  for (const SampleReport& r : reports) {
    // Excluded samples have been named in the warning above, and a sample flagged under several
    // configurations is listed once.
    if (excluded.count(r.sample) || partial.contains(r.sample)) continue;
    if (looksLikePartialReference(r)) partial.append(r.sample);
  }
  if (!partial.isEmpty()) {
    summary.warnings.append(
        QStringLiteral("⚠️ 以下样本的错误几乎全是插入且识别文本明显长于标准答案，标准答案疑似只覆盖了音频前段：") +
        partial.join(listSeparator) +
        QStringLiteral("。请人工核对后在 meta.json 里标 referenceComplete，否则聚合 CER 衡量的是标注缺口而不是识别质量。"));
  }
  if (!orphans.isEmpty()) {
    summary.warnings.append(QStringLiteral("以下标准答案没有配对媒体，未参与评测：") + orphans.join(listSeparator));
  }
  // Looks at all reports, including those of excluded samples; one scripted configuration is
  // enough to bring up both warnings.
  const bool scripted = std::any_of(reports.begin(), reports.end(), [](const SampleReport& r) {
    return r.config.scriptSource == QStringLiteral("reference") && r.config.mode != ScriptMode::transcribe;
  });
  if (scripted) {
    summary.warnings.append(QStringLiteral(
        "⚠️ 有稿模式用标准答案当逐字稿，输出文本本身就来自稿子，CER 只反映流水线偏离稿子多少(实测 0%–3%)，不能读作识别准确率。有稿模式请看锚点率、漏念句数、补回条数和时间轴指标。"));
    summary.warnings.append(
        QStringLiteral("要衡量真实有稿场景，需要与音频**独立**的用户稿件(含错别字、增删改)，data2 目前不具备。"));
  }
  const bool anyTiming =
      std::any_of(reports.begin(), reports.end(), [](const SampleReport& r) { return r.timing.has_value(); });
  if (!anyTiming) {
    summary.warnings.append(
        QStringLiteral("数据集没有 SRT 参考时间轴，时间轴指标只有无参考体检项(时长覆盖率/越界率/跨静音率)。"));
  }
  bool anySpans = false, anyManualList = false;
  for (const SampleReport& r : reports) {
    // Samples without spans have no part in the proper noun scores, so a manual list on one of
    // them does not change which warning is chosen.
    if (r.properNouns.spanCount <= 0) continue;
    anySpans = true;
    if (r.labels && r.labels->properNounList && !r.labels->properNounList->isEmpty()) anyManualList = true;
  }
  // anyManualList is set only together with anySpans, so this case has to be tested first or the
  // mixed wording would never appear.
  if (anyManualList) {
    summary.warnings.append(QStringLiteral(
        "专名指标混合使用人工专名表与自动抽取：提供 properNounList 的样本按人工表计分，其余样本由 NLTagger 与书名号近似抽取。"));
  } else if (anySpans) {
    summary.warnings.append(QStringLiteral("专名集由 NLTagger 与书名号自动抽取，是近似标注，不等于人工标注的专名表。"));
  }
  return summary;
}

}  // namespace vorlane::EvalRunner
