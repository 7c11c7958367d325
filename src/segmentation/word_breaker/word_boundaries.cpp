#include "segmentation/word_breaker/word_boundaries.h"

#include "platform/transform/characters.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr QStringView kOpeningMarks = u"《「『（(“‘[【";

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

std::vector<int> boundaryList(const QString& text) {
  const CharacterText chars(text);
  const int n = chars.count();
  // Whether each offset is a cut: every rule below keeps or drops an offset
  // on its own, so a table of the offsets serves where a text is long.
  std::vector<bool> cut(static_cast<std::size_t>(n) + 1, false);
  cut[0] = true;
  cut[static_cast<std::size_t>(n)] = true;

  // A long text has many words: their texts are read in place, not copied.
  const std::vector<WordTokenizer::Token> tokens = wordTokenRanges(text);
  for (const auto& token : tokens) cut[static_cast<std::size_t>(token.start)] = true;

  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const WordTokenizer::Token& token = tokens[i];
    const WordTokenizer::Token& previous = tokens[i - 1];
    if (containsWord(headNouns(), QStringView(text).mid(token.utf16Start, token.utf16Length))) {
      cut[static_cast<std::size_t>(token.start)] = false;
    } else if (token.length == 1) {
      const QStringView c = chars.at(token.start);
      const bool afterNumeral = isNumeral(chars.at(previous.end() - 1));
      if (isOneOf(c, suffixCharacterSet()) || (afterNumeral && (c == u"代" || c == u"次")))
        cut[static_cast<std::size_t>(token.start)] = false;
    }
  }

  for (int b = 1; b < n; ++b) {
    if (cut[static_cast<std::size_t>(b)] && containsWord(unsplittableTwoCharacterWords(), chars.mid(b - 1, b + 1)))
      cut[static_cast<std::size_t>(b)] = false;
  }

  for (const QString& word : groupWords()) {
    for (qsizetype from = 0;;) {
      const qsizetype at = text.indexOf(word, from);
      if (at < 0) break;
      const int offset = chars.characterAt(static_cast<int>(at));
      if (offset > 0) cut[static_cast<std::size_t>(offset)] = false;
      from = at + word.size();
    }
  }

  const qsizetype blue = text.indexOf(QStringLiteral("蓝色"));
  if (blue >= 0) {
    const int offset = chars.characterAt(static_cast<int>(blue)) + 2;
    if (offset >= 0 && offset <= n) cut[static_cast<std::size_t>(offset)] = false;
  }

  std::vector<int> out;
  for (int b = 0; b <= n; ++b) {
    if (!cut[static_cast<std::size_t>(b)]) continue;
    const bool drop = b > 0 && ((b < n && isOneOf(chars.at(b), nonBeginningCharacterSet())) ||
                                isOneOf(chars.at(b - 1), nonEndingCharacterSet()));
    if (!drop) out.push_back(b);
  }
  return out;
}

BoundarySet boundaries(const QString& text) {
  const std::vector<int> list = boundaryList(text);
  return BoundarySet(list.begin(), list.end());
}

int leastBadCut(const QString& text, int from, int limit, const BoundarySet& words) {
  if (limit <= from) return from + 1;
  const int n = characterCount(text);
  // The last of some offsets in (from, limit], a legal cut before any other.
  const auto last = [&](const std::vector<int>& ascending) {
    int any = -1;
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
      if (*it <= from || *it > limit || *it >= n) continue;
      if (isLegalBoundary(text, *it)) return *it;
      if (any < 0) any = *it;
    }
    return any;
  };
  // A word that begins after an opening mark begins before it (看了 | 《流浪地球》).
  std::vector<int> starts(words.begin(), words.end());
  const CharacterText chars(text);
  for (int k = std::max(from + 1, 1); k <= limit && k < n; ++k) {
    if (isOneOf(chars.at(k), kOpeningMarks) && !isOneOf(chars.at(k - 1), kOpeningMarks)) starts.push_back(k);
  }
  std::sort(starts.begin(), starts.end());
  if (const int word = last(starts); word > 0) return word;
  // Inside a task's term: where the dictionary's own words meet.
  std::vector<int> subWords;
  for (const WordTokenizer::Token& t : WordTokenizer().tokenRanges(text)) subWords.push_back(t.start);
  if (const int subWord = last(subWords); subWord > 0) return subWord;
  return limit;
}

namespace {

int nearestMember(const std::function<bool(int)>& isMember, int ideal, int radius, int min, int max, int fallback) {
  for (int d = 0; d <= radius; ++d) {
    for (const int candidate : {ideal - d, ideal + d}) {
      if (min < candidate && candidate < max && isMember(candidate)) return candidate;
    }
  }
  return fallback;
}

}  // namespace

int nearest(const BoundarySet& set, int ideal, int radius, int min, int max, int fallback) {
  return nearestMember([&](int c) { return set.count(c) != 0; }, ideal, radius, min, max, fallback);
}

int nearest(const std::vector<int>& ascending, int ideal, int radius, int min, int max, int fallback) {
  return nearestMember([&](int c) { return std::binary_search(ascending.begin(), ascending.end(), c); }, ideal,
                       radius, min, max, fallback);
}

}  // namespace WordBreaker
}  // namespace vorlane
