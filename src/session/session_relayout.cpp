#include "session/session_services.h"

#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"

namespace vorlane {

RelayoutCut resegmentForRelayout(const std::vector<SubtitleItem>& base, const std::vector<TimedWord>& words, int target,
                                 int hardMax) {
  ReviewedSubtitleResegmenter::Result result =
      ReviewedSubtitleResegmenter::split(base, words, target, hardMax, {}, true, QString());
  const bool kept = ReviewedSubtitleResegmenter::preservesContent(base, result.items);
  return RelayoutCut{std::move(result.items), kept};
}

}  // namespace vorlane
