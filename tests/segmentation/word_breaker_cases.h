#pragma once

// Cases of the word-breaker tests whose answers do not depend on the
// dictionary, run over the folder's small dictionary and the installed one.

#include "segmentation/word_breaker/word_boundaries.h"

#include <QString>
#include <QStringList>

#include <string>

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

}  // namespace vorlane::test
