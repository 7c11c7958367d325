/*
 * Maps times in seconds to horizontal points and stacks the timeline's rows from top to bottom.
 * `make` settles the duration first, then the width, then the scale, and the tick and block
 * functions read those three without changing them. Block functions clamp positions to the width
 * and then enforce minimum sizes, so very short lines still get a visible body. Row positions
 * depend just on the number of extra tracks and whether a translation row is present.
 */
#include "ui/timeline/timeline_lane_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorlane {

QString twoDigitText(int value) {
  return value >= 0 && value < 10 ? u'0' + QString::number(value) : QString::number(value);
}

// The fraction is cut off, not rounded, so 59.9 s reads "00:59". Minutes are never folded into
// hours.
QString timelineTimeLabel(double seconds) {
  if (!std::isfinite(seconds)) return QStringLiteral("00:00");
  const auto whole = static_cast<long long>(seconds);
  return twoDigitText(static_cast<int>(whole / 60)) + u':' + twoDigitText(static_cast<int>(whole % 60));
}

// A player duration that is not finite counts as 0, and the 0.01 floor keeps later divisions by
// the duration valid.
double TimelineLaneLayout::timelineDuration(std::optional<double> lastLineEnd, double playerDuration) {
  const double player = std::isfinite(playerDuration) ? playerDuration : 0;
  const double d = lastLineEnd && std::isfinite(*lastLineEnd) ? std::max(*lastLineEnd, player) : player;
  return std::max(d, 0.01);
}

TimelineLaneLayout TimelineLaneLayout::make(std::optional<double> lastLineEnd, double playerDuration,
                                            double containerWidth, double zoom, bool fitsWindow) {
  TimelineLaneLayout layout;
  layout.duration = timelineDuration(lastLineEnd, playerDuration);
  layout.fitWidth = std::max(containerWidth - 2 * sidePadding, 1.0);
  // Zoom has no effect when fitting the window. Otherwise 60 s at zoom 2 asks for 12 * 60 * 2 =
  // 1440 pt, which beats a fit width of 1000. The outer max comes last, so a container wider than
  // the 36,000 pt cap is still filled.
  layout.width = fitsWindow ? layout.fitWidth
                            : std::max(layout.fitWidth,
                                       std::min(pointsPerSecondAtZoom1 * layout.duration * zoom, widestContent));
  // Taken from the final width, because the clamps above can make it differ from 12 * zoom. 1440
  // pt over 60 s gives 24.
  layout.scale = layout.width / std::max(layout.duration, 0.01);
  return layout;
}

double TimelineLaneLayout::tickStep() const {
  static constexpr std::array<double, 11> steps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200};
  // With 60 s over 1440 pt, 86 pt span about 3.6 s, so the step is 5.
  const double s = tickSpacing * duration / std::max(width, 1.0);
  for (double step : steps)
    if (step >= s) return step;
  return 1800;
}

std::pair<double, double> TimelineLaneLayout::buildWindow(double a, double b) {
  const double h = (b - a) / 2;
  return {a - h, b + h};
}

std::vector<TimelineLaneLayout::Tick> TimelineLaneLayout::ticks(
    double a, double b, const std::function<double(const QString&)>& labelWidth) const {
  const double step = tickStep();
  const int count = static_cast<int>(std::ceil(duration / step));
  const auto [from, to] = buildWindow(a, b);
  const int first = std::max(0, static_cast<int>(std::floor(from / scale / step)));
  // Stays a double until it is limited by `end`, so a far window edge cannot overflow the int
  // conversion.
  const double lastRaw = std::ceil(to / scale / step);
  const int end = std::max(count, 1);
  const int last = static_cast<int>(std::min<double>(lastRaw, end));
  // The inner max keeps the upper bound from dropping below 4 on very narrow content, where
  // std::clamp would be undefined.
  const auto labelLeft = [&](double x) { return std::clamp(x, 4.0, std::max(width - labelInset, 4.0)); };
  const double endLabelX = labelLeft(std::min(end * step, duration) / duration * width);
  std::vector<Tick> out;
  // Runs at least once, so a window past the end still yields a tick, with its time held at the
  // duration.
  for (int i = first; i <= std::max(first, last); ++i) {
    const double t = std::min(i * step, duration);
    const double x = t / duration * width;
    Tick tick{i, t, x, labelLeft(x), timelineTimeLabel(t)};
    if (i < end && labelWidth && tick.labelX + labelWidth(tick.label) + labelGap > endLabelX) continue;
    out.push_back(std::move(tick));
  }
  return out;
}

TimelineLaneLayout::BlockGeometry TimelineLaneLayout::mainBlock(double start, double end,
                                                                std::optional<double> nextStart) const {
  const double x0 = std::clamp(start * scale, 0.0, width);
  const double x1 = std::max(end * scale, x0 + 3);
  // One point is taken off as a gap to the next block. At scale 24, a line from 10 to 10.5 s has
  // x0 = 240, x1 = 252 and w = 11.
  const double w = std::max(std::min(width, x1) - x0 - 1, 3.0);
  const double xn = nextStart ? std::clamp(*nextStart * scale, 0.0, width) : width;
  // Continuing that example, a next line at 12 s leaves 46 pt, so the face grows to 24. A next
  // line at 10.5 s leaves 10, and the face stays at the body's 11.
  const double face = std::max(0.0, std::min({std::max(xn - x0 - 2, w), std::max(w, 24.0), width - x0}));
  return {x0, w, face};
}

TimelineLaneLayout::BlockGeometry TimelineLaneLayout::overlayBlock(double start, double end) const {
  const double x0 = std::min(width, std::max(0.0, start * scale));
  const double x1 = std::max(end * scale, x0 + 6);
  const double w = std::max(std::min(width, x1) - x0, 6.0);
  return {x0, w, w};
}

double TimelineLaneLayout::overlayLaneTop(int track, bool bilingual) {
  // Track numbers start at 2, so track 2 takes this first row: 79 without translation, 129 with
  // it. Each further track is 32 pt lower.
  const double first = bilingual ? translationLaneTop() + mainLaneHeight + rowSpacing : translationLaneTop();
  return first + (track - 2) * (overlayLaneHeight + rowSpacing);
}

double TimelineLaneLayout::seekStripTop(int extraTrackCount, bool bilingual) {
  // The strip takes the row that the track after the last one would have. With one extra track
  // that is track 3's place.
  return overlayLaneTop(extraTrackCount + 2, bilingual);
}

double TimelineLaneLayout::contentHeight(int extraTrackCount, bool bilingual) {
  return seekStripTop(extraTrackCount, bilingual) + seekStripHeight;
}

}  // namespace vorlane
