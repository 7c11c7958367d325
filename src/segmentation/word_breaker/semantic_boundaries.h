#pragma once

// Offsets at which a new subtitle line may begin on semantic grounds: before
// a discourse marker, a turn word, a time word, a clause-opening conjunction,
// a name, a subject that starts a new predicate, and a few other patterns.

#include "segmentation/word_breaker/word_boundaries.h"

#include <QString>

namespace vorlane {
namespace WordBreaker {

// The preferred cut offsets of the text that leave at least minLeading
// characters before and minTrailing after the cut (minLeading >= 1,
// minTrailing >= 0). A text shorter than minLeading + minTrailing gives
// nothing; a text of more than 2,400 characters gives its word boundaries
// within those limits, without the semantic rules.
BoundarySet semanticBoundaries(const QString& text, int minLeading, int minTrailing);

}  // namespace WordBreaker
}  // namespace vorlane
