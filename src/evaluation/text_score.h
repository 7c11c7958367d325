#pragma once

// Character scores of a recognised text against its reference: the plain
// character error rate, a comparable rate that leaves out reference text
// that was never spoken, and a check for references that translate speech
// that was actually English.

#include "evaluation/text_alignment.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

struct TextScore {
  int referenceCharacters = 0;
  int hypothesisCharacters = 0;
  int errors = 0;
  int substitutions = 0;
  int deletions = 0;
  int insertions = 0;
  std::optional<double> cer;       // errors / referenceCharacters; may exceed 1
  std::optional<double> accuracy;  // max(1 − cer, 0)
  std::map<QString, int> errorsByKind;  // every kind's raw value, 0 when none
  std::vector<Difference> differences;  // in text order

  bool operator==(const TextScore&) const = default;
};

// "cer" and "accuracy" only when present; the other keys are required.
// errorsByKind is written in the order of the kinds.
void to_json(nlohmann::ordered_json& j, const TextScore& s);
void from_json(const nlohmann::json& j, TextScore& s);

struct ReferenceLanguageAssessment {
  bool likelyTranslatedReference = false;
  double referenceLatinRatio = 0;   // Latin letters / content scalars, 0 without content
  double hypothesisLatinRatio = 0;
  int hypothesisLatinCharacters = 0;
  double latinErrorRatio = 0;       // share of the score's errors of kind latin
  std::optional<QString> reason;    // present exactly when the verdict is true

  bool operator==(const ReferenceLanguageAssessment&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ReferenceLanguageAssessment& a);
void from_json(const nlohmann::json& j, ReferenceLanguageAssessment& a);

// The plain score of the two normalised texts.
TextScore scoreText(const QString& reference, const QString& hypothesis, bool itn);

struct ComparableTextScore {
  TextScore score;
  int ignoredReferenceCharacters = 0;
};

// Speaker labels removed from the reference, edge fillers and unsupported
// repetitions from the hypothesis; then deletion runs of at least
// minimumUnspokenRun characters and short deletions of function words are
// left out. score.referenceCharacters + ignoredReferenceCharacters is the
// normalised length of the reference as passed in.
ComparableTextScore scoreComparableText(const QString& reference, const QString& hypothesis, int minimumUnspokenRun,
                                        bool itn);

ReferenceLanguageAssessment assessReferenceLanguage(const QString& reference, const QString& hypothesis,
                                                    const TextScore& score);

// --- steps of the comparable score and the language check ---

// Per line (lines end at line feeds only; CR LF is one character): a short
// speaker label before the first colon is removed.
QString strippingSpeakerLabels(const QString& text);
QString strippingSpeakerLabel(const QString& line);
// One trailing filler particle and a leading 好 before a comma or space.
QString trimmingEdgeFillers(const QString& line);
// Repeated blocks (2–8 characters written twice) and runs of one character
// (three or more) that the reference does not contain are cut down, until
// nothing more changes; returns the normalised hypothesis.
QString collapsingUnsupportedRepeats(const QString& reference, const QString& hypothesis, bool itn);

struct LatinScalarCounts {
  int latin = 0;    // ASCII letters
  int content = 0;  // Alphabetic or numeric scalars
};
LatinScalarCounts latinScalarCounts(const QString& text);

}  // namespace vorlane::EvalMetrics
