#pragma once

// Where the floating ball goes: docking to a screen edge when dropped near
// it, kept inside the visible frame otherwise, and the slide out of a docked
// ball. The panel is 76 × 76 with the 58-point ball centred in it (a 9-point
// margin on every side). Every rule is bounded by the visible frame of the
// ball's screen (panels and docks taken off), never by the whole screen.

#include <QRectF>

#include <optional>

namespace vorlane {

enum class FloatingDockEdge { left, right };

struct FloatingDock {
  static constexpr double panelSize = 76;
  static constexpr double margin = 9;
  static constexpr double snapDistance = 28;
  static constexpr double visibleWhenHidden = 18;

  struct Placement {
    QRectF frame;
    std::optional<FloatingDockEdge> edge;
    bool animated = false;
  };

  // Frames are in screen coordinates with y downward (minY is the top).
  static Placement afterDrag(const QRectF& panel, const QRectF& visible);
  // The docked ball shown in full, touching its edge.
  static QRectF shown(FloatingDockEdge edge, const QRectF& panel, const QRectF& visible);
  // The docked ball slid out, 18 points of it on screen.
  static QRectF hidden(FloatingDockEdge edge, const QRectF& panel, const QRectF& visible);
  static double clampedY(const QRectF& panel, const QRectF& visible);
};

}  // namespace vorlane
