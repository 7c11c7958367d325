/*
 * Reads the source packet by packet, decodes its picture stream, and re-times it to a constant
 * rate by holding the newest decoded picture until a later one takes over. Output pictures have
 * the caller's drawing laid over them, then go through the encoder to the muxer, while audio
 * packets are either copied or decoded and re-encoded on the way. Streams and custom I/O must be
 * in place before the header is written, and decoder, encoders, trailer and write buffer are
 * flushed in that order at the end. Errors travel as VideoExportFailure exceptions, and a file
 * write error remembered by the I/O object overrides the muxer's less exact report.
 */
#include "platform/media/video_export_session.h"

#include "platform/media/ffmpeg_helpers.h"
#include "platform/media/media_asset_impl.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <vector>

namespace vorlane::media {
namespace {

using Kind = VideoExportFailure::Kind;

[[noreturn]] void fail(Kind kind, const std::string& text) { throw VideoExportFailure(kind, text); }
// Reading or decoding the source failed.
[[noreturn]] void failSource(int code) {
  // The final true marks the source as the cause; the failOutput helpers pass false, which is how
  // a caller tells an unreadable input from a failed encode.
  throw VideoExportFailure(Kind::failed, detail::errorText(code), mediaErrorText(code), true);
}
[[noreturn]] void failSource(const MediaFailure& failure) {
  throw VideoExportFailure(Kind::failed, failure.detail(), failure.text(), true);
}
// Making the new video failed.
[[noreturn]] void failOutput(int code) {
  throw VideoExportFailure(Kind::failed, detail::errorText(code), encodingErrorText(code), false);
}
[[noreturn]] void failOutput(const std::string& detail, MediaErrorText text) {
  throw VideoExportFailure(Kind::failed, detail, std::move(text), false);
}
[[noreturn]] void outOfMemory() { failOutput("out of memory", mediaErrorText(AVERROR(ENOMEM))); }

// The output context's I/O is the session's own (OutputIO), freed there.
struct OutputCloser {
  // Frees just the context and its streams; pb is left alone because ~OutputIO frees it, and
  // closing it here as well would free it twice.
  void operator()(AVFormatContext* context) const noexcept { avformat_free_context(context); }
};

constexpr int kIOBufferSize = 1 << 18;

// Where a context of ours stands in the output file, for the seek callbacks.
int64_t seekTo(int64_t& position, int64_t end, int64_t offset, int whence) {
  // AVSEEK_FORCE is a hint that may be or'ed into whence, so it is masked off before the
  // comparison. AVSEEK_SIZE asks for the length and must leave the position where it is.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return end;
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position += offset; break;
    case SEEK_END: position = end + offset; break;
    default: return AVERROR(EINVAL);
  }
  return position;
}

// The muxer's output through the caller's file: writes and seeks go to the
// file at offsets. The second pass of fast start reads back what was
// written; it is given read contexts over the same file instead of opening
// the file's name again.
class OutputIO {
 public:
  explicit OutputIO(const VideoOutputFile& file) : file_(file) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    // Opened for writing with no read callback; `this` becomes the opaque pointer that write and
    // seek cast back, so the object must stay at one address, hence the deleted copy operations.
    if (buffer) context_ = avio_alloc_context(buffer, kIOBufferSize, 1, this, nullptr, &OutputIO::write, &OutputIO::seek);
    if (!context_) {
      // The destructor does not run when a constructor throws, so the buffer is released here.
      // av_free accepts null, which covers a failed buffer allocation too.
      av_free(buffer);
      outOfMemory();
    }
  }
  ~OutputIO() {
    if (!context_) return;
    // FFmpeg may have replaced the buffer since it was handed over, so the one to free is taken
    // from the context rather than remembered from the constructor.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  OutputIO(const OutputIO&) = delete;
  OutputIO& operator=(const OutputIO&) = delete;

  // Makes the context the muxer's output and its way to reread it.
  void attach(AVFormatContext* output) {
    output->pb = context_;
    // Tells libavformat that pb belongs to the caller, so it will not close or free it.
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    // openForReading receives the format context and finds this object through opaque; without it
    // the reader would have no file to read.
    output->opaque = this;
    output->io_open = &OutputIO::openForReading;
    output->io_close2 = &OutputIO::closeReading;
  }

  // The errno of the first failed write, else 0.
  int error() const noexcept { return error_; }

  // Puts what the buffer still holds into the file: 0, or the errno.
  int finish() {
    // Flushing may itself call write and set error_, so both error checks have to come after it.
    // The stored errno is preferred; the context's own error is the fallback.
    avio_flush(context_);
    if (error_ != 0) return error_;
    return context_->error < 0 ? AVUNERROR(context_->error) : 0;
  }

 private:
  // Each read context keeps its own position, so rereading does not disturb the place where the
  // muxer is writing. The file and end_ are reached through io.
  struct Reader {
    OutputIO* io;
    int64_t position = 0;
  };

  static int write(void* opaque, uint8_t* data, int size) {
    auto* self = static_cast<OutputIO*>(opaque);
    if (const int error = self->file_.writeAt(data, static_cast<size_t>(size), self->position_)) {
      // Keeps the first errno, since later failures may just follow from it. The position does not
      // move on failure.
      if (self->error_ == 0) self->error_ = error;
      return AVERROR(error);
    }
    self->position_ += size;
    // end_ is a high-water mark. After 1000 bytes, seeking back to 40 and writing 8 leaves
    // position_ at 48 and end_ at 1000, so the reported size does not shrink when the muxer
    // patches earlier bytes.
    self->end_ = std::max(self->end_, self->position_);
    return size;
  }
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<OutputIO*>(opaque);
    return seekTo(self->position_, self->end_, offset, whence);
  }

