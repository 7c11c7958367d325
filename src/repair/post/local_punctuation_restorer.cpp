#include "repair/post/local_punctuation_restorer.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/semantic_boundaries.h"
#include "segmentation/word_breaker/sentence_pauses.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>

namespace vorlane {

namespace {

constexpr QStringView kCountedMarks = u"，。！？；：,.!?;:";
constexpr QStringView kKeptMarks = u"，,、：:；;。！？!?…";
constexpr QStringView kStopMarks = u"。！？!?…";
constexpr double kMinimumChineseShare = 0.72;
constexpr int kLongText = 110;           // from here the mark threshold grows with the length
constexpr int kIdeographsPerMark = 55;
constexpr int kShortTextMarks = 2;
constexpr int kMinimumCharacters = 8;
constexpr int kBoundaryMargin = 4;       // characters kept before and after a semantic boundary
constexpr double kPauseForMark = 0.42;
// A semantic boundary is only a comma where the speaker at least drew breath.
constexpr double kPauseForBoundaryComma = 0.15;

bool hasAlphanumericScalar(const QString& character) {
  bool any = false;
  forEachScalar(character, [&](char32_t s) { any = any || TextUtil::isAlphanumericScalar(s); });
  return any;
}

// Steps 1 to 3: a mostly Chinese text without enough punctuation of its own.
bool qualifies(const QString& text) {
  int content = 0;
  int cjk = 0;
  forEachScalar(text, [&](char32_t s) {
    if (!TextUtil::isAlphanumericScalar(s)) return;
    ++content;
    if (TextUtil::isCJK(s)) ++cjk;
  });
  if (content == 0 || static_cast<double>(cjk) / content < kMinimumChineseShare) return false;
  // Every counted mark is a single UTF-16 unit, so units can be counted.
  int marks = 0;
  for (QChar c : text) marks += kCountedMarks.contains(c) ? 1 : 0;
  const int needed = cjk >= kLongText ? cjk / kIdeographsPerMark : kShortTextMarks;
  return marks < needed;
}

struct Exploded {
  std::vector<TimedWord> characters;
  std::vector<bool> marked;
};

bool isClosingMark(const QString& ch) {
  const auto category = QChar::category(firstScalar(ch));
  return category == QChar::Punctuation_Close || category == QChar::Punctuation_FinalQuote || ch == u"\"" ||
         ch == u"'";
}

Exploded explode(const std::vector<TimedWord>& words) {
  Exploded out;
  // A space that stood between two ASCII letters or digits ("New York",
  // "Windows 11") stays in front of the next one, so such words keep apart.
  bool lastWasAsciiAlphanumeric = false;
  bool spaceSinceLast = false;
  // Every character of the run, so that a symbol sees its neighbours across word edges.
  QStringList flat;
  for (const TimedWord& word : words) flat += graphemeClusters(word.text);
  qsizetype g = 0;
  QString prefix;  // a sign, a currency symbol or an opening mark waiting for its character
  int asciiQuotes = 0;  // straight double quotes so far: an even count before one opens a quotation
  for (const TimedWord& word : words) {
    QStringList characters;
    std::vector<bool> spaceBefore;
    std::vector<TextUtil::NumberSymbol> roles;
    int c = 0;
    for (const QString& ch : graphemeClusters(word.text)) {
      const QString before = g > 0 ? flat[g - 1] : QString();
      const QString after = g + 1 < flat.size() ? flat[g + 1] : QString();
      ++g;
      if (TextUtil::isWhitespaceCharacter(ch)) {
        spaceSinceLast = true;
        continue;
      }
      const bool ascii = TextUtil::isAsciiAlphanumericCharacter(ch);
      spaceBefore.push_back(ascii && lastWasAsciiAlphanumeric && spaceSinceLast);
      roles.push_back(TextUtil::numberSymbolRole(before, ch, after));
      lastWasAsciiAlphanumeric = ascii;
      spaceSinceLast = false;
      characters.append(ch);
      if (hasAlphanumericScalar(ch)) ++c;
    }
    // A word of marks alone gives no character, yet its marks are kept with their neighbours below.
    const double step = std::max(word.end - word.start, 0.0) / std::max(c, 1);
    int k = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
      const QString& ch = characters.at(i);
      const TextUtil::NumberSymbol role = roles[static_cast<std::size_t>(i)];
      if (hasAlphanumericScalar(ch)) {
        QString text = spaceBefore[static_cast<std::size_t>(i)] ? QStringLiteral(" ") + ch : ch;
        text.prepend(prefix);
        prefix.clear();
        out.characters.emplace_back(text, word.start + k * step, word.start + (k + 1) * step, word.confidence);
        out.marked.push_back(false);
        ++k;
      } else if (role == TextUtil::NumberSymbol::prefix) {
        prefix += ch;
      } else if (role != TextUtil::NumberSymbol::none && !out.characters.empty()) {
        // Part of the number before it (38.6, 12.5%): it stays with that digit.
        out.characters.back().text += ch;
      } else if (ch.size() == 1 && kKeptMarks.contains(ch.at(0))) {
        if (out.characters.empty()) continue;
        out.characters.back().text += ch;
        out.marked.back() = true;
      } else {
        // Any other mark stays where it stands: one that opens something
        // (a bracket, a quotation mark) with the character after it, any
        // other with the one before it. A character that ends in a mark
        // other than a closing one (the middle dot of 玛丽·居里, a dash)
        // takes no comma after it.
        const bool opens = TextUtil::isOpeningMark(ch) || (ch == u"\"" && asciiQuotes % 2 == 0);
        if (ch == u"\"") ++asciiQuotes;
        if (opens || out.characters.empty()) {
          prefix += ch;
        } else {
          out.characters.back().text += ch;
          if (!isClosingMark(ch)) out.marked.back() = true;
        }
      }
    }
  }
  // Marks after the last character stay with it.
  if (!prefix.isEmpty() && !out.characters.empty()) out.characters.back().text += prefix;
  return out;
}

// The letters and digits of a character as the sentence rule reads them:
// without the space before it and the marks after it.
QString plainCharacter(const TimedWord& ch) {
  QString out;
  for (QChar c : ch.text) {
    if (!c.isSpace() && !kKeptMarks.contains(c)) out += c;
  }
  return out;
}

// Offsets where the sentences of the exploded characters begin, the first
// at 0 and the last at n: a pause that ends a sentence starts the next.
std::vector<int> sentenceStarts(const Exploded& e) {
  const int n = static_cast<int>(e.characters.size());
  std::vector<int> starts = {0};
  QString before;  // the sentence so far, at most the characters the rule reads
  for (int k = 0; k + 1 < n; ++k) {
    before += plainCharacter(e.characters[static_cast<std::size_t>(k)]);
    if (characterCount(before) > WordBreaker::kSentencePauseBefore) {
      before = WordBreaker::detail::lastCharacters(before, WordBreaker::kSentencePauseBefore);
    }
    const double gap =
        e.characters[static_cast<std::size_t>(k + 1)].start - e.characters[static_cast<std::size_t>(k)].end;
    if (gap < kPauseForMark) continue;  // too short even for a comma
    QString after;
    for (int j = k + 1; j < n && j <= k + WordBreaker::kSentencePauseAfter; ++j) {
      after += plainCharacter(e.characters[static_cast<std::size_t>(j)]);
    }
    if (!WordBreaker::pauseEndsSentence(gap, before, after)) continue;
    starts.push_back(k + 1);
    before.clear();
  }
  starts.push_back(n);
  return starts;
}

// Offsets, from `from`, where a stretch of the exploded characters from ..< to
// ends: after a stop mark the recogniser gave or at a pause long enough for a mark.
std::vector<int> stretchEnds(const Exploded& e, int from, int to) {
  std::vector<int> ends;
  for (int k = from; k + 1 < to; ++k) {
    const TimedWord& ch = e.characters[static_cast<std::size_t>(k)];
    const bool stop = std::any_of(ch.text.begin(), ch.text.end(), [](QChar c) { return kStopMarks.contains(c); });
    if (stop || e.characters[static_cast<std::size_t>(k + 1)].start - ch.end >= kPauseForMark) {
      ends.push_back(k + 1 - from);
    }
  }
  return ends;
}

}  // namespace

