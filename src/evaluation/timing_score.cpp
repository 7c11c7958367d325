/*
 * Measures how recognised words and subtitles sit in time, against detected speech regions and
 * against timed reference subtitles, and converts the three result structs to and from JSON. The
 * scoring functions keep no state between calls. Those that take speech regions work on a copy
 * sorted by start, so callers may pass them in any order. The subtitle comparison turns normalised
 * texts into character ids, pairs items by edit distance and hands the time differences of the
 * pairs to the percentile function. Results without a basis stay absent or at their zero defaults.
 */
#include "evaluation/timing_score.h"

#include "core/text_util.h"
#include "evaluation/character_ids.h"
#include "evaluation/edit_columns.h"
#include "evaluation/record_json.h"
#include "evaluation/share.h"
#include "evaluation/text_alignment.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorlane::EvalMetrics {

namespace {

using namespace record_json;

// Takes the list by value, so the caller's order is untouched. The stable sort keeps regions with
// the same start in their given order.
std::vector<SpeechRegion> sortedByStart(std::vector<SpeechRegion> regions) {
  std::stable_sort(regions.begin(), regions.end(),
                   [](const SpeechRegion& a, const SpeechRegion& b) { return a.start < b.start; });
  return regions;
}

// Counts grapheme clusters rather than code units, so a letter with a combining mark is one
// character.
int visibleCharacters(const QString& text) {
  int count = 0;
  for (const QString& c : graphemeClusters(text)) {
    if (!TextUtil::isWhitespaceCharacter(c)) ++count;
  }
  return count;
}

}  // namespace

std::optional<double> percentile(std::vector<double> values, double p) {
  // Sorting with a non-number breaks the strict weak order std::sort needs.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
  // Checked after the filter, so a list holding nothing but NaN also gives no result.
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n == 1) return values.front();
  // p outside 0…1 (or not a number) is taken as the nearer end.
  if (!(p >= 0)) p = 0;
  if (p > 1) p = 1;
  // The fractional rank. For 10, 20, 30, 40 and p = 0.9 it is 3 × 0.9 = 2.7, so lo = 2, hi = 3, f
  // = 0.7 and the result is 0.3 × 30 + 0.7 × 40 = 37.
  const double position = static_cast<double>(n - 1) * p;
  const std::size_t lo = static_cast<std::size_t>(std::floor(position));
  // With p = 1, lo is already the last index; the limit keeps hi inside the vector.
  const std::size_t hi = std::min(n - 1, lo + 1);
  const double f = position - static_cast<double>(lo);
  return (1 - f) * values[lo] + f * values[hi];
}

void to_json(nlohmann::ordered_json& j, const HallucinationScore& s) {
  // Starting from an empty object drops whatever j held before.
  j = ordered_json::object();
  j["totalCharacters"] = s.totalCharacters;
  j["silentCharacters"] = s.silentCharacters;
  putOptionalNumber(j, "ratio", s.ratio);
  putNumber(j, "silentSeconds", s.silentSeconds);
  putNumber(j, "worstGapSeconds", s.worstGapSeconds);
}

// Reads the keys that to_json writes; the two lists must change together.
void from_json(const nlohmann::json& j, HallucinationScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.totalCharacters = requireInt(j, "totalCharacters");
  s.silentCharacters = requireInt(j, "silentCharacters");
  s.ratio = optionalNumber(j, "ratio");
  s.silentSeconds = requireNumber(j, "silentSeconds");
  s.worstGapSeconds = requireNumber(j, "worstGapSeconds");
}

void to_json(nlohmann::ordered_json& j, const TimingScore& s) {
  j = ordered_json::object();
  j["matched"] = s.matched;
  j["referenceCount"] = s.referenceCount;
  // These six stay empty in a score without matched items, while the two counts above are written
  // in every case.
  putOptionalNumber(j, "startMedianMs", s.startMedianMs);
  putOptionalNumber(j, "startP90Ms", s.startP90Ms);
  putOptionalNumber(j, "endMedianMs", s.endMedianMs);
  putOptionalNumber(j, "endP90Ms", s.endP90Ms);
  putOptionalNumber(j, "hitRate150ms", s.hitRate150ms);
  putOptionalNumber(j, "hitRate300ms", s.hitRate300ms);
}

void from_json(const nlohmann::json& j, TimingScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.matched = requireInt(j, "matched");
  s.referenceCount = requireInt(j, "referenceCount");
  s.startMedianMs = optionalNumber(j, "startMedianMs");
  s.startP90Ms = optionalNumber(j, "startP90Ms");
  s.endMedianMs = optionalNumber(j, "endMedianMs");
  s.endP90Ms = optionalNumber(j, "endP90Ms");
  s.hitRate150ms = optionalNumber(j, "hitRate150ms");
  s.hitRate300ms = optionalNumber(j, "hitRate300ms");
}