  static int read(void* opaque, uint8_t* data, int size) {
    auto* reader = static_cast<Reader*>(opaque);
    const int64_t n = reader->io->file_.readAt(data, static_cast<size_t>(size), reader->position);
    if (n < 0) return AVERROR(static_cast<int>(-n));
    // A count of zero has to become AVERROR_EOF, because FFmpeg's read callbacks signal the end
    // with that code and not with 0.
    if (n == 0) return AVERROR_EOF;
    reader->position += n;
    return static_cast<int>(n);
  }
  static int64_t seekReading(void* opaque, int64_t offset, int whence) {
    auto* reader = static_cast<Reader*>(opaque);
    // Uses the writer's current end_, so a reader opened before further writes still sees the size
    // grow.
    return seekTo(reader->position, reader->io->end_, offset, whence);
  }

  static int openForReading(AVFormatContext* output, AVIOContext** pb, const char*, int flags, AVDictionary**) {
    // Requests that include writing are turned down, as there is just the one output file. A muxer
    // that wants to open further files gets ENOSYS, which isRefusal counts as a container refusal
    // if it surfaces while the header is written.
    if ((flags & AVIO_FLAG_READ_WRITE) != AVIO_FLAG_READ) return AVERROR(ENOSYS);
    auto* reader = new (std::nothrow) Reader{static_cast<OutputIO*>(output->opaque)};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    AVIOContext* context =
        reader && buffer ? avio_alloc_context(buffer, kIOBufferSize, 0, reader, &OutputIO::read, nullptr,
                                              &OutputIO::seekReading)
                         : nullptr;
    if (!context) {
      // Either allocation may have succeeded alone; both frees accept null, so one path covers
      // each combination.
      av_free(buffer);
      delete reader;
      return AVERROR(ENOMEM);
    }
    *pb = context;
    return 0;
  }
  static int closeReading(AVFormatContext*, AVIOContext* pb) {
    if (!pb) return 0;
    // The Reader made in openForReading has no other owner, and it must be deleted while pb still
    // exists to point to it.
    delete static_cast<Reader*>(pb->opaque);
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return 0;
  }

  const VideoOutputFile& file_;
  AVIOContext* context_ = nullptr;
  int64_t position_ = 0, end_ = 0;
  int error_ = 0;
};

// The muxer refuses these streams (not the disk): the container cannot
// take them.
bool isRefusal(int code) {
  return code == AVERROR(EINVAL) || code == AVERROR_INVALIDDATA || code == AVERROR_PATCHWELCOME ||
         code == AVERROR(ENOSYS) || code == AVERROR_MUXER_NOT_FOUND || code == AVERROR_ENCODER_NOT_FOUND;
}

// A header that could not be written: refused by the muxer, or by the file
// system (an errno such as ENOSPC from the first write).
[[noreturn]] void failHeader(int code) {
  // Has to come before the errno test: EINVAL and ENOSYS are errnos as well, and would otherwise
  // be reported as a disk failure.
  if (isRefusal(code)) fail(Kind::containerRefused, detail::errorText(code));
  // FFmpeg's own codes are tags far above any errno.
  const int error = AVUNERROR(code);
  // AVUNERROR turns the negative code back into a positive errno: -28 becomes 28 and counts as a
  // write failure, while a tag-based FFmpeg code lands far above 4096 and falls through to
  // failOutput.
  if (error > 0 && error < 4096) throw VideoExportFailure(Kind::writeFailed, detail::errorText(code), error);
  failOutput(code);
}

struct ResamplerFreer {
  // swr_free wants the address of the pointer and nulls it; the by-value parameter serves for
  // that, and the unique_ptr drops its own copy.
  void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* fifo) const noexcept { av_audio_fifo_free(fifo); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};


// An audio stream the container cannot take as it is, re-encoded as AAC.
struct AudioTranscode {
  // Owned by the output context, not by this struct.
  AVStream* out = nullptr;
  detail::CodecContextPtr decoder, encoder;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler;
  // Bridges the two frame sizes: decoders deliver varying sample counts, while the AAC encoder
  // wants full frames except for the last one.
  std::unique_ptr<AVAudioFifo, FifoFreer> fifo;
  // Counted in samples, which are also the encoder's ticks because its time base is 1/sample_rate.
  int64_t nextPts = 0;
};

