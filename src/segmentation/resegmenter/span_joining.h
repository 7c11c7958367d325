#pragma once

// Whether a reviewed line continues the span of reviewed text before it so
// closely that the two are cut together, and the text tests behind it.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "segmentation/resegmenter/semantic_span.h"

#include <QString>

#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

// True to join `line` onto `span`. Weighs, in a fixed order, the pause (more
// than 0.8 s never joins), punctuation and connectives at the seam, whether
// the seam is a legal line break, whether the span is a complete clause and
// the line opens with its own subject, the speech's confirmation of the seam
// (without words: width and word-boundary rules instead), and the
// grammatical dependencies across it. Words in time order, possibly empty.
bool shouldJoin(const SemanticSpan& span, const SubtitleItem& line, const std::vector<TimedWord>& words);

// An open 是…的 frame: at least 6 characters once end punctuation (and
// U+2063) is trimmed, ending with 的, holding 是 and a verb or adjective.
bool isOpenShiDeFrame(const QString& text);
// The text opens with a subject of its own (a pronoun, a name or a short
// noun) followed by a verb or adjective.
bool opensWithOwnSubject(const QString& text);
// The text opens with a demonstrative phrase (这种, 这个, 那些, ...) followed by
// a verb or adjective.
bool opensWithDemonstrativePredicate(const QString& text);
// The text opens with a measure word (个人) or a numeral whose second or
// third character is one (三个人, 三十个).
bool opensWithMeasurePhrase(const QString& text);
// After its last comma, the left text holds only a personal pronoun whose
// predicate opens the right text.
bool leavesPronounSubjectBehind(const QString& left, const QString& right);
// The left text ends on a noun with a demonstrative or pronoun among its last
// three words, and the right text opens with a verb or adjective.
bool leavesDemonstrativeSubjectBehind(const QString& left, const QString& right);

}  // namespace vorlane::ReviewedSubtitleResegmenter
