// The chunked decode: one recogniser run per speech region (or one over all of them),
// each chunk cut from the source WAV by byte range, with the tail of the text
// recognised so far carried into the next chunk's prompt.
#include "engines/whisper_runner.h"

#include "core/audio_extractor.h"
#include "core/text_util.h"
#include "engines/chunk_seam.h"
#include "platform/process/private_temporary_folder.h"
#include "platform/transform/characters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>

namespace vorlane {

Q_LOGGING_CATEGORY(lcWhisperDecode, "vorlane.engines.whisper")

// The source WAV, open for reading by byte range: a two-hour recording is 230 MB, and
// every chunk and rescue window is a range of it, so the file is never read whole, nor
// once per pass, and memory stays at about one chunk.
class WhisperRunner::SourceAudio {
 public:
  explicit SourceAudio(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly)) fail();
    size_ = file_.size();
  }
  SourceAudio(const SourceAudio&) = delete;
  SourceAudio& operator=(const SourceAudio&) = delete;

  qint64 size() const { return size_; }
  // The bytes [from, to), which lie within size().
  QByteArray read(qint64 from, qint64 to) const {
    QByteArray bytes;
    if (!file_.seek(from) || (bytes = file_.read(to - from)).size() != to - from) fail();
    return bytes;
  }

 private:
  [[noreturn]] void fail() const {
    throw FileError(QStringLiteral("无法读取音频文件：") + file_.fileName() + QStringLiteral("（") +
                    file_.errorString() + QStringLiteral("）"));
  }

  mutable QFile file_;  // reads move its position; one decode at a time uses it
  qint64 size_ = 0;
};

