#pragma once

// Commas and full stops for recognised Chinese that came back as long runs
// of characters without punctuation, placed locally at word boundaries and at
// pauses in the speech. Stateless.

#include "core/timed_word.h"

#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace vorlane {

namespace LocalPunctuationRestorer {

// The two segmentation services the restorer asks; the word breaker's own by
// default.
struct Services {
  std::function<std::set<int>(const QString& text, int minLeading, int minTrailing)> semanticBoundaries;
  std::function<bool(const QString& text)> hasIncompleteEnding;

  static Services wordBreaker();
};

// The input unchanged when it is not mostly Chinese, already punctuated or
// too short; otherwise one word per letter or digit character, timed by an
// even share of its word, with the existing clause and stop marks kept, "。"
// added where a pause ends a sentence (WordBreaker::pauseEndsSentence) and
// at the end, and "，" at semantic boundaries and shorter pauses. Each
// sentence is read on its own: the words after it do not change its marks.
std::vector<TimedWord> restore(const std::vector<TimedWord>& words);
std::vector<TimedWord> restore(const std::vector<TimedWord>& words, const Services& services);

}  // namespace LocalPunctuationRestorer

}  // namespace vorlane
