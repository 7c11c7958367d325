/*
 * Tells whether a break between two pieces of text would tear a phrase apart, such as a verb and
 * its object, a modifier and its head, or an adverb and its verb. Each test takes the left and
 * right side, and true means that the cut separates the pair. They combine fixed word lists,
 * matched at the edges next to the cut, with the lexical tags of the nearby words. Most tag the
 * two sides separately; the adverb test tags across the cut to notice a word that spans it. The
 * tests do not call one another and share only constant lists, so they can be asked in any order.
 */
#include "segmentation/word_breaker/phrase_cut_predicates.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr QStringView kAspectParticles = u"了过着";
// 这, 那 and the like count as the start of a quantity, just as numerals do, so 看到 | 这个 is decided
// without any tags.
constexpr QStringView kQuantifierOpeners = u"这那某各每其一两几";
constexpr QStringView kTrimMarks = u" \t\r\n，。！？；：,.!?;:";
constexpr QStringView kSentenceMarks = u"。！？!?；;";
constexpr QStringView kQuestionParticles = u"吗呢么嘛";

const QStringList& amountVerbs() {
  static const QStringList list = wordList(u"用 花 等 待 住");
  return list;
}

const QStringList& objectVerbs() {
  static const QStringList list =
      wordList(u"分析 了解 处理 解决 建立 保持 强迫 压抑 骂出 说出 写出 做出 得出 给出 提出 看见 看到 发现 学习 接受 享受 "
               u"支持 探讨 面对 放大 缩小 提高 降低 认为 覺得 觉得 考上 遭受");
  return list;
}

const QStringList& possessivePronounPhrases() {
  static const QStringList list = wordList(u"的我 的你 的他 的她 的它 的我们 的你们 的他们 的她们");
  return list;
}

// Verbs that wait for another verb or for what they provide; a left side that ends with one is
// open whatever the right side says.
const QStringList& openPredicates() {
  static const QStringList list =
      wordList(u"妄图 企图 试图 意图 打算 准备 希望 想要 尝试 力求 设法 避免 值得 需要 提供");
  return list;
}

const QStringList& serviceVerbs() {
  static const QStringList list = wordList(u"对比 分析 管理 制作 服务 交易 学习");
  return list;
}

const QStringList& toolHeads() {
  static const QStringList list = wordList(u"平台 工具 系统 软件 方法 模型 流程 服务");
  return list;
}

const QStringList& scopeWords() {
  static const QStringList list =
      wordList(u"各地 各国 各类 各种 所有 全部 相关 当地 主要 部分 这些 那些 某些 一切 任何 独立 政治");
  return list;
}

// A left side that ends with one of these is not joined to the next noun as a compound.
const QStringList& pauseMarks() {
  static const QStringList list = wordList(u"， , 。 ？ ！");
  return list;
}

// Tried in this order, and the first marker that passes all checks settles the answer.
const QStringList& instrumentMarkers() {
  static const QStringList list = wordList(u"用 以 通过 凭借 依靠 靠");
  return list;
}

const QStringList& demonstrativeOpeners() {
  static const QStringList list = wordList(u"这点 这个 那个 这些 那些");
  return list;
}

const QStringList& perceptionVerbs() {
  static const QStringList list = wordList(u"忽略了 记住了 理解了 说明了 证明了 看到 看见 发现");
  return list;
}

const QStringList& questionFrames() {
  static const QStringList list = wordList(u"你说 我说 他说 她说 你觉得 你认为 请问");
  return list;
}

// A direction character, a count and a measure word, as in 出三个 or 进两个. The direction belongs to
// the verb before the cut: 踢 | 进两个球.
const QRegularExpression& directionalCountPattern() {
  static const QRegularExpression re(QStringLiteral(
      "^[出进回上下][一二三四五六七八九十两几0-9]+[个位件条种部套颗本只张台座份段所家朵棵辆间]"));
  return re;
}

// Names are nouns in the lexical scheme, so the name tags are the noun tag.
bool isNameTag(LexicalClass tag) { return tag == LexicalClass::noun; }

}  // namespace

