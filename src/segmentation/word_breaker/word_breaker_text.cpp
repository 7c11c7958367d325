#include "segmentation/word_breaker/word_breaker_text.h"

#include "core/text_util.h"
#include "platform/language/task_words.h"
#include "platform/transform/characters.h"

#include <QHash>

#include <unicode/uchar.h>

#include <algorithm>

namespace vorlane {
namespace WordBreaker {
namespace detail {

namespace {

char32_t firstScalarOf(QStringView character) {
  if (character.isEmpty()) return 0;
  const char16_t u = character.front().unicode();
  if (QChar::isHighSurrogate(u) && character.size() > 1 && QChar::isLowSurrogate(character.at(1).unicode()))
    return QChar::surrogateToUcs4(u, character.at(1).unicode());
  return QChar::isSurrogate(u) ? U'\uFFFD' : static_cast<char32_t>(u);
}

// One tagger for the process: it only reads the shared dictionary, which is
// loaded on the first call (after a test has chosen its file), and the
// calling thread's task words. Never destroyed, so that the dictionary it
// holds outlives any work still cutting lines while the program ends.
const LexicalTagger& tagger() {
  static const LexicalTagger& instance = *new LexicalTagger(LexicalTagger::withTaskWords());
  return instance;
}

// The platform's whitespace set: spaces of every width and tabs, no line breaks.
bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

CharacterText::CharacterText(const QString& text) : text_(text), unitPerCharacter_(isOneUnitPerCharacter(text)) {
  if (!unitPerCharacter_) bounds_ = graphemeBoundaries(text);
}

QString CharacterText::mid(int from, int to) const {
  const int n = count();
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  return text_.mid(utf16(from), utf16(to) - utf16(from));
}

int CharacterText::characterAt(int utf16Position) const {
  if (unitPerCharacter_) return std::clamp(utf16Position, -1, count());
  auto it = std::upper_bound(bounds_.begin(), bounds_.end(), utf16Position);
  return static_cast<int>(it - bounds_.begin()) - 1;
}

bool isNumberCharacter(QStringView character) {
  if (character.isEmpty()) return false;
  return u_getIntPropertyValue(static_cast<UChar32>(firstScalarOf(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isNumeral(QStringView character) {
  return isNumberCharacter(character) || isOneOf(character, numeralCharacterSet());
}

bool isLetter(QStringView character) {
  return !character.isEmpty() && u_hasBinaryProperty(static_cast<UChar32>(firstScalarOf(character)), UCHAR_ALPHABETIC);
}

bool isCJKIdeographCharacter(QStringView character) {
  if (character.isEmpty()) return false;
  bool all = true;
  forEachScalar(character.toString(), [&](char32_t s) { all = all && TextUtil::isCJK(s); });
  return all;
}

bool isAsciiLetterOrDigit(QStringView character) {
  if (character.size() != 1) return false;
  const char16_t u = character.front().unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QStringView numeralCharacterSet() { return u"零一二三四五六七八九十百千万两几第"; }
QStringView suffixCharacterSet() { return u"潮率感性化度值界圈族派色热症论者员型式制后前内外边面弟人法商学"; }
// The middle dot of a foreign name stands in both, in its three forms
// (玛丽·居里, 艾萨克・牛顿, 查尔斯‧狄更斯).
QStringView nonBeginningCharacterSet() { return u"》」』）)”’]】·\u30FB\u2027。，、；：！？…了过着的地得们"; }
QStringView nonEndingCharacterSet() { return u"《「『（(“‘[【·\u30FB\u2027"; }
QStringView clausePunctuationSet() { return u"，,。！？!?；;：:"; }

const QStringList& unsplittableTwoCharacterWords() {
  static const QStringList list =
      wordList(u"手握 手持 手拿 心怀 心存 身处 面对 拥有 导致 造成 进行 通过 利用 使用 达到 成为 出现 实现 发现 放在 留在 陷在");
  return list;
}

QStringList wordList(QStringView spaceSeparated) {
  QStringList out;
  for (QStringView w : spaceSeparated.split(u' ', Qt::SkipEmptyParts)) out.append(w.toString());
  return out;
}

bool startsWithAny(const QString& text, const QStringList& words) {
  return std::any_of(words.begin(), words.end(), [&](const QString& w) { return hasCharacterPrefix(text, w); });
}

bool endsWithAny(const QString& text, const QStringList& words) {
  return std::any_of(words.begin(), words.end(), [&](const QString& w) { return hasCharacterSuffix(text, w); });
}

bool containsAny(QStringView text, const QStringList& words) {
  return std::any_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); });
}

QString trimmedOf(const QString& text, QStringView chars) {
  const CharacterText t(text);
  int from = 0;
  int to = t.count();
  while (from < to && isOneOf(t.at(from), chars)) ++from;
  while (to > from && isOneOf(t.at(to - 1), chars)) --to;
  return t.mid(from, to);
}

QString trimmed(const QString& text) { return TextUtil::strip(text); }

QString trimmedSpacesAndTabs(const QString& text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && isSpaceOrTab(text.at(from))) ++from;
  while (to > from && isSpaceOrTab(text.at(to - 1))) --to;
  // A space or tab followed by a combining mark is part of that character.
  while (from > 0 && !isCharacterBoundary(text, static_cast<int>(from))) --from;
  while (to < text.size() && !isCharacterBoundary(text, static_cast<int>(to))) ++to;
  return text.mid(from, to - from);
}

QString trimmedTrailingSpacesAndTabs(const QString& text) {
  qsizetype to = text.size();
  while (to > 0 && isSpaceOrTab(text.at(to - 1))) --to;
  while (to < text.size() && !isCharacterBoundary(text, static_cast<int>(to))) ++to;
  return text.left(to);
}

QString firstCharacters(const QString& text, int n) { return leadingCharacters(text, n); }

QString lastCharacters(const QString& text, int n) {
  const CharacterText t(text);
  return t.right(t.count() - n);
}

QString firstCharacter(const QString& text) { return leadingCharacters(text, 1); }

QString lastCharacter(const QString& text) {
  if (text.isEmpty()) return {};
  // Walk back from the end to the last character boundary.
  int pos = static_cast<int>(text.size()) - 1;
  while (pos > 0 && !isCharacterBoundary(text, pos)) --pos;
  return text.mid(pos);
}

const std::vector<LexicalTagger::LexicalToken>& taggedTokens(const QString& text) {
  // The cut tests of one sentence tag the same few hundred pieces of it again
  // and again (each predicate on its own, for every candidate line), so each
  // thread keeps the answers it has made, forgetting them all once the table
  // is full. The tagger's dictionary is fixed once loaded, so an answer
  // goes stale only when the thread's task words change.
  constexpr qsizetype kEntries = 4096;
  thread_local QHash<QString, std::vector<LexicalTagger::LexicalToken>> known;
  thread_local std::uint64_t knownWords = 0;
  if (const std::uint64_t words = TaskWords::currentGeneration(); words != knownWords) {
    known.clear();
    knownWords = words;
  }
  if (const auto it = known.constFind(text); it != known.constEnd()) return *it;
  std::vector<LexicalTagger::LexicalToken> tokens = tagger().lexicalClasses(text);
  if (known.size() >= kEntries) known.clear();
  return *known.insert(text, std::move(tokens));
}

std::vector<LexicalTagger::LexicalToken> lexicalTokens(const QString& text) { return taggedTokens(text); }

std::vector<LexicalClass> tagList(const QString& text) {
  const auto& tokens = taggedTokens(text);
  std::vector<LexicalClass> out;
  out.reserve(tokens.size());
  for (const auto& t : tokens) out.push_back(t.tag);
  return out;
}

std::optional<LexicalClass> firstTag(const QString& text) {
  const auto& tokens = taggedTokens(text);
  if (tokens.empty()) return std::nullopt;
  return tokens.front().tag;
}

std::optional<LexicalClass> lastTag(const QString& text) {
  const auto& tokens = taggedTokens(text);
  if (tokens.empty()) return std::nullopt;
  return tokens.back().tag;
}

std::vector<WordTokenizer::Token> wordTokens(const QString& text) { return tagger().tokenizer().tokenize(text); }

std::vector<WordTokenizer::Token> wordTokenRanges(const QString& text) {
  return tagger().tokenizer().tokenRanges(text);
}

std::vector<LexicalTagger::NameToken> nameTokens(const QString& text) { return tagger().nameTypes(text); }

const WordDictionary& dictionary() { return tagger().tokenizer().dictionary(); }

bool isAdverbialWord(const LexicalTagger::LexicalToken& word) {
  if (word.token.length < 2) return false;
  const std::string tag = dictionary().tagOf(word.token.text);
  return tag == "j" || tag == "ad" || tag == "vd";
}

bool opensPredicate(const std::vector<LexicalTagger::LexicalToken>& tokens, std::size_t k) {
  if (k + 1 >= tokens.size() || !isAdverbialWord(tokens[k])) return false;
  const LexicalTagger::LexicalToken& next = tokens[k + 1];
  return next.token.start == tokens[k].token.end() &&
         (next.tag == LexicalClass::verb || next.tag == LexicalClass::adjective);
}

const LexicalTagger& lexicalTagger() { return tagger(); }

}  // namespace detail
}  // namespace WordBreaker
}  // namespace vorlane
