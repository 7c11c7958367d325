// The export timeline: gaps closed, shifted by the time offset, and checked
// against the time precision of every file kind an export writes, before any
// file is touched.

#include "core/pipeline.h"

#include "export/output_verification_error.h"
#include "export/rounded_time_units.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

// One offset goes to both ends, so a line keeps its length up to floating-point rounding. The
// result is not checked here: a negative offset can push a start below zero, which validateExport
// looks for afterwards.
void shift(std::vector<SubtitleItem>& items, double offset) {
  for (SubtitleItem& item : items) {
    item.start += offset;
    item.end += offset;
  }
}

// NaN would already fail the comparison, but an infinite end is greater than a finite start, so
// finiteness has to be tested separately.
bool hasValidSpan(const SubtitleItem& item) {
  return std::isfinite(item.start) && std::isfinite(item.end) && item.end > item.start;
}

// Every line keeps at least one tick after rounding, and no line starts before
// the rounded end of the one before it.
void checkPrecision(const std::vector<SubtitleItem>& items, double ticksPerSecond, const QString& label) {
  // Works on rounded ticks, so the same line can pass one format and fail another: 1.001 to 1.004
  // s is 1001 to 1004 at 1000 ticks, but 100 to 100 at 100 ticks, which leaves nothing to show.
  std::int64_t previousEnd = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int number = static_cast<int>(std::min<std::size_t>(i + 1, std::numeric_limits<int>::max()));
    const auto start = roundedTimeUnits(items[i].start, ticksPerSecond, TimeRoundingRule::toNearestOrAwayFromZero);
    const auto end = roundedTimeUnits(items[i].end, ticksPerSecond, TimeRoundingRule::toNearestOrAwayFromZero);
    if (!start || !end) throw OutputVerificationError::precisionLost(number, label);
    if (i > 0 && *start < previousEnd) throw OutputVerificationError::precisionLost(number, label);
    if (*start >= *end) throw OutputVerificationError::precisionLost(number, label);
    previousEnd = *end;
  }
}

// The FCPXML writer multiplies frame counts by the frame duration; every sum
// and product it can form from this timeline must stay within 64 bits.
void checkFrameRange(const std::vector<SubtitleItem>& items, const FCPXMLGenerator::FrameRate& rate) {
  // Builds the error without throwing it, so the throw stays visible at each check below.
  const auto fail = [] { return OutputVerificationError::frameRangeExceeded(); };
  if (rate.numerator <= 0 || rate.denominator <= 0) throw fail();
  // roundedTimeUnits requires a positive, finite unit rate, so this must come before the frame
  // counts are taken.
  if (!std::isfinite(rate.fps) || rate.fps <= 0) throw fail();
  const auto wholeRate = roundedTimeUnits(rate.fps, 1, TimeRoundingRule::toNearestOrAwayFromZero);
  std::int64_t twiceRate = 0;
  if (!wholeRate || __builtin_mul_overflow(*wholeRate, std::int64_t{2}, &twiceRate)) throw fail();

  // Builds an upper bound rather than the writer's real sums: the latest frame, plus one per
  // character, plus twice the whole rate, times the numerator. At 25 fps, a last end of 10 s and
  // 40 characters give 250 + 40 + 50 = 340, which is then multiplied.
  std::int64_t largestFrame = 0;
  std::int64_t characters = 0;
  for (const SubtitleItem& item : items) {
    // Frames round ties to even, unlike the ticks above: 0.1 s at 25 fps is 2.5 and becomes frame
    // 2. Only the range is judged, so a short line may have equal start and end frames here.
    const auto startFrame = roundedTimeUnits(item.start, rate.fps, TimeRoundingRule::toNearestOrEven);
    const auto endFrame = roundedTimeUnits(item.end, rate.fps, TimeRoundingRule::toNearestOrEven);
    if (!startFrame || !endFrame) throw fail();
    largestFrame = std::max({largestFrame, *startFrame, *endFrame});
    // An empty text still counts as one, so every line adds to the bound.
    const std::int64_t count = item.text.isEmpty() ? 1 : characterCount(item.text);
    if (__builtin_add_overflow(characters, count, &characters)) throw fail();
  }
  std::int64_t total = 0;
  std::int64_t scaled = 0;
  if (__builtin_add_overflow(largestFrame, characters, &total) || __builtin_add_overflow(total, twiceRate, &total) ||
      __builtin_mul_overflow(total, rate.numerator, &scaled))
    throw fail();
}

}  // namespace

std::vector<SubtitleItem> Pipeline::normalizedTimeline(std::vector<SubtitleItem> items, double maximumAutomaticGap,
                                                       bool fillAllGaps) {
  for (std::size_t i = 1; i < items.size(); ++i) {
    SubtitleItem& previous = items[i - 1];
    const SubtitleItem& next = items[i];
    // Closing up to a start that is not later would leave the previous line empty or reversed.
    // Such pairs, NaN starts included, stay as they are for validateExport to refuse.
    if (!(next.start > previous.start)) continue;
    const double gap = next.start - previous.end;
    if (gap < 0 || fillAllGaps || gap < maximumAutomaticGap) previous.end = next.start;
  }
  return items;
}

std::vector<SubtitleItem> Pipeline::continuousExportItems(std::vector<SubtitleItem> items) {
  return normalizedTimeline(std::move(items), exportGap, false);
}

// Closes gaps and shifts without any check; validateExport takes the same two steps with its
// checks in between.
std::vector<SubtitleItem> Pipeline::exportItems(std::vector<SubtitleItem> items, double timeOffset) {
  items = continuousExportItems(std::move(items));
  shift(items, timeOffset);
  return items;
}

std::vector<SubtitleItem> Pipeline::validateExport(const std::vector<SubtitleItem>& items, const Settings& settings,
                                                   ExportFormat format) {
  std::vector<SubtitleItem> timeline = continuousExportItems(items);
  if (timeline.empty()) throw OutputVerificationError::invalidTimeline();
  if (!std::all_of(timeline.begin(), timeline.end(), hasValidSpan)) throw OutputVerificationError::invalidTimeline();
  // Overlaps were trimmed above, so what fails here is a line that starts no later than the one
  // before it. Touching lines, such as an end and a start both at 2.0, pass.
  for (std::size_t i = 1; i < timeline.size(); ++i) {
    if (!(timeline[i].start >= timeline[i - 1].end)) throw OutputVerificationError::invalidTimeline();
  }

  // Shifting only after the first checks lets the error tell a bad timeline from a bad offset.
  // Spans are tested again because a huge offset can round both ends to the same value; order
  // needs no second test, since adding one offset to all times keeps it.
  shift(timeline, settings.timeOffset);
  for (const SubtitleItem& item : timeline) {
    if (!hasValidSpan(item) || !(item.start >= 0)) throw OutputVerificationError::invalidShiftedTimeline();
  }

  using F = ExportFormat;
  // These choices must stay in step with kindsOf, which picks the files to write: a kind added
  // there alone would be written without its check. With "all", the three checks run and the first
  // failure is the one reported.
  const bool milliseconds = format == F::srt || format == F::vtt || format == F::both || format == F::all;
  const bool hundredths = format == F::ass || format == F::all;
  const bool frames = format == F::fcpxml || format == F::both || format == F::all;
  if (milliseconds) checkPrecision(timeline, 1000, QStringLiteral("SRT / WebVTT"));
  if (hundredths) checkPrecision(timeline, 100, QStringLiteral("ASS（百分之一秒）"));
  if (frames) checkFrameRange(timeline, settings.frameRate);
  return timeline;
}

}  // namespace vorlane
