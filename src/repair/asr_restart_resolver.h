#pragma once

#include "core/timed_word.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// Removes the false starts of spontaneous Chinese speech from recognised
// words before they are cut into lines: single-character stutters (他他说),
// restarted phrases (我们今天我们今天要讲) and doubled conjunctions said in one
// breath (因为因为). It works on characters, each timed by interpolation
// inside its word, and reassembles words afterwards; a repeat separated by a
// pause or a punctuation mark is deliberate and stays. Pure and stateless.
struct ASRRestartResolver {
  // One character of the input with its interpolated times.
  struct Unit {
    QString character;  // one grapheme cluster
    double start = 0;
    double end = 0;
    std::optional<double> confidence;  // copied from the word
    bool isContent = false;            // a letter or a number (CJK ideographs are letters)
    int sourceWord = 0;                // index of the word in the input
    int sourceOffset = 0;              // character offset inside that word
  };

  // Marks that end a clause; an earlier false start never reaches across one.
  static const QString clausePunctuation;
  // Conjunctions that speakers double when they restart, in the order tried.
  static const QStringList& restartConjunctions();

  // removingSingleCharacterStutters followed by resolvingRestarts.
  static std::vector<TimedWord> resolve(const std::vector<TimedWord>& words);

  // Drops the first of two equal neighbouring CJK characters that are each a
  // word of their own and follow each other within 0.5 s.
  static std::vector<TimedWord> removingSingleCharacterStutters(const std::vector<TimedWord>& words);

  // Removes restarted phrases, doubled conjunctions and near-identical
  // adjacent repeats, at most 32 of them, from mostly Chinese text of 8 to
  // 600 content characters; other input comes back unchanged.
  static std::vector<TimedWord> resolvingRestarts(const std::vector<TimedWord>& words);

  // One unit per character; a word's duration is shared evenly by its characters.
  static std::vector<Unit> makeUnits(const std::vector<TimedWord>& words);
  // Runs of units that continue one input word become one word again, so a
  // word that lost an inner character comes back as two words.
  static std::vector<TimedWord> makeWords(const std::vector<Unit>& units);
};

}  // namespace vorlane
