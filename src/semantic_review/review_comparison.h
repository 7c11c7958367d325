#pragma once

// Small pure operations on texts and scalar arrays that the Full review's
// arbitration applies to a suspect line, its raw recognition, the window's
// decode and the draft, and the order in which review windows are ranked.
// A character is a grapheme cluster; it is alphanumeric when one of its
// scalars is a letter, mark or number.

#include "core/alphanumeric_characters.h"
#include "semantic_review/comparison_scalars.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

namespace vorlane {

// A run of `length` scalars immediately repeated, starting within two
// positions of `position`.
bool hasAdjacentRepeat(const Scalars& scalars, int position, int length);

// The alphanumeric characters of a text and each one's position among all
// of its characters.
struct AlphanumericCharacters {
  QStringList characters;
  std::vector<int> offsets;
};
AlphanumericCharacters alphanumericCharactersWithOffsets(const QString& text);

// Every pair of adjacent scalars, as two-scalar texts; empty below two scalars.
QSet<QString> scalarBigrams(const Scalars& scalars);
// Equal scalars counted from both ends up to the first difference.
int commonSuffixLength(const Scalars& a, const Scalars& b);
// `needle` (not empty) occurs in `haystack` as one contiguous run.
bool containsContiguousRun(const Scalars& haystack, const Scalars& needle);

// When `candidate` lacks the first one or two alphanumeric characters of
// `reference` and otherwise starts exactly at its next one: `source` up to and
// including its i-th alphanumeric character (i the number dropped), then the
// candidate unchanged. None otherwise.
std::optional<QString> restoringDroppedLeadingCharacters(const QString& reference, const QString& candidate,
                                                         const QString& source);

// `window` holds a run as long as `candidate` that equals it everywhere except
// at positions k and k + 1, where it holds two equal scalars that sound like
// candidate[k] (same toneless Latin form). k >= 0.
bool reduplicationMatches(const Scalars& window, const Scalars& candidate, int k);

// Review-window order: the higher largest score first (an index without a
// score counts 0), then the smaller first index.
bool reviewGroupPrecedes(const std::vector<int>& a, const std::vector<int>& b,
                         const std::unordered_map<int, double>& scores);

}  // namespace vorlane
