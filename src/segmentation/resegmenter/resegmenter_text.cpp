/*
 * Provides the time window and letter alignment with which the resegmenter relates timed words to
 * text, along with small tests on characters and words. The window search and the alignment depend
 * on order: words sorted by time, and letters in reading order.
 */
#include "segmentation/resegmenter/resegmenter_text.h"

#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>

namespace vorlane::ReviewedSubtitleResegmenter::detail {

WordRange candidateWords(const std::vector<TimedWord>& words, double from, double to) {
  const auto lastIt =
      std::partition_point(words.begin(), words.end(), [&](const TimedWord& w) { return w.start <= to; });
  // Searching only up to lastIt keeps first at or below last, so an empty window gives an empty
  // range rather than a reversed one.
  const auto firstIt = std::partition_point(words.begin(), lastIt, [&](const TimedWord& w) { return w.end < from; });
  return {static_cast<std::size_t>(firstIt - words.begin()), static_cast<std::size_t>(lastIt - words.begin())};
}

bool isLetterOrDigit(QStringView character) {
  return WordBreaker::detail::isLetter(character) || WordBreaker::detail::isNumberCharacter(character);
}

const QStringList& personalPronouns() {
  static const QStringList list = WordBreaker::detail::wordList(u"我 你 他 她 它 我们 你们 他们 她们");
  return list;
}

bool hasPredicateWord(const QString& text) {
  for (const auto& token : WordBreaker::detail::lexicalTokens(text))
    if (token.tag == LexicalClass::verb || token.tag == LexicalClass::adjective) return true;
  return false;
}

std::vector<int> alignLetters(const QStringList& a, const QStringList& b) {
  const std::size_t n = static_cast<std::size_t>(a.size());
  const std::size_t m = static_cast<std::size_t>(b.size());
  const std::size_t stride = m + 1;
  // dp[i * stride + j] is the longest match between the first i letters of a and the first j of b;
  // row and column 0 stay zero. Memory grows with the product of both lengths.
  std::vector<int> dp((n + 1) * stride, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    const QString& ai = a[static_cast<qsizetype>(i - 1)];
    for (std::size_t j = 1; j <= m; ++j) {
      dp[i * stride + j] = ai == b[static_cast<qsizetype>(j - 1)]
                               ? dp[(i - 1) * stride + j - 1] + 1
                               : std::max(dp[(i - 1) * stride + j], dp[i * stride + j - 1]);
    }
  }
  std::vector<int> map(n, -1);
  std::size_t i = n;
  std::size_t j = m;
  // For a = 你好吗 and b = 你好, 吗 is stepped over and the map becomes 0, 1, -1. Matched indices
  // strictly increase.
  while (i > 0 && j > 0) {
    if (a[static_cast<qsizetype>(i - 1)] == b[static_cast<qsizetype>(j - 1)]) {
      map[i - 1] = static_cast<int>(j - 1);
      --i;
      --j;
    } else if (dp[(i - 1) * stride + j] >= dp[i * stride + j - 1]) {
      --i;
    } else {
      --j;
    }
  }
  return map;
}

}  // namespace vorlane::ReviewedSubtitleResegmenter::detail