void to_json(nlohmann::ordered_json& j, const TimingSanity& s) {
  j = ordered_json::object();
  putNumber(j, "subtitleSeconds", s.subtitleSeconds);
  putNumber(j, "speechSeconds", s.speechSeconds);
  putOptionalNumber(j, "coverage", s.coverage);
  putOptionalNumber(j, "outOfSpeechRatio", s.outOfSpeechRatio);
  putOptionalNumber(j, "gapCrossingRatio", s.gapCrossingRatio);
  j["overlapCount"] = s.overlapCount;
  j["negativeDurationCount"] = s.negativeDurationCount;
}

// The three ratios are read as optional because scoreTimingSanity can leave them empty; the sums
// and counts are required.
void from_json(const nlohmann::json& j, TimingSanity& s) {
  using namespace json_coding;
  requireObject(j);
  s.subtitleSeconds = requireNumber(j, "subtitleSeconds");
  s.speechSeconds = requireNumber(j, "speechSeconds");
  s.coverage = optionalNumber(j, "coverage");
  s.outOfSpeechRatio = optionalNumber(j, "outOfSpeechRatio");
  s.gapCrossingRatio = optionalNumber(j, "gapCrossingRatio");
  s.overlapCount = requireInt(j, "overlapCount");
  s.negativeDurationCount = requireInt(j, "negativeDurationCount");
}

HallucinationScore scoreHallucination(const std::vector<TimedWord>& words, const std::vector<SpeechRegion>& regions) {
  const std::vector<SpeechRegion> sorted = sortedByStart(regions);

  // Regions are not merged and may overlap: a midpoint m is in speech when
  // some region with start ≤ m reaches m, that is when the largest end
  // among the regions starting at or before m does. Regions with
  // non-numbers take no part in this lookup.
  std::vector<double> starts;
  // Running maximum of the ends, parallel to starts. Regions 0–10 and 2–3 give ends 10, 10, so a
  // midpoint at 5 is found in speech although the region that started last is over by then.
  std::vector<double> maxEnds;
  for (const SpeechRegion& r : sorted) {
    if (!std::isfinite(r.start) || !std::isfinite(r.end)) continue;
    starts.push_back(r.start);
    maxEnds.push_back(maxEnds.empty() ? r.end : std::max(maxEnds.back(), r.end));
  }

  HallucinationScore score;
  for (const TimedWord& word : words) {
    const int characters = visibleCharacters(word.text);
    // Words of whitespace alone enter neither count, so they cannot shift the ratio.
    if (characters == 0) continue;
    score.totalCharacters += characters;
    const double m = (word.start + word.end) * 0.5;
    // The number of regions starting at or before m. upper_bound makes a midpoint exactly on a
    // start count as inside, and the >= below does the same for an end.
    const std::size_t before = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), m) - starts.begin());
    if (before > 0 && maxEnds[before - 1] >= m) continue;
    score.silentCharacters += characters;
    // Without a usable region the characters still count as silent, but there is no distance to
    // measure.
    if (starts.empty()) continue;
    double gap = std::numeric_limits<double>::infinity();
    // Distance to the next start, then to the latest end so far, whichever is smaller. With
    // regions 0–2 and 5–8 and m = 4 these are 1 and 2, so the gap is 1.
    if (before < starts.size()) gap = starts[before] - m;
    if (before > 0) gap = std::min(gap, m - maxEnds[before - 1]);
    if (gap > score.worstGapSeconds) score.worstGapSeconds = gap;
  }
  if (!sorted.empty()) {
    double summed = 0;
    for (const SpeechRegion& r : sorted) summed += r.end - r.start;
    // Regions 0–2 and 5–8 span 8 seconds and sum to 5, leaving 3 of silence. Overlapping regions
    // are summed twice, which can take the difference below zero, hence the limit.
    score.silentSeconds = std::max(0.0, (sorted.back().end - sorted.front().start) - summed);
  }
  score.ratio = share(score.silentCharacters, score.totalCharacters);
  return score;
}

