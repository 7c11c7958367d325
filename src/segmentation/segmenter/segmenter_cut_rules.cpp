// The per-character cut rules of the speech segmenter and the scored search
// for the best cut of a line that has grown too long.

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter_run.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace vorlane {
namespace SpeechSegmenter {
namespace detail {

namespace {

constexpr int kRightContext = 40;  // characters after a cut that the phrase tests read
using WordBreaker::kOrphanCharacters;

int width(const QString& text) { return TextUtil::subtitleDisplayLength(text); }

double logit(double p) {
  p = std::isnan(p) ? 0.001 : std::clamp(p, 0.001, 0.999);
  return std::log(p / (1.0 - p));
}

const QRegularExpression& enumerationPattern() {
  static const QRegularExpression re(QStringLiteral("[一二三四五六七八九十两几0-9]+[套件种个]$"));
  return re;
}

bool isAsciiLetter(const QString& ch) {
  return ch.size() == 1 && ((ch[0] >= u'a' && ch[0] <= u'z') || (ch[0] >= u'A' && ch[0] <= u'Z'));
}

bool isOpeningMark(const QString& ch) { return QStringView(u"《「『“‘（【").contains(ch); }

// Some bracket pair has more opening than closing marks in the text.
bool hasOpenBracket(const QString& text) {
  const QStringView pairs = WordBreaker::detail::bracketPairCharacters();
  for (qsizetype p = 0; p + 1 < pairs.size(); p += 2) {
    if (text.count(pairs[p]) > text.count(pairs[p + 1])) return true;
  }
  return false;
}

class CutRules {
 public:
  explicit CutRules(Run& run)
      : run_(run),
        n_(run.size()),
        instrumentLength_(std::max(run.options.target - 2, 12)),
        semanticLength_(std::max(run.options.target - 2, 8)),
        softMaximum_(run.options.hardMax + 4),
        thresholdLogit_(logit(run.threshold)),
        sentenceStop_(static_cast<std::size_t>(n_) + 1, n_) {
    // The phrase tests read no further than the end of the sentence, so that
    // a sentence is cut the same whatever follows it.
    for (int k = n_ - 1; k >= 0; --k) {
      sentenceStop_[static_cast<std::size_t>(k)] =
          run.sentenceEnd[static_cast<std::size_t>(k)] ? k + 1 : sentenceStop_[static_cast<std::size_t>(k + 1)];
    }
  }

  void run() {
    for (int i = 0; i < n_; ++i) {
      ++run_.lineLength;
      step(i);
    }
  }

 private:
  double gap(int i) const { return i + 1 < n_ ? run_.c[i + 1].st - run_.c[i].et : 0.0; }
  bool isWordBoundary(int p) const { return run_.isWordBoundary(p); }
  bool isSemanticBoundary(int p) const { return run_.isSemanticBoundary(p); }
  std::optional<double> probabilityAt(int p) const {
    if (p < 0 || p >= static_cast<int>(run_.probability.size())) return std::nullopt;
    return run_.probability[static_cast<std::size_t>(p)];
  }
  // Ends the line after character i; where that would split a number from
  // its symbol or leave a quotation mark on the wrong side, an opening mark
  // moves to the next line and otherwise the cut waits for the next
  // position that allows it.
  void cut(int i) {
    if (!run_.keepsTogether(i + 1)) {
      pendingCut_ = false;
      run_.emit(i);
      return;
    }
    if (i - 1 >= run_.lineStart && isOpeningMark(run_.c[i].ch) && !run_.keepsTogether(i)) {
      pendingCut_ = false;
      run_.emit(i - 1);
      return;
    }
    pendingCut_ = true;
  }

  void step(int i) {
    if (pendingCut_) return cut(i);
    const int start = run_.lineStart;
    const int len = run_.lineLength;
    const QString left = run_.plainRange(start, i + 1);
    const QString right8 = run_.plainRange(i + 1, contextEnd(i + 1, 8));
    const bool isClauseEnd = run_.clauseEnd[i];
    const QString& marks = run_.trailing[i];
    // The open-ending test of the line so far, asked at most once per character.
    std::optional<bool> incompleteLeft;
    const auto leftIncomplete = [&] {
      if (!incompleteLeft) incompleteLeft = WordBreaker::hasIncompleteEnding(left);
      return *incompleteLeft;
    };

    // 1. Sentence end; the last character ends one too, so that a sentence
    // that ends the recording is cut as it would be before another.
    if (run_.sentenceEnd[i] || i + 1 == n_) return cut(i);

    // 2. Connective hold.
    const auto connective = std::upper_bound(run_.connectiveCuts.begin(), run_.connectiveCuts.end(), start);
    if (connective != run_.connectiveCuts.end() && *connective - start <= run_.options.mergeLimit() && *connective > i &&
        !isClauseEnd) {
      if (*connective == i + 1) {
        run_.sentenceStart[static_cast<std::size_t>(i + 1)] = true;
        return cut(i);
      }
      return;
    }

    // 3. Instrument cut.
    if (len >= instrumentLength_ && isWordBoundary(i + 1)) {
      const QString right40 = run_.plainRange(i + 1, contextEnd(i + 1, kRightContext));
      if (width(right40) >= 12 && !leftIncomplete() &&
          WordBreaker::separatesInstrumentFromFollowingPredicate(left, right40)) {
        return cut(i);
      }
    }

    // 4. Semantic cut.
    if (isSemanticBoundary(i + 1) && len >= semanticLength_ && !leftIncomplete() && !cutsList(i + 1) &&
        left.count(u'《') == left.count(u'》') && left.count(u'「') == left.count(u'」')) {
      const QString l = run_.textRange(start, i + 1);
      const QString r = run_.textRange(i + 1, contextEnd(i + 1, kRightContext));
      if (!WordBreaker::breaksSemanticUnitUnconditionally(l, r)) {
        const auto p = probabilityAt(i + 1);
        const bool vetoed = p && run_.threshold > *p && WordBreaker::breaksSemanticUnit(l, r);
        if (!vetoed) return cut(i);
      }
    }

    // 5. Introductory time phrase.
    if (isClauseEnd && WordBreaker::isIntroductoryTimePhrase(left)) {
      if (i + 1 < n_) run_.sentenceStart[static_cast<std::size_t>(i + 1)] = true;
      return cut(i);
    }

    // 6. Colon.
    if (isClauseEnd && marks.contains(u'：') && width(left) >= 8) {
      if (i + 1 < n_) run_.sentenceStart[static_cast<std::size_t>(i + 1)] = true;
      return cut(i);
    }

    // 7. Clause mark.
    if (isClauseEnd && !run_.enumerationComma[i]) {
      bool colonBefore = false;
      for (int k = start; k <= i && !colonBefore; ++k) colonBefore = run_.trailing[k].contains(u'：');
      const bool colonComma = colonBefore && marks.contains(u'，');
      const bool weakLeft = width(left) < 6 || leftIncomplete() || WordBreaker::clauseCompleteness(left) < 2.0;
      const bool shortRight = width(right8) < 6;
      bool mergeAllowed = true;
      if (left.contains(u'》') && hasCharacterSuffix(left, QStringLiteral("中"))) {
        mergeAllowed = false;
      } else if (hasCharacterPrefix(right8, QStringLiteral("就已"))) {
        mergeAllowed = false;
      }
      const bool mergeWanted = (weakLeft || shortRight) && mergeAllowed && (!colonComma || shortRight);
      if (!mergeWanted) return cut(i);
      if (i + 1 < n_ && gap(i) >= 0.5 && !marks.contains(u'，')) return cut(i);
    }

    // 8. Natural pause.
    if (len >= 8 && i + 1 < n_ && gap(i) >= 0.32 && !leftIncomplete() && WordBreaker::clauseCompleteness(left) >= 5.0 &&
        !cutsList(i + 1)) {
      return cut(i);
    }

    // 9. Enumeration.
    if (run_.enumerationComma[i] && len >= run_.options.target &&
        (!leftIncomplete() || enumerationPattern().match(left).hasMatch()) &&
        WordBreaker::clauseCompleteness(run_.plainRange(i + 1, contextEnd(i + 1, kRightContext))) >= 2.0 &&
        !cutsList(i + 1)) {
      run_.sentenceStart[static_cast<std::size_t>(i + 1)] = true;
      return cut(i);
    }

    // 10. Below the hard maximum: the next character still fits, counted as
    // the line shows it (its inner marks included).
    if (len < run_.options.hardMax && (i + 1 >= n_ || width(run_.textRange(start, i + 2)) <= run_.options.hardMax))
      return;

    // 11. Illegal break: the search below takes a legal cut within the line;
    // only a line with none may grow past the hard maximum to reach one, and
    // past the soft maximum only to a legal cut that the hard maximum holds
    // as the line shows it (a telephone number of half-width digits).
    if (i + 1 < n_ && !run_.isLegalBoundary(i + 1) && !hasLegalCut(i) &&
        (len < softMaximum_ || reachesLegalCut(i))) {
      return;
    }

    // A line held below may still take the next character.
    const bool nextFits = i + 1 >= n_ || width(run_.textRange(start, i + 2)) <= run_.options.mergeLimit();

    // 12. Open bracket.
    if (hasOpenBracket(left) && len <= run_.options.mergeLimit() && nextFits) return;

    // 13. Hold for a better boundary.
    if (len < run_.options.mergeLimit() && nextFits) {
      if (leftIncomplete()) return;
      const auto later = std::upper_bound(run_.semanticBoundaries.begin(), run_.semanticBoundaries.end(), i + 1);
      if (later != run_.semanticBoundaries.end() && *later - start <= run_.options.mergeLimit()) return;
      if (gap(i) < 0.24) return;
    }

    // 14. Scored search.
    const int best = scoredSearch(i);

    // 15. Latin-word guard: inside one word, and only while the line is not far too long.
    if (best + 1 < n_ && isAsciiLetter(run_.c[best].ch) && isAsciiLetter(run_.c[best + 1].ch) &&
        !run_.c[best + 1].latinSpaceBefore && run_.lineLength < 2 * run_.options.hardMax) {
      return;
    }
    cut(best);
  }

  // The cut before character pos falls inside a 、-list of its sentence
  // (WordBreaker::cutsEnumeration on up to 40 characters either side).
  bool cutsList(int pos) const {
    if (pos <= 0 || pos >= n_) return false;
    int from = pos;
    while (from > 0 && pos - from < kRightContext && !run_.sentenceEnd[static_cast<std::size_t>(from - 1)]) --from;
    bool comma = false;
    for (int k = from; k < contextEnd(pos, kRightContext) && !comma; ++k) comma = run_.enumerationComma[k];
    if (!comma) return false;
    const QString left = run_.textRange(from, pos) + run_.trailing[static_cast<std::size_t>(pos - 1)];
    return WordBreaker::cutsEnumeration(left, run_.textRange(pos, contextEnd(pos, kRightContext)), run_.options.hardMax);
  }

  // Some cut of the open line up to after character i that the scored search may take legally.
  bool hasLegalCut(int i) {
    for (int pos = std::min(n_ - 1, i + 1); pos > run_.lineStart; --pos) {
      if (isWordBoundary(pos) && !run_.keepsTogether(pos) && run_.isLegalBoundary(pos)) return true;
    }
    return false;
  }

  // Some legal cut after character i + 1 that ends the open line within the hard maximum.
  bool reachesLegalCut(int i) {
    for (int pos = i + 2; pos < n_ && width(run_.textRange(run_.lineStart, pos)) <= run_.options.hardMax; ++pos) {
      if (isWordBoundary(pos) && !run_.keepsTogether(pos) && run_.isLegalBoundary(pos)) return true;
    }
    return false;
  }

  int scoredSearch(int i) {
    const int start = run_.lineStart;
    // The shortest line the search prefers: six characters, and in a narrow
    // budget, whose lines hold few more, as short as it takes to keep a word
    // or a tight unit whole (要做一次 | 用户调查 within six).
    const int lo = start + std::clamp(run_.options.hardMax - 6, 1, 6);
    const int hi = std::min(n_ - 1, i + 1);
    if (hi <= start) return i;

    std::vector<int> clauseCandidates;
    for (int pos = std::max(lo, 1); pos <= hi; ++pos) {
      if (!run_.clauseEnd[pos - 1] || run_.enumerationComma[pos - 1] || pos < start) continue;
      const QString l = run_.plainRange(start, pos);
      const int w = width(l);
      if (w <= 5 || width(run_.textRange(start, pos)) > run_.options.hardMax) continue;
      if (WordBreaker::hasIncompleteEnding(l) || WordBreaker::clauseCompleteness(l) < 2.0) continue;
      if (WordBreaker::hasDependentBeginning(run_.plainRange(pos, contextEnd(pos, 8)))) continue;
      clauseCandidates.push_back(pos);
    }

    // The words around the candidates, tagged once for the tight-unit test.
    const QString around = run_.plainRange(start, contextEnd(hi, 8));
    const auto tokens = WordBreaker::detail::lexicalTokens(around);
    std::optional<std::set<int>> names;
    const auto startsName = [&](int at) {
      if (!names) {
        names.emplace();
        for (const auto& t : WordBreaker::detail::nameTokens(around)) {
          if (t.tag == NameType::personalName) names->insert(t.token.start);
        }
      }
      return names->count(at) != 0;
    };

    // A cut the search may take: a word boundary that keeps its neighbours,
    // a list and a tight unit together; with startsAtSuffix, also one before
    // two characters whose second is a bound suffix (效率, and 下面 alike).
    const auto mayCut = [&](int pos, bool legalOnly, bool startsAtSuffix = false) {
      if (!isWordBoundary(pos) || run_.keepsTogether(pos)) return false;
      if ((legalOnly && !run_.isLegalBoundary(pos)) || cutsList(pos)) return false;
      const QString rest = run_.plainRange(pos, contextEnd(pos, kRightContext));
      if ((!startsAtSuffix && WordBreaker::startsWithProtectedModifier(rest)) ||
          WordBreaker::splitsProtectedModifier(run_.plainRange(start, pos), rest)) {
        return false;
      }
      // The tokens are of the plain characters: a mark between two words is a seam they do not show.
      return !(run_.trailing[static_cast<std::size_t>(pos - 1)].isEmpty() &&
               WordBreaker::splitsTightUnit(tokens, pos - start, startsName));
    };

    int bestPos = -1;
    double bestScore = -std::numeric_limits<double>::infinity();
    // Legal cuts first; only a line with none of them is cut where the legal
    // test refuses. A line of a narrow budget that cannot reach the shortest
    // line the search prefers is searched whole.
    const int from = hi < lo ? start + 1 : lo;
    for (const bool legalOnly : {true, false}) {
      for (int pos = from; pos <= hi; ++pos) {
        if (pos >= lo && !clauseCandidates.empty() &&
            !std::binary_search(clauseCandidates.begin(), clauseCandidates.end(), pos)) {
          continue;
        }
        if (!mayCut(pos, legalOnly)) continue;
        const double score =
            scoreAt(pos, run_.plainRange(start, pos), run_.plainRange(pos, contextEnd(pos, kRightContext)));
        if (score > bestScore) {
          bestScore = score;
          bestPos = pos;
        }
      }
      if (bestPos >= 0) {
        if (const auto even = instead(bestPos, lo, mayCut)) return *even - 1;
        return bestPos - 1;
      }
    }
    // Nothing scored: the last word boundary that keeps its neighbours
    // together, outside a 、-list and between a noun and the noun or verbal
    // noun of its compound (电动汽车 | 电池, 人才 | 培训) only when the line has
    // no other.
    const auto splitsCompound = [&](int pos) {
      if (!run_.trailing[static_cast<std::size_t>(pos - 1)].isEmpty()) return false;
      const int at = pos - start;
      bool nounBefore = false;
      bool nounAfter = false;
      for (const auto& t : tokens) {
        if (t.token.end() == at) nounBefore = t.tag == LexicalClass::noun;
        if (t.token.start == at) {
          nounAfter = t.tag == LexicalClass::noun ||
                      (t.tag == LexicalClass::verb && WordBreaker::detail::dictionary().tagOf(t.token.text) == "vn");
        }
      }
      return nounBefore && nounAfter;
    };
    for (const bool wholeUnits : {true, false}) {
      for (int pos = hi; pos > start; --pos) {
        if (!isWordBoundary(pos) || run_.keepsTogether(pos)) continue;
        if (wholeUnits && (cutsList(pos) || splitsCompound(pos) ||
                           (run_.trailing[static_cast<std::size_t>(pos - 1)].isEmpty() &&
                            WordBreaker::splitsTightUnit(tokens, pos - start, startsName)))) {
          continue;
        }
        return pos - 1;
      }
    }
    // No word boundary at all: inside the line's word at the least bad place.
    const int inside = start + WordBreaker::leastBadCut(run_.plainRange(start, contextEnd(hi, 8)), 0, hi - start, {});
    if (inside > start && inside <= hi && !run_.keepsTogether(inside)) return inside - 1;
    return i;
  }

  // A line shorter than the search's shortest that the line merging would
  // join to the line before it, inside their sentence.
  bool joinsTheLineBefore(const QString& line) const {
    if (run_.parts.empty() || run_.sentenceStart[static_cast<std::size_t>(run_.lineStart)]) return false;
    return width(run_.parts.back().item.text + line) <= run_.options.mergeLimit();
  }

  // The letters, digits and ideographs of characters a ..< b.
  int contentCount(int a, int b) const { return TextUtil::alignmentLen(run_.plainRange(a, b)); }

  // A cut before pos that leaves the rest of its sentence an orphan (one or
  // two characters) is traded for one that cuts what the line and the rest
  // hold into two lines within the hard maximum: at the sentence's
  // punctuation when one does, else at the best phrase boundary by the
  // search's own score; away from punctuation a line shorter than the
  // search's shortest (lo) only where no merging takes it into the line
  // before. The suffix test's guess (效率, yet also 下面 after 的一天) yields
  // to any other cut but not to the orphan. None when pos leaves no orphan
  // or nothing else fits.
  template <typename MayCut>
  std::optional<int> instead(int pos, int lo, const MayCut& mayCut) {
    const int start = run_.lineStart;
    const int stop = sentenceStop_[static_cast<std::size_t>(pos)];
    const int left = contentCount(pos, stop);
    if (left == 0 || left > kOrphanCharacters) return std::nullopt;
    std::optional<int> best;
    int bestKind = -1;  // 2 at the sentence's punctuation, 0 elsewhere
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int p = start + 1; p < pos; ++p) {
      if (contentCount(start, p) <= kOrphanCharacters || contentCount(p, stop) <= kOrphanCharacters) continue;
      if (width(run_.textRange(p, stop)) > run_.options.hardMax || !mayCut(p, true, true)) continue;
      const int kind = run_.clauseEnd[static_cast<std::size_t>(p - 1)] ? 2 : 0;
      if (kind < bestKind || (kind < 2 && p < lo && joinsTheLineBefore(run_.textRange(start, p)))) continue;
      // No phrase left open and no disposal construction torn; a cut the
      // other unit tests refuse loses to any cut they take, yet beats the orphan.
      const QString l = run_.plainRange(start, p);
      if (WordBreaker::hasIncompleteEnding(l) ||
          WordBreaker::breaksSemanticUnitUnconditionally(run_.textRange(start, p),
                                                         run_.textRange(p, contextEnd(p, kRightContext)))) {
        continue;
      }
      const QString rest = run_.plainRange(p, contextEnd(p, kRightContext));
      const double score = scoreAt(p, l, rest) - (WordBreaker::startsWithProtectedModifier(rest) ? 1000 : 0);
      if (kind > bestKind || score > bestScore) {
        best = p;
        bestKind = kind;
        bestScore = score;
      }
    }
    return best;
  }

  double scoreAt(int pos, const QString& l, const QString& rest) {
    const int start = run_.lineStart;
    double score = -0.42 * std::abs((pos - start) - run_.options.target);
    if (WordBreaker::hasIncompleteEnding(l)) score -= 400;
    const QString tl = run_.textRange(start, pos);
    const QString tr = run_.textRange(pos, contextEnd(pos, kRightContext));
    if (WordBreaker::breaksSemanticUnitUnconditionally(tl, tr)) {
      score -= 800;
    } else if (WordBreaker::breaksSemanticUnit(tl, tr) && run_.confirmsNonBoundary(pos)) {
      score -= 800;
    }
    score += 1.35 * WordBreaker::clauseCompleteness(l);
    if (pos >= 1 && run_.clauseEnd[pos - 1]) score += 9;
    if (isSemanticBoundary(pos)) score += 11;
    if (run_.modelEnabled) {
      const auto p = probabilityAt(pos);
      const double m = p ? logit(*p) - thresholdLogit_ : run_.cutScore(pos, start);
      score += 10 * std::clamp(m, -6.0, 6.0);
    }
    // The right side is at most the next 40 characters of the sentence, so a verdict never depends on what follows it.
    if (WordBreaker::separatesPredicateFromObject(l, rest)) score -= 24;
    if (WordBreaker::separatesOpenPredicateFromVerbComplement(l, rest)) score -= 30;
    if (WordBreaker::separatesModifierFromHead(l, rest)) score -= 28;
    if (WordBreaker::hasClosingCadence(l)) score += 3.5;
    const double g = pos >= 1 && pos < n_ ? run_.c[pos].st - run_.c[pos - 1].et : 0.0;
    if (g >= 0.24) score += 5 + 4 * std::min(0.8, g);
    return score;
  }

  Run& run_;
  const int n_;
  const int instrumentLength_;
  const int semanticLength_;
  const int softMaximum_;
  const double thresholdLogit_;
  bool pendingCut_ = false;
  std::vector<int> sentenceStop_;  // n + 1 entries: where the sentence holding position p ends

  // The end of a right context of `length` characters from p, within p's sentence.
  int contextEnd(int p, int length) const {
    const int at = std::clamp(p, 0, n_);
    return std::min(at + length, sentenceStop_[static_cast<std::size_t>(at)]);
  }  // a cut wanted before this character waits for a position that allows it
};

}  // namespace

void runCutRules(Run& run) {
  // Lines seldom hold fewer than eight characters: the lines of a long
  // stream are then not moved as they grow.
  run.parts.reserve(run.parts.size() + static_cast<std::size_t>(run.size()) / 8 + 1);
  CutRules(run).run();
}

}  // namespace detail
}  // namespace SpeechSegmenter
}  // namespace vorlane
