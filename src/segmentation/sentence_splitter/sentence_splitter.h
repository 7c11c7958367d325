#pragma once

// Cuts a whole script text (the user's own transcript) into subtitle lines,
// without timing: sentences at their end marks, then clauses packed and
// re-cut, contrast words and evaluative asides kept apart, the boundary
// optimizer for what still needs a cut, and clean-up passes that re-cut
// lines longer than hardMax and join fragments that are too short.

#include "core/cancellation_token.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vorlane {
namespace SentenceSplitter {

// The lines in text order, lengths measured as the larger of the rounded-up
// display width and the CJK count. Lines without letters or digits are
// dropped, so empty or punctuation-only text gives none. A hardMax below 1
// counts as 1. A sentence longer than kSentenceWindow characters (a script
// without punctuation is one) is cut window by window, each window as a
// sentence of its own. Throws CancellationError once the token is cancelled,
// checked at every sentence and window.
QStringList split(const QString& text, int target, int hardMax,
                  const std::shared_ptr<CancellationToken>& cancel = nullptr);

// The window of a long sentence and the part of it whose lines wait for the
// next window: many times the longest sentence a script holds.
inline constexpr int kSentenceWindow = 512;
inline constexpr int kSentenceWindowMargin = 64;

}  // namespace SentenceSplitter
}  // namespace vorlane
