#pragma once

// What the timeline's interaction canvas works on: its blocks (one per line)
// and the geometry that maps times and tracks to points. y grows downwards
// from the top of the ruler; lanes follow a 24 pt ruler and 5 pt of spacing.

#include <QRectF>
#include <QString>
#include <QUuid>

#include <vector>

namespace vorlane {

// One subtitle line as the canvas sees it. Equality compares every field,
// times exactly.
struct TimelineBlock {
  QUuid id;
  int track = 1;  // 1 is the main track, 2 and up overlay tracks
  double start = 0;
  double end = 0;
  QString label;
  bool styled = false;       // the line has a style of its own (drawn as a dot)
  bool overlapping = false;  // set by the host; not drawn, but part of equality

  bool operator==(const TimelineBlock&) const = default;
};

struct TimelineGeometry {
  double duration = 1;  // seconds
  double width = 1;     // points of the whole timeline content
  int trackCount = 1;
  bool bilingual = false;  // the main track has a second-language row

  static constexpr double rulerHeight = 24;
  static constexpr double firstLaneTop = 29;

  struct Lane {
    int track = 1;
    bool translationRow = false;
    bool operator==(const Lane&) const = default;
  };

  double pointsPerSecond() const;
  // Never negative; no upper limit.
  double time(double x) const;
  // Top to bottom: the main track, its second-language row when bilingual,
  // then the overlay tracks.
  std::vector<Lane> lanes() const;
  int laneCount() const;
  double laneTop(int index) const;
  // The index of the track's own lane (not a second-language row); 0 when
  // the track has none.
  int laneIndex(int track) const;
  // 45 pt for track-1 lanes (the second-language row too), 27 for the others.
  static double bodyHeight(const Lane& lane);
  // The lane's body across the whole content width.
  QRectF laneBody(int index) const;
  // A block with no lane of its own (track 0, or above the count) sits in the first.
  QRectF blockRect(const TimelineBlock& block) const;
  // The track of the first lane whose body (plus 2.5 pt) reaches below y, else the last.
  int track(double y) const;

  bool operator==(const TimelineGeometry&) const = default;
};

}  // namespace vorlane