// The luma weights of red, green and blue in the frame's colour space
// (unspecified: BT.709 from 720 rows up, else BT.601, as the converters pick).
struct LumaWeights {
  double r, g, b;
};
LumaWeights lumaWeights(AVColorSpace space, int height) {
  // Green is what red and blue leave of 1, so white keeps full luma. For BT.709 that is 1 - 0.2126
  // - 0.0722 = 0.7152.
  const auto of = [](double r, double b) { return LumaWeights{r, 1 - r - b, b}; };
  switch (space) {
    case AVCOL_SPC_BT709: return of(0.2126, 0.0722);
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return of(0.2627, 0.0593);
    case AVCOL_SPC_SMPTE240M: return of(0.212, 0.087);
    case AVCOL_SPC_FCC: return of(0.30, 0.11);
    case AVCOL_SPC_UNSPECIFIED: return height >= 720 ? of(0.2126, 0.0722) : of(0.299, 0.114);
    default: return of(0.299, 0.114);
  }
}

// Rounds before clamping, so 125.93 becomes 126 and a slightly negative sum becomes 0 instead of
// wrapping round to 255.
uint8_t clampedByte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

class Session {
 public:
  // Does the setup that can fail up front: when it returns, the decoder and encoders are open and
  // the header is written. The asset, request and io are kept by reference and must outlive the
  // session.
  Session(MediaAsset& asset, const VideoTrack& track, const VideoExportRequest& request, OutputIO& io)
      : asset_(asset.impl()), request_(request), io_(io) {
    input_ = asset_.context();
    videoIndex_ = track.streamIndex;
    const AVStream* stream = input_->streams[videoIndex_];
    transform_ = track.preferredTransform;
    uprightWidth_ = std::max(1, static_cast<int>(std::lround(track.naturalWidth)));
    uprightHeight_ = std::max(1, static_cast<int>(std::lround(track.naturalHeight)));
    try {
      decoder_ = detail::openDecoder(stream, 0, asset_.name());
    } catch (const MediaFailure& failure) {
      failSource(failure);
    }
    // Rounded to whole frames and at least one: 2.5 s at 30 fps gives 75, and 0.01 s gives 0.3,
    // which rounds to 0 and is raised to 1.
    totalFrames_ = std::max<int64_t>(1, std::llround(request.duration * request.framesPerSecond));
    openOutput(stream);
  }

  void run() {
    report(0, true);
    detail::PacketPtr packet = detail::makePacket();
    detail::FramePtr decoded = detail::makeFrame();
    for (;;) {
      // Checked per packet as well as in emit, because long runs of audio packets, or packets past
      // the last output frame, produce no picture.
      checkCancel();
      const int read = av_read_frame(input_, packet.get());
      if (read == AVERROR_EOF) break;
      if (read < 0) failSource(read);
      if (packet->stream_index == videoIndex_) {
        const int sent = avcodec_send_packet(decoder_.get(), packet.get());
        av_packet_unref(packet.get());
        // A packet the decoder rejects as invalid data is passed over so that one damaged packet
        // does not end the export; other errors do.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) failSource(sent);
        receiveDecoded(decoded.get());
      } else if (auto it = audioMap_.find(packet->stream_index); it != audioMap_.end()) {
        writeAudio(packet.get(), it->second);
      } else if (auto found = transcodes_.find(packet->stream_index); found != transcodes_.end()) {
        transcodeAudio(packet.get(), found->second);
      } else {
        // Packets of streams without an output must still be released before the packet is reused
        // for the next read.
        av_packet_unref(packet.get());
      }
    }
    // A null packet puts the decoder in draining mode, so that pictures held back for reordering
    // come out before the end is filled up.
    avcodec_send_packet(decoder_.get(), nullptr);
    receiveDecoded(decoded.get());
    // emit dereferences pending_, so this must be settled before the loop below, which repeats the
    // last picture until totalFrames_ is reached.
    if (!pending_) throw VideoExportFailure(Kind::failed, "no picture decoded", noPictureText(), true);
    while (next_ < totalFrames_) emit();
    // A null frame makes the encoder hand over the packets it still holds for lookahead and
    // reordering. These must reach the muxer before the trailer.
    avcodec_send_frame(encoder_.get(), nullptr);
    drainEncoder();
    for (auto& [index, audio] : transcodes_) transcodeAudio(nullptr, audio);
    // Writes out the muxer's remaining queue and index. With fast start this is also where the
    // file is reread through openForReading to move the index to the front.
    const int trailer = av_write_trailer(output_.get());
    if (trailer < 0) failOutput(trailer);
    // The trailer can succeed while bytes remain in the I/O buffer, so a full disk may first show
    // up here.
    if (const int error = io_.finish()) throw VideoExportFailure(Kind::writeFailed, "output not written", error);
  }