// Drops the closing marks first, then goes back to the mark before: with ， and 。 in the set,
// 天黑了，我们走。 gives 我们走. A text of nothing but marks comes back unchanged.
QString lastClause(const QString& text) {
  // Scanned unit by unit over most of the text, so the set is tested inline.
  const QStringView marks = clausePunctuationSet();
  const auto isMark = [&](QChar c) { return std::find(marks.begin(), marks.end(), c) != marks.end(); };
  qsizetype end = text.size();
  while (end > 0 && isMark(text.at(end - 1))) --end;
  if (end == 0) return text;
  qsizetype start = end;
  while (start > 0 && !isMark(text.at(start - 1))) --start;
  return text.mid(start, end - start);
}

// Removes one particle at most: 用了 becomes 用, but 用过了 becomes 用过.
QString droppingAspectParticle(const QString& text) {
  const QString last = lastCharacter(text);
  if (!isOneOf(last, kAspectParticles)) return text;
  return text.left(text.size() - last.size());
}

// The word lists are asked before the tags, so a listed verb is recognized even where the tagger
// gives it another class. The later steps need a tagged word on each side.
bool separatesPredicateFromObject(const QString& left, const QString& right) {
  const std::vector<LexicalClass> leftTags = tagList(left);
  const std::vector<LexicalClass> rightTags = tagList(right);
  const QString leftTrim = trimmed(left);
  const QString rightTrim = trimmed(right);
  const QString core = droppingAspectParticle(leftTrim);
  const QString first = firstCharacter(rightTrim);
  const bool leadsWithQuantity = !first.isEmpty() && (isNumberCharacter(first) || isOneOf(first, kQuantifierOpeners));
  const bool rightHasContent = TextUtil::containsSubtitleContent(rightTrim);

  // 面对 is also among the object verbs, but here any content after it is enough, whatever its tag.
  if (hasCharacterSuffix(leftTrim, QStringLiteral("面对")) && rightHasContent) return true;
  // A verb of spending or staying and the amount it took (用了 | 半年多的时间, 花了 | 三个小时).
  if (endsWithAny(core, amountVerbs()) && (leadsWithQuantity || first == u"半")) return true;
  if (endsWithAny(core, objectVerbs()) && rightHasContent) {
    // A quantity after the verb opens its object, so the tag of the first right word does not
    // matter.
    if (leadsWithQuantity) return true;
    if (!rightTags.empty()) {
      const LexicalClass t = rightTags.front();
      if (t == LexicalClass::noun || t == LexicalClass::pronoun || t == LexicalClass::determiner ||
          t == LexicalClass::adjective) {
        return true;
      }
    }
  }
  if (leftTags.empty()) return false;
  const LexicalClass lastLeft = leftTags.back();
  // A left word without a class is not known to be a verb, so more evidence is asked for: a noun
  // after the cut and a phrase like 的我 within the next eight characters.
  if (lastLeft == LexicalClass::otherWord && !rightTags.empty() && rightTags.front() == LexicalClass::noun &&
      containsAny(firstCharacters(rightTrim, 8), possessivePronounPhrases())) {
    return true;
  }
  if (lastLeft != LexicalClass::verb) return false;
  if (rightTags.empty()) return false;
  const LexicalClass firstRight = rightTags.front();
  if (firstRight != LexicalClass::noun && firstRight != LexicalClass::pronoun && firstRight != LexicalClass::determiner)
    return false;
  const bool rightHasPredicate = std::any_of(rightTags.begin(), rightTags.end(), [](LexicalClass t) {
    return t == LexicalClass::verb || t == LexicalClass::adjective;
  });
  // A right side without a verb or adjective cannot be a clause of its own, so it is taken as the
  // object.
  if (!rightHasPredicate) return true;
  // With 的 the predicate may belong to a description of the object. In 喜欢 | 妈妈做的菜 the last word 菜
  // is a noun, so the cut separates; 喜欢 | 妈妈做菜 has no 的 and is left alone.
  if (right.contains(u'的')) return rightTags.back() == LexicalClass::noun;
  return false;
}

