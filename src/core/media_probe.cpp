/*
 * Reads size, rate, duration, audio format and single pictures from media files. probe and
 * sourceMedia open the file for one call and pass an open failure on as an application error,
 * while FrameGenerator keeps it open and answers with none when something fails. Picture requests
 * all end in grab, which converts seconds to ticks, sets the window to search and rebuilds the
 * decoder after a failure. Where a file has several tracks of a kind, the first is used.
 */
#include "core/media_probe.h"

#include "core/media_access.h"
#include "platform/media/media_asset.h"
#include "platform/media/video_frame_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

// Media times are counted in 1/60000 s, fine enough for every common frame rate.
constexpr int32_t timeScale = 60000;
// Larger times (about 3 million years) are not media times; they fail before
// any integer conversion.
constexpr double maxSeconds = 1e11;

media::MediaAsset openAsset(const QString& url) {
  try {
    return media::MediaAsset::open(media_access::filePath(url));
  } catch (const media::MediaFailure& failure) {
    media_access::rethrow(failure, url);
  }
}

// Bounding box of the transformed rectangle, rounded half away from zero;
// the natural size when the transform gives nothing sensible.
std::pair<int, int> displayedSize(const media::VideoTrack& track) {
  const media::AffineTransform& t = track.preferredTransform;
  const double w = track.naturalWidth;
  const double h = track.naturalHeight;
  // The translation part of a transform does not change the size, so it is left out. A quarter
  // turn (a 0, b 1, c -1, d 0) of 1920 x 1080 gives width 1080 and height 1920.
  double width = std::abs(t.a * w) + std::abs(t.c * h);
  double height = std::abs(t.b * w) + std::abs(t.d * h);
  // Both tests are needed before the cast to int, which is undefined for NaN, infinity or a value
  // out of range.
  auto fits = [](double v) { return std::isfinite(v) && std::round(v) <= std::numeric_limits<int>::max(); };
  if (!fits(width) || !fits(height)) {
    width = w;
    height = h;
  }
  return {int(std::round(width)), int(std::round(height))};
}

// At the limit the result is 6e15 ticks, well inside 64 bits. Half a second gives 30000.
std::optional<int64_t> mediaTicks(double seconds) {
  if (!std::isfinite(seconds) || std::abs(seconds) > maxSeconds) return std::nullopt;
  return std::llround(seconds * timeScale);
}

// Needs count to be at most 8 and no more than bytes.size(). Four bytes are sign-extended from 32
// bits, so FF FF FF FF reads as -1, not 4294967295.
int64_t readBigEndian(const std::vector<uint8_t>& bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  if (count == 4) return int32_t(uint32_t(value));
  return int64_t(value);
}

// Start of the first timecode track's first sample in seconds; 0 whenever it cannot be read.
double timecodeStart(media::MediaAsset& asset) {
  // A start time is optional information, so no failure in here may stop sourceMedia.
  try {
    const auto& tracks = asset.timecodeTracks();
    if (tracks.empty()) return 0;
    const media::TimecodeTrack& track = tracks.front();
    const auto sample = asset.firstSample(track);
    if (!sample) return 0;
    if (track.timeScale <= 0 || track.frameDuration <= 0) return 0;
    const double frameDuration = double(track.frameDuration) / double(track.timeScale);
    int64_t frameNumber = 0;
    if (track.mediaSubtype == media::fourCharCode('t', 'm', 'c', 'd') && sample->size() >= 4)
      frameNumber = readBigEndian(*sample, 4);
    else if (track.mediaSubtype == media::fourCharCode('t', 'c', '6', '4') && sample->size() >= 8)
      frameNumber = readBigEndian(*sample, 8);
    else
      return 0;
    if (frameNumber < 0) return 0;
    // Frame 3600 with a frame duration of 1001 at time scale 30000 starts at 120.12 seconds.
    return double(frameNumber) * frameDuration;
  } catch (...) {
    return 0;
  }
}

}  // namespace

MediaProbe::Info MediaProbe::probe(const QString& url) {
  media::MediaAsset asset = openAsset(url);
  Info info(asset.duration());
  // A file without video, such as a sound recording, reports its duration alone.
  if (asset.videoTracks().empty()) return info;
  const media::VideoTrack& track = asset.videoTracks().front();
  const auto [width, height] = displayedSize(track);
  // The rate is single precision, as a track states it.
  return Info(info.duration, double(track.nominalFrameRate), width, height);
}

// Members are destroyed in reverse order, so the generator goes before the asset and track it was
// made from.
struct MediaProbe::FrameGenerator::State {
  std::optional<media::MediaAsset> asset;
  std::optional<media::VideoTrack> track;
  std::unique_ptr<media::VideoFrameGenerator> generator;
  int earlierSeeks = 0;  // of generators replaced after a failure
};

// A file that cannot be opened does not throw here; the generator stays null, hasVideo() is false
// and requests give none.
MediaProbe::FrameGenerator::FrameGenerator(const QString& url) : state_(std::make_unique<State>()) {
  try {
    state_->asset.emplace(media::MediaAsset::open(media_access::filePath(url)));
    if (state_->asset->videoTracks().empty()) return;
    state_->track = state_->asset->videoTracks().front();
    state_->generator = std::make_unique<media::VideoFrameGenerator>(*state_->asset, *state_->track);
  } catch (...) {
    state_->generator.reset();
  }
}