namespace {

constexpr int kPromptLimit = 180;
constexpr int kSampleRate = 16000;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QString newFolderName(const QString& prefix) {
  return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isLineBreakScalar(char32_t s) {
  return (s >= 0x0A && s <= 0x0D) || s == 0x85 || s == 0x2028 || s == 0x2029;
}

QString lastCharacters(const QString& text, int count) {
  if (count <= 0) return {};
  const std::vector<int> bounds = graphemeBoundaries(text);
  const int n = int(bounds.size()) - 1;
  return text.mid(bounds[size_t(std::max(n - count, 0))]);
}

// The percentage of a "progress = NN%" line of the recogniser; none for other lines.
std::optional<double> progressPercent(const QString& line) {
  static const QRegularExpression progressLine(QStringLiteral(R"(progress\s*=\s*(\d+)%)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
  const QRegularExpressionMatch m = progressLine.match(line);
  if (!m.hasMatch()) return std::nullopt;
  QString value = m.captured(0);
  value = value.mid(value.indexOf(u'=') + 1);
  qsizetype from = 0;
  qsizetype to = value.size();
  while (from < to && (value[from] == u' ' || value[from] == u'%')) ++from;
  while (to > from && (value[to - 1] == u' ' || value[to - 1] == u'%')) --to;
  bool ok = false;
  const double p = value.mid(from, to - from).toDouble(&ok);
  return ok ? p : 0.0;
}

// The last lines a recogniser wrote to standard error, kept for the log when a run
// ends without its result. Progress lines are left out; the rest is enough for the
// tool's complaint and its usage text. Written on the reader thread, read after the run.
class StderrTail {
 public:
  void add(const QString& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line.left(kMaxLineLength));
    if (lines_.size() > kMaxLines) lines_.pop_front();
  }
  QString text() const {
    std::lock_guard lock(mutex_);
    return QStringList(lines_.begin(), lines_.end()).join(u'\n');
  }

 private:
  static constexpr size_t kMaxLines = 120;
  static constexpr int kMaxLineLength = 300;
  mutable std::mutex mutex_;
  std::deque<QString> lines_;
};

// The JSON a recogniser run wrote. A run that ended with status 0 and wrote none (the
// real tool does that for an option it does not know) is a failed run, not silence.
QByteArray readRecognizerJSON(const QString& path, const StderrTail& stderrTail) {
  QFile file(path);
  if (!file.exists()) {
    qCWarning(lcWhisperDecode).noquote() << "recogniser wrote no result" << path << "; its last standard error:\n"
                                         << stderrTail.text();
    throw WhisperRunner::RunError::badOutput(QStringLiteral("whisper json"));
  }
  if (!file.open(QIODevice::ReadOnly)) {
    throw WhisperRunner::FileError(QStringLiteral("无法读取识别结果：") + path + QStringLiteral("（") +
                                   file.errorString() + QStringLiteral("）"));
  }
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw WhisperRunner::FileError(QStringLiteral("无法读取识别结果：") + path + QStringLiteral("（") +
                                   file.errorString() + QStringLiteral("）"));
  }
  return data;
}

void appendWords(std::vector<TimedWord>& words, QString& recognised, std::vector<TimedWord> more) {
  for (auto& w : more) {
    recognised += w.text;
    words.push_back(std::move(w));
  }
}

}  // namespace

std::shared_ptr<const WhisperRunner::SourceAudio> WhisperRunner::openSourceAudio(const QString& wav) {
  return std::make_shared<const SourceAudio>(wav);
}

qint64 WhisperRunner::wavBytePosition(double seconds) {
  double bytes = std::floor(32000.0 * seconds);
  if (!(bytes > 0)) bytes = 0;  // also NaN
  bytes = std::min(bytes, double(std::numeric_limits<qint64>::max() / 2));
  qint64 offset = qint64(bytes);
  // A sample is two bytes; a slice that starts inside one reads garbage.
  offset -= offset % 2;
  return 44 + offset;
}

void WhisperRunner::cutChunk(const SourceAudio& source, double from, double to, const QString& path) {
  const qint64 first = wavBytePosition(from);
  qint64 last = std::min(wavBytePosition(to), source.size());
  last = first + (last - first) / 2 * 2;
  if (first >= last) throw RunError::badOutput(QStringLiteral("slice"));
  AudioExtractor::writeWav(source.read(first, last), kSampleRate, path);
}

std::vector<WhisperRunner::SpeechRegion> WhisperRunner::paddedRegions(const std::vector<SpeechRegion>& regions,
                                                                      double pad, double duration) {
  std::vector<SpeechRegion> padded;
  padded.reserve(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    const auto [s, e] = regions[i];
    double start = std::max(s - pad, 0.0);
    if (i > 0) start = std::max(start, (regions[i - 1].end + s) / 2);
    double end = std::min(e + pad, duration);
    if (i + 1 < regions.size()) end = std::min(end, (e + regions[i + 1].start) / 2);
    end = std::min(std::max(end, start), duration);
    padded.push_back({start, end});
  }
  return padded;
}

QString WhisperRunner::chunkPrompt(const QString& base, const std::optional<QString>& previous, int limit) {
  const QString trimmedBase = TextUtil::strip(base);
  if (limit < 1) return {};
  if (!previous) return leadingCharacters(trimmedBase, limit);

  QString flat;
  flat.reserve(previous->size());
  const std::vector<int> bounds = graphemeBoundaries(*previous);
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const QStringView character = QStringView(*previous).mid(bounds[b], bounds[b + 1] - bounds[b]);
    char32_t first = character.front().unicode();
    if (QChar::isHighSurrogate(first) && character.size() > 1) first = QChar::surrogateToUcs4(character[0], character[1]);
    if (!isLineBreakScalar(first)) flat += character;
  }
  flat = TextUtil::strip(flat);
  if (flat.isEmpty()) return leadingCharacters(trimmedBase, limit);

  // 27 = 24 characters of the base at least, plus the 3 of the marker.
  const QString tail = lastCharacters(flat, std::min(std::max(limit - 27, 0), 48));
  const QString head = leadingCharacters(trimmedBase, std::max(limit - 3 - characterCount(tail), 0));
  return head + QStringLiteral("前文：") + tail;
}

