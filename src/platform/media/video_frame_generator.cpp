#include "platform/media/video_frame_generator.h"

#include "platform/media/media_asset_impl.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>

namespace vorlane::media {

namespace {

struct ScalerFreer {
  void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};

struct BufferFreer {
  void operator()(uint8_t* bytes) const noexcept { av_free(bytes); }
};

int swsColorspace(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;
  }
}

// Converts decoded frames to RGB32. A generator converts one picture size
// after another, so the scaler and its filters are set up once and kept;
// the rows are converted by slice threads (the same pixels as one thread).
class PixelConverter {
 public:
  // Rows [firstRow, firstRow + rowCount) of the frame, converted to RGB32
  // (ARGB32 with alpha), the pixel aspect applied to the width.
  QImage convert(const AVFrame* frame, double pixelAspect, const std::string& name, int firstRow, int rowCount) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    int width = frame->width;
    if (pixelAspect > 0 && std::isfinite(pixelAspect) && pixelAspect != 1)
      width = std::max(1, int(std::lround(frame->width * pixelAspect)));
    QImage image(width, rowCount, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": frame too large", AVERROR(ENOMEM));
    const Key key{frame->width, rowCount, format, width, frame->colorspace, frame->color_range};
    if (!scaler_ || !(key == key_)) {
      scaler_.reset(makeScaler(key));
      key_ = key;
    }
    if (!scaler_) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": cannot convert the frame's pixels", AVERROR_EXTERNAL);
    const uint8_t* source[AV_NUM_DATA_POINTERS] = {};
    for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) source[p] = frame->data[p];
    if (firstRow > 0 && descriptor) {
      // Chroma planes hold one row for every 2^log2_chroma_h picture rows.
      bool moved[AV_NUM_DATA_POINTERS] = {};
      for (int c = 0; c < descriptor->nb_components; ++c) {
        const int plane = descriptor->comp[c].plane;
        if (moved[plane] || !source[plane]) continue;
        const int shift = (c == 1 || c == 2) ? descriptor->log2_chroma_h : 0;
        source[plane] += ptrdiff_t(firstRow >> shift) * frame->linesize[plane];
        moved[plane] = true;
      }
    }
    // Frames that view the decoded picture and the image's bits; only the
    // whole-frame call spreads the rows over the scaler's threads.
    detail::FramePtr from = detail::makeFrame();
    from->format = format;
    from->width = frame->width;
    from->height = rowCount;
    for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) {
      from->data[p] = const_cast<uint8_t*>(source[p]);
      from->linesize[p] = frame->linesize[p];
    }
    from->buf[0] = av_buffer_create(image.bits(), 1, [](void*, uint8_t*) {}, nullptr, 0);
    // swscale's vector code stores whole blocks of pixels: past the end of a
    // narrow row, and for 4:2:0 pictures into the row after the last. It
    // converts into a buffer with room for that; the rows are then copied
    // into the image.
    const qsizetype rowBytes = qsizetype(width) * 4;
    const qsizetype stride = (rowBytes + kScalerOverrun + 63) / 64 * 64;
    uint8_t* converted = scratch(size_t(stride) * size_t(rowCount + kScalerExtraRows));
    if (!converted || stride > INT_MAX)
      throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": frame too large", AVERROR(ENOMEM));
    detail::FramePtr to = detail::makeFrame();
    to->format = AV_PIX_FMT_RGB32;
    to->width = width;
    to->height = rowCount;
    to->data[0] = converted;
    to->linesize[0] = int(stride);
    to->buf[0] = av_buffer_create(converted, 1, [](void*, uint8_t*) {}, nullptr, 0);
    if (!from->buf[0] || !to->buf[0] || sws_scale_frame(scaler_.get(), to.get(), from.get()) < 0)
      throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": cannot convert the frame's pixels", AVERROR_EXTERNAL);
    for (int row = 0; row < rowCount; ++row)
      std::memcpy(image.scanLine(row), converted + qsizetype(row) * stride, size_t(rowBytes));
    return image;
  }

 private:
  struct Key {
    int sourceWidth = 0, rows = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    friend bool operator==(const Key&, const Key&) = default;
  };

  static SwsContext* makeScaler(const Key& key) {
    SwsContext* scaler = sws_alloc_context();
    if (!scaler) return nullptr;
    const bool set = av_opt_set_int(scaler, "srcw", key.sourceWidth, 0) >= 0 &&
                     av_opt_set_int(scaler, "srch", key.rows, 0) >= 0 &&
                     av_opt_set_int(scaler, "src_format", key.format, 0) >= 0 &&
                     av_opt_set_int(scaler, "dstw", key.width, 0) >= 0 &&
                     av_opt_set_int(scaler, "dsth", key.rows, 0) >= 0 &&
                     av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_RGB32, 0) >= 0 &&
                     av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0) >= 0 &&
                     av_opt_set_int(scaler, "threads", 0, 0) >= 0;
    if (!set || sws_init_context(scaler, nullptr, nullptr) < 0) {
      sws_freeContext(scaler);
      return nullptr;
    }
    // Honour the frame's colour matrix and range; the default would read HD video as SD.
    const int* coefficients = sws_getCoefficients(swsColorspace(key.colorspace));
    const int fullRange = key.range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler, coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    return scaler;
  }

  // Room beyond a row's pixels and rows beyond the last that the conversion
  // may write.
  static constexpr qsizetype kScalerOverrun = 64;
  static constexpr int kScalerExtraRows = 2;

  // The conversion buffer, kept for the next frame of the same size.
  uint8_t* scratch(size_t bytes) {
    if (bytes > scratchSize_) {
      scratch_.reset(static_cast<uint8_t*>(av_malloc(bytes)));
      scratchSize_ = scratch_ ? bytes : 0;
    }
    return scratch_.get();
  }

  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  Key key_;
  std::unique_ptr<uint8_t, BufferFreer> scratch_;
  size_t scratchSize_ = 0;
};

