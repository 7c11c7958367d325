// The line-break search of the boundary optimizer: a shortest path over the
// admissible cuts of a sentence, each line costed by its width and by the
// phrase rules of the cut that ends it.

#include "core/text_util.h"
#include "segmentation/boundary_model/learned_boundary_model.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {
namespace SemanticBoundaryOptimizer {
namespace detail {

using namespace WordBreaker::detail;

namespace {

constexpr QStringView kShortcutBlockers = u"，,。！？!?；;：:、";
constexpr QStringView kBreakMarks = u"，,、：:；;";
constexpr QStringView kClauseMarks = u"，,：:；;";
// A sentence the search leaves whole for want of a cut worth making is never
// wider than this: the hard maximum of the shipped line budget.
constexpr int kLongestShortcutLine = 22;

const QStringList& timeUnits() {
  static const QStringList list = wordList(u"年 月 日 度 秒 分钟 小时");
  return list;
}
const QStringList& rangeMarkers() {
  static const QStringList list = wordList(u"到 至 之间 以内 以上 以下 左右 前后");
  return list;
}
const QStringList& turnOpeners() {
  static const QStringList list = wordList(u"却 但是 然而 不过 可是 因此 所以 于是");
  return list;
}

bool isAsciiLetter(QStringView c) {
  return c.size() == 1 && ((c[0] >= u'a' && c[0] <= u'z') || (c[0] >= u'A' && c[0] <= u'Z'));
}

double lengthCost(double w, double t, bool last) {
  const double d = w - t;
  double cost = w > t ? 0.3 * d * d * 0.26 : 0.3 * d * d * 0.15;
  if (w < 6) cost += 7 * (6 - w);
  if (last && w < 7) cost += 8 * (7 - w);
  return cost + 4;
}

// What the rule terms read of the remainder after a cut; it depends on the cut only.
struct Remainder {
  QString text;
  bool opensWithTurn = false;
  bool dependentBeginning = false;
  bool dependentNominalHead = false;
};

// Characters whose width never makes a line narrower when dropped from its
// end: whitespace and the marks removingTrailingSubtitlePunctuation may drop.
constexpr QStringView kDroppableAtEnd = u" \t\r\n\u3000。，、；：！？….,;:!?”’」』）)】]》";

}  // namespace

QStringList searchLines(Sentence& s, int target, int hardMax, const PreferredBoundaries& preferred,
                        const CharacterFeatures* features, CandidateSets& sets, const CancellationToken* cancel) {
  const int n = s.n();
  const QString& text = s.text();

  // Allowed cuts.
  const WordBreaker::BoundarySet words = WordBreaker::boundaries(text);
  std::set<int> allowed(words.begin(), words.end());
  allowed.insert(sets.candidates.begin(), sets.candidates.end());
  for (const auto& [offset, strength] : preferred) {
    if (strength >= 0.7 && words.count(offset) != 0) allowed.insert(offset);
  }
  for (const int a : allowed) {
    if (a > 0 && a < n && WordBreaker::separatesInstrumentFromFollowingPredicate(s.left(a), s.right(a))) {
      sets.candidates.insert(a);
    }
  }
  if (n >= 4) {
    for (int j = 4; j <= n - 2; ++j) {
      if (isNumberCharacter(s.at(j)) && (s.at(j + 1) == u"、" || s.at(j + 1) == u".")) {
        sets.candidates.insert(j);
        allowed.insert(j);
      }
      if (isAsciiLetter(s.at(j)) && s.at(j + 1) == u".") {
        sets.candidates.insert(j);
        allowed.insert(j);
        sets.strongCandidates.insert(j);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    if (isOneOf(s.at(i), kBreakMarks) && !isNumberMark(s.characters(), i)) allowed.insert(i + 1);
  }
  for (int k = 3; k < n - 4; ++k) {
    if (!isOneOf(s.at(k), u"，,") || isNumberMark(s.characters(), k)) continue;
    const QString l = trimmedSpacesAndTabs(s.left(k));
    const QString r = trimmedSpacesAndTabs(s.right(k + 1));
    if (!WordBreaker::hasIncompleteEnding(l) && !WordBreaker::hasDependentBeginning(r) &&
        WordBreaker::clauseCompleteness(l) >= 1.0) {
      sets.candidates.insert(k + 1);
    }
  }
  allowed.insert(0);
  allowed.insert(n);

  std::vector<int> positions;
  const std::vector<LexicalTagger::LexicalToken> tokens = WordBreaker::detail::lexicalTokens(text);
  for (const int p : allowed) {
    bool keep = p == 0 || p == n;
    if (!keep) keep = sets.strongCandidates.count(p) != 0 ? s.legal(p) : s.admissible(p);
    // Never inside a word, a compound or a verb with its complement.
    if (keep && p != 0 && p != n && WordBreaker::splitsTightUnit(tokens, p)) keep = false;
    if (keep && p != 0 && p != n && WordBreaker::cutsEnumeration(s.left(p), s.right(p), hardMax)) keep = false;
    // A list wider than a line is cut between its items, even between two nouns.
    if (!keep && p > 0 && p < n && s.at(p - 1) == u"、" && s.legal(p) &&
        !WordBreaker::cutsEnumeration(s.left(p), s.right(p), hardMax)) {
      keep = true;
    }
    if (keep && isOutsideQuantityRange(p, s.characters())) positions.push_back(p);
  }

  // Shortcut: a sentence only a little too wide (four columns) with no cut
  // worth making, one that leaves six characters on either side. In a
  // narrow budget, whose lines hold few more than six characters, four
  // columns are most of a line and fewer characters are worth a line.
  const int shortest = std::clamp(hardMax - 6, 1, 6);
  // Never past the longest line of the shipped budget (22), nor past a
  // wider hard maximum.
  const int slack = std::min(std::clamp(hardMax - 8, 0, 4), std::max(0, kLongestShortcutLine - hardMax));
  const bool hasBlocker = std::any_of(text.begin(), text.end(), [](QChar c) { return kShortcutBlockers.contains(c); });
  const bool hasInnerPosition =
      std::any_of(positions.begin(), positions.end(), [&](int p) { return p >= shortest && n - p >= shortest; });
  if (TextUtil::subtitleDisplayWidth(text) <= hardMax + slack && !hasBlocker && sets.strongCandidates.empty() &&
      !hasInnerPosition) {
    return {text};
  }

  // Display width of characters [0, k), and of the run of droppable characters ending at k.
  std::vector<double> widthBefore(static_cast<std::size_t>(n + 1), 0.0);
  std::vector<double> droppableBefore(static_cast<std::size_t>(n + 1), 0.0);
  for (int i = 0; i < n; ++i) {
    const double w = TextUtil::subtitleDisplayWidth(s.at(i).toString());
    widthBefore[i + 1] = widthBefore[i] + w;
    const bool droppable = isOneOf(s.at(i), kDroppableAtEnd) || TextUtil::isWhitespaceCharacter(s.at(i).toString());
    droppableBefore[i + 1] = droppable ? droppableBefore[i] + w : 0.0;
  }

  const bool modelEnabled = TransformerBoundaryModel::isEnabled();
  const double t = static_cast<double>(target);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> best(positions.size(), kInfinity);
  std::vector<int> back(positions.size(), -1);
  best[0] = 0;

  for (std::size_t pi = 1; pi < positions.size(); ++pi) {
    if (cancel) cancel->throwIfCancelled();
    const int p = positions[pi];
    const bool last = p == n;
    std::optional<Remainder> remainder;  // made when the first line to p needs it

    // Lines that start at or before qi cannot fit once the width of their
    // characters, less the most their end may drop, exceeds hardMax; so the
    // scan starts at the first q that may fit and keeps ascending order.
    std::size_t firstQ = pi;
    while (firstQ > 0 &&
           widthBefore[p] - widthBefore[positions[firstQ - 1]] - droppableBefore[p] <= hardMax) {
      --firstQ;
    }
    for (std::size_t qi = firstQ; qi < pi; ++qi) {
      if (!std::isfinite(best[qi])) continue;
      const int q = positions[qi];
      const QString seg = trimmed(s.mid(q, p));
      if (seg.isEmpty()) continue;
      if (TextUtil::subtitleDisplayWidth(TextUtil::removingTrailingSubtitlePunctuation(seg)) > hardMax) continue;
      const double w = TextUtil::subtitleDisplayWidth(seg);
      double cost = 0;
      if (last) {
        cost = lengthCost(w, t, true);
      } else {
        if (!remainder) {
          Remainder r;
          r.text = s.right(p);
          r.opensWithTurn = startsWithAny(r.text, turnOpeners());
          r.dependentBeginning = WordBreaker::hasDependentBeginning(r.text);
          r.dependentNominalHead = WordBreaker::startsWithDependentNominalHead(r.text);
          remainder = std::move(r);
        }
        const QString& right = remainder->text;
        if (endsWithAny(seg, timeUnits()) && startsWithAny(right, rangeMarkers())) continue;
        cost = lengthCost(w, t, false);
        const bool candidate = sets.candidates.count(p) != 0;
        if (candidate) {
          cost += sets.clauseCandidates.count(p) != 0 ? -42 : -24;
        } else if (modelEnabled) {
          const double score = LearnedBoundaryModel::cutScore(text, p, q, features);
          cost += -60 * std::clamp(score, -6.0, 6.0);
        }
        if (const auto it = preferred.find(p); it != preferred.end()) {
          const double v = it->second;
          if (v > 2) {
            cost += -105 * std::min(v - 1, 1.5);
          } else {
            const double u = v > 1 ? v - 1 : v;
            cost += -24 * std::clamp(u - 0.5, -0.5, 0.5);
            if (u >= 0.84) cost += -28;
          }
        }
        if (sets.strongCandidates.count(p) != 0) cost += -115;
        if (s.at(p - 1) == u"、") {
          cost += -2;
        } else if (isOneOf(s.at(p - 1), kClauseMarks)) {
          cost += w >= 7 ? -170 : -42;
        }
        if (WordBreaker::hasIncompleteEnding(seg) && !remainder->opensWithTurn) cost += 34;
        if (WordBreaker::endsWithNameIntroducer(seg)) cost += 70;
        if (remainder->dependentBeginning && !WordBreaker::isCoordinationBreak(seg, right)) cost += 28;
        if (WordBreaker::separatesPredicateFromObject(seg, right)) cost += 38;
        if (WordBreaker::separatesOpenPredicateFromVerbComplement(seg, right)) cost += 42;
        if (WordBreaker::separatesQuestionSubjectFromPredicate(seg, right)) cost += 90;
        if (WordBreaker::separatesModifierFromHead(seg, right)) cost += 34;
        if (remainder->dependentNominalHead) cost += 60;
        if (WordBreaker::separatesVerbFromDemonstrativeObject(seg, right)) cost += 55;
        if (!candidate && WordBreaker::separatesInstrumentFromFollowingPredicate(seg, right)) cost += 42;
        if (const double c = WordBreaker::clauseCompleteness(seg); c < 0) cost += std::min(-1.8 * c, 18.0);
        if (WordBreaker::breaksSemanticUnitUnconditionally(seg, right)) {
          cost += 1000;
        } else if (WordBreaker::breaksSemanticUnit(seg, right) &&
                   TransformerBoundaryModel::confirmsNonBoundary(text, p)) {
          cost += 1000;
        }
      }
      const double total = best[qi] + cost;
      if (total < best[pi]) {
        best[pi] = total;
        back[pi] = static_cast<int>(qi);
      }
    }
  }

  if (!std::isfinite(best.back())) {
    return greedyLines(text, std::set<int>(positions.begin(), positions.end()), hardMax);
  }
  std::vector<std::pair<int, int>> ranges;
  for (int pi = static_cast<int>(positions.size()) - 1; pi > 0;) {
    const int qi = back[static_cast<std::size_t>(pi)];
    if (qi < 0) return {text};
    ranges.emplace_back(positions[static_cast<std::size_t>(qi)], positions[static_cast<std::size_t>(pi)]);
    pi = qi;
  }
  std::vector<int> cuts = {0};
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) cuts.push_back(it->second);
  cuts = withoutOrphanLines(text, std::move(cuts), hardMax);
  QStringList lines;
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    const QString line = trimmed(s.mid(cuts[k - 1], cuts[k]));
    if (TextUtil::containsSubtitleContent(line)) lines.append(line);
  }
  return lines;
}

}  // namespace detail
}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
