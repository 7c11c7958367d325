#pragma once

#include <QString>

#include <vector>

namespace vorlane {

// The waveform of a window of a media file for the fine-tune view: the
// window [lower, upper) seconds of the first audio track, decoded at 16 kHz
// mono and cut into equal slices of (window samples ÷ 160, at least one),
// each slice's largest absolute sample ÷ 32768, capped at 1. At most 160
// values. Empty when the file cannot be opened or has no audio track; a
// read failure part way keeps the slices read so far. Blocking: call it off
// the main thread.
std::vector<double> readLocalWaveformPeaks(const QString& path, double lower, double upper);

}  // namespace vorlane