// The pixels of `region` (normalised, top-left origin) of a picture of
// `size`, rounded outwards; the whole picture when the region misses it.
QRect coveringPixels(const QRectF& region, QSize size) {
  const QRectF r = region.normalized();
  const int left = int(std::floor(std::clamp(r.left(), 0.0, 1.0) * size.width()));
  const int top = int(std::floor(std::clamp(r.top(), 0.0, 1.0) * size.height()));
  const int right = int(std::ceil(std::clamp(r.right(), 0.0, 1.0) * size.width()));
  const int bottom = int(std::ceil(std::clamp(r.bottom(), 0.0, 1.0) * size.height()));
  const QRect pixels(QPoint(left, top), QPoint(right - 1, bottom - 1));
  return pixels.isEmpty() ? QRect(QPoint(0, 0), size) : pixels;
}

// Rows converted beyond a region on either side, and the alignment of the
// first converted row: enough for the chroma filters and dither patterns of
// the conversion to see the same neighbours as in the whole picture.
constexpr int kRegionRowMargin = 16;
constexpr int kRegionRowAlignment = 16;

// Whether converting only some rows of the frame gives the same pixels as
// converting it whole: planar or packed pixels of 8 bits or fewer (deeper
// ones are dithered down over the whole height) of an even-height picture
// (an odd height takes another conversion path) shown as stored.
bool rowsConvertApart(const AVFrame* frame, double pixelAspect, const AffineTransform& transform) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  if (!descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)))
    return false;
  for (int c = 0; c < descriptor->nb_components; ++c)
    if (descriptor->comp[c].depth > 8) return false;
  const bool squarePixels = !(pixelAspect > 0 && std::isfinite(pixelAspect) && pixelAspect != 1);
  return squarePixels && transform.isIdentity() && frame->height % 2 == 0 && frame->height > 0;
}

