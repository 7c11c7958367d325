#include "platform/media/video_export_session.h"

#include "platform/media/ffmpeg_helpers.h"
#include "platform/media/media_asset_impl.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace vorlane::media {
namespace {

using Kind = VideoExportFailure::Kind;

[[noreturn]] void fail(Kind kind, const std::string& text) { throw VideoExportFailure(kind, text); }
[[noreturn]] void fail(int code) { fail(Kind::failed, detail::errorText(code)); }

struct OutputCloser {
  void operator()(AVFormatContext* context) const noexcept {
    if (!context) return;
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};

const AVCodec* h264Encoder() {
  if (const AVCodec* codec = avcodec_find_encoder_by_name("libx264")) return codec;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

class Session {
 public:
  Session(MediaAsset& asset, const VideoTrack& track, const VideoExportRequest& request)
      : asset_(asset.impl()), request_(request) {
    input_ = asset_.context();
    videoIndex_ = track.streamIndex;
    const AVStream* stream = input_->streams[videoIndex_];
    transform_ = track.preferredTransform;
    uprightWidth_ = std::max(1, static_cast<int>(std::lround(track.naturalWidth)));
    uprightHeight_ = std::max(1, static_cast<int>(std::lround(track.naturalHeight)));
    try {
      decoder_ = detail::openDecoder(stream, 0, asset_.name());
    } catch (const MediaFailure& failure) {
      fail(Kind::failed, failure.detail());
    }
    totalFrames_ = std::max<int64_t>(1, std::llround(request.duration * request.framesPerSecond));
    openOutput(stream);
  }

  void run() {
    report(0, true);
    detail::PacketPtr packet = detail::makePacket();
    detail::FramePtr decoded = detail::makeFrame();
    for (;;) {
      checkCancel();
      const int read = av_read_frame(input_, packet.get());
      if (read == AVERROR_EOF) break;
      if (read < 0) fail(read);
      if (packet->stream_index == videoIndex_) {
        const int sent = avcodec_send_packet(decoder_.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) fail(sent);
        receiveDecoded(decoded.get());
      } else if (auto it = audioMap_.find(packet->stream_index); it != audioMap_.end()) {
        writeAudio(packet.get(), it->second);
      } else {
        av_packet_unref(packet.get());
      }
    }
    avcodec_send_packet(decoder_.get(), nullptr);
    receiveDecoded(decoded.get());
    if (!pending_) fail(Kind::failed, "源视频没有可解码的画面");
    while (next_ < totalFrames_) emit();
    avcodec_send_frame(encoder_.get(), nullptr);
    drainEncoder();
    const int trailer = av_write_trailer(output_.get());
    if (trailer < 0) fail(trailer);
    closed_ = true;
  }

 private:
  void openOutput(const AVStream* source) {
    AVFormatContext* raw = nullptr;
    const std::string path = request_.output.string();
    if (avformat_alloc_output_context2(&raw, nullptr, request_.muxer.c_str(), path.c_str()) < 0 || !raw)
      fail(Kind::containerRefused, "no muxer " + request_.muxer);
    output_.reset(raw);

    const AVCodec* codec = h264Encoder();
    if (!codec) fail(Kind::noEncoder, "no H.264 encoder");
    AVStream* video = avformat_new_stream(output_.get(), nullptr);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!video || !encoder_) fail(Kind::noOutputStream, "cannot make the video stream");
    AVCodecContext* e = encoder_.get();
    e->width = request_.width;
    e->height = request_.height;
    e->pix_fmt = AV_PIX_FMT_YUV420P;
    e->time_base = AVRational{1, request_.framesPerSecond};
    e->framerate = AVRational{request_.framesPerSecond, 1};
    e->sample_aspect_ratio = AVRational{1, 1};
    const AVCodecParameters* in = source->codecpar;
    e->color_primaries = in->color_primaries;
    e->color_trc = in->color_trc;
    e->colorspace = in->color_space;
    e->color_range = AVCOL_RANGE_MPEG;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (std::string(codec->name) == "libx264") av_dict_set(&options, "crf", "18", 0);
    const int opened = avcodec_open2(e, codec, &options);
    av_dict_free(&options);
    if (opened < 0) fail(Kind::noEncoder, detail::errorText(opened));
    if (avcodec_parameters_from_context(video->codecpar, e) < 0) fail(Kind::noOutputStream, "video parameters");
    video->time_base = e->time_base;
    videoOut_ = video;

    for (const AudioTrack& track : asset_.audio) {
      const AVStream* in = input_->streams[track.streamIndex];
      if (avformat_query_codec(output_->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) continue;
      AVStream* out = avformat_new_stream(output_.get(), nullptr);
      if (!out) continue;
      avcodec_parameters_copy(out->codecpar, in->codecpar);
      out->codecpar->codec_tag = 0;
      out->time_base = in->time_base;
      audioMap_[track.streamIndex] = out;
    }

    if (!(output_->oformat->flags & AVFMT_NOFILE)) {
      const int opened = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE);
      if (opened < 0) fail(opened);
    }
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output_.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0) fail(Kind::containerRefused, detail::errorText(header));
    for (auto& [index, out] : audioMap_) audioOrigin_[index] = detail::timelineStart(input_, input_->streams[index]->time_base);
    videoOrigin_ = detail::timelineStart(input_, input_->streams[videoIndex_]->time_base);
  }

  void checkCancel() const {
    if (request_.isCancelled && request_.isCancelled()) fail(Kind::cancelled, "cancelled");
  }

  void report(double value, bool force = false) {
    if (!request_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastReport_ < std::chrono::milliseconds(150)) return;
    lastReport_ = now;
    request_.progress(value);
  }

