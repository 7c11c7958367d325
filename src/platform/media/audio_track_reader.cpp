#include "platform/media/audio_track_reader.h"

#include "platform/media/media_asset_impl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vorlane::media {

namespace {

// Decoding starts this far before a requested start, so the decoder has its
// history (overlap, bit reservoir) by the time the kept audio begins.
constexpr double prerollSeconds = 0.5;

struct ResamplerFreer {
  void operator()(SwrContext* context) const noexcept { swr_free(&context); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

std::string atTime(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, " at %.3f s", seconds);
  return text;
}

}  // namespace

struct AudioTrackReader::State {
  MediaAsset::Impl& asset;
  AVStream* stream = nullptr;
  int outputRate = 16000;
  std::string name;

  double rangeStart = 0;
  bool hasStart = false;
  std::optional<double> rangeEnd;

  detail::CodecContextPtr decoder;
  detail::PacketPtr packet = detail::makePacket();
  detail::FramePtr frame = detail::makeFrame();
  int64_t origin = 0;
  double nextInputTime = 0;

  ResamplerPtr resampler;
  AVSampleFormat inputFormat = AV_SAMPLE_FMT_NONE;
  int inputRate = 0;
  AVChannelLayout inputLayout{};
  std::vector<const uint8_t*> inputPlanes;
  int64_t resamplerInput = 0;  // samples given to and taken from the current resampler
  int64_t resamplerOutput = 0;
  static constexpr int shortInputSamples = 1024;

  bool started = false;
  bool checkSeek = false;  // the first frame after a seek must not start after the range
  bool overshot = false;
  bool restarted = false;
  bool keptAny = false;  // some audio has gone to the output
  static constexpr double maxLeadingGapSeconds = 60;
  bool endOfInput = false;  // no more packets will be sent
  bool endOfFile = false;   // the container had no more packets (not the range's end)
  double decodedEnd = -1;   // media time where the last decoded frame ends; -1 before any
  bool finished = false;

  State(MediaAsset::Impl& asset, AVStream* stream, int rate) : asset(asset), stream(stream), outputRate(rate) {
    name = asset.name();
  }
  ~State() { av_channel_layout_uninit(&inputLayout); }

  [[noreturn]] void failRead(int code) {
    if (asset.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, name + ": interrupted");
    throw MediaFailure(MediaFailure::Kind::readFailed, name + ": " + detail::errorText(code) + atTime(nextInputTime),
                       code);
  }

