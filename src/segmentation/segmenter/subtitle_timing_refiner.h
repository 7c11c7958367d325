#pragma once

// Gives subtitle lines that are too short for their text more time, first
// from the silence after the line, then from the silence before it, without
// overlapping a neighbour; then enforces a minimum gap and a positive
// duration. Never shortens a line; only start and end change.

#include "core/subtitle_item.h"

#include <vector>

namespace vorlane {
namespace SubtitleTimingRefiner {

struct Options {
  double minimumDuration = 0.72;  // seconds: shortest wanted duration
  double maximumDuration = 7.0;   // seconds: longest duration the reading speed may ask for
  double maximumCPS = 12.0;       // display columns per second
  double minimumGap = 0.0;        // seconds kept between consecutive lines
};

std::vector<SubtitleItem> refine(std::vector<SubtitleItem> items, const Options& options = Options());

}  // namespace SubtitleTimingRefiner
}  // namespace vorlane
