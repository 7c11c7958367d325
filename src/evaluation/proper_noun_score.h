#pragma once

// Proper nouns of a reference (quoted and bracketed terms, then dictionary
// names) and how well the hypothesis keeps them.

#include "evaluation/text_alignment.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

struct ProperNounScore {
  int spanCount = 0;          // spans used, given or found
  int occurrenceCount = 0;    // occurrences in the normalised reference
  int coveredCharacters = 0;  // distinct reference positions covered
  int errors = 0;             // differences at covered positions
  std::optional<double> cer;             // errors / coveredCharacters
  std::optional<double> verbatimRecall;  // verbatim matches / occurrenceCount
  QStringList spans;   // as given or found, unnormalised
  QStringList missed;  // spans in the reference but never in the hypothesis

  bool operator==(const ProperNounScore&) const = default;
};

void to_json(nlohmann::ordered_json& j, const ProperNounScore& s);
void from_json(const nlohmann::json& j, ProperNounScore& s);

// Terms in 《》, 「」, “” and 【】 (in that order), then the personal, place
// and organisation names of the process-wide dictionary in text order; each
// span once, at least two scalars.
QStringList properNounSpans(const QString& text);

// differences are those of the text score of the same two texts with the
// same itn (their positions index the normalised reference). Without spans
// they are found in the reference; an empty list is used as given.
ProperNounScore scoreProperNouns(const QString& reference, const QString& hypothesis,
                                 const std::vector<Difference>& differences,
                                 const std::optional<QStringList>& spans, bool itn);

}  // namespace vorlane::EvalMetrics
