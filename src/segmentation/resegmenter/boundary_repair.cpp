/*
 * Moves short pieces of text, with a share of the time, across the edge between neighbouring
 * subtitle items so that a phrase cut by the edge is whole on one side. The finder functions only
 * read strings and propose a split; repairAdjacentBoundaries walks the pairs of a copy once, left
 * to right, and writes the splits back, so the number of items does not change. The repairs of a
 * pair run in a fixed order on the same two strings: a later one sees what an earlier one moved,
 * and the next pair starts from the updated item.
 */
#include "segmentation/resegmenter/boundary_repair.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/resegmenter/speech_confirmation.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>
#include <cmath>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

using detail::hasPredicateWord;
using detail::kCommaMarks;
using detail::kSentenceMarks;
using WordBreaker::detail::CharacterText;
using WordBreaker::detail::isOneOf;
using WordBreaker::detail::wordList;

constexpr QStringView kEnumerationStopMarks = u"，,；;。！？!?";
constexpr QStringView kClauseMarks = u"，,；;。！？";

const QStringList& durationPhrases() {
  static const QStringList list = wordList(u"日复一日 年复一年 一天又一天 一遍又一遍 一次又一次 长期以来 一直以来");
  return list;
}
// Words that begin with 的, 地 or 得 without being a particle phrase: a next line opening with 地方
// keeps it.
const QStringList& particleWordExemptions() {
  static const QStringList list = wordList(
      u"的确 的士 的哥 地方 地区 地点 地上 地下 地球 地位 地址 得到 得知 得以 得益 得分 得手 得体");
  return list;
}
const QStringList& particlePhraseEnders() {
  static const QStringList list =
      wordList(u"也 都 就 却 还 并 才 又 再 不 没 未 会 能 该 应该 不该 可以 不能 成为 是 有 让 使");
  return list;
}
const QStringList& prepositions() {
  static const QStringList list = wordList(u"到 在 从 向 往 对 把 被 让 给 跟 和 与 为 用 由 比 等到 直到");
  return list;
}
// List order matters to firstSuffix: 并且也是 stands before 也是, or a line ending in 并且也是 would move 也是
// and leave 并且 behind.
const QStringList& trailingConnectives() {
  static const QStringList list = wordList(
      u"并且也是 而且也是 但也是 却也是 也就是 同时也是 也是 还是 就是 而是 但是 不过 所以 因为 如果 虽然 以及 还有 "
      u"并且 或者 为了");
  return list;
}

QString trimmed(const QString& text) { return TextUtil::strip(text); }

// The first word of the list (in list order) that the text ends with.
std::optional<QString> firstSuffix(const QString& text, const QStringList& list) {
  for (const QString& word : list)
    if (hasCharacterSuffix(text, word)) return word;
  return std::nullopt;
}

// (head, tail) around the last mark of `marks` when the trimmed tail is one
// of `words` and the trimmed head has at least minHead characters.
std::optional<std::pair<QString, QString>> splitAtLastMark(const QString& text, QStringView marks,
                                                           const QStringList& words, int minHead) {
  const CharacterText t(text);
  int mark = t.count() - 1;
  while (mark >= 0 && !isOneOf(t.at(mark), marks)) --mark;
  if (mark < 0) return std::nullopt;
  // The mark itself goes to neither side: with the prepositions, 我们今天，在 gives 我们今天 and 在. The tail
  // must equal a listed word, so 我们今天，在家 is refused.
  const QString tail = trimmed(t.right(mark + 1));
  if (!words.contains(tail)) return std::nullopt;
  const QString head = trimmed(t.left(mark));
  if (characterCount(head) < minHead) return std::nullopt;
  return std::make_pair(head, tail);
}

// The time shift of moving n characters across the edge of a line.
double shift(const SubtitleItem& line, int n, int c, double factor) {
  const double d = std::max(0.0, line.end - line.start);
  // The moved characters' share of the line's duration, capped at factor times that duration: for
  // a duration of 2.0, 4 of 10 characters would be 0.8, and a factor of 0.35 holds it to 0.7.
  return std::min(factor * d, d * n / std::max(1, c));
}

