/*
 * Measures how well a candidate wording agrees with the current, raw, draft and audio texts. Some
 * functions give a share from 0 to 1 for sound or word coverage, others answer yes or no about an
 * edit, and the last group builds a new wording by putting single characters into the current one.
 * Most work on comparison scalars, which leave out spaces and punctuation; those that build text
 * go back to whole characters through offsets, so the current punctuation survives. No state is
 * kept between calls.
 */
#include "semantic_review/evidence_measures.h"

#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"
#include "repair/lexical_repair.h"
#include "semantic_review/review_comparison.h"
#include "semantic_review/strict_window_consensus.h"

#include <algorithm>
#include <vector>

namespace vorlane {

namespace {

int hanScalarCount(const QString& text) {
  int n = 0;
  forEachScalar(text, [&](char32_t s) { n += TextUtil::isCJK(s) ? 1 : 0; });
  return n;
}

}  // namespace

// One minus the edit distance over the longer length: zhongguo and zhonguo differ by 1 in 8,
// giving 0.875. Two empty sequences count as equal, which also avoids dividing by zero.
double sequenceSimilarity(const Scalars& x, const Scalars& y) {
  const std::size_t longest = std::max(x.size(), y.size());
  if (longest == 0) return 1.0;
  return 1.0 - static_cast<double>(editDistance(x, y)) / static_cast<double>(longest);
}

double phoneticSimilarity(const QString& a, const QString& b) {
  return sequenceSimilarity(comparisonScalars(tonelessLatinForm(a)), comparisonScalars(tonelessLatinForm(b)));
}

// A toned vowel is a scalar of its own, so mā and má score 0.5 here but 1.0 in phoneticSimilarity.
double toneSimilarity(const QString& a, const QString& b) {
  return sequenceSimilarity(comparisonScalars(tonedLatinForm(a)), comparisonScalars(tonedLatinForm(b)));
}

// Folds scalar by scalar, so length and positions stay the same. 十 and larger units are left
// alone: 十二 becomes 十2, not 12.
Scalars numeralFolded(const Scalars& scalars) {
  Scalars out = scalars;
  for (char32_t& s : out) {
    switch (s) {
      case U'零': case U'〇': s = U'0'; break;
      case U'一': s = U'1'; break;
      case U'二': case U'两': s = U'2'; break;
      case U'三': s = U'3'; break;
      case U'四': s = U'4'; break;
      case U'五': s = U'5'; break;
      case U'六': s = U'6'; break;
      case U'七': s = U'7'; break;
      case U'八': s = U'8'; break;
      case U'九': s = U'9'; break;
      default: break;
    }
  }
  return out;
}

bool hasBalancedBrackets(const QString& text) {
  static const char32_t pairs[][2] = {{U'《', U'》'}, {U'「', U'」'}, {U'『', U'』'}, {U'（', U'）'},
                                      {U'(', U')'},   {U'【', U'】'}, {U'[', U']'},   {U'{', U'}'}};
  // One counter for each row of pairs; a new pair needs this size and the loop bound raised with
  // it. The straight quote has no opening or closing form, so its count need only be even.
  int balance[8] = {};
  int quotes = 0;
  forEachScalar(text, [&](char32_t s) {
    if (s == U'"') ++quotes;
    for (int p = 0; p < 8; ++p) {
      if (s == pairs[p][0]) ++balance[p];
      if (s == pairs[p][1]) --balance[p];
    }
  });
  return quotes % 2 == 0 && std::all_of(std::begin(balance), std::end(balance), [](int b) { return b == 0; });
}

bool audioCorroboratesDraftEdit(const QString& current, const QString& audio, const QString& draft) {
  const Scalars c = comparisonScalars(current);
  const Scalars a = comparisonScalars(audio);
  const Scalars d = comparisonScalars(draft);
  if (d == c || a.size() < 2 || d.size() < 2) return false;
  const QSet<QString> currentPairs = scalarBigrams(c);
  // Pairs already in the current wording prove nothing and are removed from both sides. With
  // current 我在北京, audio 我在南京 and draft 他在南京, the new pairs 在南 and 南京 are shared, so the audio
  // backs the draft.
  const QSet<QString> draftPairs = scalarBigrams(d) - currentPairs;
  const QSet<QString> audioPairs = scalarBigrams(a) - currentPairs;
  return draftPairs.intersects(audioPairs);
}

// Accepts a draft when the audio is the draft without one or two scalars at its ends and every
// scalar the draft adds or changes lies within the audio. Draft 我们明天去北京, current 我们明天去背景 and audio
// 明天去北京 mark positions 5 and 6; the audio fits at 2 and covers 2 to 6, so the answer is true.
bool audioCoversDraftEdits(const Scalars& draft, const Scalars& current, const Scalars& audio) {
  const int n = static_cast<int>(draft.size());
  const int c = static_cast<int>(current.size());
  const int a = static_cast<int>(audio.size());
  if (a < 4 || n - a < 1 || n - a > 2 || std::abs(c - n) > 2) return false;

  // Longest common subsequence lengths of the suffixes draft[j...] and current[i...].
  std::vector<int> table(static_cast<std::size_t>((n + 1) * (c + 1)), 0);
  auto at = [&](int j, int i) -> int& { return table[static_cast<std::size_t>(j * (c + 1) + i)]; };
  for (int j = n - 1; j >= 0; --j) {
    for (int i = c - 1; i >= 0; --i) {
      at(j, i) = draft[j] == current[i] ? at(j + 1, i + 1) + 1 : std::max(at(j + 1, i), at(j, i + 1));
    }
  }
  std::vector<int> marked;  // the draft's additions and changes
  for (int j = 0, i = 0; j < n;) {
    if (i == c) {
      marked.push_back(j++);
    } else if (draft[j] == current[i]) {
      ++j;
      // On a mismatch the walk skips a current scalar only if that keeps a longer match; on a tie
      // it marks the draft's scalar as changed.
      ++i;
    } else if (at(j + 1, i) < at(j, i + 1)) {
      ++i;
    } else {
      marked.push_back(j++);
    }
  }
  // A draft that only deletes scalars marks nothing, and the audio cannot confirm it here.
  if (marked.empty()) return false;
  for (int k = 0; k + a <= n; ++k) {
    if (!std::equal(audio.begin(), audio.end(), draft.begin() + k)) continue;
    if (marked.front() >= k && marked.back() < k + a) return true;
  }
  return false;
}

bool audioHearsDoubledCharacter(const QString& candidate, const QString& audio) {
  const QStringList characters = graphemeClusters(candidate);
  if (characters.size() < 3) return false;
  const Scalars heard = numeralFolded(comparisonScalars(audio));
  for (qsizetype i = 0; i + 2 < characters.size(); ++i) {
    if (characters[i] != characters[i + 1]) continue;
    // The character after the doubling is part of the run, so 看看书 must be heard as a whole; a
    // doubling at the very end of the candidate is not tested.
    const Scalars doubled = numeralFolded(comparisonScalars(characters[i] + characters[i + 1] + characters[i + 2]));
    // Repeated punctuation can leave no scalars, and an empty run must not count as heard.
    if (!doubled.empty() && containsContiguousRun(heard, doubled)) return true;
  }
  return false;
}

// Looks for a unit of 1 to 24 scalars followed at once by itself. Candidate 我们我们去 against 我们去 in
// both sources is found with unit 2 at position 0. A repeat is excused if either source holds the
// same run or hasAdjacentRepeat finds one there for that position and unit.
bool introducesAdjacentRepetition(const Scalars& current, const Scalars& raw, const Scalars& candidate) {
  const int n = static_cast<int>(candidate.size());
  if (n < 2) return false;
  for (int unit = 1; unit <= std::min(n / 2, 24); ++unit) {
    for (int k = 0; k + 2 * unit <= n; ++k) {
      const auto first = candidate.begin() + k;
      if (!std::equal(first, first + unit, first + unit)) continue;
      const Scalars run(first, first + 2 * unit);
      const bool excused = containsContiguousRun(current, run) || containsContiguousRun(raw, run) ||
                           hasAdjacentRepeat(current, k, unit) || hasAdjacentRepeat(raw, k, unit);
      if (!excused) return true;
    }
  }
  return false;
}

double changedSpanWordCoverage(const QString& raw, const QString& candidate) {
  const QStringList r = graphemeClusters(raw);
  const QStringList t = graphemeClusters(candidate);
  const int rn = static_cast<int>(r.size());
  const int tn = static_cast<int>(t.size());
  int prefix = 0;
  while (prefix < std::min(rn, tn) && r[prefix] == t[prefix]) ++prefix;
  int suffix = 0;
  // The suffix may not reach into the prefix, or one character would be counted from both ends.
  const int suffixLimit = std::min(tn - prefix, rn - prefix);
  while (suffix < suffixLimit && r[rn - 1 - suffix] == t[tn - 1 - suffix]) ++suffix;
  // The changed part is widened by one character on each side so that a word reaching over its
  // edge can be recognised. For raw 我去背景玩 and candidate 我去北京玩 the span is 去北京玩; if 北京 is its only
  // longer word, the result is 2 of 4, or 0.5.
  const int start = std::max(prefix - 1, 0);
  const int end = std::min(std::max(start + 1, tn - suffix + 1), tn);
  const QString span = start < end ? t.mid(start, end - start).join(QString()) : QString();
  const int han = hanScalarCount(span);
  // Without Han there is no share to compute, so a fixed value stands in for the division.
  if (han == 0) return 0.75;
  int inWords = 0;
  for (const WordTokenizer::Token& token : WordTokenizer().tokenize(span)) {
    const int count = hanScalarCount(token.text);
    if (count > 1) inWords += count;
  }
  return std::min(static_cast<double>(inWords) / static_cast<double>(han), 1.0);
}

std::optional<QString> transplantingSubstitutions(const QString& raw, const QString& candidate,
                                                  const QString& current) {
  const AlphanumericCharacters r = alphanumericCharactersWithOffsets(raw);
  const AlphanumericCharacters t = alphanumericCharactersWithOffsets(candidate);
  // Equal counts let position p mean the same place in raw and candidate, so each difference is a
  // plain substitution. One to three are accepted.
  if (r.characters.size() != t.characters.size()) return std::nullopt;
  std::vector<int> changed;
  for (qsizetype p = 0; p < r.characters.size(); ++p) {
    if (r.characters[p] != t.characters[p]) changed.push_back(static_cast<int>(p));
  }
  if (changed.empty() || changed.size() > 3) return std::nullopt;
  const AlphanumericCharacters c = alphanumericCharactersWithOffsets(current);
  const std::vector<std::optional<int>> map = alignedIndexPairs(r.characters, c.characters);
  QStringList characters = graphemeClusters(current);
  for (int p : changed) {
    // A raw character without a counterpart in the current wording gives its substitution nowhere
    // to go, so the whole transplant is dropped rather than applied in part.
    if (!map[p]) return std::nullopt;
    characters[c.offsets[*map[p]]] = t.characters[p];
  }
  return characters.join(QString());
}

// Walks the edit-distance table back from its end and keeps only substitutions, keyed by position
// in x; insertions and deletions are passed over. For ABC and AXCD the result is 1 → X, and the
// added D is ignored.
std::map<int, QString> substitutionMap(const QStringList& x, const QStringList& y) {
  const std::size_t columns = static_cast<std::size_t>(y.size()) + 1;
  const std::vector<int> table = editDistanceTable(x, y);
  auto at = [&](std::size_t i, std::size_t j) { return table[i * columns + j]; };
  std::map<int, QString> substitutions;
  std::size_t i = static_cast<std::size_t>(x.size());
  std::size_t j = columns - 1;
  while (i > 0 && j > 0) {
    const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
    if (at(i - 1, j - 1) + cost == at(i, j)) {
      if (cost == 1) substitutions[static_cast<int>(i - 1)] = y[j - 1];
      --i;
      --j;
    } else if (at(i, j) == at(i - 1, j) + 1) {
      --i;
    } else {
      --j;
    }
  }
  return substitutions;
}

// With current 他在那里做, best 她在哪里做 and draft 他在哪里坐, only 哪 at position 2 is common to both, so the
// result is 他在哪里做. When nothing is common the current wording comes back unchanged, not an empty
// optional, and the caller relies on that to tell the two apart.
std::optional<QString> agreedSubstitutions(const QString& current, const QString& best, const QString& draft) {
  const QStringList lc = LexicalRepair::alphanumericCharacters(current);
  const QStringList lb = LexicalRepair::alphanumericCharacters(best);
  const QStringList ld = LexicalRepair::alphanumericCharacters(draft);
  if (lc.isEmpty() || lb.isEmpty() || ld.isEmpty()) return std::nullopt;
  const std::vector<int> offsets = LexicalRepair::alphanumericOffsets(current);
  const std::map<int, QString> fromBest = substitutionMap(lc, lb);
  const std::map<int, QString> fromDraft = substitutionMap(lc, ld);
  QStringList characters = graphemeClusters(current);
  for (const auto& [position, character] : fromBest) {
    const auto agreed = fromDraft.find(position);
    if (agreed != fromDraft.end() && agreed->second == character) characters[offsets[position]] = character;
  }
  return characters.join(QString());
}

}  // namespace vorlane
