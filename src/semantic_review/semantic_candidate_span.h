#pragma once

// How long the run chosen from a decoded window for one line may be
// (WhisperRunner::bestSemanticCandidateSpan), in characters without white space.

namespace vorlane {

struct SemanticSpanBounds {
  int minimum = 0;
  int maximum = 0;
  bool operator==(const SemanticSpanBounds&) const = default;
};

// For a reference wording of m characters and a decoded text of l: the minimum is
// max(2, m × 0.7 truncated), the maximum max(minimum, m × 1.25 rounded up) but at
// most l.
SemanticSpanBounds semanticSpanBounds(int referenceLength, int textLength);

}  // namespace vorlane
