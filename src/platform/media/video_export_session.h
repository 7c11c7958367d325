#pragma once

// The burned-in video's encoding session: decodes the source picture, turns
// it upright, hands each output frame to the caller for drawing, encodes it
// as H.264 at a constant rate and muxes it with the source's audio.

#include "platform/media/media_asset.h"
#include "platform/media/media_error_text.h"

#include <QImage>
#include <QRect>

#include <atomic>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vorlane::media {

class VideoExportFailure : public std::runtime_error {
 public:
  enum class Kind {
    noEncoder,         // the encoder is missing from this FFmpeg or will not open
    noOutputStream,    // the output video stream cannot be made
    containerRefused,  // the muxer will not write these streams
    writeFailed,       // the output file could not be written; systemError() says why
    failed,            // anything else; text() says why in the user's words
    cancelled,
  };
  // what(): FFmpeg's own text, for the log.
  VideoExportFailure(Kind kind, const std::string& detail, int systemError = 0)
      : std::runtime_error(detail), kind_(kind), systemError_(systemError) {}
  VideoExportFailure(Kind kind, const std::string& detail, MediaErrorText text, bool fromSource)
      : std::runtime_error(detail), kind_(kind), systemError_(0), text_(std::move(text)), fromSource_(fromSource) {}
  Kind kind() const noexcept { return kind_; }
  // The errno of a failed write (writeFailed), else 0.
  int systemError() const noexcept { return systemError_; }
  // For failed: why, and what to do, in the user's words.
  const MediaErrorText& text() const noexcept { return text_; }
  // Whether reading the source failed (else making the new video did).
  bool fromSource() const noexcept { return fromSource_; }

 private:
  Kind kind_;
  int systemError_;
  MediaErrorText text_;
  bool fromSource_ = false;
};

// The file the encoded video goes to, reached only at offsets: the session
// never opens anything by name.
struct VideoOutputFile {
  // Writes all the bytes at the offset: 0, or the errno of the failure.
  std::function<int(const uint8_t* data, size_t size, int64_t offset)> writeAt;
  // Reads up to `size` bytes at the offset: the count (0 at the end), or
  // minus the errno.
  std::function<int64_t(uint8_t* data, size_t size, int64_t offset)> readAt;
};

// Stops a running encode from any thread; the encoder looks before every frame.
class VideoExportControl {
 public:
  void cancelExport() noexcept { cancelled_.store(true); }
  bool isCancelled() const noexcept { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
};

struct VideoExportRequest {
  VideoOutputFile output;
  std::string muxer;  // FFmpeg muxer name: "mp4", "mov", "ipod"
  std::string encoder = "libx264";  // FFmpeg encoder name
  int width = 1;      // render size, pixels
  int height = 1;
  int framesPerSecond = 30;  // constant output rate
  double duration = 0;       // seconds from the start of the media timeline
  // The pixels drawn over at time t (empty: none); only they are converted.
  std::function<QRect(double t)> regionAt;
  // Draws onto `region` of the upright frame (ARGB32 premultiplied, the
  // region's size; origin at region's top-left corner) at t.
  std::function<void(QImage& picture, const QRect& region, double t)> draw;
  std::function<void(double)> progress;     // 0...1 of the frames written, about every 150 ms
  std::function<bool()> isCancelled;        // checked per frame
};

// Encodes the asset's `track` (libx264 CRF 18, yuv420p, source colour tags)
// and copies each audio
// stream the container takes, re-encoding the others as AAC. Fast start for
// the MPEG-4 family.
// Every byte has reached `output` when it returns (nothing is left in a
// buffer); syncing and closing the file are the caller's.
// Throws VideoExportFailure; output may be partly written on failure.
void encodeVideoWithOverlay(MediaAsset& asset, const VideoTrack& track, const VideoExportRequest& request);

}  // namespace vorlane::media
