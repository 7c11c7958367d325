#pragma once

// How the marks of the post-recognition stage follow their lines across the
// finishing clean-up, which keeps the order of the lines and drops some.
// A mark of a dropped line goes with it.

#include "core/contextual_asr_corrector.h"
#include "core/subtitle_item.h"

#include <map>
#include <vector>

namespace vorlane::RealignMarks {

// 1-based line positions (the hybrid aligner's suspects and insertions).
std::vector<int> remappedPositions(const std::vector<int>& positions, const std::map<int, int>& map);

// The corrector's changes on the item each one's item became, in order.
std::vector<ContextualASRCorrector::Change> remappedChanges(const std::vector<ContextualASRCorrector::Change>& changes,
                                                            const std::map<int, int>& map);

// The corrector's suspects joined with the lines (the corrector's input)
// that may hold a misheard number, as 0-based indices of the finished
// items, ascending.
std::vector<int> remappedSuspects(const std::vector<int>& correctorSuspects, const std::vector<SubtitleItem>& lines,
                                  const std::map<int, int>& map);

}  // namespace vorlane::RealignMarks