  void appendOutput(std::vector<int16_t>& out, const uint8_t** input, int inputSamples) {
    // The bound leaves out what a flush still holds back, hence the margin.
    const int bound = swr_get_out_samples(resampler.get(), inputSamples);
    if (bound < 0) throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": resampling failed", bound);
    const int room = bound + (input ? 0 : 1024);
    const size_t old = out.size();
    out.resize(old + size_t(room));
    uint8_t* target = reinterpret_cast<uint8_t*>(out.data() + old);
    const int produced = swr_convert(resampler.get(), &target, room, input, inputSamples);
    if (produced < 0) {
      out.resize(old);
      throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": resampling failed: " + detail::errorText(produced),
                         produced);
    }
    out.resize(old + size_t(produced));
    resamplerInput += inputSamples;
    resamplerOutput += produced;
  }

  void drainResampler(std::vector<int16_t>& out) {
    if (!resampler) return;
    // Flushing a resampler that has seen only a few samples (shorter than its
    // filter) gives nothing at all; trailing silence pushes them out, and the
    // output is then cut to its exact length.
    const bool shortInput = resamplerInput < shortInputSamples;
    const int64_t expected = av_rescale_rnd(resamplerInput, outputRate, inputRate, AV_ROUND_NEAR_INF);
    if (shortInput) {
      if (const int injected = swr_inject_silence(resampler.get(), shortInputSamples); injected < 0)
        throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": resampling failed", injected);
    }
    for (;;) {
      const size_t before = out.size();
      appendOutput(out, nullptr, 0);
      if (out.size() == before) break;
    }
    if (shortInput && resamplerOutput > expected)
      out.resize(out.size() - size_t(std::min<int64_t>(resamplerOutput - expected, int64_t(out.size()))));
  }

  // (Re)builds the resampler when the decoded format changes mid-stream,
  // after handing out what the old one still holds.
  void configureFor(const AVFrame* input, std::vector<int16_t>& out) {
    AVChannelLayout layout{};
    if (input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || input->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&layout, std::max(1, input->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&layout, &input->ch_layout) < 0)
      throw std::bad_alloc();
    const auto format = static_cast<AVSampleFormat>(input->format);
    if (resampler && format == inputFormat && input->sample_rate == inputRate &&
        av_channel_layout_compare(&layout, &inputLayout) == 0) {
      av_channel_layout_uninit(&layout);
      return;
    }
    drainResampler(out);
    resampler.reset();
    av_channel_layout_uninit(&inputLayout);
    inputLayout = layout;
    inputFormat = format;
    inputRate = input->sample_rate;

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* context = nullptr;
    int result = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, outputRate, &inputLayout, inputFormat,
                                     inputRate, 0, nullptr);
    if (result >= 0) result = swr_init(context);
    if (result < 0) {
      swr_free(&context);
      throw MediaFailure(MediaFailure::Kind::decodeFailed, name + ": cannot convert " +
                                                                 std::to_string(inputRate) + " Hz audio: " +
                                                                 detail::errorText(result),
                         result);
    }
    resampler.reset(context);
    resamplerInput = 0;
    resamplerOutput = 0;
  }

  // Audio that starts after the media does (a delayed track) is preceded by
  // silence, so a time in the output is the same time in the media.
  void padLeadingGap(double firstKeptTime, Chunk& chunk) {
    const double from = hasStart ? rangeStart : 0;
    const double gap = firstKeptTime - from;
    if (!(gap * outputRate >= 1) || gap > maxLeadingGapSeconds) return;  // broken timestamps are not a gap
    chunk.samples.insert(chunk.samples.end(), size_t(std::llround(gap * outputRate)), int16_t(0));
    chunk.presentationTime = from;
  }

  // Trims a decoded frame to the time range and resamples what is left.
  void consume(const AVFrame* input, Chunk& chunk, bool& timed) {
    const int rate = input->sample_rate;
    const int count = input->nb_samples;
    if (rate <= 0 || count <= 0) return;
    double start = nextInputTime;
    if (input->best_effort_timestamp != AV_NOPTS_VALUE)
      start = detail::ticksToSeconds(input->best_effort_timestamp - origin, stream->time_base);
    if (checkSeek) {
      checkSeek = false;
      if (start > rangeStart) {
        overshot = true;  // readNext starts again from the beginning
        return;
      }
    }
    nextInputTime = start + double(count) / rate;
    decodedEnd = std::max(decodedEnd, nextInputTime);

    int64_t first = 0;
    int64_t last = count;
    if (hasStart && rangeStart > start) first = std::llround(std::min((rangeStart - start) * rate, double(count)));
    if (rangeEnd) {
      const double end = (*rangeEnd - start) * rate;
      last = end <= 0 ? 0 : std::min<int64_t>(count, std::llround(std::min(end, double(count))));
      if (last == 0) endOfInput = true;  // this frame and everything after it lies past the end
    }
    if (last <= first) return;

    configureFor(input, chunk.samples);
    const int channels = input->ch_layout.nb_channels;
    const int bytes = av_get_bytes_per_sample(inputFormat);
    const bool planar = av_sample_fmt_is_planar(inputFormat);
    inputPlanes.assign(planar ? size_t(channels) : 1, nullptr);
    for (size_t p = 0; p < inputPlanes.size(); ++p)
      inputPlanes[p] = input->extended_data[p] + first * bytes * (planar ? 1 : channels);
    if (!timed) {
      chunk.presentationTime = start + double(first) / rate;
      timed = true;
    }
    if (!keptAny) {
      keptAny = true;
      padLeadingGap(start + double(first) / rate, chunk);
    }
    appendOutput(chunk.samples, inputPlanes.data(), int(last - first));
  }

  // Some containers (MPEG-TS) seek by estimate and can land after the range's
  // start; reading then starts over from the first byte, once.
  void restartFromTheBeginning() {
    checkSeek = overshot = false;
    if (restarted)
      throw MediaFailure(MediaFailure::Kind::readFailed, name + ": cannot find" + atTime(rangeStart), AVERROR_INVALIDDATA);
    restarted = true;
    AVFormatContext* context = asset.context();
    if (av_seek_frame(context, -1, 0, AVSEEK_FLAG_BYTE) < 0 &&
        avformat_seek_file(context, stream->index, INT64_MIN, origin, origin, 0) < 0)
      throw MediaFailure(MediaFailure::Kind::readFailed, name + ": cannot return to the start", AVERROR_INVALIDDATA);
    avcodec_flush_buffers(decoder.get());
    nextInputTime = 0;
    endOfInput = false;
    endOfFile = false;
  }

  // A file cut at a packet boundary reads to a clean end of file with part
  // of its audio missing. Its own index tells: samples it lists lie beyond
  // the end of the file. A stated duration alone does not: broken encoders,
  // stream metadata and bitrate estimates overstate it for intact files, so
  // a file without such an index is read for the audio it holds. Only
  // missing samples that the requested range needs count.
  void checkCompleteness() const {
    if (!endOfFile) return;
    AVFormatContext* context = asset.context();
    const int64_t fileSize = context->pb ? avio_size(context->pb) : -1;
    if (fileSize <= 0) return;
    const int entries = avformat_index_get_entries_count(stream);
    std::optional<double> firstMissing;
    double lastIndexed = 0;
    for (int i = 0; i < entries; ++i) {
      const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
      if (!entry || entry->timestamp == AV_NOPTS_VALUE) continue;
      const double time = detail::ticksToSeconds(entry->timestamp - origin, stream->time_base);
      lastIndexed = std::max(lastIndexed, time);
      if (entry->pos + entry->size <= fileSize || (rangeEnd && time >= *rangeEnd)) continue;
      if (!firstMissing || time < *firstMissing) firstMissing = time;
    }
    if (!firstMissing) return;
    double statedEnd = lastIndexed;
    const auto& stated = asset.input.statedDurations;
    const size_t index = size_t(stream->index);
    if (index < stated.size() && stated[index] != AV_NOPTS_VALUE && stated[index] > 0) {
      double trackStart = 0;
      if (stream->start_time != AV_NOPTS_VALUE)
        trackStart = std::max(0.0, detail::ticksToSeconds(stream->start_time - origin, stream->time_base));
      statedEnd = trackStart + detail::ticksToSeconds(stated[index], stream->time_base);
    }
    char text[200];
    if (decodedEnd < 0)
      std::snprintf(text, sizeof text, ": the file ends early: no audio before its end, of %.3f s", statedEnd);
    else
      std::snprintf(text, sizeof text,
                    ": the file ends early: the audio stops at %.3f s of %.3f s; its index lists audio from %.3f s "
                    "beyond the end of the file",
                    decodedEnd, statedEnd, *firstMissing);
    throw MediaFailure(MediaFailure::Kind::readFailed, name + text, endsEarlyText());
  }

  void sendPacket() {
    for (;;) {
      const int result = av_read_frame(asset.context(), packet.get());
      if (result == AVERROR_EOF) {
        endOfFile = true;
        break;
      }
      if (result < 0) failRead(result);
      if (packet->stream_index != stream->index) {
        av_packet_unref(packet.get());
        continue;
      }
      double packetTime = nextInputTime;
      if (packet->pts != AV_NOPTS_VALUE) packetTime = detail::ticksToSeconds(packet->pts - origin, stream->time_base);
      if (rangeEnd && packetTime >= *rangeEnd + prerollSeconds) {
        av_packet_unref(packet.get());
        break;  // all later audio lies past the end
      }
      if (packet->flags & AV_PKT_FLAG_CORRUPT) {
        av_packet_unref(packet.get());
        // A read cut short by the stop token leaves a short packet too.
        if (asset.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, name + ": interrupted");
        // A packet cut short by the end of the file is a copy that stops early.
        const bool cutShort = asset.context()->pb && avio_feof(asset.context()->pb);
        if (cutShort)
          throw MediaFailure(MediaFailure::Kind::readFailed, name + ": damaged audio data" + atTime(packetTime) +
                                                                 ": the file ends inside the packet",
                             endsEarlyText());
        throw MediaFailure(MediaFailure::Kind::readFailed, name + ": damaged audio data" + atTime(packetTime),
                           AVERROR_INVALIDDATA);
      }
      const int sent = avcodec_send_packet(decoder.get(), packet.get());
      av_packet_unref(packet.get());
      // Audio decoded only as preroll is thrown away, so its errors do not matter.
      const bool preroll = hasStart && packetTime + prerollSeconds / 2 < rangeStart;
      if (sent < 0 && sent != AVERROR(EAGAIN) && !preroll)
        throw MediaFailure(MediaFailure::Kind::decodeFailed,
                           name + ": cannot decode the audio" + atTime(packetTime) + ": " + detail::errorText(sent),
                           sent);
      return;
    }
    endOfInput = true;
    avcodec_send_packet(decoder.get(), nullptr);
  }
};

