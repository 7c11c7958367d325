/*
 * Finds runs of three tokens by their tags and then asks whether a semantic boundary lies at both
 * edges of the run. The three tags differ from each other, so two matches cannot overlap and the
 * ranges come out in text order.
 */
#include "segmentation/word_breaker/evaluative_asides.h"

#include "segmentation/word_breaker/semantic_boundaries.h"
#include "segmentation/word_breaker/word_breaker_text.h"

namespace vorlane {
namespace WordBreaker {

std::vector<std::pair<int, int>> evaluativeAsideRanges(const QString& text) {
  std::vector<std::pair<int, int>> out;
  const auto tokens = detail::lexicalTokens(text);
  if (tokens.size() < 3) return out;
  std::optional<BoundarySet> semantic;  // asked only once a triple matches
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const auto& a = tokens[i];
    const auto& b = tokens[i + 1];
    const auto& c = tokens[i + 2];
    if (a.tag != LexicalClass::adverb || b.tag != LexicalClass::adjective || c.tag != LexicalClass::particle) continue;
    if (c.token.text != u"的" && c.token.text != u"地") continue;
    // The three tokens must touch: a space or a mark between them means they are no single phrase.
    if (a.token.end() != b.token.start || b.token.end() != c.token.start) continue;
    if (!semantic) semantic = semanticBoundaries(text, 6, 6);
    if (semantic->count(a.token.start) != 0 && semantic->count(c.token.end()) != 0) {
      out.emplace_back(a.token.start, c.token.end());
    }
  }
  return out;
}

}  // namespace WordBreaker
}  // namespace vorlane