std::vector<TimedWord> WhisperRunner::transcribe(const QString& wav, double duration, Progress progress) {
  {
    std::lock_guard lock(processStateLock_);
    CancellationToken::throwIfCancelled(taskCancellation_);
    isCancelled_ = false;
  }
  const std::shared_ptr<const SourceAudio> source = openSourceAudio(wav);
  std::vector<TimedWord> words = decodeChunks(source.get(), wav, std::nullopt, progress, duration);

  if (useAccurateModel_ && QFileInfo(effectiveModel()).fileName().contains(QLatin1String("large-v3-turbo"))) {
    words = rescueInternalGaps(words, *source, duration);
    words = rescueTail(words, *source, duration);
  }

  words = removeSilentHallucinations(words, stats_.speechRegions);
  words = clampWords(words, duration);
  words = collapseRepeatedLoops(words, 3);
  validateOutput(words);
  throwIfStopped();
  return words;
}

std::vector<TimedWord> WhisperRunner::decodeChunks(const QString& wav, std::optional<std::vector<SpeechRegion>> regions,
                                                   Progress progress, double duration) {
  return decodeChunks(nullptr, wav, std::move(regions), progress, duration);
}

std::vector<TimedWord> WhisperRunner::decodeChunks(const SourceAudio* sharedSource, const QString& wav,
                                                   std::optional<std::vector<SpeechRegion>> regions,
                                                   const Progress& progress, double duration) {
  stats_ = Stats();
  const std::vector<SpeechRegion> selected = selectSpeechRegions(wav, std::move(regions), duration);
  if (selected.empty()) return {};
  std::shared_ptr<const SourceAudio> ownSource;
  if (!sharedSource) ownSource = openSourceAudio(wav);
  const SourceAudio* source = sharedSource ? sharedSource : ownSource.get();

  PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(newFolderName(QStringLiteral("pcr-chunk-")));

  const double pad = useAccurateModel_ ? std::max(config_.pad, 0.45) : config_.pad;
  const std::vector<SpeechRegion> padded = paddedRegions(selected, pad, duration);
  double totalSpeech = 0;
  for (const auto& r : selected) totalSpeech += r.end - r.start;
  const bool dtw = config_.useDTW && qEnvironmentVariable("VORL_DISABLE_DTW") != QLatin1String("1");
  const QString basePrompt = promptOverride_.value_or(config_.prompt);
  const QString beam = QString::number(effectiveBeamSize());

  // The options every run shares, in the recogniser's documented order.
  const auto commonHead = [&] {
    QStringList a;
    if (!config_.useGPU) a << QStringLiteral("-ng");
    a << QStringLiteral("-m") << effectiveModel();
    return a;
  };
  const auto commonTail = [&](QStringList& a) {
    a << QStringLiteral("--carry-initial-prompt") << QStringLiteral("-np") << QStringLiteral("-pp");
    if (dtw) a << QStringLiteral("-nfa") << QStringLiteral("--dtw") << dtwPreset();
  };
  const auto chunkPath = [&](size_t i) { return folder.filePath(QStringLiteral("chunk_%1.wav").arg(i)); };

  std::vector<TimedWord> words;
  QString recognised;

  if (qEnvironmentVariable("VORL_PERSISTENT_WHISPER") != QLatin1String("1")) {
    double done = 0;
    for (size_t i = 0; i < selected.size(); ++i) {
      cutChunk(*source, padded[i].start, padded[i].end, chunkPath(i));
      const QString outputBase = folder.filePath(QStringLiteral("chunk_%1").arg(i));
      std::optional<QString> previous;
      if (carryContext_ && !words.empty()) previous = recognised;

      QStringList arguments = commonHead();
      arguments << QStringLiteral("-f") << chunkPath(i) << QStringLiteral("-l") << QStringLiteral("zh")
                << QStringLiteral("-t") << QString::number(config_.threads) << QStringLiteral("-bs") << beam
                << QStringLiteral("-bo") << beam << QStringLiteral("-oj") << QStringLiteral("-ojf")
                << QStringLiteral("-of") << outputBase << QStringLiteral("--prompt")
                << chunkPrompt(basePrompt, previous, kPromptLimit);
      commonTail(arguments);

      const double speech = selected[i].end - selected[i].start;
      const auto stderrTail = std::make_shared<StderrTail>();
      const auto onLine = [stderrTail, progress, done, speech, totalSpeech](const QString& line) {
        const auto p = progressPercent(line);
        if (!p) {
          stderrTail->add(line);
        } else if (progress) {
          progress((std::min(*p, 100.0) * speech / 100 + done) / std::max(totalSpeech, 1.0));
        }
      };
      const auto started = std::chrono::steady_clock::now();
      runWhisper(arguments, dtwRecoveryEnabled(), std::nullopt, onLine);
      stats_.decodeSeconds += secondsSince(started);

      const std::size_t firstOfChunk = words.size();
      appendWords(words, recognised,
                  parseWhisperJSON(readRecognizerJSON(outputBase + QStringLiteral(".json"), *stderrTail),
                                   padded[i].start, config_.maxPerChar));
      // Chunks that touch (a long region cut in pieces): a word cut by the seam is heard on both sides.
      if (i > 0 && padded[i].start <= padded[i - 1].end) {
        ChunkSeam::joinWordCutBySeam(words, firstOfChunk, padded[i].start);
      }
      done += speech;
      if (progress) progress(done / std::max(totalSpeech, 1.0));
    }
    return words;
  }

  // Persistent mode: the model loads once and the recogniser reads every chunk in turn.
  struct ChunkRecord {
    QString path;
    double start;
    double speech;
  };
  std::vector<ChunkRecord> records;
  double speechSum = 0;
  for (size_t i = 0; i < selected.size(); ++i) {
    cutChunk(*source, padded[i].start, padded[i].end, chunkPath(i));
    records.push_back({chunkPath(i), padded[i].start, selected[i].end - selected[i].start});
    speechSum += std::max(records.back().speech, 0.0);
  }

  QStringList arguments = commonHead();
  arguments << QStringLiteral("-l") << QStringLiteral("zh") << QStringLiteral("-t") << QString::number(config_.threads)
            << QStringLiteral("-bs") << beam << QStringLiteral("-bo") << beam << QStringLiteral("-oj")
            << QStringLiteral("-ojf") << QStringLiteral("--prompt") << basePrompt;
  commonTail(arguments);
  for (const auto& r : records) arguments << r.path;

  // The recogniser reports each input from 0 to 100 %; a drop of more than 50 points
  // means it moved on to the next chunk.
  struct PersistentProgress {
    size_t index = 0;
    double finished = 0;
    double last = 0;
  };
  const auto state = std::make_shared<PersistentProgress>();
  const double total = std::max(speechSum, 1.0);
  const auto stderrTail = std::make_shared<StderrTail>();
  const auto onLine = [stderrTail, progress, state, records, total](const QString& line) {
    const auto p = progressPercent(line);
    if (!p) {
      stderrTail->add(line);
      return;
    }
    if (state->last > *p + 50 && state->index + 1 < records.size()) {
      state->finished += records[state->index].speech;
      ++state->index;
    }
    state->last = *p;
    if (progress) {
      progress(std::min((std::min(*p, 100.0) * records[state->index].speech / 100 + state->finished) / total, 1.0));
    }
  };
  const double timeout = std::max(15 * speechSum + 120, 600.0);
  const auto started = std::chrono::steady_clock::now();
  runWhisper(arguments, dtwRecoveryEnabled(), timeout, onLine);
  stats_.decodeSeconds += secondsSince(started);

  for (size_t i = 0; i < records.size(); ++i) {
    const std::size_t firstOfChunk = words.size();
    appendWords(words, recognised,
                parseWhisperJSON(readRecognizerJSON(records[i].path + QStringLiteral(".json"), *stderrTail),
                                 records[i].start, config_.maxPerChar));
    if (i > 0 && padded[i].start <= padded[i - 1].end) ChunkSeam::joinWordCutBySeam(words, firstOfChunk, padded[i].start);
  }
  if (progress) progress(1.0);
  return words;
}

}  // namespace vorlane
