#include "core/asr_router.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorlane {

namespace {

constexpr double latinThreshold = 0.02;
constexpr double digitThreshold = 0.08;
constexpr double fillerThreshold = 0.06;
// Shares that each stay below their own threshold but together are this many
// thresholds' worth still mark a risky transcript.
constexpr double combinedRiskThreshold = 1.75;
constexpr double longMediumSeconds = 20.0;
constexpr int minimumTextForLongMedium = 20;

constexpr int repetitionMinimumLength = 400;
constexpr int repetitionWindow = 12;
constexpr double repetitionDistinctShare = 0.25;

constexpr bool isAsciiLetter(char32_t s) { return (s >= U'A' && s <= U'Z') || (s >= U'a' && s <= U'z'); }

}  // namespace

QString ASRRouter::normalizedLanguage(const std::optional<QString>& detectedLanguage) {
  if (!detectedLanguage) return {};
  QString tag = detectedLanguage->toLower();
  tag.remove(QStringLiteral("<|"));
  tag.remove(QStringLiteral("|>"));
  return TextUtil::strip(tag);
}

std::optional<ASRRouteDecision> ASRRouter::languageDecision(const std::optional<QString>& detectedLanguage) {
  const QString tag = normalizedLanguage(detectedLanguage);
  if (tag.isEmpty()) return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("language-unknown")});
  if (tag != QStringLiteral("zh")) return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("language-") + tag});
  return std::nullopt;
}

bool ASRRouter::isRepetitive(const QString& text) {
  // Characters as numbers (equal characters, equal numbers), so a window is
  // twelve integers rather than a built string. A character of one UTF-16
  // unit is its unit; longer ones are numbered after every unit value.
  // Composed and decomposed spellings of a character are the same character.
  const QString normalized = text.normalized(QString::NormalizationForm_C);
  const std::vector<int> bounds = graphemeBoundaries(normalized);
  std::vector<uint32_t> characters;
  characters.reserve(bounds.size());
  QHash<QStringView, uint32_t> longer;
  const QChar* units = normalized.constData();
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const QStringView c(units + bounds[b], bounds[b + 1] - bounds[b]);
    if (TextUtil::isWhitespaceScalar(firstScalar(c))) continue;
    if (c.size() == 1) {
      characters.push_back(c.front().unicode());
      continue;
    }
    auto it = longer.constFind(c);
    if (it == longer.cend()) it = longer.insert(c, 0x10000u + uint32_t(longer.size()));
    characters.push_back(it.value());
  }
  const std::size_t n = characters.size();
  if (n < std::size_t(repetitionMinimumLength)) return false;
  // Distinct windows counted in an open-addressed table of window starts,
  // each slot holding its window's hash so that most probes compare no window.
  const uint32_t* data = characters.data();
  const std::size_t windows = n - (repetitionWindow - 1);
  std::size_t capacity = 1;
  while (capacity < 2 * windows) capacity <<= 1;
  struct Slot {
    uint64_t hash;
    uint32_t start;  // + 1; 0 is an empty slot
  };
  std::vector<Slot> table(capacity, Slot{0, 0});
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < windows; ++i) {
    uint64_t h = 1469598103934665603ULL;
    for (int k = 0; k < repetitionWindow; ++k) h = (h ^ data[i + std::size_t(k)]) * 1099511628211ULL;
    h ^= h >> 29;
    for (std::size_t at = std::size_t(h) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      Slot& slot = table[at];
      if (slot.start == 0) {
        slot = Slot{h, uint32_t(i + 1)};
        ++distinct;
        break;
      }
      if (slot.hash == h && std::equal(data + i, data + i + repetitionWindow, data + slot.start - 1)) break;
    }
  }
  return static_cast<double>(distinct) / static_cast<double>(windows) < repetitionDistinctShare;
}

ASRRouteDecision ASRRouter::decide(bool hasScript, const std::optional<QString>& detectedLanguage,
                                   const QString& candidateText, double mediaDuration) {
  if (hasScript) return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("scripted-material")});
  if (auto rejected = languageDecision(detectedLanguage)) return *rejected;

  int alphanumerics = 0;
  int latin = 0;
  int digits = 0;
  int fillers = 0;
  forEachScalar(candidateText, [&](char32_t s) {
    // The filler syllables are single scalars, so counting them is counting
    // their non-overlapping occurrences.
    if (s == U'啊' || s == U'呃' || s == U'嗯' || s == U'哦') ++fillers;
    if (!TextUtil::isAlphanumericScalar(s)) return;
    ++alphanumerics;
    if (isAsciiLetter(s)) ++latin;
    if (TextUtil::isDecimalDigitScalar(s)) ++digits;
  });
  const double n = std::max(alphanumerics, 1);
  const double latinShare = latin / n;
  const double digitShare = digits / n;
  const double fillerShare = fillers / n;

  QStringList reasons;
  if (latinShare >= latinThreshold) reasons << QStringLiteral("mixed-latin");
  if (digitShare >= digitThreshold) reasons << QStringLiteral("number-dense");
  if (fillerShare >= fillerThreshold) reasons << QStringLiteral("filler-dense");
  if (reasons.isEmpty() &&
      digitShare / digitThreshold + latinShare / latinThreshold + fillerShare / fillerThreshold >= combinedRiskThreshold) {
    reasons << QStringLiteral("mixed-content-risk");
  }
  if (mediaDuration >= longMediumSeconds && alphanumerics < minimumTextForLongMedium) {
    reasons << QStringLiteral("too-little-text");
  }
  if (isRepetitive(candidateText)) reasons << QStringLiteral("repetitive-output");

  if (reasons.isEmpty()) return ASRRouteDecision(ASREngine::senseVoiceMandarinFast, {QStringLiteral("low-risk-mandarin")});
  return ASRRouteDecision(ASREngine::whisperQuality, reasons);
}

ASRRouteDecision ASRRouter::decideScripted(const std::optional<QString>& detectedLanguage, double anchorRatio) {
  if (auto rejected = languageDecision(detectedLanguage)) return *rejected;
  // NaN fails the comparison and so counts as a mismatch.
  if (anchorRatio >= scriptedAnchorThreshold) {
    return ASRRouteDecision(ASREngine::senseVoiceMandarinFast, {QStringLiteral("script-anchored")});
  }
  return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("script-mismatch")});
}

}  // namespace vorlane
