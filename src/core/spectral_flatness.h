#pragma once

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vorlane {

// Spectral flatness (geometric over arithmetic mean of the magnitude
// spectrum) of a stretch of recognition audio: near 0 for a steady tone,
// clearly higher for noise, 1 for digital silence. Stateless; safe from any
// thread.
struct SpectralFlatness {
  // The samples of a 16-bit mono WAV written by AudioExtractor (data from
  // byte 44), each value / 32768. Nothing when the file cannot be read or has
  // no byte past the header.
  static std::optional<std::vector<float>> samples(const QString& wav);

  // Median flatness of the frames (512 samples, hop 256, Hann window) in
  // [start, end) seconds whose loudness is within 30 dB of the loudest one.
  // Nothing when the span holds fewer than 512 samples, the end is not a
  // number, the rate is not positive, or the FFT cannot be prepared.
  static std::optional<double> median(std::span<const float> samples, int sampleRate, double start, double end);

  // median(samples(wav), 16000, start, end), reading only the samples of
  // that stretch from the file: a long recording is never held in memory.
  static std::optional<double> fileMedian(const QString& wav, double start, double end);
};

}  // namespace vorlane