// Text left the end of `left` for the start of `right`.
void moveBoundaryBack(SubtitleItem& left, SubtitleItem& right, double amount) {
  // The left end is held at the left start, and the right start can only become earlier. With left
  // ending at 5.0, right starting at 5.3 and an amount of 0.7, both become 4.3 and the gap closes.
  left.end = std::max(left.start, left.end - amount);
  right.start = std::min(right.start, left.end);
}

// Text left the start of `right` for the end of `left`.
void moveBoundaryForward(SubtitleItem& left, SubtitleItem& right, double amount) {
  // Counted from the right start, not the left end: with 5.0, 5.3 and an amount of 0.4 both become
  // 5.7. The cap keeps the move from pushing the right start past its end.
  const double b = std::min(right.start + amount, right.end);
  left.end = std::max(left.end, b);
  right.start = std::max(right.start, b);
}

}  // namespace

std::optional<std::pair<QString, QString>> splitTrailingTimePhrase(const QString& text) {
  const auto phrase = firstSuffix(text, durationPhrases());
  // At least six characters must stay before the phrase: 他们在这里工作日复一日 leaves seven and is split.
  if (!phrase || characterCount(text) - characterCount(*phrase) < 6) return std::nullopt;
  const QString head = trimmed(text.left(text.size() - phrase->size()));
  if (head.isEmpty()) return std::nullopt;
  return std::make_pair(head, *phrase);
}

// Finds a list member that ran over the edge: previous must hold at least two 、 and look
// unfinished, and next must open with a member of 2 to 8 characters, then a 、 and a rest with a
// predicate.
std::optional<std::pair<QString, QString>> enumerationContinuation(const QString& previous, const QString& next) {
  if (previous.count(u'、') < 2) return std::nullopt;
  if (isOneOf(WordBreaker::detail::lastCharacter(previous), kSentenceMarks)) return std::nullopt;
  if (WordBreaker::hasClosingCadence(previous)) return std::nullopt;
  const qsizetype comma = next.indexOf(u'、');
  if (comma < 0) return std::nullopt;
  const QString member = trimmed(next.left(comma));
  const int memberLength = characterCount(member);
  if (memberLength < 2 || memberLength > 8) return std::nullopt;
  if (std::any_of(member.begin(), member.end(), [](QChar c) { return kEnumerationStopMarks.contains(c); }))
    return std::nullopt;
  if (hasPredicateWord(member)) return std::nullopt;
  const QString rest = trimmed(next.mid(comma + 1));
  if (characterCount(rest) < 5 || !hasPredicateWord(rest)) return std::nullopt;
  // The joined line may be at most 22 wide: 22.0 passes, 22.1 rounds up to 23 and is refused.
  if (std::ceil(TextUtil::subtitleDisplayWidth(previous + u'、' + member)) >= 23) return std::nullopt;
  return std::make_pair(member, rest);
}

std::optional<QString> leadingParticlePhrase(const QString& text) {
  if (!isOneOf(WordBreaker::detail::firstCharacter(text), u"的地得")) return std::nullopt;
  if (WordBreaker::detail::startsWithAny(text, particleWordExemptions())) return std::nullopt;
  const CharacterText t(text);
  // A clause mark ends the phrase and goes with it: 的时候，我们 gives 的时候，.
  for (int k = 0; k < t.count(); ++k)
    if (isOneOf(t.at(k), kClauseMarks)) return t.left(k + 1);
  int earliest = -1;
  for (const QString& word : particlePhraseEnders()) {
    const qsizetype at = text.indexOf(word);
    if (at < 0) continue;
    const int position = t.characterAt(static_cast<int>(at));
    // The earliest match wins whatever the list order: in 的人应该去, 应该 is at 2 and 该 at 3, so the
    // piece is 的人. Requiring position 2 keeps at least one character after the particle.
    if (position >= 2 && (earliest < 0 || position < earliest)) earliest = position;
  }
  if (earliest < 0) return std::nullopt;
  return t.left(earliest);
}

std::optional<std::pair<QString, QString>> splitDanglingPreposition(const QString& text) {
  return splitAtLastMark(text, kClauseMarks, prepositions(), 4);
}

