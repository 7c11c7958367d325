/*
 * Opens a media file and sorts its streams, in a single pass, into video, audio and timecode
 * tracks. open() gets the container from detail::openInput and stores everything in Impl; the
 * accessors then return references into that. firstSample() and rewind() use the same FFmpeg
 * context as the layer's readers and move its reading position. A caller that takes a timecode
 * sample and then wants to read from the start without seeking therefore has to call rewind() in
 * between.
 */
#include "platform/media/media_asset.h"

#include "platform/media/media_asset_impl.h"
#include "platform/media/media_failure.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>

namespace vorlane::media {

namespace {

// Prefers the average rate and falls back to r_frame_rate. An unset rate such as 0/1 fails the
// test, so the division never sees a zero denominator; 30000/1001 gives about 29.97.
float nominalRate(const AVStream* stream) {
  for (AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
    if (rate.num > 0 && rate.den > 0) return static_cast<float>(av_q2d(rate));
  return 0;
}

AffineTransform displayTransform(const AVStream* stream) {
  size_t size = 0;
  const auto* matrix =
      reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
  // The matrix is nine 32-bit values, 36 bytes; anything shorter would be read past its end. The
  // empty braces yield the identity, from AffineTransform's defaults, not zeros.
  if (!matrix || size < 9 * sizeof(int32_t)) return {};
  // 16.16 fixed point for the linear part and the translation.
  AffineTransform t{matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0,
                    matrix[4] / 65536.0, matrix[6] / 65536.0, matrix[7] / 65536.0};
  if (t.a == 0 && t.b == 0 && t.c == 0 && t.d == 0) return {};  // a degenerate matrix shows nothing; ignore it
  return t;
}

// Reverses the byte order so that the result compares equal to fourCharCode(): 'tmcd' arrives as
// 0x64636D74 and leaves as 0x746D6364.
uint32_t subtypeOf(uint32_t codecTag) {
  // FFmpeg stores a tag with its first character in the low byte.
  return fourCharCode(char(codecTag & 0xff), char((codecTag >> 8) & 0xff), char((codecTag >> 16) & 0xff),
                      char(codecTag >> 24));
}

double containerDuration(const AVFormatContext* context) {
  if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
    return static_cast<double>(context->duration) / AV_TIME_BASE;
  // Without a container duration the longest stream stands in; streams with no positive duration
  // are skipped, and 0 remains when none has one.
  double longest = 0;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
      longest = std::max(longest, detail::ticksToSeconds(stream->duration, stream->time_base));
  }
  return longest;
}

}  // namespace

MediaAsset MediaAsset::open(const std::filesystem::path& path, std::stop_token stop) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->input = detail::openInput(path, std::move(stop));
  AVFormatContext* context = impl->context();
  impl->duration = containerDuration(context);

  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    const AVCodecParameters* parameters = stream->codecpar;
    const uint32_t subtype = subtypeOf(parameters->codec_tag);
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      VideoTrack track;
      track.streamIndex = int(i);
      track.nominalFrameRate = nominalRate(stream);
      const AVRational aspect = av_guess_sample_aspect_ratio(context, stream, nullptr);
      track.naturalWidth = parameters->width;
      // Pixel aspect widens or narrows the width only: 1440 stored pixels at 4:3 become 1920. An
      // unknown aspect has numerator 0 and leaves the stored width.
      if (aspect.num > 0 && aspect.den > 0) track.naturalWidth = parameters->width * av_q2d(aspect);
      track.naturalHeight = parameters->height;
      track.preferredTransform = displayTransform(stream);
      impl->video.push_back(track);
    } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
      AudioTrack track;
      track.streamIndex = int(i);
      track.channelsPerFrame = std::max(0, parameters->ch_layout.nb_channels);
      track.sampleRate = std::max(0, parameters->sample_rate);
      impl->audio.push_back(track);
    } else if (subtype == fourCharCode('t', 'm', 'c', 'd') || subtype == fourCharCode('t', 'c', '6', '4')) {
      // Timecode is recognised by its tag, not by codec type, so this test comes after video and
      // audio have been ruled out.
      TimecodeTrack track;
      track.streamIndex = int(i);
      track.mediaSubtype = subtype;
      // The timecode sample description: reserved, flags, time scale, frame duration, frame count.
      if (parameters->extradata && parameters->extradata_size >= 16) {
        // Both fields are big-endian, at bytes 8 to 11 and 12 to 15, hence the 16-byte minimum; 00
        // 00 75 30 reads as 30000. With less data both stay 0, meaning unknown.
        track.timeScale = AV_RB32(parameters->extradata + 8);
        track.frameDuration = AV_RB32(parameters->extradata + 12);
      }
      impl->timecode.push_back(track);
    }
  }
  return MediaAsset(std::move(impl));
}

MediaAsset::MediaAsset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it. A move passes on only the
// pointer, so references from the accessors stay valid, but the moved-from asset holds no Impl and
// its accessors must not be called.
MediaAsset::MediaAsset(MediaAsset&&) noexcept = default;
MediaAsset& MediaAsset::operator=(MediaAsset&&) noexcept = default;
MediaAsset::~MediaAsset() = default;

const std::filesystem::path& MediaAsset::path() const { return impl_->path; }
double MediaAsset::duration() const { return impl_->duration; }
const std::vector<VideoTrack>& MediaAsset::videoTracks() const { return impl_->video; }
const std::vector<AudioTrack>& MediaAsset::audioTracks() const { return impl_->audio; }
const std::vector<TimecodeTrack>& MediaAsset::timecodeTracks() const { return impl_->timecode; }
MediaAsset::Impl& MediaAsset::impl() { return *impl_; }

std::optional<std::vector<uint8_t>> MediaAsset::firstSample(const TimecodeTrack& track) {
  AVFormatContext* context = impl_->context();
  // The sign is tested before the cast to unsigned; a default-constructed track, with index -1,
  // ends here.
  if (track.streamIndex < 0 || unsigned(track.streamIndex) >= context->nb_streams) return std::nullopt;
  std::vector<AVDiscard> saved;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    saved.push_back(context->streams[i]->discard);
    // Lets the demuxer skip the other streams. It may still deliver some of their packets, so the
    // loop below checks the index too.
    if (int(i) != track.streamIndex) context->streams[i]->discard = AVDISCARD_ALL;
  }
  std::optional<std::vector<uint8_t>> sample;
  auto packet = detail::makePacket();
  while (av_read_frame(context, packet.get()) >= 0) {
    const bool ours = packet->stream_index == track.streamIndex;
    // The bytes are copied, and the index compared, before the unref, which releases the buffer
    // and resets the packet's fields.
    if (ours) sample.emplace(packet->data, packet->data + packet->size);
    av_packet_unref(packet.get());
    if (ours) break;
  }
  // The flags belong to the shared context; left at AVDISCARD_ALL, they would starve later readers
  // of the other streams.
  for (unsigned i = 0; i < context->nb_streams; ++i) context->streams[i]->discard = saved[i];
  return sample;
}

void MediaAsset::rewind() {
  AVFormatContext* context = impl_->context();
  const int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
  // Tries byte offset 0 first; some demuxers refuse byte seeks, so a timestamp seek follows, and
  // only the failure of both throws. Stream -1 means times in AV_TIME_BASE units, as start_time
  // is, and the upper limit `start` rules out landing after the beginning.
  if (av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0 &&
      avformat_seek_file(context, -1, INT64_MIN, start, start, 0) < 0)
    throw MediaFailure(MediaFailure::Kind::readFailed, impl_->name() + ": cannot return to the start", AVERROR_INVALIDDATA);
}

}  // namespace vorlane::media
