/*
 * Decides whether a chunk's normalised tokens need a second decode, and puts Chinese numerals from
 * that decode back in place of digits that disagree with them. needsRawNumeralPass looks only at
 * each token and its neighbours; mergeRawNumerals pairs each run of numeral tokens with raw tokens
 * by time, then compares what they say. Both work on their arguments alone, so no state passes
 * between them. Where a check fails, the run stays as it was.
 */
#include "engines/chinese_numerals.h"
#include "engines/sense_voice_runner.h"
#include "platform/transform/characters.h"

#include <algorithm>

namespace vorlane {

namespace {

// How far (seconds) a raw token's time may lie outside a run of digits and
// still belong to it.
constexpr double kMatchTolerance = 0.03;

// An empty text passes, since all_of over nothing is true; the wrappers below therefore test
// isEmpty() first.
template <class Predicate>
bool allCharacters(const QString& text, Predicate&& predicate) {
  const QStringList characters = graphemeClusters(text);
  return std::all_of(characters.begin(), characters.end(), predicate);
}

bool isAsciiDigits(const QString& token) { return !token.isEmpty() && allCharacters(token, isAsciiDigitCharacter); }

bool isChineseDigitsOrSmallUnits(const QString& token) {
  return !token.isEmpty() && allCharacters(token, [](const QString& c) {
    return chineseNumeralDigits().contains(c) || chineseNumeralSmallUnits().contains(c);
  });
}

bool isNumeralToken(const QString& token) { return !token.isEmpty() && allCharacters(token, isNumeralTokenCharacter); }

}  // namespace

bool SenseVoiceRunner::needsRawNumeralPass(const QStringList& tokens) {
  QStringList trimmed;
  trimmed.reserve(tokens.size());
  for (const QString& token : tokens) trimmed.append(token.trimmed());

  static const QString point = QStringLiteral(".");
  static const QString percent = QStringLiteral("%");
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QString& t = trimmed.at(i);
    if (!isAsciiDigits(t)) continue;
    // At either end of the list the neighbour is an empty string, which every test below answers
    // with false.
    const QString previous = i > 0 ? trimmed.at(i - 1) : QString();
    const QString next = i + 1 < trimmed.size() ? trimmed.at(i + 1) : QString();

    // An Arabic number right next to Chinese numerals.
    if (isChineseDigitsOrSmallUnits(previous) || isChineseDigitsOrSmallUnits(next)) return true;

    // A lone single digit is typically a normalised 一; one inside a longer
    // number, a decimal or a percentage is not.
    if (characterCount(t) == 1) {
      // For "3", ".", "5" the point excuses both digits, and for "5", "%" the percent sign does.
      // In "有", "1", "天" nothing does, so the chunk needs the raw pass.
      const bool partOfNumber = isAsciiDigits(previous) || isAsciiDigits(next) || previous == point ||
                                next == point || next == percent;
      if (!partOfNumber) return true;
    }
  }
  return false;
}

SenseVoiceRunner::Payload SenseVoiceRunner::mergeRawNumerals(const Payload& payload, const QStringList& rawTokens,
                                                             const std::vector<double>& rawTimestamps) {
  const QStringList& tokens = payload.tokens;
  const std::vector<double>& times = payload.timestamps;
  const qsizetype u = std::min<qsizetype>(tokens.size(), static_cast<qsizetype>(times.size()));
  const qsizetype w = std::min<qsizetype>(rawTokens.size(), static_cast<qsizetype>(rawTimestamps.size()));
  if (u == 0 || w == 0) return payload;

  static const QString wan = QStringLiteral("万");
  static const QString yi = QStringLiteral("亿");

  QStringList outTokens;
  std::vector<double> outTimes;
  bool changed = false;

  qsizetype m = 0;
  while (m < u) {
    if (!isNumeralToken(tokens.at(m))) {
      outTokens.append(tokens.at(m));
      outTimes.push_back(times[static_cast<size_t>(m)]);
      ++m;
      continue;
    }
    // The run [m, runEnd) is as long as possible, so a number split over several tokens is judged
    // and replaced as a whole.
    qsizetype runEnd = m + 1;
    while (runEnd < u && isNumeralToken(tokens.at(runEnd))) ++runEnd;

    const auto keepRun = [&] {
      for (qsizetype k = m; k < runEnd; ++k) {
        outTokens.append(tokens.at(k));
        outTimes.push_back(times[static_cast<size_t>(k)]);
      }
    };
    const auto replacement = [&]() -> std::optional<std::vector<qsizetype>> {
      // A run timed 1.20 to 1.32 accepts raw tokens from 1.17 to 1.35, so small shifts between the
      // two decodes do not lose a match.
      const double first = times[static_cast<size_t>(m)] - kMatchTolerance;
      const double last = times[static_cast<size_t>(runEnd - 1)] + kMatchTolerance;
      std::vector<qsizetype> matches;
      for (qsizetype k = 0; k < w; ++k) {
        const double t = rawTimestamps[static_cast<size_t>(k)];
        if (first <= t && t <= last) matches.push_back(k);
      }
      if (matches.empty()) return std::nullopt;

      // A raw numeral continuing past the match means the digits cover only
      // part of a longer number: leave them alone.
      if (matches.front() > 0 && isNumeralToken(rawTokens.at(matches.front() - 1).trimmed())) return std::nullopt;
      // Looking only beside the first and last match relies on raw times in ascending order.
      if (matches.back() + 1 < w && isNumeralToken(rawTokens.at(matches.back() + 1).trimmed())) return std::nullopt;

      QString runText;
      for (qsizetype k = m; k < runEnd; ++k) runText += tokens.at(k);
      const QStringList runCharacters = graphemeClusters(runText);
      // Only a run with at least one ASCII digit can be replaced.
      if (std::none_of(runCharacters.begin(), runCharacters.end(), isAsciiDigitCharacter)) return std::nullopt;

      QString rawText;
      for (qsizetype k : matches) rawText += rawTokens.at(k).trimmed();
      const QStringList rawCharacters = graphemeClusters(rawText);
      if (rawCharacters.isEmpty()) return std::nullopt;
      for (const QString& c : rawCharacters) {
        if (!isChineseNumeralCharacter(c) || c == wan || c == yi) return std::nullopt;
      }

      QString valueText;
      // The reading as a digit sequence comes first, the reading as a value second; raw text that
      // fits neither is not used.
      if (const auto digits = chineseDigitSequence(rawCharacters)) {
        valueText = *digits;
      } else if (const auto value = chineseNumeralValue(rawCharacters)) {
        valueText = QString::number(*value);
      } else {
        return std::nullopt;
      }
      // The comparison is of text: a raw value of "15" leaves a run "15" alone but replaces "10",
      // and "05" differs from "5".
      if (valueText == runText) return std::nullopt;
      return matches;
    }();

    if (replacement) {
      // Raw tokens bring their own times, so the replacement may be longer or shorter than the run
      // while both lists stay in step.
      for (qsizetype k : *replacement) {
        outTokens.append(rawTokens.at(k).trimmed());
        outTimes.push_back(rawTimestamps[static_cast<size_t>(k)]);
      }
      changed = true;
    } else {
      keepRun();
    }
    m = runEnd;
  }

  if (!changed) return payload;
  Payload merged;
  merged.language = payload.language;
  merged.tokens = outTokens;
  merged.timestamps = std::move(outTimes);
  // The text is joined again from the tokens so that it agrees with the replaced numerals; an
  // unchanged payload keeps the text it came with.
  merged.text = outTokens.join(QString());
  return merged;
}

}  // namespace vorlane
