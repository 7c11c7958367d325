#pragma once

// Recognised words into timed subtitle lines when there is no script: a
// stream of timed characters with attached punctuation, candidate cuts,
// ordered cut rules with a scored search, and merging of lines that should
// not stand alone.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "segmentation/word_breaker/sentence_pauses.h"

#include <optional>
#include <vector>

namespace vorlane {

class SegmenterBoundaryModel;

namespace SpeechSegmenter {

struct Options {
  int target = 16;         // preferred line length in stream characters
  int hardMax = 22;        // line length from which the cut rules force a cut
  // Seconds: a longer silence after a complete text ends a sentence
  // (WordBreaker::pauseEndsSentence, which the punctuation restorer asks too).
  double pauseBreak = WordBreaker::kCompleteSentencePause;
  // Largest merged display width, and the largest line held open for a better
  // cut; absent, the hard maximum, so that no line grows past it.
  std::optional<int> mergeMax;

  int mergeLimit() const { return mergeMax.value_or(hardMax); }
};

std::vector<SubtitleItem> segment(const std::vector<TimedWord>& words, const Options& options = Options());
// With a boundary model of the caller's (tests).
std::vector<SubtitleItem> segment(const std::vector<TimedWord>& words, const Options& options,
                                  const SegmenterBoundaryModel& model);

}  // namespace SpeechSegmenter
}  // namespace vorlane
