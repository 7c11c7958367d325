/*
 * Turns settled lines into new lines through split(): the input passes through
 * repairAdjacentBoundaries and transferRecognizedPunctuation, buildSpans glues together neighbours
 * that shouldJoin ties, emitSpan cuts each span and times the pieces, and two last passes join or
 * absorb leftover fragments. Two vectors, the lines and their source indices, grow in step from
 * emitSpan onwards, so an entry added to one needs its partner in the other. Timing comes from the
 * recognised words when they fit the text and falls back to proportional shares when they don't.
 * Word lists are read as being in time order throughout.
 */
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"

#include "core/text_util.h"
#include "core/text_util_revision.h"
#include "platform/transform/characters.h"
#include "repair/aligner.h"
#include "segmentation/boundary_model/boundary_feature_protocol.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/resegmenter/boundary_repair.h"
#include "segmentation/resegmenter/fragment_joining.h"
#include "segmentation/resegmenter/recognized_punctuation.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/resegmenter/script_sentence_ends.h"
#include "segmentation/resegmenter/semantic_span.h"
#include "segmentation/resegmenter/span_joining.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

// Seconds, like the four slacks and gaps that follow. A silence of exactly this length already
// counts as a long pause.
constexpr double kLongPause = 1.2;
constexpr double kFeatureSlack = 0.2;
constexpr double kTimingSlack = 0.12;
constexpr double kUncoveredGap = 0.8;
// Gaps up to this size between two timed lines are closed by extending the earlier line; larger
// ones stay as real silence.
constexpr double kClosableGap = 0.12;

bool isAsciiLetterOrDigit(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Trailing sentence marks and copied-mark separators go before a line is
// appended to a span.
QString trimmedForJoin(QString text) {
  // A run of such marks goes whole, one unit per turn. A text made only of them comes back empty,
  // which is why buildSpans tests the head before it reads its last character.
  while (!text.isEmpty() &&
         (detail::kSentenceMarks.contains(text.back()) || text.back() == detail::kCopiedMarkSeparator))
    text.chop(1);
  return text;
}

// Greedy and left to right: each line is weighed against the whole span grown so far, not just
// against the line before it. Indices in protectedSet refer to the input lines, so the lookup
// relies on reviewed having one line per input line in the same order.
std::vector<SemanticSpan> buildSpans(const std::vector<SubtitleItem>& reviewed, const std::vector<TimedWord>& words,
                                     bool preserveSourceBoundaries, const std::set<int>& protectedSet) {
  std::vector<SemanticSpan> spans;
  if (reviewed.empty()) return spans;
  spans.push_back({reviewed[0].text, reviewed[0].start, reviewed[0].end, 0});
  for (std::size_t k = 1; k < reviewed.size(); ++k) {
    const SubtitleItem& line = reviewed[k];
    const int index = static_cast<int>(k);
    // This reference must not be used after the push_back below, which may move the vector's
    // storage. Each turn fetches it afresh.
    SemanticSpan& last = spans.back();
    // The boundary between lines k - 1 and k carries the index k - 1. A kept or protected boundary
    // ends the test before shouldJoin is asked, so no language rule can override it.
    if (!preserveSourceBoundaries && !protectedSet.contains(index - 1) && shouldJoin(last, line, words)) {
      QString head = trimmedForJoin(last.text);
      // Two Latin words or numbers meeting at the seam keep their space ("iPhone Pro", "Windows 11").
      if (!head.isEmpty() && !line.text.isEmpty() && isAsciiLetterOrDigit(head.back()) &&
          isAsciiLetterOrDigit(line.text.front()))
        head += u' ';
      last.text = head + line.text;
      // Taking the maximum keeps a line that ends inside the span from shortening it. The start
      // stays that of the first line.
      last.end = std::max(last.end, line.end);
    } else {
      spans.push_back({line.text, line.start, line.end, index});
    }
  }
  return spans;
}

}  // namespace

namespace detail {

// Rows from the words inside the span and the one after it, so that a span
// late in a long recording does not read the pauses of its first minute.
std::vector<std::vector<float>> spanFeatureRows(const QString& text, const std::vector<TimedWord>& words, double start,
                                                double end) {
  // The range only narrows the search; the test in the loop decides which words really lie within
  // the slack on both sides.
  const auto range = detail::candidateWords(words, start - kFeatureSlack, end + kFeatureSlack);
  std::vector<TimedWord> inside;
  std::size_t after = range.first;
  for (std::size_t i = range.first; i < range.last; ++i) {
    if (words[i].start >= start - kFeatureSlack && words[i].end <= end + kFeatureSlack) {
      inside.push_back(words[i]);
      // Remembers the position after the last accepted word, so the word added at the end is the
      // one that follows the span, and the pause before it can be seen.
      after = i + 1;
    }
  }
  // With no words inside there is nothing to measure. The empty result makes emitSpan hand the
  // optimizer a null pointer instead of features.
  if (inside.empty()) return {};
  if (after < words.size()) inside.push_back(words[after]);
  return BoundaryFeatureProtocol::rows(text, inside);
}

}  // namespace detail

