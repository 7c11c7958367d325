#pragma once

// One sentence as the boundary optimizer's rules read it: its characters,
// phrase occurrences in character offsets, and the cut tests the rules ask
// again and again, answered once per offset. Not for use outside the optimizer.

#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/word_breaker/word_boundaries.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {
namespace SemanticBoundaryOptimizer {
namespace detail {

// The ends [pos, end) of one match, in characters.
struct Occurrence {
  int pos = 0;
  int end = 0;
};

// Character i of the list is a mark inside a number (1,200 or 10:30), not a comma or colon.
bool isNumberMark(const QStringList& characters, int i);

class Sentence {
 public:
  explicit Sentence(const QString& text);

  const QString& text() const { return chars_.text(); }
  int n() const { return chars_.count(); }
  QStringView at(int i) const { return chars_.at(i); }
  QString left(int k) const { return chars_.left(k); }
  QString right(int k) const { return chars_.right(k); }
  QString mid(int from, int to) const { return chars_.mid(from, to); }
  const QStringList& characters() const { return characters_; }

  // Every non-overlapping literal match, leftmost first, from character `from` on.
  std::vector<Occurrence> occurrences(const QString& phrase, int from = 0) const;
  std::optional<Occurrence> first(const QString& phrase, int from = 0) const;
  std::optional<Occurrence> last(const QString& phrase) const;

  // WordBreaker::semanticBoundaries of the text with 4 and 4, made once.
  const WordBreaker::BoundarySet& semanticBoundaries();
  // WordBreaker::isLegalBoundary of the text at k.
  bool legal(int k);
  // isAcceptableBreak of the text at k.
  bool admissible(int k);
  // hasIncompleteEnding / clauseCompleteness of left(k).
  bool incompleteLeft(int k);
  double completenessLeft(int k);

 private:
  WordBreaker::detail::CharacterText chars_;
  QStringList characters_;
  std::vector<std::int8_t> legal_, admissible_, incomplete_;
  std::vector<std::optional<double>> completeness_;
  std::optional<WordBreaker::BoundarySet> semanticBoundaries_;
};

// The five sets of recommended cuts of one optimizer call.
struct CandidateSets {
  WordBreaker::BoundarySet candidates;
  WordBreaker::BoundarySet clauseCandidates;
  WordBreaker::BoundarySet strongCandidates;
  WordBreaker::BoundarySet headCuts;
  WordBreaker::BoundarySet leadCuts;
};

// The phrase rules in the three stages the optimizer acts between. The first
// stage starts the candidates with the text's semantic boundaries.
void collectCandidatesThroughRule14(Sentence& s, CandidateSets& sets);
void collectCandidatesRules15To19(Sentence& s, CandidateSets& sets);
void collectCandidatesRule20(Sentence& s, CandidateSets& sets);

// The repeated-time phrases (日复一日, ...), shared by the rules and the optimizer.
const QStringList& repeatedTimePhrases();

// The cheapest sequence of admissible lines (the sets gain the search's own
// cuts first); the greedy splitter when no sequence reaches the end. Checks
// the token (may be null) at every position and throws CancellationError.
QStringList searchLines(Sentence& s, int target, int hardMax, const PreferredBoundaries& preferred,
                        const CharacterFeatures* features, CandidateSets& sets, const CancellationToken* cancel = nullptr);

}  // namespace detail
}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane

namespace vorlane {
namespace SemanticBoundaryOptimizer {
namespace detail {

// The construction rules, each naming the one place a construction of the
// sentence must be cut (0 < k < n), in the order the optimizer tries them.
std::optional<int> fixedMarkerCut(Sentence& s);                 // 第一时间, 民间却
std::optional<int> commaBeforeTurnCut(Sentence& s);             // ，所以 / 三年前，
std::optional<int> contrastMarkerCut(Sentence& s);              // 却, 但, 然而, 不过, 就已
std::optional<int> measureWordTailCut(Sentence& s, int hardMax);  // verb 了 个 … 的 … noun: the tail line's start
std::optional<int> timeWordOrLianCut(Sentence& s);              // a semantic boundary before 晚上 or 连…也
std::optional<int> sentenceEndCut(Sentence& s);                 // a sentence end inside the text

}  // namespace detail
}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
