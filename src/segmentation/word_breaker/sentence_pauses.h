#pragma once

// Silences between recognised words that end a sentence. The punctuation
// restorer and the speech segmenter both ask here, so that a sentence gets
// the same lines whether it is spoken alone or between others.

#include <QString>

namespace vorlane {
namespace WordBreaker {

// A silence this long ends the sentence before it whatever its words: a
// listener hears the speaker stop, and the line before it does not wait for
// what comes after (a recogniser splits no word over such a silence).
inline constexpr double kSentencePause = 0.7;
// A shorter silence ends a sentence only when what was said is complete.
inline constexpr double kCompleteSentencePause = 0.6;
// Characters of the sentence so far that the rule reads, and after the silence.
inline constexpr int kSentencePauseBefore = 30;
inline constexpr int kSentencePauseAfter = 8;

// Whether `gap` seconds of silence between `before` (the sentence so far,
// from its start or its last kSentencePauseBefore characters, letters and
// digits without punctuation) and `after` (the next kSentencePauseAfter
// characters) end the sentence: a silence of kSentencePause or more does; a
// shorter one longer than `completePause` does when `before` has no open
// ending and the silence does not fall inside a word (效 | 率, 红 | 色).
bool pauseEndsSentence(double gap, const QString& before, const QString& after,
                       double completePause = kCompleteSentencePause);

}  // namespace WordBreaker
}  // namespace vorlane