namespace {

// The offset in text just after the character holding its n-th letter or
// digit (counted as alignment scalars) and any marks right after it; none
// when the text holds fewer.
std::optional<qsizetype> offsetAfterLetters(const QString& text, std::size_t n) {
  // Walking whole grapheme clusters keeps the returned UTF-16 offset from falling inside a
  // surrogate pair or between a letter and its combining mark. For "你好，世界" and n = 2 the first
  // loop stops at offset 2, the second takes in the comma, and the result is 3.
  const QStringList characters = graphemeClusters(text);
  std::size_t seen = 0;
  qsizetype offset = 0;
  qsizetype i = 0;
  for (; i < characters.size() && seen < n; ++i) {
    seen += TextUtil::alignmentScalars(characters[i]).size();
    offset += characters[i].size();
  }
  // A cluster can add more than one scalar, so the count may jump past n. Then no cluster edge
  // lies exactly at n, and the answer is none, as for a text that is too short.
  if (seen != n) return std::nullopt;
  for (; i < characters.size(); ++i) {
    const QString& c = characters[i];
    // Whitespace stops the walk as a letter does, so a space at the cut goes to the tail, where
    // splitAtLongPause strips it.
    if (TextUtil::containsSubtitleContent(c) || TextUtil::strip(c).isEmpty()) break;
    offset += c.size();
  }
  return offset;
}

// The span cut at the first pause of 1.2 s or more between its words, when
// the words spell exactly its letters and digits: the reviewer's wording on
// both sides.
std::optional<QStringList> splitAtLongPause(const QString& t0, const std::vector<TimedWord>& words, double start,
                                            double end) {
  // Words count here only when they lie fully inside the span, with no slack, so a word reaching
  // over either edge drops out and usually makes the spelling test below fail.
  const auto range = detail::candidateWords(words, start, end);
  std::vector<const TimedWord*> inside;
  for (std::size_t i = range.first; i < range.last; ++i)
    if (words[i].start >= start && words[i].end <= end) inside.push_back(&words[i]);
  if (inside.size() < 2) return std::nullopt;
  std::size_t pauseAfter = inside.size();
  // Only the first long pause is used, so a span is cut in two at most. With words at 0.0–1.0,
  // 2.3–2.8 and 4.5–5.0, the gap of 1.3 s after the first word is taken and the later one of 1.7 s
  // is ignored. A pauseAfter still equal to the size means none was found.
  for (std::size_t i = 0; i + 1 < inside.size(); ++i) {
    if (inside[i + 1]->start - inside[i]->end >= kLongPause) {
      pauseAfter = i;
      break;
    }
  }
  if (pauseAfter == inside.size()) return std::nullopt;
  QString left;
  QString right;
  for (std::size_t i = 0; i < inside.size(); ++i) (i <= pauseAfter ? left : right) += inside[i]->text;
  if (left.isEmpty() || right.isEmpty()) return std::nullopt;
  // The cut is counted in letters of the spoken words but applied to t0. That count points to the
  // same place only when both spell the same sequence.
  if (TextUtil::alignmentScalars(left + right) != TextUtil::alignmentScalars(t0)) return std::nullopt;
  const auto cut = offsetAfterLetters(t0, TextUtil::alignmentScalars(left).size());
  if (!cut) return std::nullopt;
  const QString head = t0.left(*cut);
  const QString tail = TextUtil::strip(t0.mid(*cut));
  if (!TextUtil::containsSubtitleContent(head) || !TextUtil::containsSubtitleContent(tail)) return std::nullopt;
  return QStringList{head, tail};
}

// Shares the span out by text length. Weights 4 and 6 over 10.0–15.0 s give 10.0–12.0 and
// 12.0–15.0, so the lines touch without gaps. The last line takes end itself rather than a
// computed sum, which keeps rounding from moving it off the span's edge.
std::vector<SubtitleItem> proportionalTiming(const QStringList& pieces, double start, double end) {
  std::vector<double> weights;
  double total = 0;
  for (const QString& piece : pieces) {
    // The floor of 1 gives a piece that counts as zero a share of the time instead of a line with
    // no duration.
    weights.push_back(std::max(1, TextUtil::cnLen(piece)));
    total += weights.back();
  }
  total = std::max(1.0, total);
  const double duration = end - start;
  std::vector<SubtitleItem> lines;
  double before = 0;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const double w = weights[static_cast<std::size_t>(i)];
    const double s = start + before * duration / total;
    const double e = i + 1 == pieces.size() ? end : start + (before + w) * duration / total;
    lines.emplace_back(pieces[i], s, e);
    before += w;
  }
  return lines;
}

