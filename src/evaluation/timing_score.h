#pragma once

// How a recognition result sits in time: text over silence, subtitle time
// against the detected speech, and start and end deviations from timed
// reference subtitles; with the one percentile rule of the evaluation.

#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "engines/whisper_runner.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

using SpeechRegion = WhisperRunner::SpeechRegion;

// Linear interpolation between the two closest ranks of the sorted values
// (p = 0.5 of an even count is the mean of the middle two); none for no
// values. Values that are not numbers are left out; p is clamped to 0…1.
std::optional<double> percentile(std::vector<double> values, double p);

struct HallucinationScore {
  int totalCharacters = 0;   // non-whitespace characters of all words
  int silentCharacters = 0;  // of the words whose midpoint lies in no region
  std::optional<double> ratio;
  double silentSeconds = 0;    // silence between the first and the last region
  double worstGapSeconds = 0;  // largest distance of a silent midpoint to speech

  bool operator==(const HallucinationScore&) const = default;
};

struct TimingScore {
  int matched = 0;
  int referenceCount = 0;
  std::optional<double> startMedianMs;
  std::optional<double> startP90Ms;
  std::optional<double> endMedianMs;
  std::optional<double> endP90Ms;
  std::optional<double> hitRate150ms;  // start differences only
  std::optional<double> hitRate300ms;

  bool operator==(const TimingScore&) const = default;
};

struct TimingSanity {
  double subtitleSeconds = 0;
  double speechSeconds = 0;
  std::optional<double> coverage;          // subtitleSeconds / speechSeconds
  std::optional<double> outOfSpeechRatio;  // subtitle time outside speech / subtitleSeconds
  std::optional<double> gapCrossingRatio;  // items bridging a silence / items
  int overlapCount = 0;           // neighbours, in the given order, where the earlier ends after the next starts
  int negativeDurationCount = 0;  // items whose end is not after their start

  bool operator==(const TimingSanity&) const = default;
};

// JSON: the field names in table order, absent optionals left out.
void to_json(nlohmann::ordered_json& j, const HallucinationScore& s);
void from_json(const nlohmann::json& j, HallucinationScore& s);
void to_json(nlohmann::ordered_json& j, const TimingScore& s);
void from_json(const nlohmann::json& j, TimingScore& s);
void to_json(nlohmann::ordered_json& j, const TimingSanity& s);
void from_json(const nlohmann::json& j, TimingSanity& s);

HallucinationScore scoreHallucination(const std::vector<TimedWord>& words, const std::vector<SpeechRegion>& regions);

// Each reference item pairs with the free hypothesis item whose normalised
// text is closest (at most 30 % edits of the reference text).
TimingScore scoreTiming(const std::vector<SubtitleItem>& reference, const std::vector<SubtitleItem>& hypothesis);

TimingSanity scoreTimingSanity(const std::vector<SubtitleItem>& items, const std::vector<SpeechRegion>& regions);

}  // namespace vorlane::EvalMetrics
