#pragma once

// Whether a run keeps the fast recogniser's transcript or recognises again
// with whisper, decided from the candidate alone. Pure functions: the same
// arguments always give the same decision.

#include "core/asr_engine.h"

#include <QString>

#include <optional>

namespace vorlane {

struct ASRRouter {
  // A scripted candidate is kept when at least this share of the script's
  // sentences is anchored by its words.
  static constexpr double scriptedAnchorThreshold = 0.6;

  // A script-less run: SenseVoice with "low-risk-mandarin" for a Mandarin
  // candidate that trips none of the risk rules, whisper otherwise with the
  // codes of the rules that fired ("mixed-latin", "number-dense",
  // "filler-dense", "mixed-content-risk", "too-little-text",
  // "repetitive-output"). A scripted run, or a candidate that is not "zh",
  // goes to whisper with a single code.
  static ASRRouteDecision decide(bool hasScript, const std::optional<QString>& detectedLanguage,
                                 const QString& candidateText, double mediaDuration);

  // A scripted run: a "zh" candidate is kept when its anchor ratio reaches
  // scriptedAnchorThreshold ("script-anchored"); any other ratio, NaN
  // included, gives whisper ("script-mismatch").
  static ASRRouteDecision decideScripted(const std::optional<QString>& detectedLanguage, double anchorRatio);

  // The tag lower-cased, without the recogniser's "<|" and "|>" markers and
  // trimmed; empty when absent.
  static QString normalizedLanguage(const std::optional<QString>& detectedLanguage);

 private:
  // Whisper with "language-unknown" or "language-<tag>" unless the tag is "zh".
  static std::optional<ASRRouteDecision> languageDecision(const std::optional<QString>& detectedLanguage);
  static bool isRepetitive(const QString& text);
};

}  // namespace vorlane
