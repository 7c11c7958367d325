#pragma once

// Tests of the edges of a candidate subtitle line. Every test first trims
// whitespace and line breaks from both ends of its argument.

#include "platform/language/lexical_class.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace vorlane {
namespace WordBreaker {

// The text leaves a phrase open (a conjunction, a preposition, 已经, a verb
// waiting for its object, a lone measure word), so it should not end a line.
// Cheap on a long growing text: only the words after the last punctuation
// mark or space that no word route crosses are tokenized.
bool hasIncompleteEnding(const QString& text);

// The text leans on the line before it (的, a linking word, a measure word).
bool hasDependentBeginning(const QString& text);

// The text ends on a result complement or a final particle (了, 完, 吗, ...).
bool hasClosingCadence(const QString& text);

// How complete the text is as a clause, from -16.0 to 10.6; -8.0 for a text
// of fewer than two characters or without words.
double clauseCompleteness(const QString& text);

// A line of at most this many letters, digits or ideographs (一倍, “快走！”)
// stands alone only where its sentence cannot be cut otherwise.
inline constexpr int kOrphanCharacters = 2;
// The text holds some letter, digit or ideograph, and at most kOrphanCharacters.
bool isOrphanLine(const QString& text);

namespace detail {
// What clauseCompleteness reads of the words of a trimmed text.
struct ClauseWords {
  bool any = false;
  bool predicate = false;  // a verb or adjective
  bool nominal = false;    // a noun or pronoun
  LexicalClass lastTag = LexicalClass::otherWord;
  QStringView lastWord;
};
struct LastWord {
  LexicalClass tag = LexicalClass::otherWord;
  QString text;
};
// The last word of UTF-16 units [from, to) of a text tagged on their own,
// none when they hold no word.
using LastWordOf = std::function<std::optional<LastWord>(qsizetype from, qsizetype to)>;
// clauseCompleteness of a text already trimmed, from its words; lastWordOf,
// when given, tags the parts of the text the ending test reads.
double clauseCompletenessOfTrimmed(const QString& text, const ClauseWords& words,
                                   const LastWordOf* lastWordOf = nullptr);

// hasIncompleteEnding with the whole text tokenized, for comparison in tests.
bool hasIncompleteEndingOfWholeText(const QString& text);
}  // namespace detail

}  // namespace WordBreaker
}  // namespace vorlane
