#pragma once

// Removal of phrases that a recogniser emitted twice in a row
// (我们今天我们今天去公园), and the candidate texts behind it.

#include <QSet>
#include <QString>

namespace vorlane::TextUtil {

// Every text obtainable by deleting one repeated phrase (3 to 24 characters)
// together with what stands between its two copies (at most 2 characters):
// the first copy goes, the second stays. Punctuation and spaces may separate
// the copies; with allowLetterGap, so may one letter (or up to two ASCII
// letters) when the phrase has at least 4 characters. Digits never may.
// Texts shorter than 6 characters have no candidates.
QSet<QString> adjacentDuplicateCandidates(const QString& text, bool allowLetterGap);

// Removes immediate repetitions of phrases longer than two alphanumeric
// scalars (at most four passes, each taking the shortest result), then
// reduces doubled discourse words (然后然后 becomes 然后) in one pass.
// Short reduplications such as 看看 or 谢谢谢谢 survive.
QString removingAdjacentRecognitionDuplicates(const QString& text);

}  // namespace vorlane::TextUtil
