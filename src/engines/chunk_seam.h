#pragma once

// Where the audio is cut into chunks that touch, a word spoken across the
// cut is heard on both sides: the recogniser writes its end before the seam
// and its start after it.

#include "core/timed_word.h"

#include <cstddef>
#include <vector>

namespace vorlane {
namespace ChunkSeam {

// How far from the seam a piece of a word heard on one side lies, at most:
// a few hundredths of a second, less than any syllable spoken in full.
inline constexpr double kFragmentSeconds = 0.08;

// The first word of a chunk (words[firstOfChunk]) is the word before it
// heard again when it repeats that word's text, both touch the seam, and one
// of them lies within kFragmentSeconds of it (问 59.82-60.00 and 问
// 60.00-60.04 at a seam at 60 s): the two become one word over both spans.
void joinWordCutBySeam(std::vector<TimedWord>& words, std::size_t firstOfChunk, double seam);

}  // namespace ChunkSeam
}  // namespace vorlane
