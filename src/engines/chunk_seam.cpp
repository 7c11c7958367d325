/*
 * Merges the first word of a chunk into the word before it when both are one word heard twice, and
 * otherwise leaves the list unchanged.
 */
#include "engines/chunk_seam.h"

#include "core/text_util.h"

#include <algorithm>
#include <cstddef>

namespace vorlane {
namespace ChunkSeam {

void joinWordCutBySeam(std::vector<TimedWord>& words, std::size_t firstOfChunk, double seam) {
  // A chunk that added no words passes words.size() here.
  if (firstOfChunk == 0 || firstOfChunk >= words.size()) return;
  TimedWord& before = words[firstOfChunk - 1];
  const TimedWord& after = words[firstOfChunk];
  const QString text = TextUtil::strip(before.text);
  if (text.isEmpty() || !TextUtil::containsSubtitleContent(text) || TextUtil::strip(after.text) != text) return;
  const bool touch = before.end >= seam - kFragmentSeconds && after.start <= seam + kFragmentSeconds;
  const bool fragment = after.end - seam <= kFragmentSeconds || seam - before.start <= kFragmentSeconds;
  if (!touch || !fragment) return;
  // The end must be taken before the erase, which invalidates after.
  before.end = std::max(before.end, after.end);
  words.erase(words.begin() + static_cast<std::ptrdiff_t>(firstOfChunk));
}

}  // namespace ChunkSeam
}  // namespace vorlane
