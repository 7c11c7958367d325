/*
 * Carries text changes from a full item list over to a chosen subset of it, and converts single
 * changes to and from JSON.
 */
#include "core/contextual_asr_corrector.h"

#include "core/json_coding.h"

#include <algorithm>

namespace vorlane {

std::vector<ContextualASRCorrector::Change> ContextualASRCorrector::changesRestricted(
    const std::vector<Change>& changes, const std::vector<int>& indices) {
  std::vector<Change> kept;
  for (const Change& change : changes) {
    const auto found = std::find(indices.begin(), indices.end(), change.itemIndex);
    if (found == indices.end()) continue;
    // The new index is the item's place in indices: with indices 4 and 7, a change to item 7
    // becomes 1 and a change to item 5 is dropped. If an index is listed twice, its first place is
    // used.
    kept.emplace_back(static_cast<int>(found - indices.begin()), change.original, change.replacement);
  }
  return kept;
}

std::vector<ContextualASRCorrector::Change> ContextualASRCorrector::Result::changesRestricted(
    const std::vector<int>& indices) const {
  return ContextualASRCorrector::changesRestricted(changes, indices);
}

void to_json(nlohmann::json& j, const ContextualASRCorrector::Change& change) {
  j = nlohmann::json{{"itemIndex", change.itemIndex},
                     {"original", json_coding::toJSON(change.original)},
                     {"replacement", json_coding::toJSON(change.replacement)}};
}

void from_json(const nlohmann::json& j, ContextualASRCorrector::Change& change) {
  json_coding::requireObject(j);
  // All three fields are read before the assignment, so change stays untouched if one throws.
  change = ContextualASRCorrector::Change(json_coding::requireInt(j, "itemIndex"),
                                          json_coding::requireString(j, "original"),
                                          json_coding::requireString(j, "replacement"));
}

}  // namespace vorlane