  void receiveDecoded(AVFrame* frame) {
    for (;;) {
      const int received = avcodec_receive_frame(decoder_.get(), frame);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) fail(received);
      const int64_t pts = frame->best_effort_timestamp;
      const double t = pts == AV_NOPTS_VALUE
                           ? (pending_ ? pendingTime_ + 1.0 / request_.framesPerSecond : 0)
                           : detail::ticksToSeconds(pts - videoOrigin_, input_->streams[videoIndex_]->time_base);
      // Each output frame shows the latest source frame at or before its time.
      if (pending_)
        while (next_ < totalFrames_ && double(next_) / request_.framesPerSecond < t - 1e-6) emit();
      pending_ = upright(frame);
      pendingTime_ = t;
      av_frame_unref(frame);
    }
  }

  QImage upright(const AVFrame* frame) {
    const bool turned = !transform_.isIdentity();
    const int width = turned ? uprightWidth_ : request_.width;
    const int height = turned ? uprightHeight_ : request_.height;
    SwsContext* scaler = sws_getCachedContext(toRgb_.release(), frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), width, height,
                                              AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    toRgb_.reset(scaler);
    if (!scaler) fail(Kind::failed, "cannot convert the source picture");
    const int* coefficients = sws_getCoefficients(frame->colorspace == AVCOL_SPC_UNSPECIFIED
                                                      ? (frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                      : frame->colorspace);
    sws_setColorspaceDetails(scaler, coefficients, frame->color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) fail(Kind::failed, "out of memory");
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    if (!turned) return image;
    const QTransform matrix(transform_.a, transform_.b, transform_.c, transform_.d, 0, 0);
    QImage rotated = image.transformed(matrix, Qt::SmoothTransformation);
    if (rotated.width() != request_.width || rotated.height() != request_.height)
      rotated = rotated.scaled(request_.width, request_.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return rotated.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

  void emit() {
    checkCancel();
    const double t = double(next_) / request_.framesPerSecond;
    QImage picture = pending_.value();
    if (request_.draw && (!request_.drawsAt || request_.drawsAt(t))) {
      picture.detach();
      request_.draw(picture, t);
    }
    if (!toYuv_) {
      toYuv_.reset(sws_getContext(request_.width, request_.height, AV_PIX_FMT_BGRA, request_.width, request_.height,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
      if (!toYuv_) fail(Kind::failed, "cannot convert the output picture");
      const int* coefficients = sws_getCoefficients(encoder_->colorspace == AVCOL_SPC_UNSPECIFIED
                                                        ? (request_.height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                        : encoder_->colorspace);
      sws_setColorspaceDetails(toYuv_.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    detail::FramePtr frame = detail::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = request_.width;
    frame->height = request_.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) fail(Kind::failed, "out of memory");
    const uint8_t* planes[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(toYuv_.get(), planes, strides, 0, request_.height, frame->data, frame->linesize);
    frame->pts = next_;
    frame->color_primaries = encoder_->color_primaries;
    frame->color_trc = encoder_->color_trc;
    frame->colorspace = encoder_->colorspace;
    frame->color_range = AVCOL_RANGE_MPEG;
    const int sent = avcodec_send_frame(encoder_.get(), frame.get());
    if (sent < 0) fail(sent);
    drainEncoder();
    ++next_;
    report(double(next_) / double(totalFrames_) * 0.999);
  }

  void drainEncoder() {
    detail::PacketPtr packet = detail::makePacket();
    for (;;) {
      const int received = avcodec_receive_packet(encoder_.get(), packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) fail(received);
      av_packet_rescale_ts(packet.get(), encoder_->time_base, videoOut_->time_base);
      packet->stream_index = videoOut_->index;
      const int written = av_interleaved_write_frame(output_.get(), packet.get());
      if (written < 0) fail(written);
    }
  }

  void writeAudio(AVPacket* packet, AVStream* out) {
    const AVStream* in = input_->streams[packet->stream_index];
    const int64_t origin = audioOrigin_[packet->stream_index];
    const int64_t endTicks = av_rescale_q(std::llround(request_.duration * 1e6), AVRational{1, 1000000}, in->time_base);
    if (packet->pts != AV_NOPTS_VALUE && packet->pts - origin >= endTicks) {
      av_packet_unref(packet);
      return;
    }
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
    av_packet_rescale_ts(packet, in->time_base, out->time_base);
    packet->stream_index = out->index;
    packet->pos = -1;
    const int written = av_interleaved_write_frame(output_.get(), packet);
    if (written < 0) fail(written);
  }

  MediaAsset::Impl& asset_;
  const VideoExportRequest& request_;
  AVFormatContext* input_ = nullptr;
  int videoIndex_ = -1;
  AffineTransform transform_;
  int uprightWidth_ = 1, uprightHeight_ = 1;
  detail::CodecContextPtr decoder_;
  detail::CodecContextPtr encoder_;
  std::unique_ptr<AVFormatContext, OutputCloser> output_;
  AVStream* videoOut_ = nullptr;
  std::map<int, AVStream*> audioMap_;
  std::map<int, int64_t> audioOrigin_;
  int64_t videoOrigin_ = 0;
  std::unique_ptr<SwsContext, ScalerFreer> toRgb_, toYuv_;
  std::optional<QImage> pending_;
  double pendingTime_ = 0;
  int64_t next_ = 0, totalFrames_ = 1;
  std::chrono::steady_clock::time_point lastReport_{};
  bool closed_ = false;
};

}  // namespace

void encodeVideoWithOverlay(MediaAsset& asset, const VideoTrack& track, const VideoExportRequest& request) {
  detail::installLogging();
  Session session(asset, track, request);
  session.run();
}

}  // namespace vorlane::media
