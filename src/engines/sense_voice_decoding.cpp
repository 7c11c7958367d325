#include "core/audio_extractor.h"
#include "core/cancellation_token.h"
#include "engines/chunk_seam.h"
#include "engines/sense_voice_runner.h"
#include "platform/process/private_temporary_folder.h"
#include "platform/transform/characters.h"

#include <QFile>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace vorlane {

namespace {

constexpr double kChunkSeconds = 30.0;
constexpr double kBytesPerSecond = 32000.0;
constexpr auto kPollInterval = std::chrono::milliseconds(50);

bool containsIdeograph(const QString& text) {
  bool found = false;
  forEachScalar(text, [&](char32_t c) { found = found || (c >= 0x4E00 && c <= 0x9FFF); });
  return found;
}

bool isParticle(const QString& text) {
  static const QStringList particles = {QStringLiteral("的"), QStringLiteral("地"), QStringLiteral("得"),
                                        QStringLiteral("之")};
  return particles.contains(text);
}

bool isChunkEndPunctuation(const QString& text) {
  static const QStringList marks = {QStringLiteral("。"), QStringLiteral("！"), QStringLiteral("？"),
                                    QStringLiteral("!"),  QStringLiteral("?"),  QStringLiteral("；"),
                                    QStringLiteral(";"),  QStringLiteral("，"), QStringLiteral(",")};
  return marks.contains(text);
}

// Seconds to a byte offset into 16-bit samples: truncated, then made even so a
// slice never starts or ends inside a sample.
qsizetype evenBytes(double seconds) {
  auto bytes = static_cast<qsizetype>(seconds * kBytesPerSecond);
  return bytes - bytes % 2;
}

QString normalisedLanguage(const std::optional<QString>& tag) {
  if (!tag) return {};
  QString text = tag->toLower();
  text.remove(QStringLiteral("<|"));
  text.remove(QStringLiteral("|>"));
  return text.trimmed();
}

[[noreturn]] void throwFileError(const char* caseName, const QString& path, const QString& reason) {
  throw SenseVoiceRunner::FileError(caseName, path, reason);
}

}  // namespace