// Marks are stripped from both sides before the lists are compared, so 准备， still ends with 准备.
bool separatesOpenPredicateFromVerbComplement(const QString& left, const QString& right) {
  const QString leftTrim = trimmedOf(left, kTrimMarks);
  const QString rightTrim = trimmedOf(right, kTrimMarks);
  if (!TextUtil::containsSubtitleContent(rightTrim)) return false;
  // The pattern is anchored at a first character from 出进回上下; any other cannot match.
  const bool directionalOpening = !rightTrim.isEmpty() && QStringView(u"出进回上下").contains(rightTrim.front());
  // The sentence mark has to be read from left, because leftTrim has already lost it. A comma does
  // not stop the match.
  if (directionalOpening && directionalCountPattern().isValid() && directionalCountPattern().match(rightTrim).hasMatch() &&
      !left.isEmpty() &&
      !isOneOf(lastCharacter(left), kSentenceMarks) && lastTag(leftTrim) == LexicalClass::verb) {
    return true;
  }
  return endsWithAny(leftTrim, openPredicates());
}

bool separatesModifierFromHead(const QString& left, const QString& right) {
  // When 红 is tagged as an adjective and 色 as a noun, the adjective test below would report 红 | 色.
  if (characterCount(left) == 1 && right == u"色") return false;
  const auto leftWords = lexicalTokens(left);
  const auto rightWords = lexicalTokens(right);
  if (leftWords.empty() || rightWords.empty()) return false;
  const auto& lastLeft = leftWords.back();
  const auto& firstRight = rightWords.front();
  // Accepts only a noun after 的; a pronoun there goes on to the tests below.
  if (hasCharacterSuffix(trimmed(left), QStringLiteral("的")) && isNameTag(firstRight.tag)) return true;
  // 数据 | 分析工具 is one name although 分析 may be tagged as a verb. The test therefore has to precede
  // the one that turns away every right side not opened by a noun or pronoun.
  if (lastLeft.tag == LexicalClass::noun && startsWithAny(right, serviceVerbs()) && containsAny(right, toolHeads()))
    return true;
  if (hasCharacterPrefix(right, QStringLiteral("走向")) || hasCharacterPrefix(right, QStringLiteral("工作技能")))
    return true;
  if (firstRight.tag != LexicalClass::noun && firstRight.tag != LexicalClass::pronoun) return false;
  if (lastLeft.tag == LexicalClass::adjective || lastLeft.tag == LexicalClass::determiner ||
      lastLeft.tag == LexicalClass::classifier) {
    return true;
  }
  // Two nouns in a row may form a compound (城市 | 交通) or be a subject and the start of its
  // predicate. Short words, no pause between them and no predicate opening on the right speak for
  // the compound.
  if (isNameTag(lastLeft.tag) && isNameTag(firstRight.tag) && lastLeft.token.length <= 4 &&
      firstRight.token.length <= 4 && !endsWithAny(left, pauseMarks()) && !opensPredicate(rightWords, 0)) {
    return true;
  }
  // Matches by text alone, for scope words that did not carry one of the tags tested above.
  return endsWithAny(left, scopeWords());
}

// Looks at the two characters that touch the cut. The right side is trimmed but the left is not,
// so a space or mark at the end of left makes the answer false.
bool splitsProtectedModifier(const QString& left, const QString& right) {
  if (left.isEmpty()) return false;
  const QString c = lastCharacter(left);
  const QString rightTrim = trimmed(right);
  if (rightTrim.isEmpty()) return false;
  const QString f = firstCharacter(rightTrim);
  if (!isLetter(c) && !isNumberCharacter(c)) return false;
  return isOneOf(f, suffixCharacterSet()) || isOneOf(c, suffixCharacterSet());
}

