#include "segmentation/word_breaker/legal_boundary.h"

#include "core/text_util.h"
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

// Runs of ASCII letters, digits, underscores or hyphens at the end / start.
const QRegularExpression& trailingWordRun() {
  static const QRegularExpression re(QStringLiteral("[A-Za-z0-9_-]+$"));
  return re;
}
const QRegularExpression& leadingWordRun() {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+"));
  return re;
}

bool isNounTag(std::optional<LexicalClass> tag) { return tag == LexicalClass::noun; }

}  // namespace

bool separatesNounFromNumberDesignation(const QString& left, const QString& right) {
  const CharacterText r(trimmedSpacesAndTabs(right));
  int k = 0;
  while (k < r.count() && isNumeral(r.at(k))) ++k;
  if (k == 0 || k >= r.count() || r.at(k) != u"号") return false;
  const QString last = lastCharacter(left);
  if (last.isEmpty() || !isCJKIdeographCharacter(last)) return false;
  // Names are nouns in the lexical scheme.
  return isNounTag(lastTag(lastCharacters(left, 8)));
}

bool separatesNominalFromLocativePostposition(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  if (left.isEmpty() || right.isEmpty()) return false;
  if (!isOneOf(firstCharacter(right), u"上下中里内间")) return false;
  const auto rightTokens = lexicalTokens(right);
  // The first character is a word character, so the first token covers it.
  if (rightTokens.empty() || rightTokens.front().token.start != 0 || rightTokens.front().token.length != 1) return false;
  const auto leftTag = lastTag(left);
  if (leftTag != LexicalClass::noun && leftTag != LexicalClass::pronoun) return false;
  return rightTokens.front().tag == LexicalClass::otherWord;
}

bool separatesFramedSubjectFromPredicate(const QString& left, const QString& right) {
  const QString leftEdge = trimmedOf(left, kEdgeMarks);
  const QString rightTrim = trimmed(right);
  if (!hasCharacterPrefix(leftEdge, QStringLiteral("在"))) return false;
  if (!endsWithAny(leftEdge, personalPronouns())) return false;
  if (!containsAny(leftEdge, locativePostpositions())) return false;
  if (rightTrim.isEmpty()) return false;
  const auto tag = firstTag(rightTrim);
  return tag == LexicalClass::verb || tag == LexicalClass::adjective;
}

bool separatesCoordinatedDescriptors(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  const qsizetype at = left.lastIndexOf(QStringLiteral("那些"));
  if (at < 0 || !right.contains(u'、')) return false;
  const int after = characterCount(left.mid(at + 2));
  if (after >= 1 && after <= 4) return true;
  return lastTag(lastCharacters(left, 6)) == LexicalClass::verb &&
         firstTag(firstCharacters(right, 6)) == LexicalClass::adjective;
}

bool isLegalBoundary(const QString& text, int k) {
  const CharacterText c(text);
  const int n = c.count();
  if (k <= 0 || k >= n) return true;
  const QStringView before = c.at(k - 1);
  const QStringView after = c.at(k);
  if (isOneOf(after, nonBeginningCharacterSet())) return false;
  if (isOneOf(before, nonEndingCharacterSet())) return false;
  if (isOneOf(before, kDisposalMarkers)) return false;
  if (isOneOf(after, suffixCharacterSet())) return false;
  if (isNumeral(before) && isOneOf(after, kMeasureWordsAfterNumerals)) return false;
  if (unsplittableTwoCharacterWords().contains(c.mid(k - 1, k + 1))) return false;

  const QString left = c.left(k);
  const QString right = c.right(k);
  if (separatesNounFromNumberDesignation(left, right)) return false;
  if (separatesNominalFromLocativePostposition(left, right)) return false;

  const QString leftEdge = trimmedOf(left, kEdgeMarks);
  const QString rightTrim = trimmed(right);
  if (hasCharacterPrefix(leftEdge, QStringLiteral("在")) && endsWithAny(leftEdge, locativePostpositions()) &&
      startsWithAny(rightTrim, pronounAndDemonstrativeOpeners())) {
    return false;
  }
  if (separatesFramedSubjectFromPredicate(left, right)) return false;

  const bool enumerationException = hasCharacterSuffix(left, QStringLiteral("那些")) && right.count(u'、') >= 2;
  if (!enumerationException && separatesCoordinatedDescriptors(left, right)) return false;

  if (isNumberCharacter(before) && startsWithAny(right, timeUnits())) return false;
  if (endsWithAny(left, timeUnits()) && startsWithAny(right, rangeWords())) return false;
  if (trailingWordRun().isValid() && leadingWordRun().isValid() &&
      trailingWordRun().match(trimmedSpacesAndTabs(left)).hasMatch() &&
      leadingWordRun().match(trimmedSpacesAndTabs(right)).hasMatch()) {
    return false;
  }
  if (hasCharacterSuffix(left, QStringLiteral("独立")) && hasCharacterPrefix(right, QStringLiteral("思考"))) return false;
  if (before == u"-" && k >= 2 && isAsciiLetterOrDigit(c.at(k - 2)) && isAsciiLetterOrDigit(after)) return false;
  if (after == u"-" && k + 1 < n && isAsciiLetterOrDigit(before) && isAsciiLetterOrDigit(c.at(k + 1))) return false;
  if (isAsciiLetterOrDigit(before) && isOneOf(after, kPositionCharacters)) return false;
  if (hasCharacterPrefix(right, QStringLiteral("把")) && before == u"么") return false;
  if (hasCharacterPrefix(right, QStringLiteral("一下")) && isOneOf(before, kTrialVerbs)) return false;
  if (isOneOf(before, kClosingBrackets) && startsWithAny(right, headsAfterClosingBracket())) return false;
  if (k >= 2 && !enumerationException && demonstrativePairs().contains(c.mid(k - 2, k))) return false;

  for (const auto& [open, close] : kBracketPairs) {
    if (!left.contains(QChar(open)) || !right.contains(QChar(close))) continue;
    if (left.count(QChar(close)) < left.count(QChar(open))) return false;
  }
  return true;
}

}  // namespace WordBreaker
}  // namespace vorlane
