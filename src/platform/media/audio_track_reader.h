#pragma once

#include "platform/media/media_asset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane::media {

// Decodes one audio track into signed 16-bit mono PCM at a chosen rate; the
// resampler downmixes and converts, and the reader hands the result over in
// chunks as it goes, so memory stays bounded whatever the length of the
// media. The output keeps the media's timeline: a track that starts late
// (up to a minute) is preceded by silence. Reads through its asset, which
// must outlive it; the asset's stop token interrupts blocking reads.
class AudioTrackReader {
 public:
  struct Chunk {
    std::vector<int16_t> samples;  // mono, native byte order
    double presentationTime = 0;   // seconds from the start of the media to the chunk's first input sample
  };

  AudioTrackReader(MediaAsset& asset, const AudioTrack& track, int outputSampleRate);
  ~AudioTrackReader();
  AudioTrackReader(const AudioTrackReader&) = delete;
  AudioTrackReader& operator=(const AudioTrackReader&) = delete;

  // Restricts reading to [start, end) seconds of the media timeline; no end
  // reads to the end of the track. Sample-accurate. Call before startReading.
  void setTimeRange(double start, std::optional<double> end);

  // Opens the decoder and positions the track. Throws MediaFailure
  // (decodeFailed when the codec cannot be decoded, interrupted).
  void startReading();

  // Replaces `chunk` with the next stretch of PCM (about `chunkSamples` output
  // samples; the last one may be shorter). Returns false once the track is
  // finished. Throws MediaFailure when the container or the data is damaged
  // or truncated (readFailed, decodeFailed) or the stop token was requested
  // (interrupted).
  bool readNext(Chunk& chunk);

  static constexpr int chunkSamples = 8000;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlane::media