QImage applyTransform(QImage image, const AffineTransform& t) {
  if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) return image;
  const bool quarterTurns = (t.b == 0 && t.c == 0 && std::abs(t.a) == 1 && std::abs(t.d) == 1) ||
                            (t.a == 0 && t.d == 0 && std::abs(t.b) == 1 && std::abs(t.c) == 1);
  // Translation only places the picture; the displayed picture is the bounding box of the turned one.
  return image.transformed(QTransform(t.a, t.b, t.c, t.d, 0, 0),
                           quarterTurns ? Qt::FastTransformation : Qt::SmoothTransformation);
}

}  // namespace

// Without an index to tell where key frames are, decoding forward is taken
// for a time at most this far ahead of the decoded position.
constexpr double kForwardReachWithoutIndex = 30.0;

struct VideoFrameGenerator::State {
  MediaAsset::Impl& asset;
  VideoTrack track;
  AVStream* stream = nullptr;
  std::string name;
  int64_t origin = 0;
  detail::CodecContextPtr decoder;
  detail::PacketPtr packet = detail::makePacket();
  PixelConverter converter;

  struct Decoded {
    int64_t position;  // stream time base, from the timeline start
    detail::FramePtr frame;
  };
  // Frames decoded but not yet passed by the requests, in time order.
  std::deque<Decoded> kept;
  bool positioned = false;      // the decoder continues where the last request stopped
  bool flushed = false;         // the end of input was sent to the decoder
  bool drained = false;         // the decoder has given its last frame
  bool afterSeek = false;       // the next frame is the first after a seek
  int64_t seekLow = 0;          // the window start that seek aimed at (caller base)
  AVRational seekBase{1, 1};
  std::optional<int64_t> passed;  // frames at or before this position are gone
  std::optional<int64_t> decodedUpTo;
  bool readAnything = false;    // packets were read since the asset was opened
  int seeks = 0;
  // Pictures before the current request's window are of no use to it or to a
  // later request in time order. An H.264 picture that no other one refers
  // to (nal_ref_idc 0) is then not decoded at all: the pictures that are
  // decoded come out the same.
  bool skipsUnreferenced = false;
  std::optional<int64_t> uselessBefore;  // window start, caller base `uselessBase`
  AVRational uselessBase{1, 1};

  State(MediaAsset::Impl& asset, const VideoTrack& track) : asset(asset), track(track) {
    AVFormatContext* context = asset.context();
    stream = context->streams[track.streamIndex];
    name = asset.name();
    origin = detail::timelineStart(context, stream->time_base);
  }

  void prepare() {
    if (decoder) return;
    AVFormatContext* context = asset.context();
    for (unsigned i = 0; i < context->nb_streams; ++i)
      context->streams[i]->discard = int(i) == track.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    decoder = detail::openDecoder(stream, 0, name);
    skipsUnreferenced = stream->codecpar->codec_id == AV_CODEC_ID_H264;
  }

  void forget() {
    kept.clear();
    avcodec_flush_buffers(decoder.get());
    flushed = drained = false;
    passed.reset();
    decodedUpTo.reset();
  }