// Answers all or nothing: any doubt about a single line discards the whole alignment, and
// timePieces then times every piece proportionally. The two methods are never mixed within a span.
std::optional<std::vector<SubtitleItem>> wordAlignedTiming(const QStringList& pieces,
                                                           const std::vector<TimedWord>& words, double start,
                                                           double end) {
  if (words.empty()) return std::nullopt;
  const auto range = detail::candidateWords(words, start - kTimingSlack, end + kTimingSlack);
  std::vector<TimedWord> window;
  QString spoken;
  for (std::size_t i = range.first; i < range.last; ++i) {
    const TimedWord& w = words[i];
    // An overlap test, unlike the containment asked for in spanFeatureRows: a word that crosses
    // the span's edge still takes part, and the clamping below cuts its time back. Words without
    // content are left out so that they don't disturb the alignment.
    if (w.end >= start - kTimingSlack && w.start <= end + kTimingSlack && TextUtil::containsSubtitleContent(w.text)) {
      window.push_back(w);
      spoken += w.text;
    }
  }
  if (window.empty()) return std::nullopt;
  // Aligned times mean something only if the pieces still say roughly what was spoken, so this
  // check comes before the aligner runs.
  if (!TextUtil::isConservativeRevision(spoken, pieces.join(QString()))) return std::nullopt;
  const std::vector<SubtitleItem> aligned = Aligner::align(pieces, window);
  // Lines and pieces are paired by index from here on, which needs exactly one aligned item per
  // piece.
  if (aligned.size() != static_cast<std::size_t>(pieces.size())) return std::nullopt;
  std::vector<SubtitleItem> lines;
  for (std::size_t i = 0; i < aligned.size(); ++i) {
    // Keeps each line within the span, since the window was widened by the slack and an aligned
    // word may begin before it or end after it.
    const double s = std::max(aligned[i].start, start);
    const double e = std::min(aligned[i].end, end);
    // Clamping can leave a line with no duration, and an alignment can run backwards. Either one
    // rejects the result.
    if (e <= s || (i > 0 && s < lines.back().start)) return std::nullopt;
    lines.emplace_back(pieces[static_cast<qsizetype>(i)], s, e);
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const double gapStart = lines[i].end;
    const double gapEnd = lines[i + 1].start;
    // A wide gap is fine when it is silence. If a word of the window lies inside it, within the
    // slack, speech would go without a subtitle, so the alignment is given up.
    if (gapEnd - gapStart <= kUncoveredGap) continue;
    // Words are in time order: the first one starting late enough decides
    // whether any lies inside the gap.
    for (const TimedWord& w : window) {
      if (w.start >= gapStart - kTimingSlack && w.end <= gapEnd + kTimingSlack) return std::nullopt;
      if (w.start > gapEnd + kTimingSlack) break;
    }
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double gap = lines[i].start - lines[i - 1].end;
    // The tiny addition lets through a gap that is 0.12 s in intent but comes out a hair larger in
    // floating point. Overlaps, being negative gaps, are left as they are.
    if (gap > 0 && gap <= kClosableGap + 1e-9) lines[i - 1].end = lines[i].start;
  }
  return lines;
}

}  // namespace

std::vector<SubtitleItem> detail::timePieces(const QStringList& pieces, const std::vector<TimedWord>& words,
                                             double start, double end) {
  if (auto timed = wordAlignedTiming(pieces, words, start, end)) return std::move(*timed);
  return proportionalTiming(pieces, start, end);
}

