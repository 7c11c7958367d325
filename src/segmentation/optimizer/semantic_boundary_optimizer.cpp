// The boundary optimizer's cascade: construction cuts, recommended cuts
// acted on at once, and the line-break search when nothing has decided.

#include "segmentation/optimizer/semantic_boundary_optimizer.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/windowed_lines.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker.h"

#include <algorithm>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

using namespace WordBreaker::detail;
using detail::CandidateSets;
using detail::Sentence;

namespace {

// A colon does not block the measure-word rule but is dropped before the width is measured; 、
// blocks the rule and still counts as width.
constexpr QStringView kMeasureWordBlockers = u"，,。！？!?；;、";
constexpr QStringView kFinalMarks = u"，,。！？!?；;：:";

const QStringList& interjections() {
  static const QStringList list = wordList(u"好 嗯 对 行 是 哦 啊");
  return list;
}

// One pass of the cascade over one trimmed text: the first test that fires decides, and undecided
// pieces go back through split(), which builds a new Call. A cut must lie strictly inside the
// text, or a piece would be as long as its parent and the recursion would not end. preferred_ and
// cancel_ are references, so a Call must not outlive its constructor's arguments.
class Call {
 public:
  Call(const QString& text, int target, int hardMax, const PreferredBoundaries& preferred,
       const CharacterFeatures* features, const std::shared_ptr<CancellationToken>& cancel)
      : s_(trimmed(text)), target_(target), hardMax_(hardMax), preferred_(preferred), cancel_(cancel) {
    // Rows are matched to the trimmed text: 12 rows for a text that trims to 11 characters are
    // ignored. The equal size is what lets again() slice rows by character offset without running
    // past the end.
    if (features && static_cast<int>(features->size()) == s_.n()) features_ = features;
  }

  QStringList run() {
    const QString& t = s_.text();
    const int n = s_.n();
    if (auto k = detail::fixedMarkerCut(s_)) return splitAt(*k);
    if (auto k = detail::commaBeforeTurnCut(s_)) return splitAt(*k);
    if (auto k = detail::contrastMarkerCut(s_)) return splitAt(*k);
    // Below a limit of 2 the text stays one line whatever its length; the three marker cuts above
    // still apply.
    if (hardMax_ < 2) return {t};
    if (n > hardMax_ && !containsAnyOf(t, kMeasureWordBlockers)) {
      if (auto k = detail::measureWordTailCut(s_, hardMax_)) return tailLine(*k);
    }
    if (auto k = detail::timeWordOrLianCut(s_)) return splitAt(*k);
    if (n >= 5) {
      if (auto k = detail::sentenceEndCut(s_)) return splitAt(*k);
    }
    // Entries come in offset order, so the leftmost that passes wins, not the strongest.
    for (const auto& [offset, strength] : preferred_) {
      if (isPreferredCommaBreak(offset, strength, s_.characters())) return splitAt(offset);
    }

    CandidateSets sets;
    detail::collectCandidatesThroughRule14(s_, sets);
    if (!sets.leadCuts.empty()) return splitAt(*sets.leadCuts.begin());
    detail::collectCandidatesRules15To19(s_, sets);
    for (const int k : sets.strongCandidates) {
      // With four characters needed on each side, a text of 7 has no such cut and one of 8 only k
      // = 4.
      if (k >= 4 && n - k >= 4 && s_.legal(k)) return splitAt(k);
    }
    detail::collectCandidatesRule20(s_, sets);
    if (!sets.clauseCandidates.empty() && isClauseHead(*sets.clauseCandidates.begin())) {
      return headLine(*sets.clauseCandidates.begin(), false);
    }
    for (const auto& [offset, strength] : preferred_) {
      if (isPreferredCoordinationBreak(offset, strength, s_.characters())) return splitAt(offset);
    }

    const QString g = n > 0 && isOneOf(s_.at(n - 1), kFinalMarks) ? s_.left(n - 1) : t;
    const double gWidth = TextUtil::subtitleDisplayWidth(g);
    // The limit is capped at 20: with hardMax 24 a text of width 22 is still cut at its first
    // usable comma, though it would fit.
    if (gWidth > std::min(20.0, static_cast<double>(hardMax_))) {
      const std::vector<int> cuts = commaBreaks(0, n, s_.characters(), t);
      if (!cuts.empty()) return splitAt(cuts.front());
    }
    if (!sets.headCuts.empty()) return headLine(*sets.headCuts.begin(), true);
    if (gWidth <= hardMax_) return fittingText(sets);
    return detail::searchLines(s_, target_, hardMax_, preferred_, features_, sets, cancel_.get());
  }

