#include "engines/sense_voice_runner.h"
#include "platform/transform/characters.h"

#include <algorithm>

namespace vorlane {

namespace {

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

}  // namespace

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
