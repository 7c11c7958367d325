// The run of a decoded review window that corresponds to one subtitle line,
// judged by sound: spans are compared in toneless pinyin with the draft and
// the current wording.

#include "engines/whisper_runner.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "semantic_review/comparison_scalars.h"
#include "semantic_review/prefix_cached_similarity.h"
#include "semantic_review/semantic_candidate_span.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorlane {

namespace {

QStringList charactersWithoutWhitespace(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  forEachScalar(text, [&](char32_t s) {
    if (!TextUtil::isWhitespaceScalar(s)) appendScalar(kept, s);
  });
  return graphemeClusters(kept);
}

// The toneless form of a span is the concatenation of its characters' forms
// for ASCII, the table's ideographs and characters without a letter, mark or
// number; any other character (kana, Hangul, accented Latin) may read
// differently beside its neighbours, so spans holding one are transliterated
// whole.
bool readsAlone(const QString& character) {
  bool alone = true;
  forEachScalar(character, [&](char32_t s) {
    if (s < 0x80 || TextUtil::isCJK(s)) return;
    if (TextUtil::isAlphanumericScalar(s)) alone = false;
  });
  return alone;
}

bool isWeakEnding(const QString& character) {
  static const QStringList weak = graphemeClusters(QStringLiteral("不没無无未非和与與但因所的地得"));
  return weak.contains(character);
}

}  // namespace

SemanticSpanBounds semanticSpanBounds(int referenceLength, int textLength) {
  // In double precision and truncated: 90 × 0.7 comes out just below 63.
  const int minimum = std::max(2, static_cast<int>(static_cast<double>(referenceLength) * 0.7));
  const int longer = static_cast<int>(std::ceil(static_cast<double>(referenceLength) * 1.25));
  return {minimum, std::min(std::max(minimum, longer), textLength)};
}

QString WhisperRunner::bestSemanticCandidateSpan(const QString& text, const QString& original, const QString& draft) {
  const QStringList c = charactersWithoutWhitespace(text);
  const QStringList r = charactersWithoutWhitespace(draft.isEmpty() ? original : draft);
  const int l = static_cast<int>(c.size());
  const int m = static_cast<int>(r.size());
  if (l == 0 || m == 0) return text;

  const SemanticSpanBounds bounds = semanticSpanBounds(m, l);
  const int minimumLength = bounds.minimum;
  const int maximumLength = bounds.maximum;
  if (l <= minimumLength) return c.join(QString());

  // Per character: its comparison scalars in toneless form, and how many of
  // the characters before it cannot be transliterated alone.
  std::vector<Scalars> sounds(static_cast<std::size_t>(l));
  std::vector<int> contextual(static_cast<std::size_t>(l) + 1, 0);
  for (int i = 0; i < l; ++i) {
    sounds[i] = comparisonScalars(tonelessLatinForm(c[i]));
    contextual[i + 1] = contextual[i] + (readsAlone(c[i]) ? 0 : 1);
  }

  QString best = c.join(QString());
  double bestScore = -std::numeric_limits<double>::infinity();
  int bestStart = INT_MAX;
  int bestLength = INT_MAX;
  const Scalars draftSound = comparisonScalars(tonelessLatinForm(draft));
  const Scalars originalSound = comparisonScalars(tonelessLatinForm(original));
  const QString& firstReference = r.front();
  const QString& lastReference = r.back();

  Scalars query;
  for (int s = 0; s + minimumLength <= l; ++s) {
    PrefixCachedSimilarity draftScorer(draftSound);
    PrefixCachedSimilarity originalScorer(originalSound);
    const int longest = std::min(maximumLength, l - s);
    for (int k = minimumLength; k <= longest; ++k) {
      if (contextual[s + k] - contextual[s] == 0) {
        query.clear();
        for (int i = s; i < s + k; ++i) query.insert(query.end(), sounds[i].begin(), sounds[i].end());
      } else {
        query = comparisonScalars(tonelessLatinForm(c.mid(s, k).join(QString())));
      }
      double score = draftScorer.score(query) + 0.35 * originalScorer.score(query);
      score += -0.015 * static_cast<double>(std::abs(k - m));
      if (c[s] == firstReference) score += 0.08;
      const QString& last = c[s + k - 1];
      if (last == lastReference) score += 0.08;
      if (isWeakEnding(last)) score -= 0.35;
      const bool better = score > bestScore ||
                          (score == bestScore && (k < bestLength || (k == bestLength && s < bestStart)));
      if (better) {
        bestScore = score;
        bestStart = s;
        bestLength = k;
      }
    }
  }
  if (bestStart != INT_MAX) best = c.mid(bestStart, bestLength).join(QString());
  return best;
}

}  // namespace vorlane
