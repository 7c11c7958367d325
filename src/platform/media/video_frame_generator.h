#pragma once

#include "platform/media/media_asset.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <optional>

namespace vorlane::media {

// A time on a media timeline: value / timeScale seconds from the start of the media.
struct MediaTime {
  int64_t value = 0;
  int32_t timeScale = 1;
};

struct GeneratedFrame {
  QImage image;       // pixel aspect and display transform applied; the whole picture or `area` of it
  double time = 0;    // seconds of the decoded frame
  QSize displayedSize;  // of the whole picture
  QRect area;         // the part of the displayed picture `image` shows, in its pixels
};

// Decodes single pictures of a video track. One generator serves a run of
// requests: while they come in time order it decodes forward from where the
// previous one stopped (keeping the few frames a later window may still
// want), and seeks only for a time behind it or beyond the next key frame.
// It reads through its asset, which must outlive it and is not read by
// anything else meanwhile. Not thread-safe.
class VideoFrameGenerator {
 public:
  VideoFrameGenerator(MediaAsset& asset, const VideoTrack& track);
  ~VideoFrameGenerator();
  VideoFrameGenerator(const VideoFrameGenerator&) = delete;
  VideoFrameGenerator& operator=(const VideoFrameGenerator&) = delete;

  // The frame of the track whose time is nearest `at` among the frames inside
  // [at − toleranceBefore, at + toleranceAfter]; nothing when no frame lies
  // in that window. Throws MediaFailure when the track cannot be decoded or
  // the container cannot be read.
  // With `region` (normalised to the displayed picture, origin at the top
  // left) the image is only a part of the picture that covers the region: the
  // pixels of that part, identical to the same pixels of the whole picture,
  // and where possible only those rows are converted from the decoded format.
  std::optional<GeneratedFrame> copyImage(MediaTime at, MediaTime toleranceBefore, MediaTime toleranceAfter,
                                          const std::optional<QRectF>& region = std::nullopt);

  // How many times the generator has moved the reading position (seeks and
  // restarts from the first byte); for tests and measurements.
  int seekCount() const;

  // One request on a fresh generator.
  static std::optional<GeneratedFrame> copyImage(MediaAsset& asset, const VideoTrack& track, MediaTime at,
                                                 MediaTime toleranceBefore, MediaTime toleranceAfter);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlane::media
