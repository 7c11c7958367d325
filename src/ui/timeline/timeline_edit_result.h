#pragma once

// What one gesture on the timeline's interaction canvas asks the workbench
// to do.

#include <QPointF>
#include <QSet>
#include <QUuid>

#include <variant>
#include <vector>

namespace vorlane {

struct TimelineEditResult {
  struct Placement {
    QUuid id;
    int track = 1;
    double start = 0;
    double end = 0;
    bool operator==(const Placement&) const = default;
  };
  // Blocks dragged to new places; with copy the lines stay and copies go there.
  struct Move {
    std::vector<Placement> placements;  // in no particular order
    bool copy = false;
    bool operator==(const Move&) const = default;
  };
  struct Trim {
    QUuid id;
    double start = 0;
    double end = 0;
    bool operator==(const Trim&) const = default;
  };
  // A marquee selection; additive adds to the current one.
  struct Select {
    QSet<QUuid> ids;
    bool additive = false;
    bool operator==(const Select&) const = default;
  };
  // A block clicked without dragging; command stands for Ctrl.
  struct Click {
    QUuid id;
    bool shift = false;
    bool command = false;
    bool operator==(const Click&) const = default;
  };
  // The playhead goes to `time`; `track` is the track the gesture concerns.
  struct Seek {
    double time = 0;
    int track = 1;
    bool operator==(const Seek&) const = default;
  };
  // A block right-clicked at `position` (canvas coordinates), for placing the menu.
  struct ContextMenu {
    QUuid id;
    QPointF position;
    bool operator==(const ContextMenu&) const = default;
  };

  std::variant<Move, Trim, Select, Click, Seek, ContextMenu> value;

  bool operator==(const TimelineEditResult&) const = default;
};

}  // namespace vorlane
