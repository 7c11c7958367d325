#include "core/text_util_duplicates.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vorlane::TextUtil {

namespace {

constexpr int kMinimumTextCharacters = 6;
constexpr int kMinimumPhrase = 3;
constexpr int kMaximumPhrase = 24;
constexpr int kMaximumGap = 2;
constexpr int kMaximumPasses = 4;
// A removal must take away more than this many alignment scalars, so that
// short reduplications (看看, 谢谢谢谢) are left alone.
constexpr int kMinimumRemovedScalars = 2;

const std::array<QString, 6>& discourseWords() {
  static const std::array<QString, 6> words = {
      QStringLiteral("最终"), QStringLiteral("首先"), QStringLiteral("然后"),
      QStringLiteral("所以"), QStringLiteral("但是"), QStringLiteral("其实"),
  };
  return words;
}

// What the gap test needs to know of one character (its first scalar decides).
struct CharacterClass {
  int id = 0;  // equal characters have equal ids
  bool letter = false;
  bool numeric = false;
  bool asciiLetter = false;
};

std::vector<CharacterClass> classify(const QStringList& characters) {
  std::vector<CharacterClass> out;
  out.reserve(characters.size());
  QHash<QString, int> ids;
  for (const QString& ch : characters) {
    CharacterClass c;
    auto it = ids.constFind(ch);
    if (it == ids.cend()) it = ids.insert(ch, static_cast<int>(ids.size()));
    c.id = it.value();
    char32_t first = 0;
    bool seen = false;
    forEachScalar(ch, [&](char32_t s) {
      if (!seen) first = s;
      seen = true;
    });
    if (seen) {
      c.letter = u_hasBinaryProperty(static_cast<UChar32>(first), UCHAR_ALPHABETIC);
      c.numeric = u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
      c.asciiLetter = ch.size() == 1 && ((first >= U'a' && first <= U'z') || (first >= U'A' && first <= U'Z'));
    }
    out.push_back(c);
  }
  return out;
}

bool gapAccepted(const std::vector<CharacterClass>& cls, int from, int length, int phrase, bool allowLetterGap) {
  bool onlyMarks = true;
  bool anyNumeric = false;
  bool allAscii = true;
  for (int k = from; k < from + length; ++k) {
    if (cls[k].letter || cls[k].numeric) onlyMarks = false;
    if (cls[k].numeric) anyNumeric = true;
    if (!cls[k].asciiLetter) allAscii = false;
  }
  if (onlyMarks) return true;
  return allowLetterGap && phrase >= 4 && !anyNumeric && (length == 1 || allAscii);
}

// Replaces every doubled occurrence of the word by the word, left to right,
// without overlaps: three copies in a row become two.
QString collapsingDoubled(const QString& text, const QString& word) {
  const QString doubled = word + word;
  QString out;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(doubled, from);
    if (at < 0) break;
    out += QStringView(text).mid(from, at - from);
    out += word;
    from = at + doubled.size();
  }
  if (from == 0) return text;
  out += QStringView(text).mid(from);
  return out;
}

}  // namespace

QSet<QString> adjacentDuplicateCandidates(const QString& text, bool allowLetterGap) {
  QSet<QString> out;
  const QStringList characters = graphemeClusters(text);
  const int n = static_cast<int>(characters.size());
  if (n < kMinimumTextCharacters) return out;
  const std::vector<CharacterClass> cls = classify(characters);
  const std::vector<int> bounds = graphemeBoundaries(text);

  for (int phrase = std::min(n / 2, kMaximumPhrase); phrase >= kMinimumPhrase; --phrase) {
    for (int i = 0; i + 2 * phrase <= n; ++i) {
      for (int gap = 0; gap <= kMaximumGap && i + 2 * phrase + gap <= n; ++gap) {
        const int second = i + phrase + gap;
        bool same = true;
        for (int k = 0; k < phrase && same; ++k) same = cls[i + k].id == cls[second + k].id;
        if (!same || !gapAccepted(cls, i + phrase, gap, phrase, allowLetterGap)) continue;
        QString candidate;
        candidate.reserve(text.size() - (bounds[second] - bounds[i]));
        candidate += QStringView(text).left(bounds[i]);
        candidate += QStringView(text).mid(bounds[second]);
        out.insert(std::move(candidate));
      }
    }
  }
  return out;
}

QString removingAdjacentRecognitionDuplicates(const QString& text) {
  QString current = text;
  for (int pass = 0; pass < kMaximumPasses; ++pass) {
    const int length = alignmentLen(current);
    const QSet<QString> candidates = adjacentDuplicateCandidates(current, false);
    bool found = false;
    QString best;
    int bestLength = 0;
    int bestCharacters = 0;
    for (const QString& candidate : candidates) {
      const int candidateLength = alignmentLen(candidate);
      if (candidateLength >= length - kMinimumRemovedScalars) continue;
      const int candidateCharacters = characterCount(candidate);
      // Ties on both counts are broken by the text itself, so that the result
      // does not depend on the set's iteration order.
      const bool better = !found || candidateLength < bestLength ||
                          (candidateLength == bestLength &&
                           (candidateCharacters < bestCharacters ||
                            (candidateCharacters == bestCharacters && candidate < best)));
      if (better) {
        found = true;
        best = candidate;
        bestLength = candidateLength;
        bestCharacters = candidateCharacters;
      }
    }
    if (!found) break;
    current = best;
  }
  for (const QString& word : discourseWords()) current = collapsingDoubled(current, word);
  return current;
}

}  // namespace vorlane::TextUtil