// Pairing is greedy in reference order: an earlier item claims its hypothesis for good, and later
// items choose from what is left. Changing the order of the reference can therefore change the
// pairs.
TimingScore scoreTiming(const std::vector<SubtitleItem>& reference, const std::vector<SubtitleItem>& hypothesis) {
  TimingScore score;
  score.referenceCount = static_cast<int>(reference.size());
  if (reference.empty() || hypothesis.empty()) return score;

  // Every text is normalised once; the pairing compares character ids.
  CharacterIds ids;
  std::vector<std::u32string> refs;
  std::vector<std::u32string> hyps;
  refs.reserve(reference.size());
  hyps.reserve(hypothesis.size());
  std::size_t longest = 0;
  for (const SubtitleItem& item : reference) {
    refs.push_back(ids.ids(normalize(item.text, true)));
    longest = std::max(longest, refs.back().size());
  }
  for (const SubtitleItem& item : hypothesis) hyps.push_back(ids.ids(normalize(item.text, true)));

  // Built only after both loops, because ids.size() must cover every character of either side and
  // longest every reference text.
  EditColumns::MatchMasks masks(longest, ids.size());
  std::vector<bool> used(hypothesis.size(), false);
  std::vector<double> startDifferences;
  std::vector<double> endDifferences;
  for (std::size_t k = 0; k < reference.size(); ++k) {
    const std::u32string& r = refs[k];
    // An item whose normalised text is empty cannot match, yet it stays in referenceCount.
    if (r.empty()) continue;
    masks.set(r);
    // A candidate whose length alone needs more edits than the best so far,
    // or than the acceptance allows, cannot change the outcome.
    const double limit = 0.3 * static_cast<double>(r.size());
    std::optional<std::size_t> best;
    int bestDistance = std::numeric_limits<int>::max();
    // Distance 0 cannot be improved on, so the search ends there. Equal distances keep the earlier
    // candidate because only a smaller one replaces it.
    for (std::size_t c = 0; c < hyps.size() && bestDistance > 0; ++c) {
      const std::u32string& h = hyps[c];
      if (used[c] || h.empty()) continue;
      const int lengthGap = std::abs(static_cast<int>(r.size()) - static_cast<int>(h.size()));
      // The edit distance is never below the length difference. A reference of 10 characters
      // allows 3 edits, so a hypothesis of 14 is skipped without computing it.
      if (lengthGap >= bestDistance || lengthGap > limit) continue;
      const int d = editDistance(masks, r.size(), h);
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
    // Done before the check below, so that an unmatched item clears its masks too.
    masks.clear(r);
    if (!best || static_cast<double>(bestDistance) > limit) continue;
    used[*best] = true;
    // Seconds to milliseconds. Absolute values keep early and late starts from cancelling out.
    startDifferences.push_back(std::abs(hypothesis[*best].start - reference[k].start) * 1000);
    endDifferences.push_back(std::abs(hypothesis[*best].end - reference[k].end) * 1000);
  }

  score.matched = static_cast<int>(startDifferences.size());
  if (score.matched == 0) return score;
  score.startMedianMs = percentile(startDifferences, 0.5);
  score.startP90Ms = percentile(startDifferences, 0.9);
  score.endMedianMs = percentile(endDifferences, 0.5);
  score.endP90Ms = percentile(endDifferences, 0.9);
  // The bound is inclusive: differences of 100, 150 and 400 ms give 2 for both 150 and 300.
  const auto within = [&](double ms) {
    return static_cast<int>(std::count_if(startDifferences.begin(), startDifferences.end(),
                                          [ms](double d) { return d <= ms; }));
  };
  score.hitRate150ms = share(within(150), score.matched);
  score.hitRate300ms = share(within(300), score.matched);
  return score;
}

TimingSanity scoreTimingSanity(const std::vector<SubtitleItem>& items, const std::vector<SpeechRegion>& regions) {
  const std::vector<SpeechRegion> sorted = sortedByStart(regions);
  TimingSanity sanity;
  for (const SpeechRegion& r : sorted) sanity.speechSeconds += r.end - r.start;
  double outOfSpeech = 0;
  int crossing = 0;
  for (const SubtitleItem& item : items) {
    const double d = item.end - item.start;
    sanity.subtitleSeconds += std::max(0.0, d);
    // Items without positive length add no time and cross nothing, but they still count in the
    // divisor of gapCrossingRatio.
    if (!(d > 0)) continue;
    double inSpeech = 0;
    for (const SpeechRegion& r : sorted) {
      // Negative when the two lie apart. Item 1–4 and region 3–6 give min(6, 4) − max(3, 1) = 1.
      const double overlap = std::min(r.end, item.end) - std::max(r.start, item.start);
      if (overlap > 0) inSpeech += overlap;
    }
    // Overlapping regions can add the same time twice, so inSpeech may exceed d; the limit keeps
    // the rest at zero or above.
    outOfSpeech += sorted.empty() ? d : std::max(0.0, d - inSpeech);
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
      // The item must reach into both neighbouring regions: 1–5 crosses between 0–2 and 4–6. The
      // break counts an item once, however many gaps it spans.
      if (sorted[i].end > item.start && item.end > sorted[i + 1].start) {
        ++crossing;
        break;
      }
    }
  }
  // Written as k + 1 < size because size() − 1 would wrap around for an empty list.
  for (std::size_t k = 0; k + 1 < items.size(); ++k) {
    if (items[k].end > items[k + 1].start) ++sanity.overlapCount;
  }
  for (const SubtitleItem& item : items) {
    if (item.start >= item.end) ++sanity.negativeDurationCount;
  }
  if (sanity.speechSeconds != 0) sanity.coverage = sanity.subtitleSeconds / sanity.speechSeconds;
  if (sanity.subtitleSeconds != 0) sanity.outOfSpeechRatio = outOfSpeech / sanity.subtitleSeconds;
  sanity.gapCrossingRatio = share(crossing, static_cast<int>(items.size()));
  return sanity;
}

}  // namespace vorlane::EvalMetrics