namespace {

// Works with two forms of the span: t0 without copied-mark separators, and t1, which
// insertingPauseCommas derives from it. The optimizer cuts t1, while the long-pause cut and the
// uncut line use t0, so a span that stays whole shows nothing that was added for cutting.
void emitSpan(const SemanticSpan& span, const std::vector<TimedWord>& words, int target, int hardMax,
              std::vector<SubtitleItem>& lines, std::vector<int>& sources) {
  const QString t0 = QString(span.text).remove(detail::kCopiedMarkSeparator);
  const QString t1 = insertingPauseCommas(t0, words, span.start, span.end);
  SemanticBoundaryOptimizer::CharacterFeatures features;
  if (!words.empty() && TransformerBoundaryModel::isEnabled())
    features = detail::spanFeatureRows(t1, words, span.start, span.end);
  QStringList pieces;
  for (const QString& piece :
       SemanticBoundaryOptimizer::split(t1, target, hardMax, {}, features.empty() ? nullptr : &features))
    if (TextUtil::containsSubtitleContent(piece)) pieces.push_back(piece);
  // The pause cut is a second chance only, tried when the optimizer left the span in one piece.
  // Any cut the optimizer makes takes precedence.
  if (pieces.size() == 1 && words.size() >= 2)
    if (auto cut = splitAtLongPause(t0, words, span.start, span.end)) pieces = *cut;
  QStringList trimmed;
  for (const QString& piece : pieces) {
    QString p = TextUtil::removingTrailingSubtitlePunctuation(piece);
    if (TextUtil::containsSubtitleContent(p)) trimmed.push_back(p);
  }
  // Fewer than two pieces, or a span without duration, can't be divided in time. Both cases become
  // one line over the whole span.
  if (trimmed.size() >= 2 && span.end > span.start) {
    for (SubtitleItem& line : detail::timePieces(trimmed, words, span.start, span.end)) {
      lines.push_back(std::move(line));
      // Each piece carries the index of the span's first line, whichever joined line its words
      // came from.
      sources.push_back(span.sourceIndex);
    }
    return;
  }
  lines.emplace_back(TextUtil::removingTrailingSubtitlePunctuation(t0), span.start, span.end);
  sources.push_back(span.sourceIndex);
}

}  // namespace

Result split(const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& words, int target, int hardMax,
             const std::set<int>& /*protectedSourceIndices*/, bool preserveSourceBoundaries,
             const QString& scriptText) {
  Result result;
  if (items.empty()) return result;
  // With source boundaries preserved, buildSpans joins nothing, so the script need not be
  // searched.
  const std::set<int> protectedSet =
      preserveSourceBoundaries ? std::set<int>{} : scriptSentenceEndIndices(items, scriptText);
  const std::vector<SubtitleItem> repaired =
      repairAdjacentBoundaries(items, words, preserveSourceBoundaries, protectedSet);
  std::vector<SubtitleItem> reviewed;
  reviewed.reserve(repaired.size());
  for (const SubtitleItem& line : repaired) reviewed.push_back(transferRecognizedPunctuation(line, words));

  // Keeps 5 <= target <= hardMax for the optimizer. A target of 20 with hardMax 16 gives 16 and
  // 16; a target of 3 with hardMax 4 gives 5 and 5, the hard limit being raised to meet the floor.
  const int effectiveTarget = std::max(5, std::min(target, hardMax));
  const int effectiveHardMax = std::max(hardMax, effectiveTarget);
  std::vector<SubtitleItem> lines;
  std::vector<int> sources;
  for (const SemanticSpan& span : buildSpans(reviewed, words, preserveSourceBoundaries, protectedSet))
    emitSpan(span, words, effectiveTarget, effectiveHardMax, lines, sources);

  // The joining passes get the caller's hardMax, not the raised one. The absorbing pass must
  // follow with the lines and indices of this result, since both may differ from those emitted
  // above.
  auto joined =
      joinCrossSourceFragments(lines, sources, reviewed, words, hardMax, preserveSourceBoundaries, protectedSet);
  auto absorbed = absorbShortFragments(joined.first, joined.second, words, hardMax);
  result.items = std::move(absorbed.first);
  result.sourceIndices = std::move(absorbed.second);
  return result;
}

// All letters are strung together before comparing, so a letter that moves to the neighbouring
// line makes no difference, while a lost, added or reordered one does.
bool preservesContent(const std::vector<SubtitleItem>& a, const std::vector<SubtitleItem>& b) {
  const auto scalarsOf = [](const std::vector<SubtitleItem>& lines) {
    std::vector<char32_t> all;
    for (const SubtitleItem& line : lines) {
      const auto scalars = TextUtil::alignmentScalars(line.text);
      all.insert(all.end(), scalars.begin(), scalars.end());
    }
    return all;
  };
  return scalarsOf(a) == scalarsOf(b);
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
