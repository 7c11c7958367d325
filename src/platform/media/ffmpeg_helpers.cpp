#include "platform/media/ffmpeg_helpers.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/log.h>
}

#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(lcMedia, "vorlane.media")

namespace vorlane::media::detail {

PacketPtr makePacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

FramePtr makeFrame() {
  FramePtr frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

std::string errorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, buffer, sizeof buffer) < 0) std::snprintf(buffer, sizeof buffer, "error %d", code);
  return buffer;
}

namespace {

int interruptRequested(void* opaque) {
  const auto* stop = static_cast<const std::stop_token*>(opaque);
  return stop->stop_requested() ? 1 : 0;
}

void logLine(void* object, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_WARNING) return;
  // FFmpeg may build one line from several calls; emit whole lines only.
  thread_local QByteArray pending;
  thread_local int pendingLevel = AV_LOG_WARNING;
  thread_local int printPrefix = 1;
  char part[1024];
  av_log_format_line2(object, level, format, arguments, part, sizeof part, &printPrefix);
  pending += part;
  pendingLevel = std::min(pendingLevel, level);
  if (!pending.endsWith('\n')) return;
  const QByteArray text = pending.trimmed();
  const int lineLevel = pendingLevel;
  pending.clear();
  pendingLevel = AV_LOG_WARNING;
  if (text.isEmpty()) return;
  // Damage FFmpeg complains about reaches the caller as a failure; the line
  // itself is diagnostics.
  if (lineLevel <= AV_LOG_ERROR)
    qCInfo(lcMedia, "%s", text.constData());
  else
    qCDebug(lcMedia, "%s", text.constData());
}

}  // namespace

void installLogging() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(logLine); });
}

namespace {

// Containers of one self-contained media file. Playlists (HLS, DASH), file
// lists (ffconcat), image sequences and the like are left out: their
// demuxers open further files named inside them, which no protocol
// whitelist stops.
constexpr const char* kSingleFileFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts,mpeg,mp3,aac,loas,wav,w64,flac,ogg,asf,amr,amrnb,amrwb,"
    "caf,aiff,ac3,eac3,dts,truehd,mlp,wv,ape,tta,mpc,mpc8,au,voc,gsm,xwma,dsf,mxf,dv,rm,nut";

[[noreturn]] void failOpen(const OpenedInput& input, const std::string& name, const std::string& reason, int code) {
  if (input.stop->stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, name + ": interrupted");
  throw MediaFailure(MediaFailure::Kind::openFailed, name + ": " + reason, code);
}

// The container format of the file, found from its first bytes the way
// avformat_open_input would, on a reader of its own.
const AVInputFormat* probeFormat(const std::string& url, AVIOInterruptCB* interrupt, const OpenedInput& input,
                                 const std::string& name) {
  AVIOContext* io = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int result = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, interrupt, &options);
  av_dict_free(&options);
  if (result < 0) failOpen(input, name, errorText(result), result);
  const AVInputFormat* format = nullptr;
  result = av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0);
  avio_closep(&io);
  if (result < 0 || !format) {
    const int code = result < 0 ? result : AVERROR_INVALIDDATA;
    failOpen(input, name, errorText(code), code);
  }
  return format;
}

}  // namespace

OpenedInput openInput(const std::filesystem::path& path, std::stop_token stop) {
  installLogging();
  OpenedInput input;
  input.stop = std::make_unique<std::stop_token>(std::move(stop));
  const std::string name = path.string();
  // Only regular files (links followed): a device never ends and a FIFO
  // blocks in open until someone writes to it. A missing file is left to the
  // open, which names the reason.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw MediaFailure(MediaFailure::Kind::openFailed, name + ": not a regular file", notARegularFileText());

  AVFormatContext* context = avformat_alloc_context();
  if (!context) throw std::bad_alloc();
  context->interrupt_callback.callback = interruptRequested;
  context->interrupt_callback.opaque = input.stop.get();
  // The path is a file, whatever it looks like ("http:", "pipe:", "concat:"),
  // and nothing the file contains may make FFmpeg open anything else.
  const std::string url = "file:" + name;
  const AVInputFormat* format = nullptr;
  try {
    format = probeFormat(url, &context->interrupt_callback, input, name);
  } catch (...) {
    avformat_free_context(context);
    throw;
  }
  if (av_match_list(format->name, kSingleFileFormats, ',') <= 0) {
    avformat_free_context(context);
    failOpen(input, name,
             std::string("not a single media file (") + format->name +
                 "); playlists and lists of other files are not opened",
             AVERROR_DEMUXER_NOT_FOUND);
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kSingleFileFormats, 0);
  // On failure avformat_open_input frees the context itself.
  int result = avformat_open_input(&context, url.c_str(), format, &options);
  av_dict_free(&options);
  if (result < 0) failOpen(input, name, errorText(result), result);
  input.context.reset(context);
  for (unsigned i = 0; i < context->nb_streams; ++i) input.statedDurations.push_back(context->streams[i]->duration);
  result = avformat_find_stream_info(context, nullptr);
  if (result < 0) failOpen(input, name, "cannot read stream information: " + errorText(result), result);
  return input;
}

CodecContextPtr openDecoder(const AVStream* stream, int threadCount, const std::string& fileName) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec)
    throw MediaFailure(MediaFailure::Kind::decodeFailed,
                       fileName + ": no decoder for " + avcodec_get_name(stream->codecpar->codec_id),
                       AVERROR_DECODER_NOT_FOUND);
  CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder) throw std::bad_alloc();
  int result = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (result >= 0) {
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = threadCount;
    result = avcodec_open2(decoder.get(), codec, nullptr);
  }
  if (result < 0)
    throw MediaFailure(MediaFailure::Kind::decodeFailed,
                       fileName + ": cannot open the " + codec->name + " decoder: " + errorText(result), result);
  return decoder;
}

int64_t timelineStart(const AVFormatContext* context, AVRational timeBase) {
  if (context->start_time == AV_NOPTS_VALUE) return 0;
  return av_rescale_q(context->start_time, AV_TIME_BASE_Q, timeBase);
}

double ticksToSeconds(int64_t ticks, AVRational timeBase) {
  return static_cast<double>(ticks) * timeBase.num / timeBase.den;
}

}  // namespace vorlane::media::detail
