/*
 * Decides whether a text may be cut at a place by asking a chain of rules: the first that objects
 * gives false, and a place no rule objects to is legal. The public forms of the question divide
 * the text into a left and a right side and put them in CutSurroundings, together with facts that
 * need a look at a whole side, such as its bracket counts. The chain reads these facts along with
 * the characters next to the cut. Some rules are also functions of their own that share their
 * tests with the chain.
 */
#include "segmentation/word_breaker/legal_boundary.h"

#include "core/text_util.h"
#include "platform/language/task_words.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr QStringView kDisposalMarkers = u"把被让";
constexpr QStringView kMeasureWordsAfterNumerals = u"个位名件条种部套颗本只张次台座份段所家朵棵辆";
constexpr QStringView kEdgeMarks = u" \t\r\n，,。！？!?；;";
constexpr QStringView kPositionCharacters = u"上下中内外里";
constexpr QStringView kTrialVerbs = u"看说想问听试查读讲";
constexpr QStringView kClosingBrackets = u"》」』”’）)】]";

// Like the lists below, built on the first call and kept for good, so the returned reference stays
// valid.
const QStringList& locativePostpositions() {
  static const QStringList list = wordList(u"中 里 内 上 下 间");
  return list;
}

const QStringList& pronounAndDemonstrativeOpeners() {
  static const QStringList list = wordList(u"我 你 他 她 它 我们 你们 他们 她们 这 那");
  return list;
}

const QStringList& personalPronouns() {
  static const QStringList list = wordList(u"我 你 他 她 它 我们 你们 他们 她们");
  return list;
}

const QStringList& timeUnits() {
  static const QStringList list = wordList(u"年 月 日 度 秒 分钟 小时");
  return list;
}

const QStringList& rangeWords() {
  static const QStringList list = wordList(u"到 至 之间 以内 以上 以下 左右 前后");
  return list;
}

const QStringList& headsAfterClosingBracket() {
  static const QStringList list = wordList(u"里 中 内 的");
  return list;
}

const QStringList& demonstrativePairs() {
  static const QStringList list = wordList(u"这点 这个 那个 这些 那些");
  return list;
}

// The index of a pair is also its index in leftOpening, leftClosing and rightHasClosing, so those
// arrays need room for every pair here. bracketPairCharacters() has to list the same characters.
constexpr std::array<std::pair<char16_t, char16_t>, 9> kBracketPairs{{
    {u'《', u'》'},
    {u'「', u'」'},
    {u'『', u'』'},
    {u'“', u'”'},
    {u'‘', u'’'},
    {u'（', u'）'},
    {u'(', u')'},
    {u'【', u'】'},
    {u'[', u']'},
}};

// A run of ASCII letters, digits, underscores or hyphens at the end.
const QRegularExpression& trailingWordRun() {
  static const QRegularExpression re(QStringLiteral("[A-Za-z0-9_-]+$"));
  return re;
}

bool isNounTag(std::optional<LexicalClass> tag) { return tag == LexicalClass::noun; }

// The same set as in the pattern of trailingWordRun(). endsWithWordRun() uses both to answer one
// question, so they have to change together.
bool isWordRunUnit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

// trailingWordRun() matches the text. Decided on the last unit unless that
// is a line break, before which "$" may also match; those go to the pattern.
bool endsWithWordRun(const QString& text) {
  if (text.isEmpty()) return false;
  const char16_t last = text.back().unicode();
  if (isWordRunUnit(QChar(last))) return true;
  const bool lineBreak = (last >= u'\n' && last <= u'\r') || last == 0x85 || last == 0x2028 || last == 0x2029;
  return lineBreak && trailingWordRun().isValid() && trailingWordRun().match(text).hasMatch();
}

// A run of ASCII letters, digits, underscores or hyphens at the start.
bool beginsWithWordRun(const QString& text) { return !text.isEmpty() && isWordRunUnit(text.front()); }

}  // namespace

