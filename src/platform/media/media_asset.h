#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace vorlane::media {

// A 2-D affine transform in the row-vector convention of a track's display
// matrix: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty), with y
// pointing down.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

struct VideoTrack {
  int streamIndex = -1;
  float nominalFrameRate = 0;  // frames per second; 0 when the file does not tell
  double naturalWidth = 0;     // stored size with the pixel aspect applied, before the transform
  double naturalHeight = 0;
  AffineTransform preferredTransform;  // how the picture is turned for display
};

struct AudioTrack {
  int streamIndex = -1;
  int channelsPerFrame = 0;  // 0 when unknown
  double sampleRate = 0;     // Hz; 0 when unknown
};

struct TimecodeTrack {
  int streamIndex = -1;
  uint32_t mediaSubtype = 0;  // four-character code, e.g. 'tmcd' or 'tc64' (first character in the high byte)
  int64_t timeScale = 0;      // of the timecode format; 0 when unknown
  int64_t frameDuration = 0;  // in timeScale units; 0 when unknown
};

// An opened media file: its duration and its tracks by media type. Opening
// reads the container's header and stream information only. Not thread-safe;
// each user opens its own.
class MediaAsset {
 public:
  // Throws MediaFailure (openFailed; interrupted when `stop` is requested
  // while opening). `stop` also interrupts later reads on this asset.
  static MediaAsset open(const std::filesystem::path& path, std::stop_token stop = {});

  MediaAsset(MediaAsset&&) noexcept;
  MediaAsset& operator=(MediaAsset&&) noexcept;
  ~MediaAsset();

  const std::filesystem::path& path() const;
  // Seconds; 0 when the container does not say.
  double duration() const;

  // Pictures, in stream order. Attached pictures (cover art) are not video tracks.
  const std::vector<VideoTrack>& videoTracks() const;
  const std::vector<AudioTrack>& audioTracks() const;
  const std::vector<TimecodeTrack>& timecodeTracks() const;

  // The bytes of the track's first sample; nothing when the track has no
  // sample or reading fails. Reads from where the asset stands, so call it
  // before any other reading.
  std::optional<std::vector<uint8_t>> firstSample(const TimecodeTrack& track);

  // Moves the reading position back to the start, where it stood when the
  // asset was opened, so that a reader that starts without seeking reads the
  // file from its start again. Throws MediaFailure (readFailed) when the
  // file cannot return there.
  void rewind();

  // The FFmpeg container of this asset, for the layer's readers.
  struct Impl;
  Impl& impl();

 private:
  explicit MediaAsset(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

constexpr uint32_t fourCharCode(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

}  // namespace vorlane::media
