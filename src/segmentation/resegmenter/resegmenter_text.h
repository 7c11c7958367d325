#pragma once

// Pieces shared by the resegmenter's stages: the words timed inside a window,
// the letters and digits of texts, and the alignment of two letter sequences.
// Not for use outside the resegmenter.

#include "core/timed_word.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter::detail {

// The separator that follows every punctuation mark copied in from the
// recognised words.
inline constexpr QChar kCopiedMarkSeparator{0x2063};

// The sentence marks and the comma marks that the seam tests read.
inline constexpr QStringView kSentenceMarks = u"。！？!?；;";
inline constexpr QStringView kCommaMarks = u"，,；;";

// Index range [first, last) of the words that may have end >= from and
// start <= to, found by binary search over words in time order (starts and
// ends not decreasing). Callers still test each word of the range, so the
// range never lets a word through that the window excludes.
struct WordRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
WordRange candidateWords(const std::vector<TimedWord>& words, double from, double to);

// A character (grapheme cluster) whose first scalar is a letter (Alphabetic,
// ideographs included) or has a numeric type.
bool isLetterOrDigit(QStringView character);

// 我 你 他 她 它 我们 你们 他们 她们.
const QStringList& personalPronouns();

// Some word of the text is tagged Verb or Adjective.
bool hasPredicateWord(const QString& text);

// Letter alignment: the longest common subsequence table of a (from the
// words) and b (from the text), read back from its far corner with ties
// stepping back in a. Entry i is the b index matched to a[i], or -1.
// Characters match only when equal.
std::vector<int> alignLetters(const QStringList& a, const QStringList& b);

}  // namespace vorlane::ReviewedSubtitleResegmenter::detail