bool separatesNounFromNumberDesignation(const QString& left, const QString& right) {
  const CharacterText r(trimmedSpacesAndTabs(right));
  // For 会议室 | 12号 k stops at 2, on the 号. Digits with nothing or with another character after them
  // are no designation.
  int k = 0;
  while (k < r.count() && isNumeral(r.at(k))) ++k;
  if (k == 0 || k >= r.count() || r.at(k) != u"号") return false;
  const QString last = lastCharacter(left);
  // The left side is not trimmed, so a space or comma right before the cut already means that noun
  // and number are apart.
  if (last.isEmpty() || !isCJKIdeographCharacter(last)) return false;
  // Names are nouns in the lexical scheme.
  return isNounTag(lastTag(lastCharacters(left, 8)));
}

bool separatesNominalFromLocativePostposition(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  if (left.isEmpty() || right.isEmpty()) return false;
  if (!isOneOf(firstCharacter(right), u"上下中里内间")) return false;
  // Where the first token is longer than one character, as when 上海 is one word, the character is
  // no postposition and this rule does not object.
  const auto rightTokens = lexicalTokens(right);
  // The first character is a word character, so the first token covers it.
  if (rightTokens.empty() || rightTokens.front().token.start != 0 || rightTokens.front().token.length != 1) return false;
  const auto leftTag = lastTag(left);
  if (leftTag != LexicalClass::noun && leftTag != LexicalClass::pronoun) return false;
  return rightTokens.front().tag == LexicalClass::otherWord;
}

namespace {

// The location-frame subject test on facts of the left part: whether its
// edge-trimmed form begins with 在 and holds a locative, and its end.
bool framedSubject(bool leftBeginsWithZai, bool leftHasLocative, const QString& leftEdgeEnd, const QString& rightTrim) {
  // In 在会议中我 | 认为 the left begins with 在, holds 中 and ends with 我, so a verb on the right means
  // the cut would part subject and predicate. The word tag is asked for last, after the plain text
  // tests.
  if (!leftBeginsWithZai) return false;
  if (!endsWithAny(leftEdgeEnd, personalPronouns())) return false;
  if (!leftHasLocative) return false;
  if (rightTrim.isEmpty()) return false;
  const auto tag = firstTag(rightTrim);
  return tag == LexicalClass::verb || tag == LexicalClass::adjective;
}

// The 那些 test on facts of the trimmed sides; leftEnd and rightStart are
// the whole sides or at least their last / first 8 characters.
bool coordinatedDescriptors(bool leftHasNaXie, const QString& leftEnd, bool rightHasComma, const QString& rightStart) {
  if (!leftHasNaXie || !rightHasComma) return false;
  const qsizetype at = leftEnd.lastIndexOf(QStringLiteral("那些"));
  if (at >= 0) {
    // 那些 with 1 to 4 characters after it counts as a description still going on, as in 那些聪明 |
    // 、勤奋的人 with 2. 那些 and 4 more make 6 characters, and the tags below read 6, which is why the
    // last or first 8 of a side are enough.
    const int after = characterCount(leftEnd.mid(at + 2));
    if (after >= 1 && after <= 4) return true;
  }
  return lastTag(lastCharacters(leftEnd, 6)) == LexicalClass::verb &&
         firstTag(firstCharacters(rightStart, 6)) == LexicalClass::adjective;
}

}  // namespace

bool separatesFramedSubjectFromPredicate(const QString& left, const QString& right) {
  const QString leftEdge = trimmedOf(left, kEdgeMarks);
  return framedSubject(hasCharacterPrefix(leftEdge, QStringLiteral("在")), containsAny(leftEdge, locativePostpositions()),
                       leftEdge, trimmed(right));
}

bool separatesCoordinatedDescriptors(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  return coordinatedDescriptors(left.contains(QStringLiteral("那些")), left, right.contains(u'、'), right);
}

