/*
 * Decides whether a proofread draft may replace a subtitle line on the evidence of one decoded
 * audio window, and holds the text tests that decision rests on. The final function reduces the
 * line, the draft, the window and the raw sentence to comparison scalars, then runs a chain of
 * vetoes; the first that applies ends with no candidate, and the cleaned draft is returned when
 * none does. Some tests work on scalars (alignment, repeated runs, diversity), others on the text
 * itself (phrases, digits, negations, Latin words). Calls share nothing but constant lists and one
 * pattern, built on first use.
 */
#include "semantic_review/strict_window_consensus.h"

#include "engines/whisper_runner.h"
#include "platform/transform/characters.h"
#include "semantic_review/review_comparison.h"

#include <QRegularExpression>

#include <cstdlib>

namespace vorlane {

const QStringList& instructionPhrases() {
  static const QStringList phrases{QStringLiteral("前文"), QStringLiteral("疑似句"), QStringLiteral("中文口播"),
                                   QStringLiteral("字幕"), QStringLiteral("不要臆造")};
  return phrases;
}

const Scalars& particleScalars() {
  static const Scalars particles{U'的', U'地', U'得', U'了', U'啦'};
  return particles;
}

bool introducesInstructionPhrase(const QString& text, const QStringList& comparedWith) {
  for (const QString& phrase : instructionPhrases()) {
    if (!text.contains(phrase)) continue;
    // A phrase already in the line is legitimate: if either compared text holds 字幕, a draft with
    // 字幕 passes this phrase, while 前文 found in the draft alone fails at once.
    const bool elsewhere =
        std::any_of(comparedWith.begin(), comparedWith.end(), [&](const QString& t) { return t.contains(phrase); });
    if (!elsewhere) return true;
  }
  return false;
}

std::vector<std::optional<int>> alignedIndexPairs(const QStringList& a, const QStringList& b) {
  return alignedIndexPairs(std::vector<QString>(a.begin(), a.end()), std::vector<QString>(b.begin(), b.end()));
}

Scalars decimalDigitScalars(const QString& text) {
  Scalars digits;
  forEachScalar(text, [&](char32_t s) {
    if (TextUtil::isDecimalDigitScalar(s)) digits.push_back(s);
  });
  return digits;
}

QStringList negationCharacters(const QString& text) {
  static const QString scalars = QStringLiteral("不没無无未非别別莫勿甭");
  static const QStringList negations = graphemeClusters(scalars);
  QStringList found;
  // All eleven are single UTF-16 units; most lines hold none of them.
  if (std::none_of(text.begin(), text.end(), [&](QChar c) { return scalars.contains(c); })) return found;
  for (const QString& c : graphemeClusters(text)) {
    if (negations.contains(c)) found.append(c);
  }
  return found;
}

QSet<QString> latinTokens(const QString& text) {
  // A token starts with a letter, so "GPT-4" gives "gpt-4" but "4K" gives only "k".
  static const QRegularExpression pattern(QStringLiteral("[A-Za-z][A-Za-z0-9_-]*"));
  QSet<QString> tokens;
  if (!pattern.isValid()) return tokens;
  for (auto it = pattern.globalMatch(text); it.hasNext();) tokens.insert(it.next().captured(0).toLower());
  return tokens;
}

bool removesOneRepeatedRun(const Scalars& source, const Scalars& candidate) {
  const std::size_t n = source.size();
  if (n < 2 || candidate.size() >= n) return false;
  const std::size_t longestRun = std::min<std::size_t>(6, n / 2);
  for (std::size_t r = 1; r <= longestRun; ++r) {
    // The bound keeps both copies inside the source. For 我我们走 and 我们走, r = 1 and s = 0 already
    // match: the first 我 is kept, the second skipped.
    for (std::size_t s = 0; s + 2 * r <= n; ++s) {
      if (!std::equal(source.begin() + s, source.begin() + s + r, source.begin() + s + r)) continue;
      Scalars rest(source.begin(), source.begin() + s + r);
      rest.insert(rest.end(), source.begin() + s + 2 * r, source.end());
      if (comparisonScalars(scalarText(rest)) == candidate) return true;
    }
  }
  return false;
}

bool isLowDiversity(const Scalars& scalars) {
  const std::size_t n = scalars.size();
  if (n < 8) return false;
  // Sorted in a copy because std::unique only collapses neighbours.
  Scalars sorted = scalars;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t distinct =
      static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
  // Short texts need their own limit, as n / 5 would allow just 1 here. From 10 on the division
  // truncates: 14 scalars allow 2 distinct, 15 allow 3.
  if (n <= 9) return distinct <= 2;
  return distinct <= n / 5;
}

namespace {

// A draft that differs from the line only in the particles 的 地 得 了 啦.
bool changesOnlyParticles(const Scalars& current, const Scalars& draft) {
  const std::vector<std::optional<int>> pairs = alignedIndexPairs(current, draft);
  // Marks the draft positions some line position is paired with; those left unmarked are
  // insertions.
  std::vector<bool> targeted(draft.size(), false);
  Scalars differing;
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (!pairs[i]) {
      differing.push_back(current[i]);
      continue;
    }
    const std::size_t j = static_cast<std::size_t>(*pairs[i]);
    targeted[j] = true;
    // Both sides of a substitution are collected, so 的 to 得 counts as a particle change, but 的 to
    // 他 does not.
    if (current[i] != draft[j]) {
      differing.push_back(current[i]);
      differing.push_back(draft[j]);
    }
  }
  for (std::size_t j = 0; j < draft.size(); ++j) {
    if (!targeted[j]) differing.push_back(draft[j]);
  }
  // std::all_of is true for an empty range, so without this two equal sequences would pass as a
  // particle change.
  if (differing.empty()) return false;
  const Scalars& particles = particleScalars();
  return std::all_of(differing.begin(), differing.end(),
                     [&](char32_t s) { return std::find(particles.begin(), particles.end(), s) != particles.end(); });
}

}  // namespace

