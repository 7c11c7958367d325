/*
 * Turns plain strings into timed words and ideograph runs, so that a test can state speech as
 * text; spokenStretch passes the result of spokenWords on to HybridAligner.
 */
#include "words_support.h"

#include "platform/transform/characters.h"

namespace vorlane::test {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<TimedWord> spokenWords(const QString& text, double start, double step, std::optional<double> confidence) {
  std::vector<TimedWord> out;
  double t = start;
  for (const QString& ch : graphemeClusters(text)) {
    out.emplace_back(ch, t, t + step, confidence);
    t += step;
  }
  return out;
}

std::vector<HybridAligner::SpokenChar> spokenStretch(const QString& text, double confidence) {
  return HybridAligner::spokenCharacters(spokenWords(text, 0, 0.25, confidence));
}

QString ideographs(int count, int offset) {
  QString out;
  // ideographs(5, 5) gives U+6C05 to U+6C09, which continues ideographs(5) without a repeat.
  for (int i = 0; i < count; ++i) out += QChar(static_cast<char16_t>(0x6C00 + offset + i));
  return out;
}

}  // namespace vorlane::test
