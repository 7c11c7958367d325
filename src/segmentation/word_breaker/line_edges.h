#pragma once

// Tests of the edges of a candidate subtitle line. Every test first trims
// whitespace and line breaks from both ends of its argument.

#include "platform/language/lexical_class.h"

#include <QString>
#include <QStringView>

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

namespace detail {
// What clauseCompleteness reads of the words of a trimmed text.
struct ClauseWords {
  bool any = false;
  bool predicate = false;  // a verb or adjective
  bool nominal = false;    // a noun or pronoun
  LexicalClass lastTag = LexicalClass::otherWord;
  QStringView lastWord;
};
// clauseCompleteness of a text already trimmed, from its words.
double clauseCompletenessOfTrimmed(const QString& text, const ClauseWords& words);

// hasIncompleteEnding with the whole text tokenized, for comparison in tests.
bool hasIncompleteEndingOfWholeText(const QString& text);
}  // namespace detail

}  // namespace WordBreaker
}  // namespace vorlane