// The batch of all chunks after the first, run beside the language probe.
// Whatever way the call ends, the job is stopped and joined before the
// temporary folder goes, so no recogniser ever reads a removed file.
class SenseVoiceBatchJob {
 public:
  SenseVoiceBatchJob(SenseVoiceRunner& runner, QStringList wavs, std::shared_ptr<CancellationToken> task)
      : runner_(runner) {
    std::promise<std::vector<SenseVoiceRunner::Payload>> promise;
    result_ = promise.get_future();
    thread_ = std::thread([this, promise = std::move(promise), wavs = std::move(wavs), task]() mutable {
      try {
        promise.set_value(runner_.runRecognizer(wavs, QStringLiteral("zh"), true, task));
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    });
  }

  ~SenseVoiceBatchJob() { abandon(); }

  // Stops the job (if it still runs) and waits for it.
  void abandon() {
    if (!thread_.joinable()) return;
    runner_.cancel();
    thread_.join();
  }

  // Waits in short steps; `stop` is asked between steps whether to give up.
  template <class Stop>
  void await(Stop&& stop) {
    while (result_.wait_for(kPollInterval) != std::future_status::ready) stop();
    thread_.join();
  }

  // The payloads, or the job's error rethrown.
  std::vector<SenseVoiceRunner::Payload> take() { return result_.get(); }

 private:
  SenseVoiceRunner& runner_;
  std::future<std::vector<SenseVoiceRunner::Payload>> result_;
  std::thread thread_;
};

SenseVoiceRunner::Candidate SenseVoiceRunner::transcribeCandidate(const QString& wav, double duration,
                                                                  const std::function<void(double)>& progress,
                                                                  const std::shared_ptr<CancellationToken>& task) {
  {
    std::lock_guard lock(processLock_);
    CancellationToken::throwIfCancelled(task);
    cancelled_ = false;
  }
  if (!config_.isAvailable()) throw RunError::unavailable();
  throwIfCancelled(task);

  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  const auto report = [&](double fraction) {
    if (progress) progress(fraction);
  };

  // The recording is read a slice at a time: a two-hour WAV is 230 MB, and
  // each chunk file needs only its own 30 s.
  QFile input(wav);
  if (!input.open(QIODevice::ReadOnly)) throwFileError("readFailed", wav, input.errorString());

  // Chunk files are the user's audio: the folder is private, and goes on every way out.
  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(
      QStringLiteral("vorl-sensevoice-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  const auto [dataStart, dataEnd] = wavDataRange(input);
  // A duration that is not a number cannot place a single chunk.
  if (!std::isfinite(duration)) throw RunError::badOutput(QStringLiteral("wav slice"));
  const double d = duration;

  const auto writeSlice = [&](qsizetype from, qsizetype to, const QString& name) {
    if (from >= to) throw RunError::badOutput(QStringLiteral("wav slice"));
    const QString path = folder.filePath(name);
    AudioExtractor::writeWav(readWavBytes(input, from, to), 16000, path);
    return path;
  };

  // The language probe: the first 30 s (0.01 s at least).
  qsizetype probeBytes = d > 0.01 ? static_cast<qsizetype>(std::min(kChunkSeconds, d) * kBytesPerSecond) : 320;
  probeBytes -= probeBytes % 2;
  const QString probe = writeSlice(dataStart, std::min(dataStart + probeBytes, dataEnd), QStringLiteral("probe.wav"));

  // All chunk files exist before any recogniser runs.
  struct Chunk {
    QString path;
    double offset;
    double length;
  };
  std::vector<Chunk> chunks;
  const double chunkTotal = std::max(1.0, std::ceil(d / kChunkSeconds));
  for (qint64 i = 0; static_cast<double>(i) < chunkTotal; ++i) {
    throwIfCancelled(task);
    const double s = kChunkSeconds * static_cast<double>(i);
    const double e = std::min(s + kChunkSeconds, d);
    if (e <= s) continue;
    const qsizetype from = dataStart + evenBytes(s);
    const qsizetype to = std::min(dataStart + evenBytes(e), dataEnd);
    chunks.push_back({writeSlice(from, to, QStringLiteral("chunk-%1.wav").arg(i, 5, 10, QLatin1Char('0'))), s, e - s});
  }
  input.close();

  std::optional<SenseVoiceBatchJob> batch;
  if (chunks.size() >= 2) {
    QStringList rest;
    for (size_t i = 1; i < chunks.size(); ++i) rest.append(chunks[i].path);
    batch.emplace(*this, rest, task);
  }
  // An early way out stops the batch first (the destructor does it too).
  const auto abandonBatch = [&] {
    if (batch) batch->abandon();
  };

  Payload probeResult;
  try {
    probeResult = runRecognizer({probe}, QStringLiteral("auto"), true, task).front();
  } catch (...) {
    abandonBatch();
    throw;
  }
  report(0.08);
  try {
    throwIfCancelled(task);
  } catch (...) {
    abandonBatch();
    throw;
  }

  const std::optional<QString> tag = probeResult.language;
  if (normalisedLanguage(tag) != QStringLiteral("zh")) {
    abandonBatch();
    CancellationToken::throwIfCancelled(task);
    return Candidate(tag, probeResult.text, {}, 1, elapsed());
  }

  std::vector<Payload> payloads{probeResult};
  if (batch) {
    batch->await([&] {
      if (CancellationToken::isCancelled(task)) {
        abandonBatch();
        throw CancellationError();
      }
      if (isCancelledFlag()) {
        abandonBatch();
        throw RunError::cancelled();
      }
    });
    throwIfCancelled(task);
    auto rest = batch->take();
    payloads.insert(payloads.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  } else {
    throwIfCancelled(task);
  }

  if (payloads.size() != chunks.size()) {
    throw RunError::badOutput(QStringLiteral("expected %1 chunks, got %2").arg(chunks.size()).arg(payloads.size()));
  }

  // Chunks whose digits may be a wrong normalisation are decoded again raw.
  std::vector<size_t> rawIndices;
  for (size_t i = 0; i < payloads.size(); ++i) {
    if (needsRawNumeralPass(payloads[i].tokens)) rawIndices.push_back(i);
  }
  if (!rawIndices.empty()) {
    QStringList rawWavs;
    for (size_t i : rawIndices) rawWavs.append(chunks[i].path);
    const auto raw = runRecognizer(rawWavs, QStringLiteral("zh"), false, task);
    if (raw.size() == rawIndices.size()) {
      for (size_t k = 0; k < rawIndices.size(); ++k) {
        Payload& p = payloads[rawIndices[k]];
        p = mergeRawNumerals(p, raw[k].tokens, raw[k].timestamps);
      }
    }
  }

  std::vector<TimedWord> words;
  QStringList texts;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Payload& p = payloads[i];
    texts.append(p.text);
    const double offset = chunks[i].offset;
    const double chunkEnd = offset + chunks[i].length;
    const bool last = i + 1 == chunks.size();

    // A chunk cut mid-sentence ends on punctuation the speaker never paused for.
    std::optional<qsizetype> lastToken;
    if (!last) {
      for (qsizetype j = p.tokens.size() - 1; j >= 0; --j) {
        if (!p.tokens.at(j).trimmed().isEmpty()) {
          lastToken = j;
          break;
        }
      }
    }
    const std::size_t firstOfChunk = words.size();
    const qsizetype timed = std::min<qsizetype>(p.tokens.size(), static_cast<qsizetype>(p.timestamps.size()));
    for (qsizetype j = 0; j < timed; ++j) {
      const QString t = p.tokens.at(j).trimmed();
      if (t.isEmpty()) continue;
      if (lastToken == j && isChunkEndPunctuation(t)) continue;
      const double start = std::min(p.timestamps[static_cast<size_t>(j)] + offset, chunkEnd);
      const double next = static_cast<size_t>(j) + 1 < p.timestamps.size()
                              ? p.timestamps[static_cast<size_t>(j) + 1] + offset
                              : start + 0.18;
      const double end = std::min(std::max(start + 0.01, std::min(start + 0.45, next)), chunkEnd);
      words.emplace_back(t, start, end);
    }
    // The chunks touch: a word cut by the seam is heard on both sides of it.
    if (i > 0) ChunkSeam::joinWordCutBySeam(words, firstOfChunk, offset);
    report(0.08 + 0.92 * static_cast<double>(i + 1) / static_cast<double>(chunks.size()));
  }
  words = removeFullStopsBeforeParticles(words);
  throwIfCancelled(task);
  return Candidate(tag, texts.join(QLatin1Char('\n')), std::move(words), static_cast<int>(chunks.size()), elapsed());
}

std::vector<TimedWord> SenseVoiceRunner::removeFullStopsBeforeParticles(const std::vector<TimedWord>& words) {
  if (words.size() < 3) return words;
  static const QString fullStop = QStringLiteral("。");
  std::vector<TimedWord> kept;
  kept.reserve(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    // A full stop inside "好。的" is the recogniser cutting a sentence in the
    // middle of a phrase.
    const bool strayStop = i > 0 && i + 1 < words.size() && words[i].text == fullStop &&
                           isParticle(words[i + 1].text) && containsIdeograph(words[i - 1].text);
    if (!strayStop) kept.push_back(words[i]);
  }
  return kept;
}

}  // namespace vorlane