AudioTrackReader::AudioTrackReader(MediaAsset& asset, const AudioTrack& track, int outputSampleRate) {
  MediaAsset::Impl& impl = asset.impl();
  AVFormatContext* context = impl.context();
  if (track.streamIndex < 0 || unsigned(track.streamIndex) >= context->nb_streams)
    throw std::invalid_argument("AudioTrackReader: no such track");
  if (outputSampleRate <= 0) throw std::invalid_argument("AudioTrackReader: bad sample rate");
  state_ = std::make_unique<State>(impl, context->streams[track.streamIndex], outputSampleRate);
}

AudioTrackReader::~AudioTrackReader() = default;

void AudioTrackReader::setTimeRange(double start, std::optional<double> end) {
  state_->hasStart = start > 0;  // not for NaN
  state_->rangeStart = state_->hasStart ? start : 0;
  state_->rangeEnd = end;
}

void AudioTrackReader::startReading() {
  State& s = *state_;
  AVFormatContext* context = s.asset.context();
  for (unsigned i = 0; i < context->nb_streams; ++i)
    context->streams[i]->discard = int(i) == s.stream->index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  s.decoder = detail::openDecoder(s.stream, 1, s.name);
  s.started = true;
  if ((s.rangeEnd && !(*s.rangeEnd > s.rangeStart)) || !std::isfinite(s.rangeStart)) {
    s.finished = true;  // an empty range reads nothing
    return;
  }
  s.origin = detail::timelineStart(context, s.stream->time_base);
  if (s.hasStart && s.rangeStart > prerollSeconds) {
    const double target = s.rangeStart - prerollSeconds;
    const double ticks = target * s.stream->time_base.den / s.stream->time_base.num;
    if (ticks < double(std::numeric_limits<int64_t>::max() / 2)) {
      // A file that cannot seek is decoded from its start instead; the trim still holds.
      if (av_seek_frame(context, s.stream->index, s.origin + int64_t(ticks), AVSEEK_FLAG_BACKWARD) >= 0) {
        s.nextInputTime = target;
        s.checkSeek = true;
      }
    }
  }
  if (s.asset.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, s.name + ": interrupted");
}

