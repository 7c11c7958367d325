// Speech regions from the voice-activity tool, and the choice of regions for a decode.
#include "engines/whisper_runner.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chrono>

namespace vorlane {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double totalLength(const std::vector<WhisperRunner::SpeechRegion>& regions) {
  double sum = 0;
  for (const auto& r : regions) sum += r.end - r.start;
  return sum;
}

// The tool's standard output as regions (hundredths of a second). Throws
// badOutput("vad") when it is not UTF-8, when the count line is missing (the tool
// exits 0 without any output on an option it does not know, which must not read as
// silence), and when the count promises segments that no line gives.
std::vector<WhisperRunner::SpeechRegion> parseSegments(const QByteArray& output) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(output);
  if (decoder.hasError()) throw WhisperRunner::RunError::badOutput(QStringLiteral("vad"));

  static const QRegularExpression segmentLine(QStringLiteral(R"(start = ([\d.]+), end = ([\d.]+))"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression countLine(QStringLiteral(R"(Detected (\d+) speech segments)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
  std::vector<WhisperRunner::SpeechRegion> regions;
  for (const QString& line : text.split(u'\n')) {
    const QRegularExpressionMatch m = segmentLine.match(line);
    if (!m.hasMatch()) continue;
    bool startOK = false;
    bool endOK = false;
    const double start = m.captured(1).toDouble(&startOK);
    const double end = m.captured(2).toDouble(&endOK);
    if (startOK && endOK) regions.push_back({start / 100, end / 100});
  }

  const QRegularExpressionMatch count = countLine.match(text);
  if (!count.hasMatch()) throw WhisperRunner::RunError::badOutput(QStringLiteral("vad"));
  if (regions.empty()) {
    const QStringList parts = count.captured(0).split(u' ');
    bool ok = false;
    const qlonglong n = parts.size() > 1 ? parts[1].toLongLong(&ok) : 0;
    if (ok && n > 0) throw WhisperRunner::RunError::badOutput(QStringLiteral("vad"));
  }
  return regions;
}

}  // namespace

std::vector<WhisperRunner::SpeechRegion> WhisperRunner::speechRegions(const QString& wav,
                                                                       std::optional<double> threshold,
                                                                       std::optional<int> minSilenceMS,
                                                                       std::optional<int> speechPadMS) {
  QStringList arguments = {QStringLiteral("-vm"), config_.vadModel, QStringLiteral("-f"), wav,
                           QStringLiteral("-np"), QStringLiteral("-t"), QStringLiteral("1")};
  if (threshold) {
    arguments << QStringLiteral("-vt") << QString::number(*threshold, 'g', QLocale::FloatingPointShortest);
  }
  if (minSilenceMS) arguments << QStringLiteral("-vsd") << QString::number(*minSilenceMS);
  if (speechPadMS) arguments << QStringLiteral("-vp") << QString::number(*speechPadMS);

  const auto started = std::chrono::steady_clock::now();
  const QByteArray output = runProcess(config_.vadCLI, arguments);
  stats_.vadSeconds += secondsSince(started);

  const double gap = useAccurateModel_ ? std::min(config_.mergeGap, 3.0) : config_.mergeGap;
  return mergeAndSplitRegions(parseSegments(output), gap, maxChunkSeconds());
}

std::vector<WhisperRunner::SpeechRegion> WhisperRunner::mergeAndSplitRegions(const std::vector<SpeechRegion>& regions,
                                                                             double mergeGap, double maxLength) {
  std::vector<SpeechRegion> merged;
  for (const auto& r : regions) {
    if (!(r.start < r.end)) continue;
    if (!merged.empty() && r.start - merged.back().end <= mergeGap && r.end - merged.back().start <= maxLength) {
      merged.back().end = r.end;
    } else {
      merged.push_back(r);
    }
  }
  // Repeated addition of maxLength can overshoot a region of an exact multiple of it
  // by a rounding hair; that remainder is no piece (an empty or near-empty region
  // would still be padded into a chunk and decoded).
  constexpr double kRounding = 1e-6;
  std::vector<SpeechRegion> split;
  for (auto [s, e] : merged) {
    // A length that is not positive would never end the loop.
    while (maxLength > 0 && e - s > maxLength + kRounding) {
      split.push_back({s, s + maxLength});
      s += maxLength;
    }
    split.push_back({s, e});
  }
  return split;
}

std::vector<WhisperRunner::SpeechRegion> WhisperRunner::selectSpeechRegions(
    const QString& wav, std::optional<std::vector<SpeechRegion>> given, double duration) {
  std::vector<SpeechRegion> regions = given ? std::move(*given) : speechRegions(wav);
  const double speech = totalLength(regions);

  // Quiet or distant speech can fall below the tool's default threshold; the accurate
  // pass tries once more with a more sensitive detection and keeps it only when it
  // finds clearly more speech.
  if (useAccurateModel_ && duration >= 30) {
    const double ratio = speech / duration;
    if (ratio < 0.45) {
      std::vector<SpeechRegion> sensitive = speechRegions(wav, 0.2, 300, 250);
      const double newSpeech = totalLength(sensitive);
      const double newRatio = newSpeech / duration;
      if (newSpeech >= 1.35 * speech && newRatio >= ratio + 0.12 && newRatio >= 0.35) {
        regions = std::move(sensitive);
        stats_.vadRescueUsed = true;
      }
    }
  }

  stats_.speechRegions = regions;
  stats_.chunkCount = int(regions.size());
  stats_.speechSeconds = totalLength(regions);
  return regions;
}

}  // namespace vorlane
