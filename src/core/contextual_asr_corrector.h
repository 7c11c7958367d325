#pragma once

#include "core/subtitle_item.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace vorlane {

// Rule-based repair of recognised Chinese lines. This header holds the
// records corrections are reported in; the repair library adds correct().
struct ContextualASRCorrector {
  // One applied correction of one item's text.
  struct Change {
    int itemIndex = 0;  // index into the items that were corrected
    QString original;
    QString replacement;

    Change() = default;
    Change(int itemIndex, QString original, QString replacement)
        : itemIndex(itemIndex), original(std::move(original)), replacement(std::move(replacement)) {}

    bool operator==(const Change&) const = default;
  };

  // The outcome of correcting a list of items.
  struct Result {
    std::vector<SubtitleItem> items;    // same count and order as the input
    std::vector<Change> changes;        // in pass order, then item order
    std::vector<int> suspectIndices;    // ascending, without duplicates

    // changesRestricted(changes, indices).
    std::vector<Change> changesRestricted(const std::vector<int>& indices) const;
  };

  // The changes of the items listed in `indices`, renumbered to positions in
  // that list (the first position holding the change's item); changes of
  // other items are dropped. Input order is kept.
  static std::vector<Change> changesRestricted(const std::vector<Change>& changes, const std::vector<int>& indices);

  // Repairs recognised lines of a whole recording with fixed, cue-guarded
  // rules and marks lines that are likely wrong. Pure, deterministic, never
  // fails. Implemented in the repair library.
  static Result correct(const std::vector<SubtitleItem>& items);
};

// JSON: "itemIndex", "original", "replacement", all required.
void to_json(nlohmann::json& j, const ContextualASRCorrector::Change& change);
void from_json(const nlohmann::json& j, ContextualASRCorrector::Change& change);

}  // namespace vorlane
