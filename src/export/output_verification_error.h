#pragma once

#include "core/error.h"

#include <QString>

namespace vorlane {

// An export was refused or could not be verified. Callers branch on code(),
// never on the text.
class OutputVerificationError : public Error {
 public:
  enum class Code {
    readBack = 1,   // a written file reads back differently
    timeline = 2,   // the timeline is empty, invalid or out of order
    precision = 3,  // a time the target format cannot store
  };

  static constexpr const char* domain = "Vorlane.OutputVerification";

  OutputVerificationError(Code code, QString message);

  Code code() const noexcept { return code_; }
  int codeNumber() const noexcept { return static_cast<int>(code_); }

  // The messages of the export path.
  static OutputVerificationError readBackFailed();       // "导出文件读取校验失败"
  static OutputVerificationError invalidTimeline();      // "字幕时间轴校验失败"
  static OutputVerificationError invalidShiftedTimeline();  // "整体移轴后的字幕时间轴无效"
  // Line `number` (from 1) cannot be stored at the precision named by label.
  static OutputVerificationError precisionLost(int number, const QString& label);
  static OutputVerificationError frameRangeExceeded();

 private:
  Code code_;
};

}  // namespace vorlane
