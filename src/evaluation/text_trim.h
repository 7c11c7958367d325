#pragma once

#include <QString>

namespace vorlane::EvalMetrics {

// Spaces and tabs trimmed from both ends: the Unicode space separators and
// U+0009; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

}  // namespace vorlane::EvalMetrics
