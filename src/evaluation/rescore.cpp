/*
 * Recomputes the scores of a stored report from the hypothesis and items it keeps, with the
 * reference looked up again from the media path. rescore copies the report and overwrites what can
 * be recomputed; scoreAgainstReferenceText does the text-based part and needs out.hypothesis to be
 * set beforehand.
 */
#include "evaluation/rescore.h"

#include "evaluation/eval_dataset.h"
#include "evaluation/proper_noun_score.h"
#include "evaluation/sample_scoring.h"
#include "evaluation/segmentation_score.h"
#include "evaluation/text_score.h"
#include "evaluation/timing_score.h"

namespace vorlane::EvalRunner {

namespace {

// The settings every run scores with.
constexpr bool scoreWithITN = true;
constexpr int minimumUnspokenRun = 8;

}  // namespace

void scoreAgainstReferenceText(SampleReport& out, const QString& ref, const std::optional<SampleLabels>& labels) {
  const QString& hyp = out.hypothesis;
  // This score comes first because the language assessment takes it as input and the proper-noun
  // score reuses its differences.
  out.text = EvalMetrics::scoreText(ref, hyp, scoreWithITN);
  out.referenceLanguageAssessment = EvalMetrics::assessReferenceLanguage(ref, hyp, out.text);
  const EvalMetrics::ComparableTextScore comparable =
      EvalMetrics::scoreComparableText(ref, hyp, minimumUnspokenRun, scoreWithITN);
  out.comparableText = comparable.score;
  out.ignoredUnspokenReferenceCharacters = comparable.ignoredReferenceCharacters;
  std::optional<QStringList> spans;
  // Without a labelled list spans stays absent and the names are found in the reference; an empty
  // list means that none are scored.
  if (labels && labels->properNounList) spans = labels->properNounList;
  out.properNouns = EvalMetrics::scoreProperNouns(ref, hyp, out.text.differences, spans, scoreWithITN);
}

std::optional<SampleReport> rescore(const SampleReport& report, const std::optional<SampleLabels>& labels) {
  const std::optional<Reference> reference = findReference(report.media);
  if (!reference) return std::nullopt;

  SampleReport out = report;
  out.labels = labels;
  out.reference = reference->path;
  out.referenceKind = reference->kind;
  scoreAgainstReferenceText(out, reference->text, labels);
  if (report.items) {
    // The limit is taken from the stored score, so the new one is measured against the same
    // hardMax.
    out.segmentation = EvalMetrics::scoreSegmentation(*report.items, report.segmentation.hardMax);
    if (reference->items) out.timing = EvalMetrics::scoreTiming(*reference->items, *report.items);
  }
  return out;
}

}  // namespace vorlane::EvalRunner
