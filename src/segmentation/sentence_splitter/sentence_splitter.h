#pragma once

// Cuts a whole script text (the user's own transcript) into subtitle lines,
// without timing: sentences at their end marks, then clauses packed and
// re-cut, contrast words and evaluative asides kept apart, the boundary
// optimizer for what still needs a cut, and clean-up passes that re-cut
// lines longer than hardMax and join fragments that are too short.

#include <QString>
#include <QStringList>

namespace vorlane {
namespace SentenceSplitter {

// The lines in text order, lengths measured as the larger of the rounded-up
// display width and the CJK count. Lines without letters or digits are
// dropped, so empty or punctuation-only text gives none. A hardMax below 1
// counts as 1.
QStringList split(const QString& text, int target, int hardMax);

}  // namespace SentenceSplitter
}  // namespace vorlane