// Finds a marker and what it governs at the end of the left side, then asks whether a predicate
// follows, as in 用刀子 | 切.
bool separatesInstrumentFromFollowingPredicate(const QString& left, const QString& right) {
  const QString leftTrim = trimmed(left);
  const QString rightTrim = trimmed(right);
  std::optional<std::vector<WordTokenizer::Token>> tokens;  // of the left side, made when first needed
  std::optional<CharacterText> chars;
  for (const QString& marker : instrumentMarkers()) {
    const qsizetype at = leftTrim.lastIndexOf(marker);
    if (at < 0) continue;
    if (!tokens) {
      tokens = wordTokens(leftTrim);
      chars.emplace(leftTrim);
    }
    // lastIndexOf counts UTF-16 units, while the tokens count characters.
    const int start = chars->characterAt(static_cast<int>(at));
    const auto token = std::find_if(tokens->begin(), tokens->end(),
                                    [&](const WordTokenizer::Token& t) { return t.start <= start && start < t.end(); });
    // The marker has to be a token of its own: the 用 in 作用 and the 靠 in 依靠 are rejected.
    if (token == tokens->end() || token->text != marker) continue;
    const int d = chars->count() - start;
    // At least two characters must follow the marker and the phrase may hold 14 in all: 用刀子 has 3
    // and passes, 用刀 has 2 and is skipped.
    if (d < characterCount(marker) + 2 || d > 14) continue;
    const auto tag = firstTag(rightTrim);
    return tag == LexicalClass::verb || tag == LexicalClass::adjective;
  }
  return false;
}

// Tags the left side together with six characters of the right, so that a word across the cut
// appears as one token. 已经 | 开始 has cut 2: 已经 ends there and 开始 starts there. In 我已 | 经开始 the
// token 已经 runs from 1 to 3, and the answer is false.
bool separatesAdverbFromVerb(const QString& left, const QString& right) {
  const QString joined = left + firstCharacters(right, 6);
  const int cut = characterCount(left);
  std::optional<LexicalClass> before;
  std::optional<LexicalClass> after;
  for (const auto& t : lexicalTokens(joined)) {
    if (t.token.end() <= cut) {
      // Overwritten by each token left of the cut, so the one nearest to it remains.
      before = t.tag;
    } else if (t.token.start < cut) {
      return false;  // one word across the cut
    } else if (!after) {
      after = t.tag;
    }
  }
  return before == LexicalClass::adverb && (after == LexicalClass::verb || after == LexicalClass::adjective);
}

bool separatesVerbFromDemonstrativeObject(const QString& left, const QString& right) {
  if (!startsWithAny(trimmed(right), demonstrativeOpeners())) return false;
  // The verb may stand anywhere in the last ten characters; it need not touch the cut.
  return containsAny(lastCharacters(trimmed(left), 10), perceptionVerbs());
}

// The question has to span the cut: a frame opens the left side and the particle is the very last
// character of the right, as in 你觉得他 | 会来吗. A left side that has its own final particle is already
// a complete question.
bool separatesQuestionSubjectFromPredicate(const QString& left, const QString& right) {
  const QString leftTrim = trimmed(left);
  const QString rightTrim = trimmed(right);
  if (isOneOf(lastCharacter(leftTrim), kQuestionParticles)) return false;
  if (!startsWithAny(leftTrim, questionFrames())) return false;
  if (!isOneOf(lastCharacter(rightTrim), kQuestionParticles)) return false;
  // These words open a new clause, so a break before them is natural.
  if (hasCharacterPrefix(rightTrim, QStringLiteral("但是")) || hasCharacterPrefix(rightTrim, QStringLiteral("可是")))
    return false;
  return true;
}

bool separatesSubjectFromPredicateForCalibration(const QString& left, const QString& right) {
  // Only the last clause is scored, so a complete clause earlier in left does not hide an open
  // one. 我们 alone scores -2.8 + 2.4 = -0.4 and goes on; a clause with both subject and verb
  // normally scores well above 1.0.
  if (clauseCompleteness(lastClause(left)) >= 1.0) return false;
  return firstTag(right) == LexicalClass::verb;
}

}  // namespace WordBreaker
}  // namespace vorlane