 private:
  static bool containsAnyOf(const QString& text, QStringView chars) {
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return chars.contains(c); });
  }

  // Whether the text before a can be a line of its own as an opening time phrase. The refusals
  // come first, so even 有一天 has to pass the width, legality and dependency checks.
  bool isClauseHead(int a) {
    static const QStringList frameEnds = wordList(u"中 里 内 上 下 间");
    // What continues a time phrase: 十年多了, 两年内, 2030年年初, 五年之后, 三年左右.
    static const QStringList continuations = wordList(u"多 内 底 初 前 后 来 间 半 年 月 日 以 之 左右 上下 里 中 当中 期间");
    if (a < 1 || a >= s_.n()) return false;
    // A line that already fits needs no head line; nor is one cut where no line may break.
    const int n = s_.n();
    const QString g = isOneOf(s_.at(n - 1), kFinalMarks) ? s_.left(n - 1) : s_.text();
    if (TextUtil::subtitleDisplayWidth(g) <= hardMax_ || !s_.legal(a)) return false;
    if (startsWithAny(s_.right(a), continuations)) return false;
    const QString head = s_.left(a);
    if (TextUtil::subtitleDisplayWidth(head) < 2.0 || s_.incompleteLeft(a)) return false;
    if (WordBreaker::hasDependentBeginning(s_.right(a))) return false;
    if (detail::repeatedTimePhrases().contains(head)) return false;
    // A 在 … 内 frame stays with what follows it: 在三年内 is refused here even if it counts as a time
    // phrase.
    if (hasCharacterPrefix(head, QStringLiteral("在")) && endsWithAny(head, frameEnds)) return false;
    // Never inside a time phrase of two time words (三年前的今天 | 晚上) or another tight unit.
    if (WordBreaker::splitsTightUnit(head, s_.right(a))) return false;
    return WordBreaker::isIntroductoryTimePhrase(head) || head == QStringLiteral("有一天");
  }

  QStringList fittingText(const CandidateSets& sets) {
    const QString& t = s_.text();
    const int n = s_.n();
    if (t.contains(QStringLiteral("怎么把")) || t.contains(QStringLiteral("如何把"))) return {t};
    if (!preferred_.empty()) {
      const WordBreaker::BoundarySet words = WordBreaker::boundaries(t);
      const std::set<int> allowed(words.begin(), words.end());
      std::optional<std::pair<int, double>> chosen;
      for (const auto& [offset, strength] : preferred_) {
        if (!isStrongPreferredBreak(offset, strength, s_.characters(), allowed, t)) continue;
        // Strictly greater, so equal strengths keep the smaller offset: 2.1 at 5 and 2.1 at 8
        // gives 5.
        if (!chosen || strength > chosen->second) chosen = std::make_pair(offset, strength);
      }
      if (chosen) return headLine(chosen->first, true);
    }
    for (const int k : sets.strongCandidates) {
      if (k <= 0 || k >= n) continue;
      const bool roomy = k >= 4 && n - k >= 4;
      // A roomy legal cut from the rules up to 19 would already have returned in run(), so the
      // roomy case is left for cuts added by rule 20. An interjection is exempt from the
      // four-character minimum: 好，我们走吧 may be cut at 2.
      if ((roomy || interjections().contains(trimmedOf(s_.left(k), u"，, "))) && s_.legal(k)) return headLine(k, true);
    }
    return {t};
  }

  // A new call on characters [from, to) with the entries it keeps (shifted
  // to its own offsets) and its feature rows.
  QStringList again(int from, int to, const PreferredBoundaries& entries) const {
    if (!features_) return split(s_.mid(from, to), target_, hardMax_, entries, nullptr, cancel_);
    const CharacterFeatures rows(features_->begin() + from, features_->begin() + to);
    return split(s_.mid(from, to), target_, hardMax_, entries, &rows, cancel_);
  }
  // Entries before k, unchanged; entries after k, less k. One at k is dropped.
  PreferredBoundaries before(int k) const {
    return PreferredBoundaries(preferred_.begin(), preferred_.lower_bound(k));
  }
  PreferredBoundaries after(int k) const {
    PreferredBoundaries out;
    for (auto it = preferred_.upper_bound(k); it != preferred_.end(); ++it) out.emplace(it->first - k, it->second);
    return out;
  }

  // Both sides run through the cascade again. A cut at 6 in 20 characters gives texts of 6 and 14,
  // and an entry at 9 reaches the second as 3.
  QStringList splitAt(int k) const {
    QStringList out = again(0, k, before(k));
    out += again(k, s_.n(), after(k));
    return out;
  }
  // The head is final and is not measured again; what follows it is cut as a text of its own.
  QStringList headLine(int k, bool trimHead) const {
    QStringList out{trimHead ? trimmed(s_.left(k)) : s_.left(k)};
    out += again(k, s_.n(), after(k));
    return out;
  }
  QStringList tailLine(int k) const {
    QStringList out = again(0, k, before(k));
    out.append(s_.right(k));
    return out;
  }

  Sentence s_;
  int target_;
  int hardMax_;
  const PreferredBoundaries& preferred_;
  const CharacterFeatures* features_ = nullptr;
  const std::shared_ptr<CancellationToken>& cancel_;
};

}  // namespace

