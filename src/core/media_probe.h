#pragma once

#include "core/fcpxml_style.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace vorlane {

// What the application needs to know about a media file: its length, its
// picture (rate and displayed size), single frames for previews, and how an
// FCPXML export describes it. Every call opens the file anew; nothing is
// cached, so calls may run concurrently on any threads. Paths are local
// absolute file paths.
struct MediaProbe {
  struct Info {
    double duration = 0;        // seconds
    std::optional<double> fps;  // nominal rate of the first video track; 0 when it cannot be told
    std::optional<int> width;   // displayed size (rotation applied)
    std::optional<int> height;
    // fps, width and height are all present (the file has a video track) or all absent.

    Info() = default;
    explicit Info(double duration, std::optional<double> fps = std::nullopt, std::optional<int> width = std::nullopt,
                  std::optional<int> height = std::nullopt)
        : duration(duration), fps(fps), width(width), height(height) {}

    bool operator==(const Info&) const = default;
  };

  struct FrameSample {
    QImage image;       // already rotated for display
    double time = 0;    // seconds of the frame actually decoded

    FrameSample() = default;
    FrameSample(QImage image, double time) : image(std::move(image)), time(time) {}
  };

  // A part of one video frame: the pixels of `area` of the displayed picture,
  // exactly as the whole frame has them.
  struct RegionSample {
    QImage image;
    QRect area;          // where `image` lies in the displayed picture, in its pixels
    QSize pictureSize;   // of the displayed picture
    double time = 0;     // seconds of the frame actually decoded
  };

  // Duration, and for video the first video track's rate and displayed size.
  // An attached picture (cover art) is not a video track.
  // Throws MediaError when the file cannot be opened or read.
  static Info probe(const QString& url);

  // One video frame near `at` seconds. The tolerance is one frame interval,
  // 1/30 s without `fps`, else 1/max(fps, 1) s. direction > 0: a frame at or
  // after `at` within the tolerance; < 0: at or before; 0: the nearest within
  // the tolerance on either side. Never throws: no video, no frame in the
  // window, a bad time or any failure gives nothing.
  static std::optional<FrameSample> frameSample(const QString& url, double at, std::optional<double> fps,
                                                int direction);
  // One file's frames for a run of requests (the burned-in subtitle scan):
  // the file is opened once, and while requests come in time order its video
  // is decoded forward rather than sought again for every frame. The frames
  // are those frameSample() gives for the same arguments. Never throws: no
  // video or any failure gives no frame. Not thread-safe.
  class FrameGenerator {
   public:
    explicit FrameGenerator(const QString& url);
    ~FrameGenerator();
    FrameGenerator(const FrameGenerator&) = delete;
    FrameGenerator& operator=(const FrameGenerator&) = delete;

    bool hasVideo() const;
    // The video track's nominal frame rate (0 when it declares none); none without video.
    std::optional<double> frameRate() const;
    std::optional<FrameSample> sample(double at, std::optional<double> fps, int direction);
    // The frame sample() gives, cut to a part that covers `region`
    // (normalised to the displayed picture, origin at the top left); where
    // the video allows, only that part's rows are converted from the decoded
    // pixels.
    std::optional<RegionSample> sampleRegion(double at, std::optional<double> fps, int direction,
                                             const QRectF& region);
    // How often the reading position was moved (seeks, restarts); for tests and measurements.
    int seekCount() const;

   private:
    struct State;
    std::unique_ptr<State> state_;
    std::optional<RegionSample> grab(double at, std::optional<double> fps, int direction,
                                     const std::optional<QRectF>& region);
  };

  // frameSample(url, at, nothing, 0), image only; for video below 30 frames a
  // second that finds nothing, the frame on screen at `at` (the last one
  // starting within one frame interval before it).
  static std::optional<QImage> frame(const QString& url, double at);

  // The description an FCPXML export references: duration, which tracks there
  // are, the first audio track's channels and rate (2 and 48000 when unknown)
  // and the timecode start (0 when there is none or it cannot be read).
  // `timelineOffset` is passed through. Throws MediaError like probe().
  static FCPXMLGenerator::SourceMedia sourceMedia(const QString& url, double timelineOffset);
};

}  // namespace vorlane
