#include "core/audio_extractor.h"

#include "core/media_access.h"
#include "core/wav_file_writer.h"
#include "platform/media/audio_track_reader.h"
#include "platform/media/media_asset.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

constexpr int outputRate = 16000;

// The reader's [start, end) from the caller's range, clamped to the media.
std::pair<double, std::optional<double>> readerRange(const AudioExtractor::TimeRange& range, double duration) {
  double start = range.lowerBound;
  if (!(start > 0)) start = 0;  // negative or not a number
  std::optional<double> end;
  // A missing (NaN) or infinite end means "to the end of the media". So does
  // an end at or past the duration: the stream's own end caps it, and a
  // container's duration may be an estimate a little short of it (MPEG-TS).
  if (std::isfinite(range.upperBound) && !(duration > 0 && range.upperBound >= duration)) end = range.upperBound;
  if (end && *end < start) end = start;
  return {start, end};
}

// A failure of the media layer while reading is the reader's failure, unless
// it is the cancel asking it to stop.
[[noreturn]] void rethrowReadFailure(const media::MediaFailure& failure, const QString& path,
                                     const std::shared_ptr<CancellationToken>& cancel) {
  if (failure.kind() == media::MediaFailure::Kind::interrupted || CancellationToken::isCancelled(cancel))
    throw CancellationError();
  throw AudioExtractor::ExtractError::readerFailed(path, failure.text().sentence(), QString::fromStdString(failure.detail()));
}

}  // namespace

AudioExtractor::ExtractError::ExtractError(Case which, QString description, QString detail, QString userMessage)
    : Error("AudioExtractor.ExtractError", which == Case::readerFailed ? "readerFailed" : "noAudioTrack",
            std::move(userMessage)),
      case_(which),
      description_(std::move(description)),
      detail_(std::move(detail)) {
  what_ = Error::what();
  if (Error::message().isEmpty() && !description_.isEmpty()) what_ += ": " + description_.toStdString();
  if (!detail_.isEmpty()) what_ += " (" + detail_.toStdString() + ")";
}

AudioExtractor::ExtractError AudioExtractor::ExtractError::readerFailed(QString description) {
  if (description.isEmpty()) description = QStringLiteral("unknown");
  return ExtractError(Case::readerFailed, std::move(description));
}

AudioExtractor::ExtractError AudioExtractor::ExtractError::readerFailed(const QString& path, QString description,
                                                                        QString detail) {
  if (description.isEmpty()) return readerFailed(std::move(description));
  QString message = QStringLiteral("读取媒体文件“%1”的声音失败：%2").arg(QFileInfo(path).fileName(), description);
  return ExtractError(Case::readerFailed, std::move(description), std::move(detail), std::move(message));
}

AudioExtractor::ExtractError AudioExtractor::ExtractError::noAudioTrack() { return ExtractError(Case::noAudioTrack, {}); }

AudioExtractor::ExtractError AudioExtractor::ExtractError::noSamples() {
  ExtractError error(Case::readerFailed, QStringLiteral("音轨里没有任何声音"), QStringLiteral("the audio track holds no samples"));
  error.noSamples_ = true;
  return error;
}

void AudioExtractor::extract16kWav(const QString& from, const QString& to,
                                   const std::shared_ptr<ProcessingPauseGate>& pauseGate,
                                   std::optional<TimeRange> timeRange, const std::function<void(double)>& progress,
                                   const std::shared_ptr<CancellationToken>& cancel) {
  CancellationToken::throwIfCancelled(cancel);
  std::optional<media::MediaAsset> asset;
  try {
    asset.emplace(media::MediaAsset::open(media_access::filePath(from), CancellationToken::stopToken(cancel)));
  } catch (const media::MediaFailure& failure) {
    media_access::rethrow(failure, from, cancel);
  }
  if (asset->audioTracks().empty()) throw ExtractError::noAudioTrack();
  const media::AudioTrack track = asset->audioTracks().front();
  const double duration = asset->duration();

  CancellationToken::throwIfCancelled(cancel);
  media::AudioTrackReader reader(*asset, track, outputRate);
  if (timeRange) {
    const auto [start, end] = readerRange(*timeRange, duration);
    reader.setTimeRange(start, end);
  }
  try {
    reader.startReading();
  } catch (const media::MediaFailure& failure) {
    rethrowReadFailure(failure, from, cancel);
  }

  WavFileWriter writer(to, outputRate);
  media::AudioTrackReader::Chunk chunk;
  size_t samples = 0;
  for (;;) {
    if (pauseGate) pauseGate->waitIfPaused(cancel);
    CancellationToken::throwIfCancelled(cancel);
    bool more = false;
    try {
      more = reader.readNext(chunk);
    } catch (const media::MediaFailure& failure) {
      rethrowReadFailure(failure, from, cancel);
    }
    CancellationToken::throwIfCancelled(cancel);
    if (!more) break;
    writer.append(chunk.samples.data(), chunk.samples.size());
    samples += chunk.samples.size();
    if (duration > 0 && progress) progress(std::clamp(chunk.presentationTime / duration, 0.0, 1.0));
    CancellationToken::throwIfCancelled(cancel);
  }
  // A whole track that decodes to nothing (a WAV with an empty data chunk)
  // would pass for silence; only a range may come out empty.
  if (samples == 0 && !timeRange) throw ExtractError::noSamples();
  writer.finish();
}

void AudioExtractor::writeWav(const QByteArray& pcm, int sampleRate, const QString& to) {
  if (uint64_t(pcm.size()) > WavFileWriter::maxDataBytes)
    throw WavFileWriter::WriteError(WavFileWriter::WriteError::Case::tooLong, to);
  WavFileWriter writer(to, sampleRate);
  writer.append(pcm.constData(), size_t(pcm.size()));
  writer.finish();
}

}  // namespace vorlane
