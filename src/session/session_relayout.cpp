/*
 * Adapts ReviewedSubtitleResegmenter to two session operations: a relayout of existing lines to a
 * new length, and a recut that honours protected lines and a script. Both are free functions that
 * keep no state.
 */
#include "session/session_services.h"

#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"

namespace vorlane {

RelayoutCut resegmentForRelayout(const std::vector<SubtitleItem>& base, const std::vector<TimedWord>& words, int target,
                                 int hardMax) {
  ReviewedSubtitleResegmenter::Result result =
      ReviewedSubtitleResegmenter::split(base, words, target, hardMax, {}, true, QString());
  // Must run before the items are moved into the return value. The new lines are returned even
  // when the check fails; the caller has to look at the flag.
  const bool kept = ReviewedSubtitleResegmenter::preservesContent(base, result.items);
  return RelayoutCut{std::move(result.items), kept};
}

}  // namespace vorlane

namespace vorlane {

RecutResult recutLines(const RecutRequest& request) {
  // The set drops duplicate indices and their order.
  const std::set<int> protectedLines(request.protectedSourceIndices.begin(), request.protectedSourceIndices.end());
  ReviewedSubtitleResegmenter::Result result =
      ReviewedSubtitleResegmenter::split(request.items, request.words, request.target, request.hardMax, protectedLines,
                                         request.preserveSourceBoundaries, request.scriptText);
  return RecutResult{std::move(result.items), std::move(result.sourceIndices)};
}

}  // namespace vorlane