QStringList split(const QString& text, int target, int hardMax, const PreferredBoundaries& preferredBoundaries,
                  const CharacterFeatures* characterFeatures, const std::shared_ptr<CancellationToken>& cancel) {
  CancellationToken::throwIfCancelled(cancel);
  // A text has no more characters than UTF-16 units: most need no count.
  if (text.size() <= kWindow) return Call(text, target, hardMax, preferredBoundaries, characterFeatures, cancel).run();
  // More than 128 UTF-16 units can still be few characters: 70 ideographs of two units each make
  // 140 units, and such a text is judged whole.
  const CharacterText t(trimmed(text));
  if (t.count() <= kWindow) return Call(t.text(), target, hardMax, preferredBoundaries, characterFeatures, cancel).run();
  // The windows slice the rows by character offset, so a count that differs from the whole trimmed
  // text would misalign them or read past the end.
  if (characterFeatures && static_cast<int>(characterFeatures->size()) != t.count()) characterFeatures = nullptr;
  return cutInWindows(
      t.text(), kWindow, kWindowMargin,
      [&](int from, int to) {
        PreferredBoundaries entries;
        // Entries on either edge of the window are left out: for [96, 224) an entry at 100 becomes
        // 4, and those at 96 and 224 are dropped. The loop relies on from < to; with equal ends
        // its start could lie past its stop.
        for (auto it = preferredBoundaries.upper_bound(from); it != preferredBoundaries.lower_bound(to); ++it) {
          entries.emplace(it->first - from, it->second);
        }
        if (!characterFeatures) return Call(t.mid(from, to), target, hardMax, entries, nullptr, cancel).run();
        const CharacterFeatures rows(characterFeatures->begin() + from, characterFeatures->begin() + to);
        return Call(t.mid(from, to), target, hardMax, entries, &rows, cancel).run();
      },
      cancel);
}

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
