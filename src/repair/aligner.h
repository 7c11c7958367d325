#pragma once

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QStringList>

#include <vector>

namespace vorlane {

// Places a script, already cut into sentences, on the time axis of the
// recognised words. The wording of the script is never changed; following
// the spoken wording is the hybrid aligner's job. Stateless.
namespace Aligner {

// One item per sentence that has a letter or digit, in sentence order, with
// the sentence text unchanged and timed by the stretch of speech where it
// was found; sentences that were not found are placed between their found
// neighbours. When the words hold no letter or digit at all, every sentence
// gets a fixed slot: sentence k at k * 3.0 s, lasting 2.5 s.
std::vector<SubtitleItem> align(const QStringList& sentences, const std::vector<TimedWord>& words);

// The items rebuilt as plain main-track lines (no style, overlay flag or
// character styles) with trimmed texts, full-width clause marks and no
// trailing punctuation; a gap to the next item shorter than maxGap is closed
// by moving this item's end.
std::vector<SubtitleItem> postprocess(const std::vector<SubtitleItem>& items, double maxGap);

// Orders the times so that items do not overlap, each lasts a little, and
// none ends after audioEnd. An empty list, or an audioEnd that is not a
// finite number above 0, comes back unchanged.
std::vector<SubtitleItem> finalizeTimings(std::vector<SubtitleItem> items, double audioEnd);

}  // namespace Aligner

}  // namespace vorlane
