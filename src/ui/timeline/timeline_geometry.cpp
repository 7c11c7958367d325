/*
 * Converts between timeline values and canvas points: times scale to x, tracks stack into lanes
 * along y, and pointer positions map back through the inverse functions. Results are computed from
 * the struct's fields on every call, so nothing goes stale when a field changes. The lane order is
 * spelled out separately in the list, the count, the index and the tops, so these must change
 * together.
 */
#include "ui/timeline/timeline_geometry.h"

#include <algorithm>

namespace vorlane {

namespace {

// Body height plus the 5 pt gap; must match the 50 and 32 in laneTop, or hit-testing drifts from
// the drawn lanes.
double pitch(const TimelineGeometry::Lane& lane) { return lane.track == 1 ? 50 : 32; }

}  // namespace

double TimelineGeometry::pointsPerSecond() const { return width / std::max(duration, 0.01); }

double TimelineGeometry::time(double x) const { return std::max(x / std::max(pointsPerSecond(), 0.0001), 0.0); }

std::vector<TimelineGeometry::Lane> TimelineGeometry::lanes() const {
  std::vector<Lane> out{{1, false}};
  if (bilingual) out.push_back({1, true});
  for (int t = 2; t <= trackCount; ++t) out.push_back({t, false});
  return out;
}

double TimelineGeometry::laneTop(int index) const {
  // The track-1 lanes (with the second-language row) come first at 50 pt
  // each, then the overlay lanes at 32.
  const int count = laneCount();
  const int i = std::clamp(index, 0, count);
  const int mainLanes = bilingual ? 2 : 1;
  // Bilingual, index 3: 29 + 50 * 2 + 32 * 1 = 161.
  return firstLaneTop + 50.0 * std::min(i, mainLanes) + 32.0 * std::max(0, i - mainLanes);
}

int TimelineGeometry::laneCount() const { return (bilingual ? 2 : 1) + std::max(trackCount - 1, 0); }

int TimelineGeometry::laneIndex(int track) const {
  if (track >= 2 && track <= trackCount) return (bilingual ? 2 : 1) + track - 2;
  return 0;
}

double TimelineGeometry::bodyHeight(const Lane& lane) { return lane.track == 1 ? 45 : 27; }

QRectF TimelineGeometry::laneBody(int index) const {
  const std::vector<Lane> all = lanes();
  const Lane lane = index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)] : Lane{};
  return QRectF(0, laneTop(index), width, bodyHeight(lane));
}

QRectF TimelineGeometry::blockRect(const TimelineBlock& block) const {
  const double pps = pointsPerSecond();
  const double x = block.start * pps;
  // 9 pt centres the 27 pt block in the 45 pt body.
  const double y = laneTop(laneIndex(block.track)) + (block.track == 1 ? 9 : 0);
  // One point less leaves a gap between touching blocks.
  return QRectF(x, y, std::max(block.end * pps - block.start * pps - 1, 3.0), 27);
}

int TimelineGeometry::track(double y) const {
  const std::vector<Lane> all = lanes();
  double top = firstLaneTop;
  for (const Lane& lane : all) {
    // 2.5 splits the gap between neighbours: without a second-language row, y = 76 gives track 1
    // and 76.5 track 2.
    if (top + bodyHeight(lane) + 2.5 > y) return lane.track;
    top += pitch(lane);
  }
  return all.back().track;
}

}  // namespace vorlane
