#include "core/asr_router.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <unordered_set>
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
  // twelve integers rather than a built string.
  std::vector<int> characters;
  QHash<QString, int> ids;
  // Composed and decomposed spellings of a character are the same character.
  for (const QString& c : graphemeClusters(text.normalized(QString::NormalizationForm_C))) {
    if (TextUtil::isWhitespaceCharacter(c)) continue;
    auto it = ids.constFind(c);
    if (it == ids.cend()) it = ids.insert(c, static_cast<int>(ids.size()));
    characters.push_back(it.value());
  }
  const size_t n = characters.size();
  if (n < size_t(repetitionMinimumLength)) return false;
  // Distinct windows, each held as its start.
  const int* data = characters.data();
  auto hash = [data](size_t start) {
    uint64_t h = 1469598103934665603ULL;
    for (int k = 0; k < repetitionWindow; ++k) h = (h ^ uint64_t(uint32_t(data[start + k]))) * 1099511628211ULL;
    return size_t(h);
  };
  auto same = [data](size_t x, size_t y) { return std::equal(data + x, data + x + repetitionWindow, data + y); };
  std::unordered_set<size_t, decltype(hash), decltype(same)> windows(n, hash, same);
  for (size_t i = 0; i + repetitionWindow <= n; ++i) windows.insert(i);
  return static_cast<double>(windows.size()) / static_cast<double>(n - (repetitionWindow - 1)) <
         repetitionDistinctShare;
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
