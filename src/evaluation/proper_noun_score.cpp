/*
 * Measures how well a hypothesis keeps the names of a reference. The spans come from the caller or
 * from properNounSpans, are normalised like both texts and are located in the reference as strings
 * of character ids. The positions they cover form a mask that picks out which of the text score's
 * differences count as errors. A separate substring count in the hypothesis gives the verbatim
 * recall.
 */
#include "evaluation/proper_noun_score.h"

#include "core/string_matches.h"
#include "core/text_util.h"
#include "evaluation/character_ids.h"
#include "evaluation/record_json.h"
#include "platform/language/lexical_tagger.h"
#include "platform/transform/characters.h"

#include <QSet>

namespace vorlane::EvalMetrics {

namespace {

using namespace record_json;

class SpanList {
 public:
  void add(const QString& candidate) {
    const QString span = TextUtil::strip(candidate);
    // Length is counted in scalars, not UTF-16 units, so one character stored as a surrogate pair
    // is still too short.
    if (unicodeScalars(span).size() < 2 || seen_.contains(span)) return;
    seen_.insert(span);
    spans_.append(span);
  }
  QStringList take() { return std::move(spans_); }

 private:
  QStringList spans_;
  QSet<QString> seen_;
};

// Non-overlapping occurrences, left to right.
int countNonOverlapping(const QString& text, const QString& needle) {
  int count = 0;
  // The search resumes after the whole match, so "哈哈" is found once in "哈哈哈". The needle must not
  // be empty, or the position would not advance.
  for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size())) ++count;
  return count;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ProperNounScore& s) {
  j = ordered_json::object();
  j["spanCount"] = s.spanCount;
  j["occurrenceCount"] = s.occurrenceCount;
  j["coveredCharacters"] = s.coveredCharacters;
  j["errors"] = s.errors;
  putOptionalNumber(j, "cer", s.cer);
  putOptionalNumber(j, "verbatimRecall", s.verbatimRecall);
  j["spans"] = stringArray(s.spans);
  j["missed"] = stringArray(s.missed);
}

void from_json(const nlohmann::json& j, ProperNounScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.spanCount = requireInt(j, "spanCount");
  s.occurrenceCount = requireInt(j, "occurrenceCount");
  s.coveredCharacters = requireInt(j, "coveredCharacters");
  s.errors = requireInt(j, "errors");
  s.cer = optionalNumber(j, "cer");
  s.verbatimRecall = optionalNumber(j, "verbatimRecall");
  s.spans = requireStringArray(j, "spans");
  s.missed = requireStringArray(j, "missed");
}

QStringList properNounSpans(const QString& text) {
  SpanList list;
  for (const QString& candidate : markedTerms(text)) list.add(candidate);
  if (!text.isEmpty()) {
    const LexicalTagger tagger;
    for (const auto& token : tagger.nameTypes(text, /*joinNames=*/true)) {
      // The token offsets are UTF-16 units, which is what QStringView::mid expects.
      forwardNamedEntityTag(token.tag, QStringView(text).mid(token.token.utf16Start, token.token.utf16Length),
                            [&](const QString& name) { list.add(name); });
    }
  }
  return list.take();
}

ProperNounScore scoreProperNouns(const QString& reference, const QString& hypothesis,
                                 const std::vector<Difference>& differences,
                                 const std::optional<QStringList>& spans, bool itn) {
  ProperNounScore score;
  score.spans = spans ? *spans : properNounSpans(reference);
  score.spanCount = static_cast<int>(score.spans.size());

  // The reference and every span take their ids from this one object, so that E.find can compare
  // them.
  CharacterIds ids;
  const std::u32string E = ids.ids(normalize(reference, itn));
  const QString H = normalize(hypothesis, itn).join(QString());
  std::vector<bool> covered(E.size(), false);
  int verbatim = 0;

  for (const QString& span : score.spans) {
    const QStringList normalized = normalize(span, itn);
    if (normalized.isEmpty()) continue;
    const std::u32string s = ids.ids(normalized);
    int occurrences = 0;
    // Advancing by one position also finds overlapping occurrences; the mask still marks a
    // position once, however many spans cover it.
    for (std::size_t k = E.find(s); k != std::u32string::npos; k = E.find(s, k + 1)) {
      ++occurrences;
      for (std::size_t p = k; p < k + s.size(); ++p) covered[p] = true;
    }
    // A span that the reference does not contain counts in spanCount only; it is not reported as
    // missed.
    if (occurrences == 0) continue;
    score.occurrenceCount += occurrences;
    const int found = countNonOverlapping(H, normalized.join(QString()));
    // The cap gives no credit for extra repeats: 2 occurrences and 3 found add 2, while 2 and 1
    // add 1.
    verbatim += std::min(occurrences, found);
    if (found == 0) score.missed.append(span);
  }

  for (bool c : covered) score.coveredCharacters += c ? 1 : 0;
  for (const Difference& d : differences) {
    // The bounds are tested before the mask is indexed; a difference outside it is not counted.
    if (d.position >= 0 && static_cast<std::size_t>(d.position) < covered.size() && covered[d.position]) ++score.errors;
  }
  // One error over 4 covered positions gives 0.25. With nothing covered the rate stays absent,
  // which avoids a division by zero.
  if (score.coveredCharacters > 0) score.cer = static_cast<double>(score.errors) / score.coveredCharacters;
  if (score.occurrenceCount > 0) score.verbatimRecall = static_cast<double>(verbatim) / score.occurrenceCount;
  return score;
}

}  // namespace vorlane::EvalMetrics
