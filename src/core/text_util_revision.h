#pragma once

// Tests that decide whether a proposed rewording of a recognised line is a
// small, safe correction that may replace it.

#include <QString>

namespace vorlane::TextUtil {

// The general test: the revision keeps every number (decimal digits and
// Chinese numeral characters), keeps negations and connectives unless a
// removed repetition or an X·X· pattern swap explains the difference, and
// either keeps the content, drops a repeated phrase or a resumptive object,
// or changes only a few characters to same-sounding ones (or to a title or
// transliterated name that reads close to what was heard).
bool isConservativeRevision(const QString& original, const QString& revised);

// The revision only fixes punctuation, removes a repeated phrase or drops a
// resumptive object (把它 after an object introduced by 把); it never adds
// alphanumeric content.
bool isTextOnlyProofreadRevision(const QString& original, const QString& revised);

// The two texts differ only in punctuation and whitespace (and the original
// has something besides them).
bool isPunctuationOnlyRevision(const QString& original, const QString& revised);

}  // namespace vorlane::TextUtil
