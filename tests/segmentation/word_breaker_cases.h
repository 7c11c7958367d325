#pragma once

// Cases of the word-breaker tests whose answers do not depend on the
// dictionary, run over the folder's small dictionary and the installed one.

#include "core/timed_word.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vorlane::test {

// "{0, 2, 5}", for test messages.
std::string show(const WordBreaker::BoundarySet& set);

void checkBoundaryCases();
void checkLineEdgeCases();
void checkLegalBoundaryCases();
// hasIncompleteEnding of many prefixes of a long punctuated text gives the
// answers of the whole-text computation.
void checkIncompleteEndingOnGrowingText(int characters, int prefixes);

// A transcript-like text of about `characters` characters from a fixed
// word pool (Chinese words, Latin words, digits, marks, spaces).
QString generatedTranscript(int characters, unsigned seed = 7);

// The text as recognised words of 1 to 3 characters, 0.2 s per character,
// with a pause of 0.3 to 1.8 s before some words.
std::vector<TimedWord> timedWords(const QString& text, unsigned seed = 11);

// SpeechSegmenter::segment of a generated transcript of about `characters`
// characters: the lines hold the words' letters and digits in order and come
// in stream order, each from its first to its last character.
void checkSegmentKeepsTheWordsInOrder(int characters, unsigned seed = 7);

}  // namespace vorlane::test
