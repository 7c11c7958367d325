#pragma once

// Whether the recognised speech confirms a boundary between two reviewed
// lines: a real pause, or a heard sentence end where the break is grammatical.

#include "core/timed_word.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

// The last word (in index order) that ends at or before `time` and holds a
// letter or number; none when no word qualifies. The words may come in any
// order.
std::optional<std::size_t> lastLetteredWordIndex(const std::vector<TimedWord>& words, double time);

// The left text ends on a verb and the right one begins with its bare object:
// a number or classifier, or a noun, pronoun or determiner not followed by a
// verb or adjective.
bool separatesVerbFromBareObject(const QString& left, const QString& right);

// True when the words confirm the boundary between `left` (ending at leftEnd)
// and `right` (starting at rightStart), both trimmed: the last word ending
// near leftEnd is followed by a pause of more than 0.8 s before the first
// word with content near rightStart, or it carries a sentence mark after the
// same letter the left text ends on, or after another letter where no phrase
// is torn apart. No words: false. The words may come in any order.
bool boundaryHoldsInSpeech(const QString& left, const QString& right, const std::vector<TimedWord>& words,
                           double leftEnd, double rightStart);

}  // namespace vorlane::ReviewedSubtitleResegmenter
