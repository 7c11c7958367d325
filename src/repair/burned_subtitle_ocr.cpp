#include "repair/burned_subtitle_ocr.h"

#include "core/media_probe.h"
#include "core/text_util.h"
#include "core/text_util_revision.h"
#include "platform/language/latin_transliterator.h"
#include "platform/ocr/text_recognizer.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <algorithm>

namespace vorlane {
namespace {

QString alphanumericScalars(const QString& text) {
  QString out;
  forEachScalar(text, [&](char32_t c) {
    if (TextUtil::isAlphanumericScalar(c)) appendScalar(out, c);
  });
  return out;
}

int scalarCount(const QString& text) {
  int n = 0;
  forEachScalar(text, [&](char32_t) { ++n; });
  return n;
}

TextRecognizer::Options recognitionOptions() {
  TextRecognizer::Options options;
  options.languages = {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("en-US")};
  options.minimumTextHeight = BurnedSubtitleOCR::kMinimumTextHeight;
  options.regionOfInterest = QRectF(BurnedSubtitleOCR::kRegionX, BurnedSubtitleOCR::kRegionY,
                                    BurnedSubtitleOCR::kRegionWidth, BurnedSubtitleOCR::kRegionHeight);
  return options;
}

// The frame's lines whose top candidate is confident enough; nothing when
// the frame cannot be grabbed.
std::optional<std::vector<BurnedSubtitleOCR::Observation>> readFrame(MediaProbe::FrameGenerator& frames, double at) {
  // frameSample accepts the frame nearest `at` within one interval of the
  // given rate on either side; the rate is chosen so that window is
  // kFrameTolerance, whatever the video's own rate (a sample a little past
  // the last frame still finds it).
  const auto frame = frames.sample(std::max(at, 0.0), 1.0 / BurnedSubtitleOCR::kFrameTolerance, 0);
  if (!frame || frame->image.isNull()) return std::nullopt;
  std::vector<BurnedSubtitleOCR::Observation> kept;
  // A failed request counts as a frame without text.
  if (const auto lines = TextRecognizer::recognize(frame->image, recognitionOptions())) {
    for (const auto& line : *lines)
      if (line.confidence >= BurnedSubtitleOCR::kMinimumConfidence) kept.push_back({line.text, line.confidence});
  }
  return kept;
}

}  // namespace

QString BurnedSubtitleOCR::comparisonKey(const QString& text) {
  return alphanumericScalars(ChineseScriptConverter::toSimplified(text).value_or(text));
}

QString BurnedSubtitleOCR::soundKey(const QString& comparisonKey) {
  const auto latin = LatinTransliterator::latin(comparisonKey);
  if (!latin) return comparisonKey.toLower();
  return alphanumericScalars(*latin);
}

double BurnedSubtitleOCR::similarity(const QString& a, const QString& b) {
  const std::vector<char32_t> x = unicodeScalars(a);
  const std::vector<char32_t> y = unicodeScalars(b);
  if (x.empty() || y.empty()) return 0;
  const double longer = double(std::max(x.size(), y.size()));
  return 1.0 - editDistance(x, y) / longer;
}

std::optional<QString> BurnedSubtitleOCR::chooseReplacement(const QString& itemText,
                                                            const std::vector<Observation>& observations) {
  const QString itemKey = comparisonKey(itemText);
  if (scalarCount(itemKey) < kMinimumKeyLength || observations.empty()) return std::nullopt;
  const QString itemSound = soundKey(itemKey);

  std::optional<QString> best;
  double bestScore = 0;
  for (const Observation& observation : observations) {
    if (observation.confidence < kMinimumConfidence) continue;
    QString candidate = observation.text;
    candidate.replace(QLatin1Char('\n'), QLatin1Char(' '));
    candidate = TextUtil::removingTrailingSubtitlePunctuation(TextUtil::strip(candidate));
    const QString key = comparisonKey(candidate);
    if (scalarCount(key) < kMinimumKeyLength) continue;
    if (!TextUtil::isConservativeRevision(itemText, candidate)) continue;
    const double text = similarity(itemKey, key);
    const double sound = similarity(itemSound, soundKey(key));
    if (!(sound >= kSoundSimilarityThreshold || text >= kTextSimilarityThreshold)) continue;
    const double score = kSoundWeight * sound + kTextWeight * text + kConfidenceWeight * observation.confidence;
    if (!best || score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  return best;
}

std::vector<BurnedSubtitleOCR::Change> BurnedSubtitleOCR::correct(const QString& mediaURL,
                                                                  const std::vector<SubtitleItem>& items,
                                                                  const Progress& progress,
                                                                  const std::shared_ptr<CancellationToken>& cancel) {
  std::vector<Change> changes;
  if (items.empty()) return changes;
  MediaProbe::Info info;
  try {
    info = MediaProbe::probe(mediaURL);
  } catch (...) {
    return changes;
  }
  if (!info.width || !info.height) return changes;

  // One generator for the whole scan: items come in time order, so the
  // video is decoded forward from one sample to the next.
  MediaProbe::FrameGenerator frames(mediaURL);
  if (!frames.hasVideo()) return changes;
  const double count = double(items.size());
  for (size_t index = 0; index < items.size(); ++index) {
    if (CancellationToken::isCancelled(cancel)) break;
    const SubtitleItem& item = items[index];
    const double span = std::max(item.end - item.start, kMinimumSpan);
    for (const double fraction : {kFirstSample, kSecondSample}) {
      const auto observations = readFrame(frames, item.start + fraction * span);
      if (!observations) continue;
      const auto replacement = chooseReplacement(item.text, *observations);
      if (!replacement) continue;
      if (*replacement != item.text) changes.emplace_back(int(index), item.text, *replacement);
      break;
    }
    if (progress) progress((index + 1) / count);
  }
  return changes;
}

}  // namespace vorlane
