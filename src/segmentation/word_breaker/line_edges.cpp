/*
 * Judges a candidate line by how it begins and ends, and turns that judgement into a clause score.
 * The ending test trims the text, picks the tail worth tokenizing, and compares both its last word
 * and its raw suffix with fixed word lists. The beginning test works on characters from the front
 * and needs no tokens. The clause score starts from the kinds of words in the text and adds the
 * ending, opening and cadence tests to it; a caller that already has the words can enter at the
 * second half of that calculation. The word lists are built on first use and then only read.
 */
#include "segmentation/word_breaker/line_edges.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <algorithm>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr QStringView kStopMarks = u"，,。！？!?；;";
// Used at both ends of a line: a final one counts only when it is a word of its own, an opening
// one counts whatever word it begins.
constexpr QStringView kMeasureCharacters = u"个位名只件条种份台部场段批套家";
constexpr QStringView kDirectionCharacters = u"上入向成为进至";
constexpr QStringView kFinalParticles = u"了吗呢吧啊呀啦嘛呗";

// Compared with the last token, not with the last characters, because these short words also end
// longer ones: when 柔和 is one token, its 和 does not match.
const QStringList& openEndingWords() {
  static const QStringList list =
      wordList(u"和 与 及 跟 或 但 而 把 被 给 让 对 从 到 在 也 还 又 都 就 才 却 仍 并 连 再 越 只 会 要 想 正 将 后 前 "
               u"内 外 的 是 为 有");
  return list;
}

// Matched as a suffix of the text, wherever the tokenizer puts its cuts. 增长了 and its like wait for
// an amount.
const QStringList& openEndings() {
  static const QStringList list =
      wordList(u"因为 由于 如果 虽然 为了 想要 需要 准备 开始 正在 已经 可以 能够 一个 这个 那个 仍然 依然 并且 以及 还有 "
               u"甚至 可能 应该 或许 也许 大概 这么 那麼 那么 然而 但是 不过 可是 而且 成为 属于 来自 包括 通过 关于 怎么 "
               u"又怎么 竟然 利用 使用 采用 借助 翻了 增长了 增加了 提高了 下降了 减少了");
  return list;
}

const QStringList& objectTakingVerbs() {
  static const QStringList list =
      wordList(u"换 并用 使用 利用 选择 寻找 购买 介绍 讨论 变成 成为 叫 称为 称作 考上 遭受");
  return list;
}

const QStringList& causativeOpeners() {
  static const QStringList list = wordList(u"让大家 让我们 让你们 让他们 让她们 让它们 让你 让他 让她 让它");
  return list;
}

const QStringList& totalWords() {
  static const QStringList list = wordList(u"一共 总共 共有 合计");
  return list;
}

const QStringList& sameOnePhrases() {
  static const QStringList list = wordList(u"同一个 同一位 同一名 同一件 同一条 同一种 同一部 同一套");
  return list;
}

const QStringList& pendingActionWords() {
  static const QStringList list = wordList(u"没有 没能 尚未 正在 准备 开始 将要 将会");
  return list;
}

const QStringList& closingCadenceEndings() {
  static const QStringList list =
      wordList(u"了 完 好 成 开 走 来 去 下 上 出 见 到 掉 住 回 过 吗 呢 吧 啊 呀 啦");
  return list;
}

const QStringList& loneParticles() {
  static const QStringList list = wordList(u"地 得 着 了 过");
  return list;
}

const QStringList& locativeDeOpeners() {
  static const QStringList list = wordList(u"上的 中的 里的 内的 方面的 当中的");
  return list;
}

const QStringList& modalAndPossessiveOpeners() {
  static const QStringList list =
      wordList(u"或许 可能 也许 大概 我的 你的 他的 她的 它的 我们的 你们的 他们的 她们的 它们的");
  return list;
}

const QStringList& linkingOpeners() {
  static const QStringList list = wordList(u"和 与 及 或 或者 以及 把 被 让 另外一个 另一个");
  return list;
}

const QStringList& clauseOpeningConjunctions() {
  static const QStringList list = wordList(u"因为 由于 如果 虽然 即使 为了");
  return list;
}

// The range of the text without whitespace and line breaks at either end.
struct Range {
  // Half-open, in UTF-16 units of the untrimmed text; from equals to when the text holds only
  // whitespace.
  qsizetype from = 0;
  qsizetype to = 0;
};

Range trimmedRange(const QString& text) {
  Range r{0, text.size()};
  while (r.from < r.to && TextUtil::isWhitespaceScalar(text.at(r.from).unicode())) ++r.from;
  while (r.to > r.from && TextUtil::isWhitespaceScalar(text.at(r.to - 1).unicode())) --r.to;
  return r;
}

bool isMarkOrSpace(QChar c) {
  if (c.isSurrogate()) return false;
  return c.isPunct() || c.isSpace();
}

