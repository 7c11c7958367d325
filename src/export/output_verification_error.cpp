/*
 * Builds the errors raised when an export fails its checks, each pairing a code with a Chinese
 * message for the user. The named factories choose the pair, and the constructor hands the code's
 * name to the base class while keeping the typed value.
 */
#include "export/output_verification_error.h"

namespace vorlane {

namespace {

const char* codeCaseName(OutputVerificationError::Code code) {
  switch (code) {
    case OutputVerificationError::Code::readBack: return "readBack";
    case OutputVerificationError::Code::timeline: return "timeline";
    case OutputVerificationError::Code::precision: return "precision";
  }
  // Reached for a value outside the enumerators.
  return "unknown";
}

}  // namespace

OutputVerificationError::OutputVerificationError(Code code, QString message)
    : Error(domain, codeCaseName(code), std::move(message)), code_(code) {}

OutputVerificationError OutputVerificationError::readBackFailed() {
  return {Code::readBack, QStringLiteral("导出文件读取校验失败")};
}

OutputVerificationError OutputVerificationError::invalidTimeline() {
  return {Code::timeline, QStringLiteral("字幕时间轴校验失败")};
}

// Shares its code with invalidTimeline, so the message alone tells them apart.
OutputVerificationError OutputVerificationError::invalidShiftedTimeline() {
  return {Code::timeline, QStringLiteral("整体移轴后的字幕时间轴无效")};
}

// The label is set into the sentence unchanged, between spaces.
OutputVerificationError OutputVerificationError::precisionLost(int number, const QString& label) {
  return {Code::precision, QStringLiteral("第 ") + QString::number(number) + QStringLiteral(" 条字幕无法以 ") + label +
                               QStringLiteral(" 的时间精度导出，请调整时间或合并短字幕后重试。")};
}

// Also uses the precision code, so that code alone does not imply a particular cue.
OutputVerificationError OutputVerificationError::frameRangeExceeded() {
  return {Code::precision, QStringLiteral("字幕时间超出 FCPXML 可安全表示的帧范围，请调整时间或帧率后重试。")};
}

}  // namespace vorlane