// Defaulted here because the unique_ptr needs State to be a complete type.
MediaProbe::FrameGenerator::~FrameGenerator() = default;

bool MediaProbe::FrameGenerator::hasVideo() const { return state_->generator != nullptr; }

std::optional<double> MediaProbe::FrameGenerator::frameRate() const {
  if (!state_->generator || !state_->track) return std::nullopt;
  const double rate = double(state_->track->nominalFrameRate);
  return std::isfinite(rate) ? std::optional<double>(rate) : std::nullopt;
}

int MediaProbe::FrameGenerator::seekCount() const {
  return state_->earlierSeeks + (state_->generator ? state_->generator->seekCount() : 0);
}

std::optional<MediaProbe::FrameSample> MediaProbe::FrameGenerator::sample(double at, std::optional<double> fps,
                                                                          int direction) {
  auto frame = grab(at, fps, direction, std::nullopt);
  if (!frame) return std::nullopt;
  return FrameSample(std::move(frame->image), frame->time);
}

std::optional<MediaProbe::RegionSample> MediaProbe::FrameGenerator::sampleRegion(double at, std::optional<double> fps,
                                                                                 int direction, const QRectF& region) {
  return grab(at, fps, direction, region);
}

// Shared by sample and sampleRegion; an absent region is how sample asks for the picture without
// one.
std::optional<MediaProbe::RegionSample> MediaProbe::FrameGenerator::grab(double at, std::optional<double> fps,
                                                                         int direction,
                                                                         const std::optional<QRectF>& region) {
  if (!state_->generator) return std::nullopt;
  // std::max would let NaN through and the request would be refused; dropping it falls back to the
  // 1/30 s window.
  if (fps && std::isnan(*fps)) fps.reset();
  // The floor of 1 keeps a zero or negative rate from dividing badly and limits the window to one
  // second. 25 frames a second gives 0.04 s, or 2400 ticks.
  const double interval = fps ? 1.0 / std::max(*fps, 1.0) : 1.0 / 30.0;
  const auto requested = mediaTicks(at);
  const auto tolerance = mediaTicks(interval);
  if (!requested || !tolerance) return std::nullopt;
  const media::MediaTime none{0, timeScale};
  const media::MediaTime window{*tolerance, timeScale};
  // A positive direction closes the window before the requested time, a negative one closes it
  // after, and zero leaves both sides open.
  const media::MediaTime before = direction > 0 ? none : window;
  const media::MediaTime after = direction < 0 ? none : window;
  try {
    auto frame = state_->generator->copyImage({*requested, timeScale}, before, after, region);
    if (!frame || frame->image.isNull()) return std::nullopt;
    const double time = std::isfinite(frame->time) ? frame->time : at;
    return RegionSample{std::move(frame->image), frame->area, frame->displayedSize, time};
  } catch (...) {
    // A failed read leaves the decoder anywhere: the next request starts afresh.
    try {
      // The old generator's seeks are added before it is replaced, so that seekCount() does not
      // fall back.
      state_->earlierSeeks += state_->generator->seekCount();
      state_->generator = std::make_unique<media::VideoFrameGenerator>(*state_->asset, *state_->track);
    } catch (...) {
      // If the rebuild fails too, the null generator makes later requests return none at once.
      state_->generator.reset();
    }
    return std::nullopt;
  }
}

// Opens the file anew for this one picture; a caller that wants several does less work by keeping
// a FrameGenerator.
std::optional<MediaProbe::FrameSample> MediaProbe::frameSample(const QString& url, double at,
                                                               std::optional<double> fps, int direction) {
  FrameGenerator generator(url);
  return generator.sample(at, fps, direction);
}

// At 10 frames a second, a request for 0.05 s finds no start between 0.017 and 0.083. The second
// try looks back 0.1 s and takes the frame that started at 0.
std::optional<QImage> MediaProbe::frame(const QString& url, double at) {
  FrameGenerator generator(url);
  auto sample = generator.sample(at, std::nullopt, 0);
  // Below 30 frames a second no frame may start within 1/30 s of `at`; the
  // picture on screen then is the last one that started before it.
  if (const std::optional<double> rate = generator.frameRate(); !sample && rate && *rate > 0 && *rate < 30)
    sample = generator.sample(at, *rate, -1);
  if (!sample) return std::nullopt;
  return std::move(sample->image);
}

FCPXMLGenerator::SourceMedia MediaProbe::sourceMedia(const QString& url, double timelineOffset) {
  media::MediaAsset asset = openAsset(url);
  const double duration = asset.duration();
  const bool hasVideo = !asset.videoTracks().empty();
  const bool hasAudio = !asset.audioTracks().empty();
  // These defaults stay when there is no audio track or its own values are not usable.
  int channels = 2;
  int rate = 48000;
  if (hasAudio) {
    const media::AudioTrack& audio = asset.audioTracks().front();
    if (audio.channelsPerFrame > 0) channels = audio.channelsPerFrame;
    // The comparisons are also false for NaN, and the upper bound keeps the rounded rate within
    // int.
    if (audio.sampleRate > 0 && audio.sampleRate < double(std::numeric_limits<int>::max()))
      rate = int(std::round(audio.sampleRate));
  }
  const double start = timecodeStart(asset);
  return FCPXMLGenerator::SourceMedia(url, duration, hasVideo, hasAudio, channels, rate, start, timelineOffset);
}

}  // namespace vorlane
