#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vorlane {

// Whether a line's edges are joined to its neighbours' (touching, or nearly):
// joined edges move together when the line is retimed.
struct SubtitleTimingBoundaryLinks {
  bool previous = false;  // the start is joined to the end of the line before
  bool next = false;      // the end is joined to the start of the line after
  bool operator==(const SubtitleTimingBoundaryLinks&) const = default;
};

// The earliest start and the latest end a line may take.
struct SubtitleTimingBounds {
  double lower = 0;
  double upper = 0;
  bool operator==(const SubtitleTimingBounds&) const = default;
};

// The rules work on any list of lines in track order whose elements have
// start(), end(), setStart(double) and setEnd(double) (the workbench's
// drafts); neighbours are the elements before and after. Times in seconds.
namespace timing_detail {

// A gap (next start − previous end) joins the edges when they touch within a
// millisecond or leave at most a tenth of a second between them. The
// nanosecond of slack keeps a gap written as 0.1 (2.0 to 2.1) joined when
// the subtraction lands a hair above it.
inline bool joins(double gap) {
  constexpr double slack = 1e-9;
  return std::abs(gap) <= 0.001 + slack || (gap > 0 && gap <= 0.1 + slack);
}

// How short a neighbour, or the line itself, may become: its own length
// between 1 ms and 80 ms.
template <class Line>
double keepLength(const Line& line) {
  return std::clamp(line.end() - line.start(), 0.001, 0.08);
}

template <class Lines>
double latestEnd(const Lines& lines) {
  double latest = 0;
  bool any = false;
  for (const auto& line : lines) {
    latest = any ? std::max(latest, line.end()) : line.end();
    any = true;
  }
  return latest;
}

template <class Lines>
bool inside(const Lines& lines, int i) {
  return i >= 0 && i < static_cast<int>(lines.size());
}

}  // namespace timing_detail

template <class Lines>
SubtitleTimingBoundaryLinks detectTimingBoundaryLinks(const Lines& lines, int i) {
  SubtitleTimingBoundaryLinks links;
  if (!timing_detail::inside(lines, i)) return links;
  if (i >= 1) links.previous = timing_detail::joins(lines[i].start() - lines[i - 1].end());
  if (i + 1 < static_cast<int>(lines.size())) links.next = timing_detail::joins(lines[i + 1].start() - lines[i].end());
  return links;
}

// None when the line is missing, its times are not finite or it has no length.
template <class Lines>
std::optional<SubtitleTimingBounds> timingBounds(const Lines& lines, int i, SubtitleTimingBoundaryLinks links,
                                                 double mediaDuration) {
  using namespace timing_detail;
  if (!inside(lines, i)) return std::nullopt;
  const auto& line = lines[i];
  if (!std::isfinite(line.start()) || !std::isfinite(line.end()) || line.start() >= line.end()) return std::nullopt;
  double lower = 0;
  if (i > 0) {
    const auto& previous = lines[i - 1];
    lower = links.previous ? previous.start() + keepLength(previous) : previous.end();
  }
  double upper = mediaDuration > 0 ? mediaDuration : latestEnd(lines);
  if (i + 1 < static_cast<int>(lines.size())) {
    const auto& next = lines[i + 1];
    upper = std::min(upper, links.next ? next.end() - keepLength(next) : next.start());
  }
  if (!std::isfinite(lower) || !std::isfinite(upper) || lower < 0 || lower > upper) return std::nullopt;
  return SubtitleTimingBounds{lower, upper};
}

// The lines with line i moved to the requested start and/or end inside the
// room its neighbours leave (linked neighbour edges carried along); the
// input unchanged when the request cannot be met. Links default to the
// detected ones.
template <class Lines>
Lines retimeDraft(const Lines& lines, int i, std::optional<double> start, std::optional<double> end,
                  double mediaDuration, std::optional<SubtitleTimingBoundaryLinks> givenLinks = std::nullopt) {
  using namespace timing_detail;
  constexpr double tolerance = 0.000001;
  if (!inside(lines, i)) return lines;
  if ((start && !std::isfinite(*start)) || (end && !std::isfinite(*end))) return lines;
  const SubtitleTimingBoundaryLinks links = givenLinks ? *givenLinks : detectTimingBoundaryLinks(lines, i);
  double duration = mediaDuration;
  if (!(duration > 0)) {
    duration = std::max(start.value_or(0), latestEnd(lines));
    if (end) duration = std::max(duration, *end);
    else duration = std::max(duration, 0.0);
  }
  const std::optional<SubtitleTimingBounds> bounds = timingBounds(lines, i, links, duration);
  if (!bounds) return lines;
  const auto& line = lines[i];
  const double minimum = keepLength(line);
  if (bounds->upper - bounds->lower < minimum - tolerance) return lines;

  double newStart = line.start();
  double newEnd = line.end();
  if (start) {
    const double targetEnd = end ? *end : line.end();
    newStart = std::min(std::max(*start, bounds->lower),
                        std::max(bounds->lower + minimum, std::min(bounds->upper, targetEnd)) - minimum);
  }
  if (end) newEnd = std::max(newStart + minimum, std::min(bounds->upper, *end));
  if (newStart < bounds->lower - tolerance || newEnd > bounds->upper + tolerance || newEnd - newStart < minimum - tolerance)
    return lines;

  Lines result = lines;
  result[i].setStart(newStart);
  result[i].setEnd(newEnd);
  if (start && i > 0 && links.previous) result[i - 1].setEnd(newStart);
  if (end && links.next && i + 1 < static_cast<int>(result.size())) result[i + 1].setStart(newEnd);
  return result;
}

}  // namespace vorlane