  // Seeks to the key frame at or before the window's start; a window at the
  // very start reads from the first byte.
  void seekTo(int64_t low, AVRational base) {
    forget();
    ++seeks;
    const int64_t target =
        origin + av_rescale_q_rnd(std::max<int64_t>(low, 0), base, stream->time_base,
                                  AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
    afterSeek = target > origin && av_seek_frame(asset.context(), track.streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0;
    // A freshly opened asset already reads from its start.
    if (!afterSeek && readAnything) rewind();
    seekLow = low;
    seekBase = base;
    positioned = true;
  }

  // Some containers (MPEG-TS) seek by estimate and land late, even when
  // asked for their first time; decode from the first byte instead.
  void rewind() {
    AVFormatContext* context = asset.context();
    if (av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0)
      avformat_seek_file(context, track.streamIndex, INT64_MIN, origin, origin, 0);
    afterSeek = false;
  }

  // Whether reading on from the decoded position reaches the window no later
  // than a seek would: the key frame before the window lies behind it.
  bool forwardReaches(int64_t low, AVRational base) const {
    if (!positioned || (passed && av_compare_ts(*passed, stream->time_base, low, base) >= 0)) return false;
    if (!decodedUpTo) return true;
    const int64_t target = origin + av_rescale_q(std::max<int64_t>(low, 0), base, stream->time_base);
    const int index = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (index >= 0) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
      if (entry) return entry->timestamp - origin <= *decodedUpTo;
    }
    const double ahead = detail::ticksToSeconds(target - origin - *decodedUpTo, stream->time_base);
    return ahead <= kForwardReachWithoutIndex;
  }

  // The next decoded frame, or nothing at the end of the track.
  std::optional<Decoded> nextFrame() {
    auto frame = detail::makeFrame();
    for (;;) {
      if (drained) return std::nullopt;
      const int result = avcodec_receive_frame(decoder.get(), frame.get());
      if (result == 0) {
        const int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
          av_frame_unref(frame.get());
          continue;
        }
        return Decoded{pts - origin, std::move(frame)};
      }
      if (result == AVERROR_EOF) {
        drained = true;
        return std::nullopt;
      }
      if (result != AVERROR(EAGAIN))
        throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": " + detail::errorText(result), result);
      if (flushed) {
        drained = true;  // a decoder that wants more after its flush has nothing more to give
        return std::nullopt;
      }
      readPacket();
    }
  }

  void readPacket() {
    AVFormatContext* context = asset.context();
    for (;;) {
      readAnything = true;
      const int result = av_read_frame(context, packet.get());
      if (result == AVERROR_EOF) {
        avcodec_send_packet(decoder.get(), nullptr);
        flushed = true;
        return;
      }
      if (result < 0) {
        if (asset.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, name + ": interrupted");
        throw MediaFailure(MediaFailure::Kind::readFailed, name + ": " + detail::errorText(result), result);
      }
      const bool ours = packet->stream_index == track.streamIndex;
      if (ours && skipsUnreferenced) {
        const bool useless = uselessBefore && packet->pts != AV_NOPTS_VALUE &&
                             av_compare_ts(packet->pts - origin, stream->time_base, *uselessBefore, uselessBase) < 0;
        decoder->skip_frame = useless ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        // Gone, decoded or not: a request going back to it seeks.
        if (useless) passed = std::max(passed.value_or(packet->pts - origin), packet->pts - origin);
      }
      // A packet the decoder refuses only costs that picture; a preview is best effort.
      if (ours) avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      if (ours) return;
    }
  }
};

VideoFrameGenerator::VideoFrameGenerator(MediaAsset& asset, const VideoTrack& track) {
  MediaAsset::Impl& impl = asset.impl();
  if (track.streamIndex < 0 || unsigned(track.streamIndex) >= impl.context()->nb_streams)
    throw std::invalid_argument("VideoFrameGenerator: no such track");
  state_ = std::make_unique<State>(impl, track);
}

VideoFrameGenerator::~VideoFrameGenerator() = default;

int VideoFrameGenerator::seekCount() const { return state_->seeks; }

std::optional<GeneratedFrame> VideoFrameGenerator::copyImage(MediaAsset& asset, const VideoTrack& track, MediaTime at,
                                                             MediaTime toleranceBefore, MediaTime toleranceAfter) {
  if (track.streamIndex < 0 || unsigned(track.streamIndex) >= asset.impl().context()->nb_streams) return std::nullopt;
  VideoFrameGenerator generator(asset, track);
  return generator.copyImage(at, toleranceBefore, toleranceAfter);
}

