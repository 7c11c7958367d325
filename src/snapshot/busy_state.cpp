/*
 * Records which tasks are busy and with what, signals real changes, and ranks the running work so
 * that one kind can be named.
 */
#include "snapshot/busy_state.h"

#include <algorithm>
#include <array>

namespace vorlane {

BusyState& BusyState::shared() {
  static BusyState instance;
  return instance;
}

void BusyState::setWork(const QUuid& task, std::optional<Work> what) {
  // Both old values are read before the containers change; the comparison at the end depends on
  // them.
  const bool wasActive = activeTasks.contains(task);
  const std::optional<Work> was = work.contains(task) ? std::optional(work.value(task)) : std::nullopt;
  if (what) {
    activeTasks.insert(task);
    work.insert(task, *what);
  } else {
    activeTasks.remove(task);
    work.remove(task);
  }
  if (wasActive != what.has_value() || was != what) Q_EMIT changed();
}

std::optional<BusyState::Work> BusyState::leadingWork() const {
  static constexpr std::array order{Work::subtitles, Work::videoExport, Work::subtitleExport, Work::translation};
  std::optional<std::size_t> leading;
  for (const QUuid& task : activeTasks) {
    const Work what = work.value(task, Work::subtitles);
    // The rank is the position in the order and the lowest wins: a videoExport (1) beside a
    // translation (3) gives videoExport.
    const auto rank = static_cast<std::size_t>(std::find(order.begin(), order.end(), what) - order.begin());
    if (!leading || rank < *leading) leading = rank;
  }
  if (!leading) return std::nullopt;
  return order[*leading];
}

}  // namespace vorlane
