/*
 * Renumbers marks by looking up their lines in an index map whose keys are 0-based line numbers
 * before the clean-up and whose values are those after it. A mark whose line has no entry is left
 * out.
 */
#include "pipeline/realign_marks.h"

#include "core/pipeline.h"

#include <set>

namespace vorlane::RealignMarks {

std::vector<int> remappedPositions(const std::vector<int>& positions, const std::map<int, int>& map) {
  std::vector<int> out;
  out.reserve(positions.size());
  for (int position : positions) {
    // Positions are 1-based and the map is 0-based: with 2 mapped to 1, position 3 looks up 2 and
    // comes out as 2.
    if (auto it = map.find(position - 1); it != map.end()) out.push_back(it->second + 1);
  }
  return out;
}

std::vector<ContextualASRCorrector::Change> remappedChanges(const std::vector<ContextualASRCorrector::Change>& changes,
                                                            const std::map<int, int>& map) {
  std::vector<ContextualASRCorrector::Change> out;
  for (const ContextualASRCorrector::Change& change : changes) {
    if (auto it = map.find(change.itemIndex); it != map.end()) {
      out.emplace_back(it->second, change.original, change.replacement);
    }
  }
  return out;
}

std::vector<int> remappedSuspects(const std::vector<int>& correctorSuspects, const std::vector<SubtitleItem>& lines,
                                  const std::map<int, int>& map) {
  // The set joins both sources, so a line suspected by the corrector and by the number check is
  // reported once.
  std::set<int> suspects(correctorSuspects.begin(), correctorSuspects.end());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Pipeline::containsNumericRisk(lines[i].text)) suspects.insert(static_cast<int>(i));
  }
  std::set<int> mapped;
  for (int index : suspects) {
    if (auto it = map.find(index); it != map.end()) mapped.insert(it->second);
  }
  // Copied from a set, so the result is ascending and free of duplicates.
  return {mapped.begin(), mapped.end()};
}

}  // namespace vorlane::RealignMarks
