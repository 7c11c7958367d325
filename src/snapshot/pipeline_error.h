#pragma once

#include "core/error.h"

#include <exception>

namespace vorlane {

// The user-facing failures of a task's full run and of its export. The
// message is fixed per case; a carried error never shows in it.
class PipelineError : public Error {
 public:
  enum class Case {
    semanticReviewFailed,
    fullRescueFailed,
    semanticReviewUnavailable,
    outputVerificationFailed,
    fullRescueUnavailable,
    restoredRecognitionCheckpointMismatch,
  };

  static PipelineError semanticReviewFailed(std::exception_ptr underlying);
  static PipelineError fullRescueFailed(std::exception_ptr underlying);
  static PipelineError semanticReviewUnavailable();
  static PipelineError outputVerificationFailed();
  static PipelineError fullRescueUnavailable();
  static PipelineError restoredRecognitionCheckpointMismatch();

  Case errorCase() const noexcept { return case_; }
  // The error that caused semanticReviewFailed or fullRescueFailed; null otherwise.
  const std::exception_ptr& underlying() const noexcept { return underlying_; }

  // The case's fixed message.
  static QString messageFor(Case errorCase);

 private:
  PipelineError(Case errorCase, std::exception_ptr underlying);

  Case case_;
  std::exception_ptr underlying_;
};

}  // namespace vorlane
