/*
 * Makes two forward passes over the lines. The first widens each line that lasts less than its
 * display width asks for; the second moves a start that comes too early behind the previous end
 * and gives lines without a positive duration 0.01 s. Both read the previous line after it was
 * changed, so the lines have to come in time order.
 */
#include "segmentation/segmenter/subtitle_timing_refiner.h"

#include "core/text_util.h"

#include <algorithm>

namespace vorlane {
namespace SubtitleTimingRefiner {

std::vector<SubtitleItem> refine(std::vector<SubtitleItem> items, const Options& options) {
  const std::size_t count = items.size();
  for (std::size_t k = 0; k < count; ++k) {
    SubtitleItem& item = items[k];
    const double width = TextUtil::subtitleDisplayWidth(item.text);
    const double wanted =
        std::min(std::max(options.minimumDuration, width / options.maximumCPS), options.maximumDuration);
    const double duration = item.end - item.start;
    if (wanted <= duration) continue;
    const double need = duration < 0 ? wanted : wanted - duration;
    const double beforeLimit = k == 0 ? 0.0 : items[k - 1].end + options.minimumGap;
    const double afterLimit = k + 1 == count ? item.end + need : items[k + 1].start - options.minimumGap;
    const double roomBefore = item.start - beforeLimit;
    const double roomAfter = afterLimit - item.end;
    // With 24 columns at 12 per second, a line of 1.0 s wants 2.0, so need is 1.0: up to 0.65 goes
    // after the line and the other 0.35 before it. What finds no room before it is tried once more
    // after it.
    const double later = roomAfter >= 0 ? std::min(0.65 * need, roomAfter) : 0.0;
    const double earlier = roomBefore >= 0 ? std::min(need - later, roomBefore) : 0.0;
    item.start -= earlier;
    item.end += later;
    const double rest = need - later - earlier;
    if (rest > 0 && afterLimit - item.end >= 0) item.end += std::min(rest, afterLimit - item.end);
  }

  for (std::size_t k = 0; k < count; ++k) {
    SubtitleItem& item = items[k];
    if (k > 0 && items[k - 1].end + options.minimumGap > item.start) item.start = items[k - 1].end + options.minimumGap;
    // Also for the first line: an inverted first line would otherwise stay inverted.
    if (item.start >= item.end) item.end = item.start + 0.01;
  }
  return items;
}

}  // namespace SubtitleTimingRefiner
}  // namespace vorlane
