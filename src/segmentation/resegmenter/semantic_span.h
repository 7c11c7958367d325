#pragma once

#include <QString>

namespace vorlane::ReviewedSubtitleResegmenter {

// One or more consecutive reviewed lines joined to be cut together.
struct SemanticSpan {
  QString text;
  double start = 0;     // seconds
  double end = 0;       // seconds
  int sourceIndex = 0;  // index of the span's first input line
};

}  // namespace vorlane::ReviewedSubtitleResegmenter
