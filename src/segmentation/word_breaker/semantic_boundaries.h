#pragma once

// Offsets at which a new subtitle line may begin on semantic grounds: before
// a discourse marker, a turn word, a time word, a clause-opening conjunction,
// a name, a subject that starts a new predicate, and a few other patterns.

#include "segmentation/word_breaker/word_boundaries.h"

#include <QString>

#include <functional>
#include <vector>

namespace vorlane {
namespace WordBreaker {

// The preferred cut offsets of the text that leave at least minLeading
// characters before and minTrailing after the cut (minLeading >= 1,
// minTrailing >= 0). A text shorter than minLeading + minTrailing gives
// nothing; a text of more than 2,400 characters gives its word boundaries
// within those limits, without the semantic rules.
BoundarySet semanticBoundaries(const QString& text, int minLeading, int minTrailing);

// The semantic boundaries of a text made of stretches (sentences) that end at
// the given character offsets: each stretch is asked on its own, without the
// words before or after it, so that a sentence gets the same boundaries
// wherever it stands. A stretch of more than 400 characters is asked in
// windows of about that size, cut at word boundaries and overlapping by 40
// characters: the rules cost grows with the square of the text they read.
// `rules` stands in for semanticBoundaries (tests).
using SemanticRules = std::function<BoundarySet(const QString& text, int minLeading, int minTrailing)>;
BoundarySet semanticBoundariesByStretch(const QString& text, const std::vector<int>& stretchEnds, int minLeading,
                                        int minTrailing, const SemanticRules& rules = semanticBoundaries);

}  // namespace WordBreaker
}  // namespace vorlane