std::optional<GeneratedFrame> VideoFrameGenerator::copyImage(MediaTime at, MediaTime toleranceBefore,
                                                             MediaTime toleranceAfter,
                                                             const std::optional<QRectF>& region) {
  State& s = *state_;
  s.prepare();
  const AVRational streamBase = s.stream->time_base;
  // The window, in the caller's time scale.
  const AVRational callerBase{1, at.timeScale};
  const int64_t lo = at.value - toleranceBefore.value;
  const int64_t hi = at.value + toleranceAfter.value;
  const double requested = double(at.value) / at.timeScale;
  if (!s.forwardReaches(lo, callerBase)) s.seekTo(lo, callerBase);
  s.uselessBefore = lo;
  s.uselessBase = callerBase;

  const State::Decoded* best = nullptr;
  double bestDistance = 0;
  bool done = false;
  // Looks at one frame; sets `done` once later frames cannot be nearer.
  auto consider = [&](const State::Decoded& d) {
    if (av_compare_ts(d.position, streamBase, hi, callerBase) > 0) {
      done = true;
    } else if (av_compare_ts(d.position, streamBase, lo, callerBase) >= 0) {
      const double distance = std::abs(detail::ticksToSeconds(d.position, streamBase) - requested);
      if (!best || distance < bestDistance) {
        best = &d;
        bestDistance = distance;
      }
      if (av_compare_ts(d.position, streamBase, at.value, callerBase) >= 0) done = true;
    }
  };
  for (const State::Decoded& d : s.kept) {
    consider(d);
    if (done) break;
  }
  while (!done) {
    std::optional<State::Decoded> next = s.nextFrame();
    if (!next) {
      if (s.afterSeek) {  // the seek found nothing to decode at all
        s.forget();
        s.rewind();
        ++s.seeks;
        continue;
      }
      break;
    }
    if (s.afterSeek) {
      s.afterSeek = false;
      if (av_compare_ts(next->position, streamBase, s.seekLow, s.seekBase) > 0) {
        s.forget();  // landed after the window's start
        s.rewind();
        ++s.seeks;
        continue;
      }
    }
    s.decodedUpTo = std::max(s.decodedUpTo.value_or(next->position), next->position);
    if (av_compare_ts(next->position, streamBase, lo, callerBase) < 0) {
      // Before the window: of no use to this request or a later one.
      s.passed = std::max(s.passed.value_or(next->position), next->position);
      continue;
    }
    s.kept.push_back(std::move(*next));
    consider(s.kept.back());
  }

  std::optional<GeneratedFrame> result;
  if (best) {
    const double pixelAspect = s.track.naturalHeight > 0 && s.stream->codecpar->width > 0
                                   ? s.track.naturalWidth / s.stream->codecpar->width
                                   : 1.0;
    const AVFrame* frame = best->frame.get();
    result.emplace();
    result->time = detail::ticksToSeconds(best->position, streamBase);
    if (region && rowsConvertApart(frame, pixelAspect, s.track.preferredTransform)) {
      // Only the rows around the region, the whole width.
      const QSize size(frame->width, frame->height);
      const QRect rows = coveringPixels(*region, size);
      const int first = std::max(0, (rows.top() - kRegionRowMargin) / kRegionRowAlignment * kRegionRowAlignment);
      const int end = std::min(frame->height, (rows.bottom() + 1 + kRegionRowMargin + kRegionRowAlignment - 1) /
                                                  kRegionRowAlignment * kRegionRowAlignment);
      result->image = s.converter.convert(frame, pixelAspect, s.name, first, end - first);
      result->displayedSize = size;
      result->area = QRect(0, first, frame->width, end - first);
    } else {
      QImage whole =
          applyTransform(s.converter.convert(frame, pixelAspect, s.name, 0, frame->height), s.track.preferredTransform);
      result->displayedSize = whole.size();
      result->area = region ? coveringPixels(*region, whole.size()) : whole.rect();
      result->image = result->area == whole.rect() ? std::move(whole) : whole.copy(result->area);
    }
  }
  // Frames before this window are of no use to a later request in time
  // order; the rest stay for the next window.
  while (!s.kept.empty() && av_compare_ts(s.kept.front().position, streamBase, lo, callerBase) < 0) {
    s.passed = std::max(s.passed.value_or(s.kept.front().position), s.kept.front().position);
    s.kept.pop_front();
  }
  return result;
}

}  // namespace vorlane::media
