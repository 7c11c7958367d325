#include "segmentation/word_breaker/word_boundaries.h"

#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <iterator>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

// Head nouns that never start a new piece.
const QStringList& headNouns() {
  static const QStringList list = wordList(u"人员 队 团队 货币 收入 孩子 群体 人群");
  return list;
}

// Words whose start is never a cut, searched in this order.
const QStringList& groupWords() {
  static const QStringList list = wordList(u"团队 人员 群体 人群");
  return list;
}

}  // namespace

BoundarySet boundaries(const QString& text) {
  const CharacterText chars(text);
  const int n = chars.count();
  BoundarySet set{0, n};

  // A long text has many words: their texts are read in place, not copied.
  const std::vector<WordTokenizer::Token> tokens = wordTokenRanges(text);
  // Token starts ascend and stay below n: each goes in just before n.
  const auto last = std::prev(set.end());
  for (const auto& token : tokens) set.insert(last, token.start);

  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const WordTokenizer::Token& token = tokens[i];
    const WordTokenizer::Token& previous = tokens[i - 1];
    if (containsWord(headNouns(), QStringView(text).mid(token.utf16Start, token.utf16Length))) {
      set.erase(token.start);
    } else if (token.length == 1) {
      const QStringView c = chars.at(token.start);
      const bool afterNumeral = isNumeral(chars.at(previous.end() - 1));
      if (isOneOf(c, suffixCharacterSet()) || (afterNumeral && (c == u"代" || c == u"次"))) set.erase(token.start);
    }
  }

  for (auto it = set.begin(); it != set.end();) {
    const int b = *it;
    if (b > 0 && b < n && containsWord(unsplittableTwoCharacterWords(), chars.mid(b - 1, b + 1))) {
      it = set.erase(it);
    } else {
      ++it;
    }
  }

  for (const QString& word : groupWords()) {
    for (qsizetype from = 0;;) {
      const qsizetype at = text.indexOf(word, from);
      if (at < 0) break;
      const int offset = chars.characterAt(static_cast<int>(at));
      if (offset > 0) set.erase(offset);
      from = at + word.size();
    }
  }

  const qsizetype blue = text.indexOf(QStringLiteral("蓝色"));
  if (blue >= 0) set.erase(chars.characterAt(static_cast<int>(blue)) + 2);

  for (auto it = set.begin(); it != set.end();) {
    const int b = *it;
    const bool drop = b > 0 && ((b < n && isOneOf(chars.at(b), nonBeginningCharacterSet())) ||
                                isOneOf(chars.at(b - 1), nonEndingCharacterSet()));
    it = drop ? set.erase(it) : std::next(it);
  }
  return set;
}

int nearest(const BoundarySet& set, int ideal, int radius, int min, int max, int fallback) {
  for (int d = 0; d <= radius; ++d) {
    for (const int candidate : {ideal - d, ideal + d}) {
      if (min < candidate && candidate < max && set.count(candidate) != 0) return candidate;
    }
  }
  return fallback;
}

}  // namespace WordBreaker
}  // namespace vorlane
