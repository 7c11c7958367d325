#pragma once

#include "platform/media/media_asset.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace vorlane::media {

// A time on a media timeline: value / timeScale seconds from the start of the media.
struct MediaTime {
  int64_t value = 0;
  int32_t timeScale = 1;
};

struct GeneratedFrame {
  QImage image;      // full decoded size, pixel aspect and display transform applied
  double time = 0;   // seconds of the decoded frame
};

// Decodes single pictures of a video track.
class VideoFrameGenerator {
 public:
  // The frame of `track` whose time is nearest `at` among the frames inside
  // [at − toleranceBefore, at + toleranceAfter]; nothing when no frame lies
  // in that window. Throws MediaFailure when the track cannot be decoded or
  // the container cannot be read. Uses the asset's reading position, so one
  // call per opened asset.
  static std::optional<GeneratedFrame> copyImage(MediaAsset& asset, const VideoTrack& track, MediaTime at,
                                                 MediaTime toleranceBefore, MediaTime toleranceAfter);
};

}  // namespace vorlane::media
