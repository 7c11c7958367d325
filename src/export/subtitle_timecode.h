#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// One timecode: "H:MM:SS" with an optional fraction after "," or ".", or
// "H:MM:SS:FF" with frames.
struct SubtitleTimecode {
  // Seconds, or none when the text is not such a timecode: hours ≥ 0,
  // minutes and seconds below 60, frames below the frame rate (below 1 when
  // the rate is at most 1), a finite result.
  static std::optional<double> parse(QStringView text, double frameRate);
};

}  // namespace vorlane
