#pragma once

// Safeguards every acceptance rule of the Full review applies to a proposed
// wording: no instruction text of the proofreading prompt, the same digits,
// negations and Latin words, no stutter removal passed off as a correction,
// no degenerate repetition. The strictest rule itself is
// WhisperRunner::strictWindowConsensusCandidate.

#include "semantic_review/comparison_scalars.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace vorlane {

// Phrases of the proofreading prompt that must never enter a subtitle, in
// the order they are tested: 前文, 疑似句, 中文口播, 字幕, 不要臆造.
const QStringList& instructionPhrases();
// 的, 地, 得, 了, 啦: a change of only these is no correction.
const Scalars& particleScalars();

// The text holds one of the instruction phrases that none of the others holds.
bool introducesInstructionPhrase(const QString& text, const QStringList& comparedWith);

// For each position of `a`, the position of `b` it is aligned with by a
// minimal edit script (equal or substituted pairs), or none for a deletion.
// Among optimal alignments the walk back prefers diagonal, then left
// (insertion), then up (deletion).
// The full unit-cost edit-distance table of two sequences, row-major with
// b.size() + 1 columns: cell (i, j) is the distance of a's first i elements
// to b's first j. Kept whole for the walks back that recover an alignment.
template <class Sequence>
std::vector<int> editDistanceTable(const Sequence& a, const Sequence& b) {
  const std::size_t rows = static_cast<std::size_t>(a.size()) + 1;
  const std::size_t columns = static_cast<std::size_t>(b.size()) + 1;
  std::vector<int> table(rows * columns);
  auto at = [&](std::size_t i, std::size_t j) -> int& { return table[i * columns + j]; };
  for (std::size_t j = 0; j < columns; ++j) at(0, j) = static_cast<int>(j);
  for (std::size_t i = 1; i < rows; ++i) {
    at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 1; j < columns; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
    }
  }
  return table;
}

template <class T>
std::vector<std::optional<int>> alignedIndexPairs(const std::vector<T>& a, const std::vector<T>& b) {
  const std::size_t columns = b.size() + 1;
  const std::vector<int> table = editDistanceTable(a, b);
  auto at = [&](std::size_t i, std::size_t j) { return table[i * columns + j]; };
  std::vector<std::optional<int>> pairs(a.size());
  std::size_t i = a.size();
  std::size_t j = b.size();
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      if (at(i - 1, j - 1) + cost == at(i, j)) {
        pairs[i - 1] = static_cast<int>(j - 1);
        --i;
        --j;
      } else if (at(i, j - 1) + 1 == at(i, j)) {
        --j;
      } else {
        --i;
      }
    } else if (j == 0) {
      --i;
    } else {
      --j;
    }
  }
  return pairs;
}
std::vector<std::optional<int>> alignedIndexPairs(const QStringList& a, const QStringList& b);

// The scalars of general category Nd (every script's decimal digits; 三 is none).
Scalars decimalDigitScalars(const QString& text);
// The characters of 不没無无未非别別莫勿甭 in the text, in order, repeats kept.
QStringList negationCharacters(const QString& text);
// The lower-cased matches of [A-Za-z][A-Za-z0-9_-]* in the text.
QSet<QString> latinTokens(const QString& text);
// Deleting the second copy of one immediately repeated run (1 to 6 scalars)
// of `source` gives exactly `candidate` (compared as comparison scalars).
bool removesOneRepeatedRun(const Scalars& source, const Scalars& candidate);
// 8 or 9 scalars with at most 2 distinct, or n >= 10 with at most n / 5
// distinct; fewer than 8 scalars never are.
bool isLowDiversity(const Scalars& scalars);

}  // namespace vorlane