bool AudioTrackReader::readNext(Chunk& chunk) {
  State& s = *state_;
  if (!s.started) throw std::logic_error("AudioTrackReader: readNext before startReading");
  if (s.asset.stop().stop_requested()) throw MediaFailure(MediaFailure::Kind::interrupted, s.name + ": interrupted");
  chunk.samples.clear();
  chunk.presentationTime = s.nextInputTime;
  bool timed = false;
  while (!s.finished && chunk.samples.size() < size_t(chunkSamples)) {
    const int result = avcodec_receive_frame(s.decoder.get(), s.frame.get());
    if (result == 0) {
      s.consume(s.frame.get(), chunk, timed);
      av_frame_unref(s.frame.get());
      if (s.overshot) s.restartFromTheBeginning();
      continue;
    }
    if (result == AVERROR_EOF && s.checkSeek) {
      s.restartFromTheBeginning();  // the seek found nothing to decode at all
      continue;
    }
    if (result == AVERROR_EOF) {
      s.checkCompleteness();
      s.drainResampler(chunk.samples);
      s.finished = true;
      break;
    }
    if (result != AVERROR(EAGAIN))
      throw MediaFailure(MediaFailure::Kind::decodeFailed,
                         s.name + ": cannot decode the audio" + atTime(s.nextInputTime) + ": " + detail::errorText(result),
                         result);
    if (s.endOfInput) {
      // A decoder that wants more after its flush has nothing more to give.
      avcodec_send_packet(s.decoder.get(), nullptr);
      if (avcodec_receive_frame(s.decoder.get(), s.frame.get()) == 0) {
        s.consume(s.frame.get(), chunk, timed);
        av_frame_unref(s.frame.get());
        continue;
      }
      s.checkCompleteness();
      s.drainResampler(chunk.samples);
      s.finished = true;
      break;
    }
    s.sendPacket();
  }
  return !chunk.samples.empty() || !s.finished;
}

}  // namespace vorlane::media