// No dictionary word covers the unit at pos, so every word route of the text
// has a cut on both sides of it and the words after it do not depend on what
// comes before.
bool noWordCovers(const QString& text, qsizetype pos) {
  const WordDictionary& dict = dictionary();
  const auto* units = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype size = text.size();
  const qsizetype maxLength = dict.maxWordLength();
  // A word that covers pos starts at most maxLength - 1 units before it: with a maximum of 4 and
  // pos 10, the starts 7 to 10 are tried.
  for (qsizetype i = std::max<qsizetype>(0, pos - maxLength + 1); i <= pos; ++i) {
    std::uint32_t h = WordDictionary::kHashSeed;
    for (qsizetype u = i; u < size && u - i < maxLength; ++u) {
      h = WordDictionary::hashStep(h, units[u]);
      const WordDictionary::Slot* slot = dict.find(h, units + i, static_cast<int>(u - i + 1));
      // Without a slot no entry begins with these units, so longer runs from i cannot match
      // either. A slot that is not a word is just the beginning of one.
      if (slot == nullptr) break;
      if (u >= pos && slot->isWord()) return false;
    }
  }
  return true;
}

// Where the judged tail of a long text starts: after the last mark or space
// before the final letter or digit that no word covers, leaving at least nine
// characters for the ending tests. The trimmed start when there is none.
qsizetype tailStart(const QString& text, Range r) {
  constexpr qsizetype kMinimumTail = 9;
  qsizetype p = r.to;
  while (p > r.from && isMarkOrSpace(text.at(p - 1))) --p;  // marks after the final letter or digit
  for (p = p - 1; p > r.from; --p) {
    // With r.to at 14, a mark at 4 leaves 14 - 5 = 9 units and may qualify; a mark at 5 leaves 8
    // and is passed over. This costs far less than the dictionary walk below.
    if (r.to - (p + 1) < kMinimumTail || !isMarkOrSpace(text.at(p))) continue;
    if (!isCharacterBoundary(text, static_cast<int>(p)) || !isCharacterBoundary(text, static_cast<int>(p + 1))) continue;
    if (!noWordCovers(text, p)) continue;
    // A character can take more than one UTF-16 unit, so nine units may be fewer than nine
    // characters.
    if (characterCount(text.mid(p + 1, r.to - p - 1)) < kMinimumTail) continue;
    return p + 1;
  }
  return r.from;
}

// The steps run from exemptions to word lists to tags, and the first that decides returns. With
// wholeText the tail is the whole trimmed text. A given lastWordOf replaces the tokenizing here;
// it receives positions in text, not in tail.
bool incompleteEnding(const QString& text, bool wholeText, const LastWordOf* lastWordOf = nullptr) {
  const Range r = trimmedRange(text);
  if (r.from == r.to) return false;
  const qsizetype start = wholeText ? r.from : tailStart(text, r);
  const QString tail = text.mid(start, r.to - start);  // the whole trimmed text, or its judged end
  // 按照 and the total words may stand long before the ending, so their tests search all of the
  // trimmed text and not just the tail.
  const QStringView whole = QStringView(text).mid(r.from, r.to - r.from);
  const bool textBeforeTail = start > r.from;

  const QString last = lastCharacter(tail);
  if (isOneOf(last, kStopMarks)) {
    const QString beforeMark = trimmedTrailingSpacesAndTabs(tail.left(tail.size() - last.size()));
    // A 的 closed by a mark, as in 这是我的。, ends a finished phrase. Without this exit such a line
    // would go on to the tests for open endings.
    if (hasCharacterSuffix(beforeMark, QStringLiteral("的"))) return false;
  }

  std::optional<LastWord> lastWord;
  if (lastWordOf != nullptr) {
    lastWord = (*lastWordOf)(start, r.to);
  } else if (const auto& tokens = taggedTokens(tail); !tokens.empty()) {
    lastWord = LastWord{tokens.back().tag, tokens.back().token.text};
  }
  const QString lastToken = lastWord ? lastWord->text : QString();

  if (containsWord(openEndingWords(), lastToken) || endsWithAny(tail, openEndings())) return true;
  if (containsWord(objectTakingVerbs(), lastToken)) return true;
  if (endsWithAny(tail, causativeOpeners())) return true;
  if (hasCharacterSuffix(tail, QStringLiteral("同一"))) return true;
  if (hasCharacterSuffix(tail, QStringLiteral("去")) && whole.contains(u"按照")) return true;

  const CharacterText chars(tail);
  const int n = chars.count();
  // With 个 as its own token, 买了三个 is open because its noun is still to come. 一共三个 passes: it has a
  // total word, and a numeral stands before 个. The length condition lets a text that is nothing
  // but one measure character through.
  if ((n >= 2 || textBeforeTail) && isOneOf(last, kMeasureCharacters) && lastToken == last) {
    if (!containsAny(whole, totalWords())) return true;
    // The n < 2 test must come first, as it keeps the index n - 2 from going below zero.
    if (n < 2 || !isNumeral(chars.at(n - 2))) return true;
  }
  // Catches 同一个 when it is a single token, which the test above misses because it wants the
  // measure word alone.
  if (endsWithAny(tail, sameOnePhrases())) return true;
  // The cheap tests first: each alone makes the answer false.
  if (!isOneOf(last, kDirectionCharacters) || !lastWord || lastWord->tag != LexicalClass::verb) return false;
  return containsAny(chars.right(n - 8), pendingActionWords());
}

}  // namespace

