#pragma once

// How a result was cut into subtitle lines: line length, display width,
// reading speed, duration and clean breaks against the line budget; and the
// agreement of two segmentations of one text by their boundary positions.

#include "core/subtitle_item.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

struct SegmentationScore {
  int itemCount = 0;
  std::optional<double> charactersMedian;  // of each item's longest line, whitespace not counted
  std::optional<double> charactersP90;
  std::optional<double> overLimitRatio;    // items whose width exceeds hardMax
  std::optional<double> overWidthRatio;    // the same rule, always the same value
  std::optional<double> widthMedian;       // of each item's widest line
  std::optional<double> widthP90;
  int hardMax = 0;
  std::optional<double> boundaryOnBreakRatio;  // items ending at a clean break
  int emptyItemCount = 0;
  std::optional<double> cpsMedian;  // width per second, items with a positive duration
  std::optional<double> cpsP90;
  std::optional<double> tooFastRatio;           // above 12 per second (no duration counts)
  std::optional<double> tooShortDurationRatio;  // shorter than 0.72 s

  bool operator==(const SegmentationScore&) const = default;
};

struct BoundaryScore {
  int referenceCount = 0;
  int hypothesisCount = 0;
  int matched = 0;
  std::optional<double> precision;
  std::optional<double> recall;
  std::optional<double> f1;

  bool operator==(const BoundaryScore&) const = default;
};

void to_json(nlohmann::ordered_json& j, const SegmentationScore& s);
void from_json(const nlohmann::json& j, SegmentationScore& s);
void to_json(nlohmann::ordered_json& j, const BoundaryScore& s);
void from_json(const nlohmann::json& j, BoundaryScore& s);

// 。！？!?；;…，,、：: — a line ending in one of them ends at a clean break.
const QSet<QString>& segmentBreakPunctuation();

SegmentationScore scoreSegmentation(const std::vector<SubtitleItem>& items, int hardMax);

// reference and hypothesis are two segmentations of one text, as their
// consecutive line texts; a hypothesis boundary within tolerance counted
// characters of a reference boundary matches it (the first free one).
BoundaryScore scoreBoundaries(const QStringList& reference, const QStringList& hypothesis, int tolerance);

// The text, without whitespace, ends where a word of the word tokenizer
// ends (texts under two characters always do).
bool endsAtWordBoundary(const QString& text);

// The number of comparable characters (letters and digits) before each
// boundary between consecutive lines.
std::vector<int> boundaryPositions(const QStringList& lines);

}  // namespace vorlane::EvalMetrics
