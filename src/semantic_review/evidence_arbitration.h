#pragma once

// Pieces of WhisperRunner::bestEvidenceBackedSemanticCandidate that its
// reports and tests name.

#include <QString>

namespace vorlane {

// One wording under test: the draft (rank 0), a proofreading candidate (its
// position in the service's list) or the audio span (rank 0).
struct ArbitrationCandidate {
  QString text;
  int rank = 0;
  bool fromDraft = false;
};

// The shortest decimal text that reads back as the same double, with ".0"
// when it has neither a fraction nor an exponent (1.0, 0.9, 0.8333333333333334).
QString shortestDecimal(double value);

}  // namespace vorlane
