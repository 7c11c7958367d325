/*
 * Turns the decoded words of one audio window into at most one new wording for one subtitle line.
 * The words are narrowed to the line's time range plus a margin, their mean confidence is taken,
 * and a run of their text is chosen as what was heard. WhisperRunner weighs that run against the
 * current, raw, draft and candidate wordings, and a confident decode may then repair the outcome.
 * Review records are emitted along the way and play no part in the result.
 */
#include "semantic_review/window_item_evaluation.h"

#include "semantic_review/comparison_scalars.h"
#include "semantic_review/lexical_repair_from_audio.h"
#include "semantic_review/review_record.h"

namespace vorlane {

namespace {

// Decoded words whose midpoint lies within 0.75 s of the line.
constexpr double kScopeMargin = 0.75;
// Least mean confidence of the scoped words for a lexical repair; 0.8 itself qualifies.
constexpr double kRepairConfidence = 0.8;

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

double overlappingWordConfidence(const std::vector<TimedWord>& words, const SubtitleItem& item) {
  double sum = 0;
  int count = 0;
  for (const TimedWord& word : words) {
    // Both comparisons are strict: for a line from 10.0 to 12.0, a word from 9.5 to 10.0 only
    // touches it and is left out, while one from 9.9 to 10.1 counts in full.
    if (word.end > item.start && word.start < item.end && word.confidence) {
      sum += *word.confidence;
      ++count;
    }
  }
  return count == 0 ? 0.5 : sum / count;
}

void reportReviewDecision(int item, int window, const QString& reason, const QString& candidate) {
  if (!reviewRecordsEnabled()) return;
  emitReviewRecord({{"event", "decision"}, {"item", item}, {"window", window}, {"reason", utf8(reason)},
                    {"candidate", utf8(candidate)}});
}

std::optional<WhisperRunner::SemanticAudioRevision> evaluateWindowItem(const ReviewItemSources& sources, int itemIndex,
                                                                       int windowIndex,
                                                                       const std::vector<TimedWord>& windowWords) {
  // The index is not checked here; the caller must pass one within items.
  const SubtitleItem& item = sources.items[static_cast<std::size_t>(itemIndex)];
  // Pointers into windowWords, valid as long as that vector is unchanged; none outlives the call.
  std::vector<const TimedWord*> scoped;
  for (const TimedWord& word : windowWords) {
    // For a line ending at 12.0 the limit is 12.75: a word from 12.5 to 12.9 (middle 12.7) is in,
    // one from 12.6 to 13.0 (middle 12.8) is out.
    const double middle = (word.start + word.end) * 0.5;
    if (middle >= item.start - kScopeMargin && middle <= item.end + kScopeMargin) scoped.push_back(&word);
  }
  double sum = 0;
  int counted = 0;
  for (const TimedWord* word : scoped) {
    if (!word->confidence) continue;
    sum += *word->confidence;
    ++counted;
  }
  // Also taken when no word is in scope. Past this point the division has a non-zero divisor.
  if (counted == 0) {
    emitReviewRecord({{"event", "missingConfidence"}, {"item", itemIndex}, {"window", windowIndex},
                      {"tokenCount", static_cast<int>(scoped.size())}});
    return std::nullopt;
  }
  const double confidence = sum / counted;

  const QString& current = item.text;
  const qsizetype i = itemIndex;
  // The lists may be shorter than items. A line without a draft or raw sentence uses its current
  // wording in that place.
  const QString draft = i < sources.deepSeekDraft.size() ? sources.deepSeekDraft[i] : current;
  const QString raw = i < sources.rawSentences.size() ? sources.rawSentences[i] : current;
  const QStringList candidates = static_cast<std::size_t>(i) < sources.semanticCandidateSentences.size()
                                     ? sources.semanticCandidateSentences[static_cast<std::size_t>(i)]
                                     : QStringList();
  QString windowText;
  for (const TimedWord& word : windowWords) windowText += word.text;
  QString scopedText;
  for (const TimedWord* word : scoped) scopedText += word->text;

  // The scoped run, or the whole window's run when the scoped one holds less
  // than 70 % of the line and the window's is longer.
  QString audio = WhisperRunner::bestSemanticCandidateSpan(scopedText, current, draft);
  const std::size_t currentLength = comparisonScalars(current).size();
  std::size_t audioLength = comparisonScalars(audio).size();
  // Whole numbers avoid rounding at the limit: for a line of 10 scalars, 7 heard give 70 < 70 and
  // keep the scoped run, 6 give 60 < 70 and try the window.
  if (10 * audioLength < 7 * currentLength) {
    const QString alternative = WhisperRunner::bestSemanticCandidateSpan(windowText, current, draft);
    if (comparisonScalars(alternative).size() > audioLength) audio = alternative;
  }
  const double originalConfidence = overlappingWordConfidence(sources.originalWords, item);

  if (reviewRecordsEnabled()) {
    nlohmann::json candidateList = nlohmann::json::array();
    for (const QString& c : candidates) candidateList.push_back(utf8(c));
    emitReviewRecord({{"event", "evidence"},
                      {"item", itemIndex},
                      {"window", windowIndex},
                      {"start", item.start},
                      {"end", item.end},
                      {"current", utf8(current)},
                      {"raw", utf8(raw)},
                      {"draft", utf8(draft)},
                      {"windowText", utf8(windowText)},
                      {"scopedText", utf8(scopedText)},
                      {"audio", utf8(audio)},
                      {"confidence", confidence},
                      {"originalConfidence", originalConfidence},
                      {"candidates", candidateList}});
  }

  // The callback captures the indexes by reference, so it may run only during this call.
  const std::optional<QString> accepted = WhisperRunner::bestEvidenceBackedSemanticCandidate(
      current, raw, audio, draft, candidates, originalConfidence, confidence, sources.preferDeepSeekWording,
      [&](const QString& reason, const QString& candidate) {
        reportReviewDecision(itemIndex, windowIndex, reason, candidate);
      });
  std::optional<QString> replacement = accepted;
  if (confidence >= kRepairConfidence) {
    // The repair starts from the accepted wording, or from the line itself when nothing was
    // accepted, so a revision can still result after arbitration found none. If there is no
    // repair, the accepted wording stands.
    if (std::optional<QString> repaired = lexicalRepairFromAudio(accepted.value_or(current), audio)) {
      reportReviewDecision(itemIndex, windowIndex, QStringLiteral("accepted_lexical_repair_from_audio"), *repaired);
      replacement = repaired;
    }
  }
  if (!replacement) return std::nullopt;
  return WhisperRunner::SemanticAudioRevision{itemIndex, current, *replacement, confidence};
}

}  // namespace vorlane
