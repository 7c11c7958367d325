#pragma once

// How much of a proposed rewording of a recognised line may be taken over
// without the audio: only substitutions that keep the sound of the line
// (公圆 → 公园). Negations, numerals and anything inside title marks or
// quotation marks are never changed.
//
// Texts are compared by their alphanumeric characters only (letters and
// numbers, CJK ideographs included); a result keeps the punctuation, spaces
// and symbols of the text being repaired. Positions are alphanumeric
// indices: a character's index among the alphanumeric characters of its text.

#include "platform/language/count_limited_cache.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane::LexicalRepair {

// One repairable stretch of the current text.
struct Span {
  struct Range {
    int lowerBound = 0;  // first alphanumeric index replaced
    int upperBound = 0;  // one past the last
    bool operator==(const Range&) const = default;
  };

  Range range;
  QString old;   // the current text's alphanumeric characters in range
  QString new_;  // the candidate's characters in range, as many ("new" is reserved in C++)

  bool operator==(const Span&) const = default;
};

// The original with every acceptable same-sound substitution of the revised
// text applied: blocks of one to three substituted characters that keep the
// sound, outside quotes, with no negation or numeral involved. Insertions and
// deletions are never taken. None when nothing is acceptable, when more than
// half of the characters would change, or when the two texts are too long to
// align (product of their alphanumeric lengths above 400000).
std::optional<QString> soundPreservingSubstitutions(const QString& original, const QString& revised);

// The revised text differs from the original only by same-sound
// substitutions of at most half of its alphanumeric characters, none of them
// quoted or protected.
bool isSoundPreservingRevision(const QString& original, const QString& revised);

// The stretches of one or two same-sound substituted characters where the
// candidate reads as a dictionary word and the current text does not, for
// texts with equally many alphanumeric characters.
std::vector<Span> repairableSpans(const QString& current, const QString& candidate);

// The current text with its repairable spans taken from the candidate; none
// when there are none.
std::optional<QString> repair(const QString& current, const QString& candidate);

// The string is one word of the tokenizer's dictionary. Answers are cached
// process-wide (wordCache()).
bool isDictionaryWord(const QString& text);

// The process-wide cache behind isDictionaryWord: at most 16384 entries,
// safe for concurrent use.
CountLimitedCache<QString, bool>& wordCache();

// The alphanumeric characters of the text, in order.
QStringList alphanumericCharacters(const QString& text);

// The character offset of each alphanumeric character of the text.
std::vector<int> alphanumericOffsets(const QString& text);

// Alphanumeric indices inside title or quotation marks (《》 “” 「」 『』, and
// ASCII double quotes, which open and close alternately).
QSet<int> quotedAlphanumericIndices(const QString& text);

// Negation characters, numbers of any script and Chinese numeral characters:
// automatic repair never changes them.
bool isProtectedRepairCharacter(const QString& character);

// Two ideographs that read alike: the same toneless syllable, the same
// final, or the same initial with finals that start alike (xin, xing).
bool isSameSoundCharacter(const QString& a, const QString& b);

}  // namespace vorlane::LexicalRepair
