#pragma once

// Enrichment of reviewed text from the recognised words before it is re-cut:
// the punctuation the recogniser heard, and commas where the speaker paused.
// Both align the letters and digits of the words with those of the text and
// leave the text alone when they do not match well enough.

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>

#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

// The line with the punctuation marks (。，、；：！？ and their ASCII forms,
// written full-width) of the words timed within 0.18 s of it copied in after
// the matching letters, past any closing quotes or brackets, and each followed
// by U+2063; never next to a mark the text already has. The result is a new
// line holding only text, start and end, also when the text is unchanged.
// Words in time order.
SubtitleItem transferRecognizedPunctuation(const SubtitleItem& line, const std::vector<TimedWord>& words);

// The text with "，" inserted where two words timed within 0.2 s of [start,
// end] are separated by a pause (0.3 s at a semantic boundary, 0.48 s
// elsewhere) and a line break there is grammatical; none within 4 characters
// of either end or beside a clause mark, and none at all when fewer than 55 %
// of the letters match. The text must not hold U+2063. Words in time order.
QString insertingPauseCommas(const QString& text, const std::vector<TimedWord>& words, double start, double end);

}  // namespace vorlane::ReviewedSubtitleResegmenter
