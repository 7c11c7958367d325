#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vorlane {

// One recognised token with its timing, in seconds from the start of the media.
struct TimedWord {
  QString text;
  double start = 0;
  double end = 0;
  std::optional<double> confidence;  // absent when the recogniser reports none

  TimedWord() = default;
  TimedWord(QString text, double start, double end, std::optional<double> confidence = std::nullopt)
      : text(std::move(text)), start(start), end(end), confidence(confidence) {}
};

// JSON: "text", "start", "end" always; "confidence" only when present.
// Writing refuses a non-finite time or confidence (vorlane::Error);
// reading fails with a vorlane::Error naming the missing or mistyped key.
void to_json(nlohmann::json& j, const TimedWord& word);
void from_json(const nlohmann::json& j, TimedWord& word);

}  // namespace vorlane
