#pragma once

// The inside of MediaAsset, shared with the layer's readers; FFmpeg types.

#include "platform/media/ffmpeg_helpers.h"
#include "platform/media/media_asset.h"

namespace vorlane::media {

struct MediaAsset::Impl {
  std::filesystem::path path;
  detail::OpenedInput input;
  double duration = 0;
  std::vector<VideoTrack> video;
  std::vector<AudioTrack> audio;
  std::vector<TimecodeTrack> timecode;

  AVFormatContext* context() const { return input.context.get(); }
  const std::stop_token& stop() const { return *input.stop; }
  std::string name() const { return path.string(); }
};

}  // namespace vorlane::media
