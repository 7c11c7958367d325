#pragma once

// Shared pieces of the line-breaking tests: a text split into characters
// once, the character classes and constant sets the tests share, and the
// lexical tagging they read. Not for use outside the word breaker.

#include "platform/language/lexical_class.h"
#include "platform/language/lexical_tagger.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace vorlane {
namespace WordBreaker {
namespace detail {

// A text with its character boundaries, so characters can be indexed.
class CharacterText {
 public:
  explicit CharacterText(const QString& text);

  const QString& text() const { return text_; }
  int count() const { return unitPerCharacter_ ? static_cast<int>(text_.size()) : static_cast<int>(bounds_.size()) - 1; }
  // Character k, 0 <= k < count().
  QStringView at(int k) const { return QStringView(text_).mid(utf16(k), utf16(k + 1) - utf16(k)); }
  // Characters [from, to), clamped to the text.
  QString mid(int from, int to) const;
  QString left(int k) const { return mid(0, k); }
  QString right(int k) const { return mid(k, count()); }
  // UTF-16 position of character boundary k.
  int utf16(int k) const { return unitPerCharacter_ ? k : bounds_[k]; }
  // The character boundary at a UTF-16 position, or the character that contains it.
  int characterAt(int utf16Position) const;

 private:
  QString text_;
  // Most texts have one unit per character; they need no boundary table.
  bool unitPerCharacter_ = false;
  std::vector<int> bounds_;
};

// --- character classes (judged on the character as a whole or its first scalar) ---

// A character that is one UTF-16 unit found in chars.
inline bool isOneOf(QStringView character, QStringView chars) {
  return character.size() == 1 && chars.contains(character.front());
}
// Unicode numeric type set (digits of any script, 一, 两, 万; not 几 or 第).
bool isNumberCharacter(QStringView character);
// A number character or one of 零一二三四五六七八九十百千万两几第.
bool isNumeral(QStringView character);
// First scalar Alphabetic (ideographs included).
bool isLetter(QStringView character);
// Every scalar in U+4E00…U+9FFF.
bool isCJKIdeographCharacter(QStringView character);
// A-Z, a-z, 0-9.
bool isAsciiLetterOrDigit(QStringView character);

// --- shared constant sets ---

QStringView numeralCharacterSet();      // 零一二三四五六七八九十百千万两几第
QStringView suffixCharacterSet();       // 31 characters that stay with the word before them
QStringView nonBeginningCharacterSet(); // 27 characters that may not begin a line
QStringView nonEndingCharacterSet();    // 12 characters that may not end a line
const QStringList& unsplittableTwoCharacterWords();  // 使用, 面对, ...
QStringView clausePunctuationSet();     // ，,。！？!?；;：:

// --- text tests over whole characters ---

// The words of a space-separated list, for writing constant lists compactly.
QStringList wordList(QStringView spaceSeparated);

// words.contains(word), with each word's length and first unit compared
// before the whole: the words of a list mostly differ there.
inline bool containsWord(const QStringList& words, QStringView word) {
  for (const QString& w : words) {
    if (w.size() == word.size() && (word.isEmpty() || w.front() == word.front()) && QStringView(w) == word) return true;
  }
  return false;
}

bool startsWithAny(const QString& text, const QStringList& words);
bool endsWithAny(const QString& text, const QStringList& words);
bool containsAny(QStringView text, const QStringList& words);
// Characters in `chars` removed from both ends (chars holds one-unit characters).
QString trimmedOf(const QString& text, QStringView chars);
// Whitespace and line breaks removed from both ends.
QString trimmed(const QString& text);
// Spaces of any width and tabs (not line breaks) removed from both ends / from the end.
QString trimmedSpacesAndTabs(const QString& text);
QString trimmedTrailingSpacesAndTabs(const QString& text);
// The first / last n characters (all of the text when shorter).
QString firstCharacters(const QString& text, int n);
QString lastCharacters(const QString& text, int n);
// The first / last character, empty for the empty text.
QString firstCharacter(const QString& text);
QString lastCharacter(const QString& text);

// --- lexical tagging (every word has a class; no word, no tag) ---

std::vector<LexicalTagger::LexicalToken> lexicalTokens(const QString& text);
// lexicalTokens without the copy: valid until the next tagging on this thread.
const std::vector<LexicalTagger::LexicalToken>& taggedTokens(const QString& text);
std::vector<LexicalClass> tagList(const QString& text);
std::optional<LexicalClass> firstTag(const QString& text);
std::optional<LexicalClass> lastTag(const QString& text);
std::vector<WordTokenizer::Token> wordTokens(const QString& text);
// The same without the token texts (their UTF-16 ranges slice the text).
std::vector<WordTokenizer::Token> wordTokenRanges(const QString& text);
// The name-type pass (names are not joined).
std::vector<LexicalTagger::NameToken> nameTokens(const QString& text);
// The dictionary behind the tokens and tags.
const WordDictionary& dictionary();
// A word that modifies the verb after it as an adverb does although the
// dictionary files it elsewhere: an abbreviation (同比, 环比, 年均, 人均,
// tagged j), an adjective marked adverbial (积极, 认真, ad) or an adverbial
// verb (持续, vd). Its lexical class is that of its tag's first letter.
bool isAdverbialWord(const LexicalTagger::LexicalToken& word);
// Token k is such a word and the verb or adjective it modifies follows it
// directly (利润 | 同比增长): it opens a predicate, not a compound.
bool opensPredicate(const std::vector<LexicalTagger::LexicalToken>& tokens, std::size_t k);
// The tagger behind lexicalTokens, for tagging many substrings of one text.
const LexicalTagger& lexicalTagger();

}  // namespace detail
}  // namespace WordBreaker
}  // namespace vorlane