std::optional<QString> WhisperRunner::strictWindowConsensusCandidate(const QString& current, const QString& raw,
                                                                     const QString& audioWindow,
                                                                     const QString& deepSeekDraft) {
  const QString cleaned = TextUtil::removingTrailingSubtitlePunctuation(deepSeekDraft);
  const Scalars pc = comparisonScalars(current);
  const Scalars pd = comparisonScalars(cleaned);
  if (pc.size() < 2 || pd.size() < 2) return std::nullopt;
  if (pd == pc) return std::nullopt;
  if (isLowDiversity(pd)) return std::nullopt;
  if (introducesInstructionPhrase(cleaned, {current, raw})) return std::nullopt;
  if (changesOnlyParticles(pc, pd)) return std::nullopt;
  const QSet<QString> draftTokens = latinTokens(cleaned);
  // Tested in one direction: the draft may add Latin words but may not lose or respell one of the
  // line's. Case is ignored.
  for (const QString& token : latinTokens(current)) {
    if (!draftTokens.contains(token)) return std::nullopt;
  }
  if (removesOneRepeatedRun(pc, pd)) return std::nullopt;
  const Scalars pa = comparisonScalars(
      TextUtil::removingUninformativeFillers(TextUtil::removingTrailingSubtitlePunctuation(audioWindow)));
  if (pa.size() < 2 || isLowDiversity(pa)) return std::nullopt;
  // Similarity is not enough here; the window has to contain the draft as one unbroken run.
  if (!containsContiguousRun(pa, pd)) return std::nullopt;
  const Scalars pr = comparisonScalars(raw);
  const int rawLength = static_cast<int>(pr.size());
  // Up to 19 raw scalars allow 3 edits; 20 allow 4.
  if (editDistance(pr, pd) > std::max(3, rawLength / 5)) return std::nullopt;
  const int lengthDifference = std::abs(rawLength - static_cast<int>(pd.size()));
  // Tighter than the edit limit for longer lines: 20 raw scalars allow a length difference of 3,
  // and 11 or fewer allow 2.
  if (lengthDifference > (rawLength > 11 ? rawLength / 6 : 2)) return std::nullopt;
  // Digits are compared in order, so 12 against 21 fails, and so does writing 三 as 3.
  if (decimalDigitScalars(current) != decimalDigitScalars(cleaned)) return std::nullopt;
  if (negationCharacters(current) != negationCharacters(cleaned)) return std::nullopt;
  return cleaned;
}

}  // namespace vorlane
