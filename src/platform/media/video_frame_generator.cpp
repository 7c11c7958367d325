#include "platform/media/video_frame_generator.h"

#include "platform/media/media_asset_impl.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <cmath>

namespace vorlane::media {

namespace {

struct ScalerFreer {
  void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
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

QImage toImage(const AVFrame* frame, double pixelAspect, const std::string& name) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  const bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
  int width = frame->width;
  if (pixelAspect > 0 && std::isfinite(pixelAspect) && pixelAspect != 1)
    width = std::max(1, int(std::lround(frame->width * pixelAspect)));
  QImage image(width, frame->height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": frame too large");
  std::unique_ptr<SwsContext, ScalerFreer> scaler(sws_getContext(frame->width, frame->height, format, width,
                                                                  frame->height, AV_PIX_FMT_RGB32, SWS_BICUBIC,
                                                                  nullptr, nullptr, nullptr));
  if (!scaler) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": cannot convert the frame's pixels");
  // Honour the frame's colour matrix and range; the default would read HD video as SD.
  const int* coefficients = sws_getCoefficients(swsColorspace(frame->colorspace));
  const int fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  sws_setColorspaceDetails(scaler.get(), coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                           1 << 16, 1 << 16);
  uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
  int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
  return image;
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

std::optional<GeneratedFrame> VideoFrameGenerator::copyImage(MediaAsset& asset, const VideoTrack& track, MediaTime at,
                                                             MediaTime toleranceBefore, MediaTime toleranceAfter) {
  MediaAsset::Impl& impl = asset.impl();
  AVFormatContext* context = impl.context();
  const std::string name = impl.name();
  if (track.streamIndex < 0 || unsigned(track.streamIndex) >= context->nb_streams) return std::nullopt;
  AVStream* stream = context->streams[track.streamIndex];
  for (unsigned i = 0; i < context->nb_streams; ++i)
    if (int(i) != track.streamIndex) context->streams[i]->discard = AVDISCARD_ALL;

  const AVRational streamBase = stream->time_base;
  const int64_t origin = detail::timelineStart(context, streamBase);
  // The window, in the caller's time scale.
  const AVRational callerBase{1, at.timeScale};
  const int64_t lo = at.value - toleranceBefore.value;
  const int64_t hi = at.value + toleranceAfter.value;
  const double requested = double(at.value) / at.timeScale;

  auto decoder = detail::openDecoder(stream, 0, name);
  // Seek to the key frame at or before the window's start, then decode forwards.
  const int64_t seekTarget = origin + av_rescale_q_rnd(std::max<int64_t>(lo, 0), callerBase, streamBase,
                                                       AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
  bool seeked = seekTarget > origin && av_seek_frame(context, track.streamIndex, seekTarget, AVSEEK_FLAG_BACKWARD) >= 0;

  auto packet = detail::makePacket();
  auto frame = detail::makeFrame();
  auto best = detail::makeFrame();
  bool haveBest = false;
  double bestDistance = 0;
  int64_t bestPosition = 0;
  bool done = false;
  bool firstFrame = true;
  bool overshot = false;  // the seek landed after the window's start (or past the end)

  // Looks at every frame the decoder has ready; sets `done` once later frames cannot be nearer.
  auto takeFrames = [&] {
    while (!done) {
      const int result = avcodec_receive_frame(decoder.get(), frame.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      if (result < 0) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": " + detail::errorText(result));
      const int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) {
        av_frame_unref(frame.get());
        continue;
      }
      const int64_t position = pts - origin;
      if (firstFrame && seeked && av_compare_ts(position, streamBase, lo, callerBase) > 0) {
        overshot = done = true;
      } else if (av_compare_ts(position, streamBase, hi, callerBase) > 0) {
        done = true;
      } else if (av_compare_ts(position, streamBase, lo, callerBase) >= 0) {
        const double distance = std::abs(detail::ticksToSeconds(position, streamBase) - requested);
        if (!haveBest || distance < bestDistance) {
          av_frame_unref(best.get());
          av_frame_move_ref(best.get(), frame.get());
          haveBest = true;
          bestDistance = distance;
          bestPosition = position;
        }
        if (av_compare_ts(position, streamBase, at.value, callerBase) >= 0) done = true;
      }
      firstFrame = false;
      av_frame_unref(frame.get());
    }
  };

  for (;;) {
    while (!done) {
      const int result = av_read_frame(context, packet.get());
      if (result == AVERROR_EOF) break;
      if (result < 0) {
        if (impl.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, name + ": interrupted");
        throw MediaFailure(MediaFailure::Kind::readFailed, name + ": " + detail::errorText(result));
      }
      if (packet->stream_index == track.streamIndex) {
        // A packet the decoder refuses only costs that picture; a preview is best effort.
        avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        takeFrames();
      } else {
        av_packet_unref(packet.get());
      }
    }
    if (!done) {
      avcodec_send_packet(decoder.get(), nullptr);
      takeFrames();
    }
    if (seeked && firstFrame) overshot = true;  // the seek found nothing to decode at all
    if (!overshot) break;
    // Some containers (MPEG-TS) seek by estimate and land late, even when
    // asked for their first time; decode from the first byte instead.
    if (av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0 &&
        avformat_seek_file(context, track.streamIndex, INT64_MIN, origin, origin, 0) < 0)
      break;
    avcodec_flush_buffers(decoder.get());
    seeked = overshot = done = false;
    firstFrame = true;
  }
  if (!haveBest) return std::nullopt;

  const double pixelAspect = track.naturalHeight > 0 && stream->codecpar->width > 0
                                 ? track.naturalWidth / stream->codecpar->width
                                 : 1.0;
  GeneratedFrame result;
  result.image = applyTransform(toImage(best.get(), pixelAspect, name), track.preferredTransform);
  result.time = detail::ticksToSeconds(bestPosition, streamBase);
  return result;
}

}  // namespace vorlane::media
