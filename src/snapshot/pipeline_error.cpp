/*
 * Builds the pipeline's errors from a case: each factory passes its case to the private
 * constructor, which looks up the name and the message for the base class. A new case needs an
 * entry in both switches and a factory.
 */
#include "snapshot/pipeline_error.h"

namespace vorlane {

namespace {

const char* nameOf(PipelineError::Case c) {
  using C = PipelineError::Case;
  // Without a default label, compilers can warn about a case that has no name here. The return
  // after the switch is reached only by a value outside the enum.
  switch (c) {
    case C::semanticReviewFailed: return "semanticReviewFailed";
    case C::fullRescueFailed: return "fullRescueFailed";
    case C::semanticReviewUnavailable: return "semanticReviewUnavailable";
    case C::outputVerificationFailed: return "outputVerificationFailed";
    case C::fullRescueUnavailable: return "fullRescueUnavailable";
    case C::restoredRecognitionCheckpointMismatch: return "restoredRecognitionCheckpointMismatch";
  }
  return "";
}

}  // namespace

QString PipelineError::messageFor(Case c) {
  switch (c) {
    case Case::semanticReviewFailed:
      return QStringLiteral("完整链路未完成：语义审校失败，请检查服务后重试。");
    case Case::fullRescueFailed:
      return QStringLiteral("完整链路未完成：疑难片段复听失败，请稍后重试。");
    case Case::semanticReviewUnavailable:
      return QStringLiteral("完整链路未完成：语义审校服务未配置或不可用，请恢复服务后重试。");
    case Case::outputVerificationFailed:
      return QStringLiteral("完整链路未完成：输出文件校验失败，请重试。");
    case Case::fullRescueUnavailable:
      return QStringLiteral("完整链路未完成：疑难片段复听模型未准备好，请稍后重试。");
    case Case::restoredRecognitionCheckpointMismatch:
      return QStringLiteral("验收恢复已停止：ASR 检查点与当前输入或处理参数不一致，禁止静默重新识别。");
  }
  return {};
}

// The base class is built before the members, so both lookups use the parameter c and not case_.
// The underlying error is only kept for callers and adds nothing to the text.
PipelineError::PipelineError(Case c, std::exception_ptr underlying)
    : Error("PipelineError", nameOf(c), messageFor(c)), case_(c), underlying_(std::move(underlying)) {}

PipelineError PipelineError::semanticReviewFailed(std::exception_ptr underlying) {
  return PipelineError(Case::semanticReviewFailed, std::move(underlying));
}
PipelineError PipelineError::fullRescueFailed(std::exception_ptr underlying) {
  return PipelineError(Case::fullRescueFailed, std::move(underlying));
}
// The empty braces make a null exception_ptr: these cases start here and carry no cause.
PipelineError PipelineError::semanticReviewUnavailable() { return PipelineError(Case::semanticReviewUnavailable, {}); }
PipelineError PipelineError::outputVerificationFailed() { return PipelineError(Case::outputVerificationFailed, {}); }
PipelineError PipelineError::fullRescueUnavailable() { return PipelineError(Case::fullRescueUnavailable, {}); }
PipelineError PipelineError::restoredRecognitionCheckpointMismatch() {
  return PipelineError(Case::restoredRecognitionCheckpointMismatch, {});
}

}  // namespace vorlane