std::optional<std::pair<QString, QString>> splitDanglingPronoun(const QString& text) {
  return splitAtLastMark(text, kCommaMarks, detail::personalPronouns(), 2);
}

std::vector<SubtitleItem> repairAdjacentBoundaries(const std::vector<SubtitleItem>& input,
                                                   const std::vector<TimedWord>& words, bool preserveSourceBoundaries,
                                                   const std::set<int>& protectedIndices) {
  std::vector<SubtitleItem> items = input;
  if (preserveSourceBoundaries || items.size() < 2) return items;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    SubtitleItem& left = items[i];
    SubtitleItem& right = items[i + 1];
    QString prev = trimmed(left.text);
    QString next = trimmed(right.text);
    if (right.start - left.end > 0.5) continue;
    // The index names the left item of the pair, so protecting i shields the edge after it, not
    // the one before.
    if (protectedIndices.contains(static_cast<int>(i))) continue;
    if (!prev.isEmpty() && isOneOf(WordBreaker::detail::lastCharacter(prev), kSentenceMarks)) continue;
    if (boundaryHoldsInSpeech(prev, next, words, left.end, right.start)) continue;

    // Text moved from the end of prev to the start of next, or the other way round.
    const auto moveToNext = [&](const QString& head, const QString& tail, double amount) {
      // Strings and items are set together because the repairs below read prev and next, not the
      // items. Without a move the items keep their untrimmed texts.
      left.text = prev = head;
      right.text = next = tail + next;
      moveBoundaryBack(left, right, amount);
    };
    const auto moveToPrevious = [&](const QString& piece, const QString& rest, double amount) {
      left.text = prev = prev + piece;
      right.text = next = rest;
      moveBoundaryForward(left, right, amount);
    };

    // 1: a duration phrase at the end of prev opens next.
    if (!next.isEmpty()) {
      if (const auto split = splitTrailingTimePhrase(prev)) {
        moveToNext(split->first, split->second, shift(left, characterCount(split->second), characterCount(prev), 0.35));
      }
    }
    // 2: the next member of prev's enumeration.
    if (const auto split = enumerationContinuation(prev, next)) {
      // The 、 that followed the member now joins it to prev, hence the extra one in the count:
      // 苹果、香蕉、梨子 | 葡萄、… becomes 苹果、香蕉、梨子、葡萄 | ….
      moveToPrevious(u'、' + split->first, split->second,
                     shift(right, characterCount(split->first) + 1, characterCount(next), 0.4));
    }
    // 3: a leading 的/地/得 phrase belongs to prev.
    if (characterCount(prev) >= 3) {
      if (const auto piece = leadingParticlePhrase(next)) {
        const int n = characterCount(*piece);
        const QString rest = trimmed(next.mid(piece->size()));
        // When next is nothing but the phrase, moving it would leave an empty item, so it stays.
        if (!rest.isEmpty()) moveToPrevious(*piece, rest, shift(right, n, characterCount(next), 0.45));
      }
    }
    if (next.isEmpty()) continue;

    // 4: a preposition dangling after prev's last clause mark.
    if (const auto split = splitDanglingPreposition(prev)) {
      moveToNext(split->first, split->second, shift(left, characterCount(split->second), characterCount(prev), 0.25));
      // After this repair or the pronoun one, the connective check is skipped for the pair.
      continue;
    }
    // 5: a pronoun dangling after prev's last comma, when next has its predicate.
    if (const auto split = splitDanglingPronoun(prev); split && hasPredicateWord(next)) {
      const double duration = left.end - left.start;
      // Unlike the other repairs, the amount does not depend on how much text moves: a duration of
      // 1.5 gives 0.27, while 3.0 would give 0.54 and is held to 0.35.
      moveToNext(split->first, split->second, duration < 0 ? 0.0 : std::min(0.18 * duration, 0.35));
      continue;
    }
    // 6: a connective at the end of prev opens next.
    if (const auto connective = firstSuffix(prev, trailingConnectives());
        connective && characterCount(prev) - characterCount(*connective) >= 6) {
      moveToNext(prev.left(prev.size() - connective->size()), *connective,
                 shift(left, characterCount(*connective), characterCount(prev), 0.35));
    }
  }
  return items;
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
