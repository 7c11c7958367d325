/*
 * Answers small questions about pairs of texts, either over grapheme clusters, where punctuation
 * has to be told apart from content, or over plain scalar arrays, where positions are compared
 * directly. No function keeps state between calls, so they can be called in any order.
 * holdsAlphanumericScalar decides which clusters count, both when offsets are recorded and when
 * dropped leading characters are restored. Input that is too short gives false, zero, an empty
 * result or nullopt.
 */
#include "semantic_review/review_comparison.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "semantic_review/strict_window_consensus.h"

#include <algorithm>

namespace vorlane {

namespace {

bool holdsAlphanumericScalar(const QString& character) {
  bool found = false;
  forEachScalar(character, [&](char32_t s) { found = found || TextUtil::isAlphanumericScalar(s); });
  return found;
}

}  // namespace

bool hasAdjacentRepeat(const Scalars& scalars, int position, int length) {
  const int count = static_cast<int>(scalars.size());
  const int lower = std::max(0, position - 2);
  // The bound count - 2 * length keeps both copies inside the array. With 8 scalars, position 5
  // and length 2, i runs from 3 to 4, and i = 4 compares scalars 4-5 with 6-7.
  const int upper = std::min(position + 2, count - 2 * length);
  if (upper < lower) return false;
  for (int i = lower; i <= upper; ++i) {
    if (std::equal(scalars.begin() + i, scalars.begin() + i + length, scalars.begin() + i + length)) return true;
  }
  return false;
}

AlphanumericCharacters alphanumericCharactersWithOffsets(const QString& text) {
  AlphanumericCharacters out;
  int position = 0;
  for (const QString& c : graphemeClusters(text)) {
    if (holdsAlphanumericScalar(c)) {
      out.characters.append(c);
      out.offsets.push_back(position);
    }
    ++position;
  }
  return out;
}

QSet<QString> scalarBigrams(const Scalars& scalars) {
  QSet<QString> bigrams;
  for (std::size_t i = 0; i + 1 < scalars.size(); ++i) bigrams.insert(QString::fromUcs4(&scalars[i], 2));
  return bigrams;
}

int commonSuffixLength(const Scalars& a, const Scalars& b) {
  int n = 0;
  auto x = a.rbegin();
  auto y = b.rbegin();
  while (x != a.rend() && y != b.rend() && *x == *y) {
    ++n;
    ++x;
    ++y;
  }
  return n;
}

bool containsContiguousRun(const Scalars& haystack, const Scalars& needle) {
  if (needle.empty() || needle.size() > haystack.size()) return false;
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::optional<QString> restoringDroppedLeadingCharacters(const QString& reference, const QString& candidate,
                                                         const QString& source) {
  const QStringList a = charactersWithAlphanumericScalars(reference);
  const QStringList b = charactersWithAlphanumericScalars(candidate);
  if (b.size() >= a.size()) return std::nullopt;
  const std::vector<std::optional<int>> pairs = alignedIndexPairs(a, b);
  const auto first = std::find_if(pairs.begin(), pairs.end(), [](const std::optional<int>& p) { return p.has_value(); });
  if (first == pairs.end()) return std::nullopt;
  // The index in pairs counts reference characters and the value is the candidate index, so the
  // first paired entry tells how many leading characters went missing: reference ABCD against
  // candidate CD gives 2.
  const int dropped = static_cast<int>(first - pairs.begin());
  if (dropped == 0 || dropped > 2) return std::nullopt;
  if (**first != 0 || b.front() != a[dropped]) return std::nullopt;
  // The candidate is appended unchanged, so it must itself open with the matched character and not
  // with punctuation before it.
  if (!holdsAlphanumericScalar(leadingCharacters(candidate, 1))) return std::nullopt;
  const QStringList c = graphemeClusters(source);
  int counted = 0;
  for (qsizetype i = 0; i < c.size(); ++i) {
    // Only alphanumeric clusters advance the count, but the prefix keeps everything before them:
    // with two dropped, source "A-BCD" and candidate "CD" give "A-B" + "CD".
    if (holdsAlphanumericScalar(c[i]) && ++counted == dropped) return c.mid(0, i + 1).join(QString()) + candidate;
  }
  return std::nullopt;
}

bool reduplicationMatches(const Scalars& window, const Scalars& candidate, int k) {
  // Both k and k + 1 must lie inside the candidate, because v[k + 1] is read below.
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= candidate.size() || window.size() < candidate.size()) return false;
  const QString sound = tonelessLatinForm(candidate[k]);
  const std::size_t length = candidate.size();
  for (std::size_t s = 0; s + length <= window.size(); ++s) {
    const char32_t* v = window.data() + s;
    if (v[k] != v[k + 1]) continue;
    bool others = true;
    for (std::size_t j = 0; j < length && others; ++j) {
      if (j != static_cast<std::size_t>(k) && j != static_cast<std::size_t>(k) + 1) others = v[j] == candidate[j];
    }
    if (others && tonelessLatinForm(v[k]) == sound) return true;
  }
  return false;
}

bool reviewGroupPrecedes(const std::vector<int>& a, const std::vector<int>& b,
                         const std::unordered_map<int, double>& scores) {
  auto key = [&](const std::vector<int>& group) {
    double best = 0.0;
    bool any = false;
    for (int index : group) {
      const auto it = scores.find(index);
      const double score = it == scores.end() ? 0.0 : it->second;
      // The first score replaces the initial 0.0 instead of competing with it, so a group whose
      // scores are all negative keeps its negative maximum.
      best = any ? std::max(best, score) : score;
      any = true;
    }
    return best;
  };
  const double ka = key(a);
  const double kb = key(b);
  if (ka != kb) return ka > kb;
  return (a.empty() ? 0 : a.front()) < (b.empty() ? 0 : b.front());
}

}  // namespace vorlane