bool hasIncompleteEnding(const QString& text) { return incompleteEnding(text, false); }

namespace detail {
bool hasIncompleteEndingOfWholeText(const QString& text) { return incompleteEnding(text, true); }
}  // namespace detail

// Several exits depend on their order: the exceptions for 的确, 因此 and 或许 must be seen before a
// shorter prefix decides.
bool hasDependentBeginning(const QString& raw) {
  const QString text = trimmed(raw);
  if (text.isEmpty()) return false;
  if (hasCharacterPrefix(text, QStringLiteral("的")) && !hasCharacterPrefix(text, QStringLiteral("的确"))) return true;
  // The whole text has to be the particle, so a line that begins with 地方 is not caught here.
  if (containsWord(loneParticles(), text)) return true;
  if (startsWithAny(text, locativeDeOpeners())) return true;
  const CharacterText chars(text);
  const int n = chars.count();
  // Only the first 的 among the first five characters counts. In 红色的苹果 it is at index 2, so the
  // line hangs on what it describes; 我的苹果 is exempt through its opener. A 的 at index 0 can only be
  // 的确 here.
  for (int k = 0; k < std::min(n, 5); ++k) {
    if (chars.at(k) == u"的") {
      if (k > 0 && !startsWithAny(text, modalAndPossessiveOpeners())) return true;
      break;
    }
  }
  if (hasCharacterPrefix(text, QStringLiteral("因")) && !hasCharacterPrefix(text, QStringLiteral("因此"))) return true;
  // Must stand before the linking words, where 或 would match the beginning of 或许.
  if (hasCharacterPrefix(text, QStringLiteral("或许"))) return false;
  if (startsWithAny(text, linkingOpeners())) return true;
  if (isOneOf(chars.at(0), kMeasureCharacters)) return true;
  if (isNumeral(chars.at(0))) {
    // Allows a number of one or two characters: 三个 matches at index 1 and 十二个 at index 2, while
    // 一百二十个 is not recognized.
    for (int k = 1; k <= 2 && k < n; ++k) {
      if (isOneOf(chars.at(k), kMeasureCharacters)) return true;
    }
  }
  return false;
}

bool hasClosingCadence(const QString& text) { return endsWithAny(trimmed(text), closingCadenceEndings()); }

bool isOrphanLine(const QString& text) {
  const int content = TextUtil::alignmentLen(text);
  return content > 0 && content <= kOrphanCharacters;
}

double clauseCompleteness(const QString& raw) {
  const QString text = trimmed(raw);
  if (characterCount(text) < 2) return -8.0;
  const std::vector<LexicalTagger::LexicalToken> pairs = lexicalTokens(text);
  detail::ClauseWords words;
  for (const auto& p : pairs) {
    words.predicate = words.predicate || p.tag == LexicalClass::verb || p.tag == LexicalClass::adjective;
    words.nominal = words.nominal || p.tag == LexicalClass::noun || p.tag == LexicalClass::pronoun;
  }
  if (!pairs.empty()) {
    words.any = true;
    words.lastTag = pairs.back().tag;
    // A view into pairs, which therefore has to live until clauseCompletenessOfTrimmed returns.
    words.lastWord = pairs.back().token.text;
  }
  return detail::clauseCompletenessOfTrimmed(text, words);
}

namespace detail {

double clauseCompletenessOfTrimmed(const QString& text, const ClauseWords& words, const LastWordOf* lastWordOf) {
  const int n = characterCount(text);
  if (n < 2 || !words.any) return -8.0;

  // Six characters with a noun and a verb, ending on the noun, score 6.2 + 0.8 + 2.4 = 9.4 if no
  // edge test objects. A two-character pronoun alone gets -2.8 + 2.4 = -0.4.
  double score = words.nominal ? (words.predicate ? 6.2 : -2.8) : (words.predicate ? 5.0 : -4.0);
  if (n >= 5) score += 0.8;

  switch (words.lastTag) {
    case LexicalClass::verb:
    case LexicalClass::adjective:
    case LexicalClass::noun:
    case LexicalClass::pronoun: score += 2.4; break;
    // The word is looked up as a run within the set, so 吗 earns 2.0 and a final 的 or 着 costs 1.0.
    case LexicalClass::particle: score += kFinalParticles.contains(words.lastWord) ? 2.0 : -1.0; break;
    case LexicalClass::conjunction:
    case LexicalClass::adverb:
    case LexicalClass::preposition:
    case LexicalClass::determiner:
    case LexicalClass::classifier:
    case LexicalClass::number: score -= 4.5; break;
    default: break;
  }
  if (incompleteEnding(text, false, lastWordOf)) score -= 4.0;
  if (startsWithAny(text, clauseOpeningConjunctions())) score -= 3.5;
  // Independent of the ending penalty: a text that ends in 增长了 loses 4.0 as incomplete and still
  // gains 1.2 for its 了.
  if (hasClosingCadence(text)) score += 1.2;
  return score;
}

}  // namespace detail

}  // namespace WordBreaker
}  // namespace vorlane