namespace detail {

CutSurroundings CutSurroundings::of(const QString& left, const QString& right) {
  CutSurroundings s;
  s.left = left;
  s.right = right;
  const QString leftEdge = trimmedOf(left, kEdgeMarks);
  s.leftBeginsWithZai = hasCharacterPrefix(leftEdge, QStringLiteral("在"));
  s.leftHasLocative = containsAny(leftEdge, locativePostpositions());
  s.leftHasNaXie = left.contains(QStringLiteral("那些"));
  // One pass over each side for all the marks counted.
  for (const QChar c : left) {
    const char16_t u = c.unicode();
    if (u >= 0x4E00 && u <= 0x9FFF) continue;  // no ideograph is a mark
    for (std::size_t i = 0; i < kBracketPairs.size(); ++i) {
      if (u == kBracketPairs[i].first) ++s.leftOpening[i];
      if (u == kBracketPairs[i].second) ++s.leftClosing[i];
    }
  }
  for (const QChar c : right) {
    const char16_t u = c.unicode();
    if (u >= 0x4E00 && u <= 0x9FFF) continue;
    if (u == u'、') ++s.rightEnumerationCommas;
    for (std::size_t i = 0; i < kBracketPairs.size(); ++i) {
      // On the right it matters only whether a closing mark exists; on the left the numbers of
      // opening and closing marks are compared.
      if (u == kBracketPairs[i].second) s.rightHasClosing[i] = true;
    }
  }
  return s;
}

QStringView bracketPairCharacters() { return u"《》「」『』“”‘’（）()【】[]"; }

bool isLegalBoundary(const CutSurroundings& s) {
  const CharacterText l(s.left);
  const CharacterText r(s.right);
  if (l.count() == 0 || r.count() == 0) return true;
  const QStringView before = l.at(l.count() - 1);
  const QStringView after = r.at(0);
  const QString& left = s.left;
  const QString& right = s.right;
  if (isOneOf(after, nonBeginningCharacterSet())) return false;
  if (isOneOf(before, nonEndingCharacterSet())) return false;
  // A cut right after 把, 被 or 让 would leave the marker without the phrase it introduces.
  if (isOneOf(before, kDisposalMarkers)) return false;
  if (isOneOf(after, suffixCharacterSet())) return false;
  if (isNumeral(before) && isOneOf(after, kMeasureWordsAfterNumerals)) return false;
  if (containsWord(unsplittableTwoCharacterWords(), before.toString() + after.toString())) return false;
  // A term of the task's glossary or a name its script gives stays whole.
  if (const TaskWords* words = TaskWords::current(); words != nullptr && words->cutsTerm(left, right)) return false;

  if (separatesNounFromNumberDesignation(left, right)) return false;
  if (separatesNominalFromLocativePostposition(left, right)) return false;

  const QString leftEdgeEnd = trimmedOf(left, kEdgeMarks);
  const QString rightTrim = trimmed(right);
  // Refuses 在家里 | 我们: a place phrase stays with the pronoun or demonstrative that follows it.
  if (s.leftBeginsWithZai && endsWithAny(leftEdgeEnd, locativePostpositions()) &&
      startsWithAny(rightTrim, pronounAndDemonstrativeOpeners())) {
    return false;
  }
  if (framedSubject(s.leftBeginsWithZai, s.leftHasLocative, leftEdgeEnd, rightTrim)) return false;

  // Two or more 、 after a 那些 at the cut mean a list that can stand on a line of its own, as in 那些
  // | 老师、医生、工人. This lifts the rule below and the later one on pairs such as 这些; all other rules
  // still apply.
  const bool enumerationException = hasCharacterSuffix(left, QStringLiteral("那些")) && s.rightEnumerationCommas >= 2;
  if (!enumerationException &&
      coordinatedDescriptors(s.leftHasNaXie, trimmed(left), s.rightEnumerationCommas > 0, rightTrim)) {
    return false;
  }

  if (isNumberCharacter(before) && startsWithAny(right, timeUnits())) return false;
  // Keeps a span of time with its limit, as in 3年 | 以内.
  if (endsWithAny(left, timeUnits()) && startsWithAny(right, rangeWords())) return false;
  // Spaces at the cut are taken off first, so a cut between two English words, open | source, is
  // refused like one inside a word.
  if (endsWithWordRun(trimmedSpacesAndTabs(left)) && beginsWithWordRun(trimmedSpacesAndTabs(right))) return false;
  if (hasCharacterSuffix(left, QStringLiteral("独立")) && hasCharacterPrefix(right, QStringLiteral("思考"))) return false;
  if (before == u"-" && l.count() >= 2 && isAsciiLetterOrDigit(l.at(l.count() - 2)) && isAsciiLetterOrDigit(after))
    return false;
  if (after == u"-" && r.count() >= 2 && isAsciiLetterOrDigit(before) && isAsciiLetterOrDigit(r.at(1))) return false;
  if (isAsciiLetterOrDigit(before) && isOneOf(after, kPositionCharacters)) return false;
  // A symbol of a number stays with it (1,200, 38.6, 12.5%, -3℃).
  {
    const QStringView beforeBefore = l.count() >= 2 ? l.at(l.count() - 2) : QStringView();
    const QStringView afterAfter = r.count() >= 2 ? r.at(1) : QStringView();
    // In 1,200 a cut before the comma is caught by roleAfter and a cut behind it by roleBefore.
    // Prefix and suffix are tested on one side only, so the place before the minus of -3℃ or
    // behind its ℃ is left to the other rules.
    const auto roleBefore = TextUtil::numberSymbolRole(beforeBefore, before, after);
    const auto roleAfter = TextUtil::numberSymbolRole(before, after, afterAfter);
    if (roleBefore == TextUtil::NumberSymbol::infix || roleBefore == TextUtil::NumberSymbol::prefix) return false;
    if (roleAfter == TextUtil::NumberSymbol::infix || roleAfter == TextUtil::NumberSymbol::suffix) return false;
  }
  if (hasCharacterPrefix(right, QStringLiteral("把")) && before == u"么") return false;
  if (hasCharacterPrefix(right, QStringLiteral("一下")) && isOneOf(before, kTrialVerbs)) return false;
  // A title or quotation and the 里 or 的 right after it are read as one phrase.
  if (isOneOf(before, kClosingBrackets) && startsWithAny(right, headsAfterClosingBracket())) return false;
  if (l.count() >= 2 && !enumerationException && containsWord(demonstrativePairs(), l.mid(l.count() - 2, l.count())))
    return false;

  // Refuses the cut when a pair is open here and can still close on the right: 他说“你好 | 世界” has one
  // opening and no closing mark on the left and a ” on the right. A mark that finds no partner on
  // the right blocks nothing, or one stray “ would forbid the cuts after it.
  for (std::size_t i = 0; i < kBracketPairs.size(); ++i) {
    if (s.leftOpening[i] == 0 || !s.rightHasClosing[i]) continue;
    if (s.leftClosing[i] < s.leftOpening[i]) return false;
  }
  return true;
}

}  // namespace detail

bool isLegalBoundary(const QString& text, int k) {
  const CharacterText c(text);
  // k counts characters, not QChars. The ends of the text and positions outside it count as legal,
  // so a caller that needs a real cut has to check the range itself.
  if (k <= 0 || k >= c.count()) return true;
  return detail::isLegalBoundary(detail::CutSurroundings::of(c.left(k), c.right(k)));
}

bool isLegalBoundaryBetween(const QString& left, const QString& right) {
  // Where the sides join on a character boundary, the joined text cut after
  // the left side's characters gives the two sides back unchanged.
  if (left.isEmpty() || right.isEmpty() || !joinsOnCharacterBoundary(left, right))
    return isLegalBoundary(left + right, characterCount(left));
  return detail::isLegalBoundary(detail::CutSurroundings::of(left, right));
}

}  // namespace WordBreaker
}  // namespace vorlane