 private:
  void openOutput(const AVStream* source) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, request_.muxer.c_str(), nullptr) < 0 || !raw)
      fail(Kind::containerRefused, "no muxer " + request_.muxer);
    output_.reset(raw);

    const AVCodec* codec = avcodec_find_encoder_by_name(request_.encoder.c_str());
    if (!codec) fail(Kind::noEncoder, "no encoder " + request_.encoder);
    AVStream* video = avformat_new_stream(output_.get(), nullptr);
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!video || !encoder_) fail(Kind::noOutputStream, "cannot make the video stream");
    AVCodecContext* e = encoder_.get();
    e->width = request_.width;
    e->height = request_.height;
    e->pix_fmt = AV_PIX_FMT_YUV420P;
    e->thread_count = 0;  // as many as the encoder likes, as the ffmpeg program does
    e->time_base = AVRational{1, request_.framesPerSecond};
    e->framerate = AVRational{request_.framesPerSecond, 1};
    e->sample_aspect_ratio = AVRational{1, 1};
    const AVCodecParameters* in = source->codecpar;
    e->color_primaries = in->color_primaries;
    e->color_trc = in->color_trc;
    e->colorspace = in->color_space;
    // Limited range, which both blendRegion and toEncoderFrame produce and emit repeats on the
    // frames.
    e->color_range = AVCOL_RANGE_MPEG;
    // Containers with this flag keep the codec's parameter sets in the header instead of the
    // stream. It has to be set before avcodec_open2, which produces that data.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (std::string(codec->name) == "libx264") av_dict_set(&options, "crf", "18", 0);
    const int opened = avcodec_open2(e, codec, &options);
    // avcodec_open2 leaves unrecognised options in the dictionary, so it needs freeing whether or
    // not opening worked.
    av_dict_free(&options);
    if (opened < 0) fail(Kind::noEncoder, detail::errorText(opened));
    // Must follow the opening, since the extradata copied here does not exist before that.
    if (avcodec_parameters_from_context(video->codecpar, e) < 0) fail(Kind::noOutputStream, "video parameters");
    video->time_base = e->time_base;
    videoOut_ = video;

    for (const AudioTrack& track : asset_.audio) {
      const AVStream* in = input_->streams[track.streamIndex];
      // The query gives 1 for yes, 0 for no and a negative code when the muxer cannot tell;
      // whatever is not a clear yes is re-encoded.
      if (avformat_query_codec(output_->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
        openTranscode(track.streamIndex);
        continue;
      }
      AVStream* out = avformat_new_stream(output_.get(), nullptr);
      if (!out) continue;
      avcodec_parameters_copy(out->codecpar, in->codecpar);
      // The source's tag belongs to its own container and may be wrong for this one; zero lets the
      // muxer choose.
      out->codecpar->codec_tag = 0;
      out->time_base = in->time_base;
      audioMap_[track.streamIndex] = out;
    }

    if (!(output_->oformat->flags & AVFMT_NOFILE)) io_.attach(output_.get());
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    // Fixes the set of streams and may change their time bases, so streams are added above and
    // packets are rescaled from here on.
    const int header = avformat_write_header(output_.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0) failHeader(header);
    // The timeline start in each stream's own ticks, subtracted later so that the output begins at
    // zero.
    for (auto& [index, out] : audioMap_) audioOrigin_[index] = detail::timelineStart(input_, input_->streams[index]->time_base);
    videoOrigin_ = detail::timelineStart(input_, input_->streams[videoIndex_]->time_base);
  }

  void openTranscode(int index) {
    const AVStream* in = input_->streams[index];
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    // Without an AAC encoder the track is left out: it has no entry in transcodes_, so run drops
    // its packets.
    if (!codec) return;
    AudioTranscode audio;
    try {
      audio.decoder = detail::openDecoder(in, 0, asset_.name());
    } catch (const MediaFailure& failure) {
      failSource(failure);
    }
    const AVCodecContext* d = audio.decoder.get();
    audio.encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* e = audio.encoder.get();
    if (!e) outOfMemory();
    // A source that gives a channel count but no layout gets the default layout for that count,
    // with at least one channel.
    if (d->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || d->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&e->ch_layout, std::max(1, d->ch_layout.nb_channels));
    else
      av_channel_layout_copy(&e->ch_layout, &d->ch_layout);
    e->sample_rate = d->sample_rate > 0 ? d->sample_rate : 48000;
    e->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // 64 kbit/s per channel, counted up to eight: stereo gets 128000 and six channels get 384000.
    e->bit_rate = 64000 * std::min(8, e->ch_layout.nb_channels);
    e->time_base = AVRational{1, e->sample_rate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(e, codec, nullptr);
    if (opened < 0) failOutput(opened);
    SwrContext* resampler = nullptr;
    const int made = swr_alloc_set_opts2(&resampler, &e->ch_layout, e->sample_fmt, e->sample_rate,
                                         const_cast<AVChannelLayout*>(&d->ch_layout),
                                         d->sample_fmt, d->sample_rate, 0, nullptr);
    audio.resampler.reset(resampler);
    if (made < 0 || swr_init(resampler) < 0) failOutput("cannot convert the source audio", conversionText(false));
    // The size is just a starting allocation; av_audio_fifo_write enlarges the queue when needed.
    audio.fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, std::max(1, e->frame_size)));
    audio.out = avformat_new_stream(output_.get(), nullptr);
    if (!audio.out || !audio.fifo) outOfMemory();
    avcodec_parameters_from_context(audio.out->codecpar, e);
    audio.out->time_base = e->time_base;
    transcodes_.emplace(index, std::move(audio));
  }

  // Decodes a packet (nullptr: the end) and encodes whole AAC frames of it.
  void transcodeAudio(AVPacket* packet, AudioTranscode& audio) {
    AVCodecContext* e = audio.encoder.get();
    // A frame_size of 0 means the encoder sets no fixed size, so 1024 samples are used as the
    // step.
    const int frameSize = e->frame_size > 0 ? e->frame_size : 1024;
    const int sent = avcodec_send_packet(audio.decoder.get(), packet);
    if (packet) av_packet_unref(packet);
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF) failSource(sent);
    detail::FramePtr decoded = detail::makeFrame();
    // Converts to the encoder's sample format and rate and queues the result. With null input and
    // count 0 it empties what the resampler still holds.
    const auto store = [&](const uint8_t** input, int count) {
      // An upper bound that includes samples already buffered in the resampler, so the conversion
      // cannot run out of room.
      const int room = swr_get_out_samples(audio.resampler.get(), count);
      if (room <= 0) return;
      uint8_t** planes = nullptr;
      if (av_samples_alloc_array_and_samples(&planes, nullptr, e->ch_layout.nb_channels, room, e->sample_fmt, 0) < 0)
        outOfMemory();
      const int converted = swr_convert(audio.resampler.get(), planes, room, input, count);
      if (converted > 0) av_audio_fifo_write(audio.fifo.get(), reinterpret_cast<void**>(planes), converted);
      // The sample planes share one block that starts at planes[0]; the pointer array is a second
      // allocation and is freed after it.
      av_freep(&planes[0]);
      av_freep(&planes);
    };
    for (;;) {
      const int received = avcodec_receive_frame(audio.decoder.get(), decoded.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
      if (received < 0) failSource(received);
      store(const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
      av_frame_unref(decoded.get());
    }
    // Comes after the decoder has been emptied and before the queue is, so the resampler's tail
    // still gets into the last frame.
    if (!packet) store(nullptr, 0);
    // The video's length in samples: 2.5 s at 48000 Hz gives 120000.
    const int64_t limit = std::llround(request_.duration * e->sample_rate);
    // During the stream, full frames are taken and the rest waits: 1152 decoded samples give one
    // frame of 1024 and leave 128. At the end the remainder goes out as a short frame.
    while (av_audio_fifo_size(audio.fifo.get()) >= frameSize || (!packet && av_audio_fifo_size(audio.fifo.get()) > 0)) {
      detail::FramePtr frame = detail::makeFrame();
      frame->nb_samples = std::min(frameSize, av_audio_fifo_size(audio.fifo.get()));
      frame->format = e->sample_fmt;
      frame->sample_rate = e->sample_rate;
      av_channel_layout_copy(&frame->ch_layout, &e->ch_layout);
      if (av_frame_get_buffer(frame.get(), 0) < 0) outOfMemory();
      av_audio_fifo_read(audio.fifo.get(), reinterpret_cast<void**>(frame->data), frame->nb_samples);
      // The samples have already been taken from the queue, so skipping the frame still shortens
      // the loop. With a limit of 120000, the frame starting at 119808 is sent whole and the next
      // one, at 120832, is dropped.
      if (audio.nextPts >= limit) continue;  // past the video's end
      frame->pts = audio.nextPts;
      audio.nextPts += frame->nb_samples;
      const int encoded = avcodec_send_frame(e, frame.get());
      if (encoded < 0) failOutput(encoded);
      drainAudio(audio);
    }
    if (!packet) {
      avcodec_send_frame(e, nullptr);
      drainAudio(audio);
    }
  }

  void drainAudio(AudioTranscode& audio) {
    detail::PacketPtr packet = detail::makePacket();
    for (;;) {
      const int received = avcodec_receive_packet(audio.encoder.get(), packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) failOutput(received);
      // The muxer may have picked another time base than the 1/sample_rate asked for.
      av_packet_rescale_ts(packet.get(), audio.encoder->time_base, audio.out->time_base);
      packet->stream_index = audio.out->index;
      // Takes over the packet's data and leaves it blank, so the same packet can be filled again
      // on the next round.
      const int written = av_interleaved_write_frame(output_.get(), packet.get());
      if (written < 0) failOutput(written);
    }
  }

  void checkCancel() const {
    if (request_.isCancelled && request_.isCancelled()) fail(Kind::cancelled, "cancelled");
  }

  void report(double value, bool force = false) {
    if (!request_.progress) return;
    const auto now = std::chrono::steady_clock::now();
    // At most one report per 150 ms unless forced, measured on a clock that does not jump when the
    // system time is changed.
    if (!force && now - lastReport_ < std::chrono::milliseconds(150)) return;
    lastReport_ = now;
    request_.progress(value);
  }

  // Empties the decoder and turns source times into output frames. With 24 fps going to 30, the
  // picture at 0.0417 s first makes the one at 0 fill outputs 0 and 1 (0 and 0.0333 s); the
  // picture at 0.0833 s then releases output 2 (0.0667 s). From 60 fps to 30, every second picture
  // is replaced before it is used. The first picture also fills outputs earlier than its own time.
  void receiveDecoded(AVFrame* frame) {
    for (;;) {
      const int received = avcodec_receive_frame(decoder_.get(), frame);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) failSource(received);
      // A picture without a timestamp is placed one output frame after the previous one, or at 0
      // when it is the first.
      const int64_t pts = frame->best_effort_timestamp;
      const double t = pts == AV_NOPTS_VALUE
                           ? (pending_ ? pendingTime_ + 1.0 / request_.framesPerSecond : 0)
                           : detail::ticksToSeconds(pts - videoOrigin_, input_->streams[videoIndex_]->time_base);
      // Each output frame shows the latest source frame at or before its time.
      if (pending_)
        while (next_ < totalFrames_ && double(next_) / request_.framesPerSecond < t - 1e-6) emit();
      // The clone holds its own reference to the picture data, so `frame` can be reused for the
      // next receive.
      pending_.reset(av_frame_clone(frame));
      if (!pending_) outOfMemory();
      // The cached image was made from the previous picture; keeping it would show that one again.
      pendingImage_.reset();
      pendingTime_ = t;
      av_frame_unref(frame);
    }
  }

  QImage upright(const AVFrame* frame) {
    // An untransformed picture is scaled straight to the render size. Otherwise it is brought to
    // its natural size first and then transformed: 1920 × 1080 with a quarter turn becomes 1080 ×
    // 1920, and is scaled again just when that differs from the request.
    const bool turned = !transform_.isIdentity();
    const int width = turned ? uprightWidth_ : request_.width;
    const int height = turned ? uprightHeight_ : request_.height;
    // Ownership goes in with release(): the call returns the old context if the parameters still
    // match, else frees it and makes a new one, which allows the source's size or format to change
    // midway.
    SwsContext* scaler = sws_getCachedContext(toRgb_.release(), frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), width, height,
                                              AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    toRgb_.reset(scaler);
    if (!scaler) failOutput("cannot convert the source picture", conversionText(true));
    const int* coefficients = sws_getCoefficients(frame->colorspace == AVCOL_SPC_UNSPECIFIED
                                                      ? (frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                      : frame->colorspace);
    // The source range follows the frame's tag and the RGB side is full range. The last three
    // values are neutral brightness, contrast and saturation, the latter two in 16.16 fixed point.
    sws_setColorspaceDetails(scaler, coefficients, frame->color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    // A spare row: swscale's vector code may write past the last row's end.
    QImage padded(width, height + 1, QImage::Format_ARGB32_Premultiplied);
    if (padded.isNull()) outOfMemory();
    uint8_t* planes[4] = {padded.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(padded.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // A deep copy without the spare row, so the padding cannot show up in the scaled or
    // transformed picture.
    const QImage image = padded.copy(0, 0, width, height);
    if (!turned) return image;
    // The translation is left at zero because QImage::transformed moves the result to its own
    // origin anyway.
    const QTransform matrix(transform_.a, transform_.b, transform_.c, transform_.d, 0, 0);
    QImage rotated = image.transformed(matrix, Qt::SmoothTransformation);
    if (rotated.width() != request_.width || rotated.height() != request_.height)
      rotated = rotated.scaled(request_.width, request_.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return rotated.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

  void emit() {
    checkCancel();
    const double t = double(next_) / request_.framesPerSecond;
    // Clipped to the frame, which blendRegion relies on when it turns the rectangle into plane
    // offsets.
    const QRect region = request_.regionAt ? request_.regionAt(t) & QRect(0, 0, request_.width, request_.height) : QRect();
    const AVFrame* source = pending_.get();
    detail::FramePtr frame;
    // Full-range pictures take the other branch even when size and format match, because the
    // output is tagged limited range and the samples have to be rescaled.
    if (transform_.isIdentity() && source->format == AV_PIX_FMT_YUV420P && source->width == request_.width &&
        source->height == request_.height && source->color_range != AVCOL_RANGE_JPEG) {
      // The decoded picture goes to the encoder as it is, only the drawn rectangle converted and blended.
      frame.reset(av_frame_clone(source));
      if (!frame) outOfMemory();
      // Clears the type the decoder recorded; left in place, it could force the encoder to use the
      // source's choice of I, P and B pictures.
      frame->pict_type = AV_PICTURE_TYPE_NONE;
      if (!region.isEmpty() && request_.draw) {
        // The clone shares its buffers with pending_, which may be shown for several outputs and
        // may also serve the decoder as a reference. Drawing without a private copy would leave
        // old subtitles in later pictures.
        if (av_frame_make_writable(frame.get()) < 0) outOfMemory();
        blendRegion(frame.get(), region, t);
      }
    } else {
      if (!pendingImage_) pendingImage_ = upright(source);
      QImage picture = *pendingImage_;
      if (!region.isEmpty() && request_.draw) {
        // Separates the picture from pendingImage_, which has to stay free of drawing for the next
        // output that shows the same source frame.
        picture.detach();
        QImage part = picture.copy(region);
        // Here the caller draws over a copy of the real picture, whereas blendRegion hands it a
        // transparent one; the drawing has to give the right result on both.
        request_.draw(part, region, t);
        QPainter painter(&picture);
        // The part already contains the picture beneath the drawing, so its pixels replace the old
        // ones instead of being blended a second time.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(region.topLeft(), part);
      }
      frame = toEncoderFrame(picture);
    }
    // The frame number is the timestamp, as the encoder's time base is one output frame.
    frame->pts = next_;
    frame->color_primaries = encoder_->color_primaries;
    frame->color_trc = encoder_->color_trc;
    frame->colorspace = encoder_->colorspace;
    frame->color_range = AVCOL_RANGE_MPEG;
    const int sent = avcodec_send_frame(encoder_.get(), frame.get());
    if (sent < 0) failOutput(sent);
    drainEncoder();
    ++next_;
    // Stops at 0.999 because the encoder flush, audio tail and trailer are still to come.
    report(double(next_) / double(totalFrames_) * 0.999);
  }

  // Lets the caller draw the rectangle's subtitle pictures on a clear
  // picture and lays them over the yuv420p frame in its own format: a luma
  // sample changes only under a drawn pixel and a chroma sample only when
  // one of its four pixels is drawn; every other byte stays as decoded.
  void blendRegion(AVFrame* frame, const QRect& region, double t) {
    QImage picture(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) outOfMemory();
    picture.fill(Qt::transparent);
    request_.draw(picture, region, t);
    // Follows the encoder's colour space, which was copied from the source, so drawn and decoded
    // samples use the same matrix.
    const LumaWeights k = lumaWeights(encoder_->colorspace, request_.height);
    // Limited-range Y'CbCr of a premultiplied colour, with alpha 0...1.
    const double ys = 219.0 / 255.0, cs = 224.0 / 255.0;
    // Together with the 0.5 for the channel itself, the factors of each chroma sum to zero, so
    // greys stay neutral. For BT.709, blue has -0.1146 and -0.3854 against 0.5.
    const double cbR = -k.r / (2 * (1 - k.b)), cbG = -k.g / (2 * (1 - k.b));
    const double crG = -k.g / (2 * (1 - k.r)), crB = -k.b / (2 * (1 - k.r));
    for (int y = 0; y < region.height(); ++y) {
      const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      uint8_t* luma = frame->data[0] + static_cast<std::ptrdiff_t>(region.top() + y) * frame->linesize[0] + region.left();
      for (int x = 0; x < region.width(); ++x) {
        const QRgb c = in[x];
        const int a = qAlpha(c);
        if (a == 0) continue;
        const double cover = a / 255.0;
        // The colour is premultiplied, so only the offset of 16 needs scaling by the cover. Opaque
        // white gives 16 + 219 = 235. White at alpha 128 gives 8.03 + 109.93 = 117.96, and over a
        // luma of 16 the next line stores 126.
        const double value = 16 * cover + ys * (k.r * qRed(c) + k.g * qGreen(c) + k.b * qBlue(c));
        luma[x] = clampedByte(luma[x] * (1 - cover) + value);
      }
    }
    // Chroma samples cover 2 × 2 pixels; pixels outside the region count as clear.
    const int firstColumn = region.left() / 2, lastColumn = region.right() / 2;
    const int firstRow = region.top() / 2, lastRow = region.bottom() / 2;
    for (int cy = firstRow; cy <= lastRow; ++cy) {
      uint8_t* cb = frame->data[1] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[1];
      uint8_t* cr = frame->data[2] + static_cast<std::ptrdiff_t>(cy) * frame->linesize[2];
      for (int cx = firstColumn; cx <= lastColumn; ++cx) {
        double cover = 0, blue = 0, red = 0;
        for (int dy = 0; dy < 2; ++dy) {
          const int py = cy * 2 + dy - region.top();
          // The sample's pixels may start before the region or end after it; with top at 3, row 1
          // begins at py = -1. These rows have no scan line to read and add no cover.
          if (py < 0 || py >= region.height()) continue;
          const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(py));
          for (int dx = 0; dx < 2; ++dx) {
            const int px = cx * 2 + dx - region.left();
            if (px < 0 || px >= region.width()) continue;
            const QRgb c = in[px];
            const int a = qAlpha(c);
            if (a == 0) continue;
            const double r = qRed(c), g = qGreen(c), b = qBlue(c);
            cover += a / 255.0;
            blue += 128 * (a / 255.0) + cs * (cbR * r + cbG * g + 0.5 * b);
            red += 128 * (a / 255.0) + cs * (0.5 * r + crG * g + crB * b);
          }
        }
        if (cover == 0) continue;
        // The sums run over four pixels, hence the division by 4. One opaque white pixel gives
        // cover 1 and blue 128, so a stored 100 becomes 75 + 32 = 107.
        cb[cx] = clampedByte(cb[cx] * (1 - cover / 4) + blue / 4);
        cr[cx] = clampedByte(cr[cx] * (1 - cover / 4) + red / 4);
      }
    }
  }

  detail::FramePtr toEncoderFrame(const QImage& picture) {
    // Made once, since output size and colour space stay fixed for the session; toRgb_ by contrast
    // depends on each source frame.
    if (!toYuv_) {
      toYuv_.reset(sws_getContext(request_.width, request_.height, AV_PIX_FMT_BGRA, request_.width, request_.height,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
      if (!toYuv_) failOutput("cannot convert the output picture", encodingErrorText(AVERROR_EXTERNAL));
      const int* coefficients = sws_getCoefficients(encoder_->colorspace == AVCOL_SPC_UNSPECIFIED
                                                        ? (request_.height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                                                        : encoder_->colorspace);
      // Full-range RGB in and limited-range YUV out, matching the range the encoder was opened
      // with.
      sws_setColorspaceDetails(toYuv_.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    detail::FramePtr frame = detail::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = request_.width;
    frame->height = request_.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) outOfMemory();
    const uint8_t* planes[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(toYuv_.get(), planes, strides, 0, request_.height, frame->data, frame->linesize);
    return frame;
  }

  void drainEncoder() {
    detail::PacketPtr packet = detail::makePacket();
    for (;;) {
      const int received = avcodec_receive_packet(encoder_.get(), packet.get());
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      if (received < 0) failOutput(received);
      // Every picture lasts one frame; without it the muxer cannot know how
      // long the last one lasts and the track comes out a frame short.
      if (packet->duration <= 0) packet->duration = 1;
      // Converts from frames to the ticks the muxer settled on. With 1/15360 at 30 fps, a duration
      // of 1 becomes 512. The duration above must be set first, while the unit is still one frame.
      av_packet_rescale_ts(packet.get(), encoder_->time_base, videoOut_->time_base);
      packet->stream_index = videoOut_->index;
      const int written = av_interleaved_write_frame(output_.get(), packet.get());
      if (written < 0) failOutput(written);
    }
  }

  void writeAudio(AVPacket* packet, AVStream* out) {
    const AVStream* in = input_->streams[packet->stream_index];
    const int64_t origin = audioOrigin_[packet->stream_index];
    // Goes through microseconds to the source stream's ticks: 2.5 s in a 1/48000 time base is
    // 120000.
    const int64_t endTicks = av_rescale_q(std::llround(request_.duration * 1e6), AVRational{1, 1000000}, in->time_base);
    // Judged by the packet's start, so one that straddles the end is kept whole; compressed
    // packets are not cut.
    if (packet->pts != AV_NOPTS_VALUE && packet->pts - origin >= endTicks) {
      av_packet_unref(packet);
      return;
    }
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= origin;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
    av_packet_rescale_ts(packet, in->time_base, out->time_base);
    packet->stream_index = out->index;
    // The byte position refers to the source file and means nothing in the output.
    packet->pos = -1;
    // Leaves the packet blank, which is why run does not release it after this call.
    const int written = av_interleaved_write_frame(output_.get(), packet);
    if (written < 0) failOutput(written);
  }

  MediaAsset::Impl& asset_;
  const VideoExportRequest& request_;
  OutputIO& io_;
  AVFormatContext* input_ = nullptr;
  int videoIndex_ = -1;
  AffineTransform transform_;
  int uprightWidth_ = 1, uprightHeight_ = 1;
  detail::CodecContextPtr decoder_;
  detail::CodecContextPtr encoder_;
  std::unique_ptr<AVFormatContext, OutputCloser> output_;
  // Owned by output_, as are the streams in audioMap_ and transcodes_.
  AVStream* videoOut_ = nullptr;
  std::map<int, AVStream*> audioMap_;
  std::map<int, int64_t> audioOrigin_;
  std::map<int, AudioTranscode> transcodes_;
  int64_t videoOrigin_ = 0;
  std::unique_ptr<SwsContext, ScalerFreer> toRgb_, toYuv_;
  detail::FramePtr pending_;               // the latest decoded source frame
  std::optional<QImage> pendingImage_;     // it upright, made when first needed
  double pendingTime_ = 0;
  // next_ is the number of the next output frame and so also the count already sent to the
  // encoder.
  int64_t next_ = 0, totalFrames_ = 1;
  std::chrono::steady_clock::time_point lastReport_{};
};

}  // namespace

void encodeVideoWithOverlay(MediaAsset& asset, const VideoTrack& track, const VideoExportRequest& request) {
  detail::installLogging();
  // Outlives the session's output context, which writes through it.
  OutputIO io(request.output);
  try {
    Session session(asset, track, request, io);
    session.run();
  } catch (const VideoExportFailure& failure) {
    // Whatever the muxer made of it, a write the file refused is the reason.
    if (failure.kind() != Kind::cancelled && failure.kind() != Kind::writeFailed && io.error() != 0)
      throw VideoExportFailure(Kind::writeFailed, failure.what(), io.error());
    throw;
  }
}

}  // namespace vorlane::media
