/*
 * Computes the numeric features that describe a possible line break after a word. One function
 * scales raw measurements into the fixed slots, and two others gather those measurements: one for
 * a single position in a word list, the other for a whole text at once. The whole-text version
 * aligns the words with the text's characters from left to right, carrying a cursor and a running
 * line length from word to word.
 */
#include "segmentation/boundary_model/boundary_feature_protocol.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane::BoundaryFeatureProtocol {

namespace {

// Full-width and ASCII forms count alike, and colons are grouped with commas. Semicolons belong to
// the strong marks below.
bool isCommaMark(const QString& c) {
  return c == u"，" || c == u"," || c == u"：" || c == u":";
}

bool isStrongMark(const QString& c) {
  return c == u"。" || c == u"！" || c == u"？" || c == u"；" || c == u"!" || c == u"?" || c == u";";
}

bool isDependentEnding(const QString& c) {
  // The size check limits the lookup to characters of one UTF-16 unit, since only the first unit
  // is searched for.
  static const QString endings = QStringLiteral("的了着和与及把被让");
  return c.size() == 1 && endings.contains(c.front());
}

bool beginsWithDiscourseStarter(const QString& text) {
  static const QStringList starters{QStringLiteral("但是"), QStringLiteral("然而"), QStringLiteral("不过"),
                                    QStringLiteral("所以"), QStringLiteral("因为"), QStringLiteral("如果"),
                                    QStringLiteral("虽然"), QStringLiteral("并且"), QStringLiteral("而且"),
                                    QStringLiteral("最后"), QStringLiteral("首先")};
  for (const QString& starter : starters) {
    if (hasCharacterPrefix(text, starter)) return true;
  }
  return false;
}

// A letter (Alphabetic, ideographs included) or a number, judged on the first scalar.
bool isContentCharacter(const QString& c) {
  const auto s = static_cast<UChar32>(firstScalar(c));
  return u_hasBinaryProperty(s, UCHAR_ALPHABETIC) || u_getIntPropertyValue(s, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isPunctuationOrSymbol(const QString& c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(firstScalar(c))) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

float unit(double value) {
  // NaN has to be caught first: std::clamp would pass it through, as its comparisons are all
  // false. Infinity needs no special case and becomes 1.
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

float flag(bool value) { return value ? 1.0f : 0.0f; }

}  // namespace

Vector vector(double pauseAfter, double duration, double confidence, int displayLength, bool hasComma,
              bool hasStrongPunctuation, bool hasDependentEnding, bool hasDiscourseStarter) {
  // The length is measured against 18: 9 gives 0.5, and 18 or more gives 1. Likewise a pause of
  // 2.5 s is stored as 1.
  return {unit(pauseAfter),
          unit(duration),
          unit(confidence),
          unit(static_cast<double>(displayLength) / 18.0),
          flag(hasComma),
          flag(hasStrongPunctuation),
          flag(hasDependentEnding),
          flag(hasDiscourseStarter)};
}

std::optional<Vector> vector(const std::vector<TimedWord>& words, int at, int segmentStart) {
  const int count = static_cast<int>(words.size());
  if (at < 0 || at + 1 >= count || segmentStart < 0 || segmentStart > at) return std::nullopt;
  const TimedWord& word = words[at];
  const QString trimmed = TextUtil::strip(word.text);
  if (trimmed.isEmpty()) return std::nullopt;
  const TimedWord& next = words[at + 1];
  // Overlapping words give no negative pause: an end of 2.0 and a next start of 1.9 yield 0.
  const double pause = std::max(0.0, next.start - word.end);
  const double duration = std::max(0.0, word.end - word.start);
  // The display length covers the untrimmed text of all words from the start of the line through
  // this one, while the mark and ending are judged on the trimmed word, so that trailing space
  // cannot hide them.
  QString line;
  for (int i = segmentStart; i <= at; ++i) line += words[i].text;
  const QStringList characters = graphemeClusters(trimmed);
  const QString& last = characters.back();
  return vector(pause, duration, word.confidence.value_or(0.0), TextUtil::subtitleDisplayLength(line),
                isCommaMark(last), isStrongMark(last), isDependentEnding(last),
                beginsWithDiscourseStarter(TextUtil::strip(next.text)));
}

std::vector<std::vector<float>> rows(const QString& text, const std::vector<TimedWord>& words) {
  const QStringList characters = graphemeClusters(text);
  if (characters.isEmpty() || words.empty()) return {};
  std::vector<std::vector<float>> result(characters.size(), std::vector<float>(dimension, 0.0f));

  // Matching ignores punctuation and spaces, and the index list leads back to the full text. For
  // "你好，世界" the content is 你好世界 with indices 0, 1, 3, 4; the word 你好 then writes row 1 and 世界
  // writes row 4.
  QStringList content;           // the content characters of the text, in order
  std::vector<int> contentIndex;  // each one's index among all characters
  for (int i = 0; i < characters.size(); ++i) {
    if (isContentCharacter(characters[i])) {
      content.append(characters[i]);
      contentIndex.push_back(i);
    }
  }
  const int contentCount = static_cast<int>(content.size());

  // latestStart[j]: the latest start among words 0...j (NaN starts never qualify).
  std::vector<double> latestStart(words.size());
  double latest = -std::numeric_limits<double>::infinity();
  for (size_t j = 0; j < words.size(); ++j) {
    if (words[j].start > latest) latest = words[j].start;
    latestStart[j] = latest;
  }

  int cursor = 0;
  int runningLength = 0;
  for (const TimedWord& word : words) {
    QStringList key = graphemeClusters(word.text);
    key.removeIf([](const QString& c) { return !isContentCharacter(c); });
    const int keyLength = static_cast<int>(key.size());
    // Words without letters or numbers get no row and add no length.
    if (keyLength == 0 || cursor >= contentCount) continue;
    // Takes the leftmost match at or after the cursor. A word that is not found leaves cursor and
    // length untouched, so the following words can still match.
    int found = -1;
    for (int p = cursor; p + keyLength <= contentCount && found < 0; ++p) {
      bool equal = true;
      for (int k = 0; k < keyLength && equal; ++k) equal = content[p + k] == key[k];
      if (equal) found = p;
    }
    if (found < 0) continue;
    const int end = found + keyLength;
    const int anchor = contentIndex[end - 1];
    const QString* mark = nullptr;
    // The mark comes from the text, not from the word, and only the character directly after the
    // anchor is considered.
    if (anchor + 1 < characters.size() && isPunctuationOrSymbol(characters[anchor + 1])) mark = &characters[anchor + 1];
    runningLength += keyLength;

    // The first word in array order that starts at or after this one's end (and after
    // its start): the first place where the running maximum of the starts qualifies.
    const double from = word.end - 0.001;
    const auto qualifies = [&](double start) { return start >= from && start > word.start; };
    // The binary search relies on latestStart never decreasing. Starts 0, 2, 1, 3 give maxima 0,
    // 2, 2, 3; with from at 1.5 the result is index 1. The maximum first qualifies at the word
    // that raised it, so that word's own start qualifies.
    const auto firstQualifying = std::partition_point(latestStart.begin(), latestStart.end(),
                                                      [&](double start) { return !qualifies(start); });
    const TimedWord* following =
        firstQualifying == latestStart.end() ? nullptr : &words[static_cast<size_t>(firstQualifying - latestStart.begin())];
    const double pause = following ? std::max(0.0, following->start - word.end) : 0.0;
    const bool strong = mark && isStrongMark(*mark);
    const Vector v = vector(pause, std::max(0.0, word.end - word.start), word.confidence.value_or(0.0), runningLength,
                            mark && isCommaMark(*mark), strong, isDependentEnding(key.back()),
                            following && beginsWithDiscourseStarter(following->text));
    result[anchor].assign(v.begin(), v.end());
    // Moving past the match means a content character is used by one word at most.
    cursor = end;
    // Reset only after the row is written, so the word before a strong mark still carries the full
    // line length. Commas do not reset it.
    if (strong) runningLength = 0;
  }
  return result;
}

}  // namespace vorlane::BoundaryFeatureProtocol