LocalPunctuationRestorer::Services LocalPunctuationRestorer::Services::wordBreaker() {
  return {&WordBreaker::semanticBoundaries, &WordBreaker::hasIncompleteEnding};
}

std::vector<TimedWord> LocalPunctuationRestorer::restore(const std::vector<TimedWord>& words) {
  static const Services services = Services::wordBreaker();
  return restore(words, services);
}

std::vector<TimedWord> LocalPunctuationRestorer::restore(const std::vector<TimedWord>& words,
                                                         const Services& services) {
  if (words.empty()) return words;
  QString text;
  for (const TimedWord& word : words) text += word.text;
  if (!qualifies(text)) return words;

  Exploded exploded = explode(words);
  std::vector<TimedWord>& out = exploded.characters;
  std::vector<bool>& marked = exploded.marked;
  const int n = static_cast<int>(out.size());
  if (n < kMinimumCharacters) return words;

  // Each sentence is read on its own: nothing after the pause that ends it
  // changes its marks.
  const std::vector<int> starts = sentenceStarts(exploded);
  for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
    const int from = starts[s];
    const int to = starts[s + 1];
    QString joined;
    for (int k = from; k < to; ++k) joined += TextUtil::alignmentText(out[static_cast<std::size_t>(k)].text);
    const WordBreaker::BoundarySet boundaries = WordBreaker::semanticBoundariesByStretch(
        joined, stretchEnds(exploded, from, to), kBoundaryMargin, kBoundaryMargin, services.semanticBoundaries);
    for (int b : boundaries) {
      const int k = from + b;
      if (k <= from || k >= to || marked[static_cast<std::size_t>(k - 1)]) continue;
      const double pause = out[static_cast<std::size_t>(k)].start - out[static_cast<std::size_t>(k - 1)].end;
      if (pause < kPauseForBoundaryComma) continue;
      out[static_cast<std::size_t>(k - 1)].text += QStringLiteral("，");
      marked[static_cast<std::size_t>(k - 1)] = true;
    }

    // The text so far grows by one character per step, and a mark added at j
    // lands at its end, so it is built once instead of joined at every pause.
    QString prefix;
    for (int j = from; j < to; ++j) {
      TimedWord& ch = out[static_cast<std::size_t>(j)];
      prefix += ch.text;
      if (marked[static_cast<std::size_t>(j)]) continue;
      if (j + 1 == to) {
        // The sentence ends here, at a pause or at the end of the words: the
        // last sentence takes its stop too, and reads as it would before another.
        ch.text += QStringLiteral("。");
        marked[static_cast<std::size_t>(j)] = true;
        continue;
      }
      const double pause = out[static_cast<std::size_t>(j + 1)].start - ch.end;
      if (pause < kPauseForMark || services.hasIncompleteEnding(prefix)) continue;
      ch.text += QStringLiteral("，");
      prefix += QStringLiteral("，");
      marked[static_cast<std::size_t>(j)] = true;
    }
  }
  return out;
}

}  // namespace vorlane
