#pragma once

// The numbers the track lanes are laid out by: the timeline's duration and
// width at a zoom, the ruler's ticks near the visible window, and where each
// block and its face stand. Pure computations; the painter and the
// interaction layer both use them so their pictures and hit areas agree.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// "07" for 7, "12" for 12, "125" for 125.
QString twoDigitText(int value);
// Whole minutes and seconds ("75:03" for 4503 s); a time that is not a
// finite number reads "00:00".
QString timelineTimeLabel(double seconds);

struct TimelineLaneLayout {
  static constexpr double pointsPerSecondAtZoom1 = 12;
  static constexpr double widestContent = 36000;
  static constexpr double sidePadding = 8;
  static constexpr double rulerHeight = 24;
  static constexpr double seekStripHeight = 18;
  static constexpr double rowSpacing = 5;
  static constexpr double mainLaneHeight = 45;  // 39 and 3 above and below
  static constexpr double overlayLaneHeight = 27;
  static constexpr double tickSpacing = 86;
  static constexpr double labelInset = 44;
  // The least room between a tick's label and the end label after it.
  static constexpr double labelGap = 12;

  double duration = 0.01;  // D
  double fitWidth = 1;     // Wf
  double width = 1;        // W
  double scale = 100;      // p, points per second

  // D: the larger of the last line's end (none without lines) and the
  // player's duration, at least 0.01 s. The time the task's lines span.
  static double timelineDuration(std::optional<double> lastLineEnd, double playerDuration);
  // D as above; Wf from the container's width.
  static TimelineLaneLayout make(std::optional<double> lastLineEnd, double playerDuration, double containerWidth,
                                 double zoom, bool fitsWindow);

  // Seconds between ticks: the first of 1, 2, 5, … 1200 not below the
  // seconds 86 pt span, else 1800.
  double tickStep() const;
  struct Tick {
    int index = 0;
    double time = 0;
    double x = 0;       // the tick's place
    double labelX = 0;  // the label's left edge: x kept within [4, W − 44]
    QString label;
    bool operator==(const Tick&) const = default;
  };
  // The ticks of the window [a, b] widened by half its width each side;
  // index N = ceil(D / step) stands at the end. With `labelWidth` (a label's
  // drawn width), a tick whose label would reach within `labelGap` of the
  // end label is left out: the end label is pushed 44 pt inside, so the
  // tick before it can stand under it ("00:22" over "00:22" at 22.8 s).
  std::vector<Tick> ticks(double a, double b,
                          const std::function<double(const QString&)>& labelWidth = {}) const;

  // The build window [a − h, b + h] of a visible window [a, b].
  static std::pair<double, double> buildWindow(double a, double b);

  // Main-track and translation blocks: x0, the body width w (at least 3 pt)
  // and the face width (up to 24 pt for a short line, 2 pt short of the next
  // line's start, never past the end).
  struct BlockGeometry {
    double x = 0;
    double width = 0;
    double faceWidth = 0;
  };
  BlockGeometry mainBlock(double start, double end, std::optional<double> nextStart) const;
  // Overlay blocks: at least 6 pt wide, drawn at the right edge when beyond it.
  BlockGeometry overlayBlock(double start, double end) const;

  // Rows from the top of the ruler: ruler, main, translation (bilingual),
  // overlay tracks 2 …, seek strip.
  static double mainLaneTop() { return rulerHeight + rowSpacing; }
  static double translationLaneTop() { return mainLaneTop() + mainLaneHeight + rowSpacing; }
  static double overlayLaneTop(int track, bool bilingual);
  static double seekStripTop(int extraTrackCount, bool bilingual);
  static double contentHeight(int extraTrackCount, bool bilingual);
};

}  // namespace vorlane
