/*
 * Chooses a recogniser from the language tag first and the transcript second. Both entry points
 * ask the language check, where an empty result means go on and a value ends the choice. The
 * unscripted path then counts scalars in one pass, turns the counts into shares and collects a
 * code for each risk rule that fires; the fast engine is chosen only when none did.
 */
#include "core/asr_router.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorlane {

namespace {

// Shares are taken of the alphanumeric scalars: among 200 of them, 4 Latin letters, 16 digits or
// 12 fillers are enough to fire a rule.
constexpr double latinThreshold = 0.02;
constexpr double digitThreshold = 0.08;
constexpr double fillerThreshold = 0.06;
// Shares that each stay below their own threshold but together are this many
// thresholds' worth still mark a risky transcript.
constexpr double combinedRiskThreshold = 1.75;
constexpr double longMediumSeconds = 20.0;
constexpr int minimumTextForLongMedium = 20;

// At the minimum of 400 characters there are 389 overlapping windows of 12, and 97 or fewer
// distinct ones count as repetitive.
constexpr int repetitionMinimumLength = 400;
constexpr int repetitionWindow = 12;
constexpr double repetitionDistinctShare = 0.25;

constexpr bool isAsciiLetter(char32_t s) { return (s >= U'A' && s <= U'Z') || (s >= U'a' && s <= U'z'); }

}  // namespace

QString ASRRouter::normalizedLanguage(const std::optional<QString>& detectedLanguage) {
  if (!detectedLanguage) return {};
  // Lower-casing and removing the markers turns "<|ZH|>" into "zh"; trimming comes last to catch
  // spaces that stood inside the markers.
  QString tag = detectedLanguage->toLower();
  tag.remove(QStringLiteral("<|"));
  tag.remove(QStringLiteral("|>"));
  return TextUtil::strip(tag);
}

std::optional<ASRRouteDecision> ASRRouter::languageDecision(const std::optional<QString>& detectedLanguage) {
  const QString tag = normalizedLanguage(detectedLanguage);
  if (tag.isEmpty()) return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("language-unknown")});
  // The match is exact, so "zh-cn" is turned away as "language-zh-cn".
  if (tag != QStringLiteral("zh")) return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("language-") + tag});
  return std::nullopt;
}

bool ASRRouter::isRepetitive(const QString& text) {
  // Composed and decomposed spellings of a character are the same character.
  const QString normalized = text.normalized(QString::NormalizationForm_C);
  const std::vector<int> bounds = graphemeBoundaries(normalized);
  std::vector<uint32_t> characters;
  characters.reserve(bounds.size());
  CharacterNumbering numbering;
  const QChar* units = normalized.constData();
  // Neighbouring bounds enclose one character. Writing the test as b + 1 keeps an empty list from
  // wrapping the unsigned size.
  for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
    const QStringView c(units + bounds[b], bounds[b + 1] - bounds[b]);
    // Whitespace is left out so that uneven spacing does not hide a repeated phrase.
    if (!TextUtil::isWhitespaceScalar(firstScalar(c))) characters.push_back(numbering.number(c));
  }
  const std::size_t n = characters.size();
  // Returning here also keeps the unsigned subtraction below from wrapping on short texts.
  if (n < std::size_t(repetitionMinimumLength)) return false;
  const std::size_t windows = n - (repetitionWindow - 1);
  // A 12-character phrase repeated to 400 characters has at most 12 distinct windows out of 389, a
  // share of about 0.03.
  return static_cast<double>(distinctWindowCount(characters, repetitionWindow)) / static_cast<double>(windows) <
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
  // At least 1, so a text without alphanumerics gives shares of 0 instead of a division by zero.
  const double n = std::max(alphanumerics, 1);
  const double latinShare = latin / n;
  const double digitShare = digits / n;
  const double fillerShare = fillers / n;

  QStringList reasons;
  if (latinShare >= latinThreshold) reasons << QStringLiteral("mixed-latin");
  if (digitShare >= digitThreshold) reasons << QStringLiteral("number-dense");
  if (fillerShare >= fillerThreshold) reasons << QStringLiteral("filler-dense");
  // Asked only when no single share fired. Latin at 0.012, digits at 0.048 and fillers at 0.036
  // are each 0.6 of their threshold; together they make 1.8 and fire.
  if (reasons.isEmpty() &&
      digitShare / digitThreshold + latinShare / latinThreshold + fillerShare / fillerThreshold >= combinedRiskThreshold) {
    reasons << QStringLiteral("mixed-content-risk");
  }
  // A 25-second recording with 12 alphanumerics fires this rule; one with 20 does not.
  if (mediaDuration >= longMediumSeconds && alphanumerics < minimumTextForLongMedium) {
    reasons << QStringLiteral("too-little-text");
  }
  if (isRepetitive(candidateText)) reasons << QStringLiteral("repetitive-output");

  if (reasons.isEmpty()) return ASRRouteDecision(ASREngine::senseVoiceMandarinFast, {QStringLiteral("low-risk-mandarin")});
  return ASRRouteDecision(ASREngine::whisperQuality, reasons);
}

// The language is tested before the ratio, so a candidate in another language is reported by its
// language code even with a high ratio.
ASRRouteDecision ASRRouter::decideScripted(const std::optional<QString>& detectedLanguage, double anchorRatio) {
  if (auto rejected = languageDecision(detectedLanguage)) return *rejected;
  // NaN fails the comparison and so counts as a mismatch.
  if (anchorRatio >= scriptedAnchorThreshold) {
    return ASRRouteDecision(ASREngine::senseVoiceMandarinFast, {QStringLiteral("script-anchored")});
  }
  return ASRRouteDecision(ASREngine::whisperQuality, {QStringLiteral("script-mismatch")});
}

}  // namespace vorlane
