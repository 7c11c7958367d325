#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace vorlane::test {

// One cue as the ffprobe program reads it from a subtitle file: times in
// milliseconds and the cue payload as UTF-8 text.
struct ProbedCue {
  std::int64_t startMs = 0;
  std::int64_t durationMs = 0;
  QString text;
};

// The cues of the first subtitle stream of the file. Throws std::runtime_error
// with ffprobe's message when it cannot read the file.
std::vector<ProbedCue> probeSubtitleCues(const QString& path);

}  // namespace vorlane::test
