#pragma once

// Shared plumbing of the media layer's FFmpeg use; included only by its own
// .cpp files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
}

#include "platform/media/media_failure.h"

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace vorlane::media::detail {

struct FormatContextCloser {
  void operator()(AVFormatContext* context) const noexcept { avformat_close_input(&context); }
};
struct CodecContextFreer {
  void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

PacketPtr makePacket();
FramePtr makeFrame();

// FFmpeg's text for an error code.
std::string errorText(int code);

// An opened container whose blocking reads return AVERROR_EXIT once `stop`
// is requested. The stop token lives beside the context so the interrupt
// callback can reach it for the context's whole life.
struct OpenedInput {
  std::unique_ptr<std::stop_token> stop;
  FormatContextPtr context;
  // Each stream's duration as its own header states it (in the stream's time
  // base; AV_NOPTS_VALUE when it states none), before FFmpeg fills gaps from
  // the container or estimates them. A read that ends well short of it met a
  // file that ends early.
  std::vector<int64_t> statedDurations;
};

// Opens the local file `path` (never a protocol or a remote source, whatever
// the path or the file's contents say) and reads its stream information.
// Every FFmpeg use of the layer opens its input here. Only a regular file
// (links followed) holding one self-contained media container is opened:
// playlists, file lists and image sequences, whose demuxers would open the
// files they name, are refused.
// Throws MediaFailure (openFailed, or interrupted when `stop` was requested).
OpenedInput openInput(const std::filesystem::path& path, std::stop_token stop);

// A decoder for one stream, opened with its parameters. Throws MediaFailure
// (decodeFailed) when the codec is unknown or refuses to open.
CodecContextPtr openDecoder(const AVStream* stream, int threadCount, const std::string& fileName);

// Start of the media timeline in `timeBase` units: the container's start time
// when it has one, else 0. Times handed out by the layer count from there.
int64_t timelineStart(const AVFormatContext* context, AVRational timeBase);

// `ticks` of `timeBase` in seconds (exact for whole-second bases, one rounding for 1/N bases).
double ticksToSeconds(int64_t ticks, AVRational timeBase);

// Routes FFmpeg's own log lines into the application's log (once per process).
void installLogging();

}  // namespace vorlane::media::detail
