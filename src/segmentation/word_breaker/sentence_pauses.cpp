#include "segmentation/word_breaker/sentence_pauses.h"

#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/word_breaker_text.h"

namespace vorlane {
namespace WordBreaker {

namespace {

// The pause falls between a character and the bound suffix that makes one
// word with it (效 | 率, 红 | 色): the speaker stumbled inside the word. A
// suffix character that opens a word of its own (后来, 人们) is no such case.
bool insideWord(const QString& before, const QString& after) {
  const QString last = detail::lastCharacter(before);
  const QString first = detail::firstCharacter(detail::trimmed(after));
  if (first.isEmpty() || !detail::isLetter(last) || !detail::isOneOf(first, detail::suffixCharacterSet())) {
    return false;
  }
  return first == u"色" || detail::dictionary().contains(last + first);
}

}  // namespace

bool pauseEndsSentence(double gap, const QString& before, const QString& after, double completePause) {
  // The recogniser's times are sums of decimal steps: a pause meant as 0.7 s may come out a hair shorter.
  constexpr double kTimingSlack = 1e-6;
  if (gap >= kSentencePause - kTimingSlack) return true;
  if (!(gap > completePause)) return false;
  return !insideWord(before, after) && !hasIncompleteEnding(before);
}

}  // namespace WordBreaker
}  // namespace vorlane
