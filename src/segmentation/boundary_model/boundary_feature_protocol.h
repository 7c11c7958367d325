#pragma once

// Feature rows that describe the place after a word, shared by every producer that
// feeds the boundary model (speech segmenter, resegmenter) so that one trained model
// reads them all. Eight single-precision slots, always in this order:
//   0 pauseAfter (s, clamped to [0, 1])     1 duration (s, [0, 1])
//   2 confidence ([0, 1], missing = 0)       3 displayLength / 18 ([0, 1])
//   4 hasComma  5 hasStrongPunctuation  6 hasDependentEnding  7 hasDiscourseStarter (1 or 0)
// Clamping turns NaN into 0.

#include "core/timed_word.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vorlane::BoundaryFeatureProtocol {

inline constexpr int version = 1;
inline constexpr int dimension = 8;

using Vector = std::array<float, dimension>;

// Encodes raw values; the caller computes them.
Vector vector(double pauseAfter, double duration, double confidence, int displayLength, bool hasComma,
              bool hasStrongPunctuation, bool hasDependentEnding, bool hasDiscourseStarter);

// The place after words[at] in a line that began at words[segmentStart]; nothing when
// there is no following word, segmentStart is not within 0...at, or the word is blank.
std::optional<Vector> vector(const std::vector<TimedWord>& words, int at, int segmentStart);

// One row per character of the text: each word found in order among the text's
// content characters (letters and numbers) writes its row at its last content
// character; every other row stays zero. Empty when the text or the words are.
std::vector<std::vector<float>> rows(const QString& text, const std::vector<TimedWord>& words);

}  // namespace vorlane::BoundaryFeatureProtocol
