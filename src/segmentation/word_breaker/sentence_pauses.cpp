#include "segmentation/word_breaker/sentence_pauses.h"

#include "platform/transform/characters.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

namespace vorlane {
namespace WordBreaker {

bool pauseEndsSentence(double gap, const QString& before, const QString& after, double completePause) {
  // The recogniser's times are sums of decimal steps: a pause meant as 0.7 s may come out a hair shorter.
  constexpr double kTimingSlack = 1e-6;
  if (!(gap > completePause) && !(gap >= kSentencePause - kTimingSlack)) return false;
  if (splitsProtectedModifier(before, after)) return false;
  if (hasCharacterPrefix(after, QStringLiteral("色")) && detail::isLetter(detail::lastCharacter(before))) return false;
  return gap >= kSentencePause - kTimingSlack || !hasIncompleteEnding(before);
}

}  // namespace WordBreaker
}  // namespace vorlane
