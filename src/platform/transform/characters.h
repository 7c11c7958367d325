#pragma once

// Characters (extended grapheme clusters) and Unicode scalars of a QString.
// Everything that counts or indexes characters goes through these helpers,
// never through QString::size(), which counts UTF-16 units.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane {

// The characters of the text, in order.
QStringList graphemeClusters(const QString& text);

// The number of characters of the text.
int characterCount(const QString& text);

// Every UTF-16 unit of the text is a character of its own, as in most
// Chinese subtitle lines (false may still mean one unit per character).
bool isOneUnitPerCharacter(const QString& text);

// UTF-16 positions of the character boundaries: 0, the end of the first
// character, ..., text.size(); characterCount(text) + 1 entries.
std::vector<int> graphemeBoundaries(const QString& text);

// The first n characters of the text (all of it when shorter, none when n <= 0).
QString leadingCharacters(const QString& text, int n);

// Whether a character boundary lies at the UTF-16 position pos (0 and
// text.size() always are; positions outside the text are not).
bool isCharacterBoundary(const QString& text, int pos);

namespace characters_detail {
bool startsOnBoundary(const QString& text, const QString& prefix);
bool endsOnBoundary(const QString& text, const QString& suffix);
}  // namespace characters_detail

// A character boundary lies between left and right once they are joined
// (always when either is empty).
bool joinsOnCharacterBoundary(const QString& left, const QString& right);

// text starts with prefix and the prefix ends on a character boundary, so
// "e" is not a prefix of "e\u0301" (é written with a combining accent).
// The first or last unit is compared here, before any call: the word lists
// these run over mostly differ there, and a full comparison is much dearer.
inline bool hasCharacterPrefix(const QString& text, const QString& prefix) {
  if (!prefix.isEmpty() && (text.size() < prefix.size() || text.front() != prefix.front())) return false;
  return characters_detail::startsOnBoundary(text, prefix);
}
// text ends with suffix and the suffix starts on a character boundary.
inline bool hasCharacterSuffix(const QString& text, const QString& suffix) {
  if (!suffix.isEmpty() && (text.size() < suffix.size() || text.back() != suffix.back())) return false;
  return characters_detail::endsOnBoundary(text, suffix);
}

// The Unicode scalars of the text; an unpaired surrogate yields U+FFFD.
std::vector<char32_t> unicodeScalars(const QString& text);

// Calls f(char32_t) for every scalar of the text, in order; an unpaired
// surrogate is passed as U+FFFD.
template <class F>
void forEachScalar(const QString& text, F&& f) {
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
      f(static_cast<char32_t>(QChar::surrogateToUcs4(u, p[i + 1].unicode())));
      ++i;
    } else if (QChar::isSurrogate(u)) {
      f(U'\uFFFD');
    } else {
      f(static_cast<char32_t>(u));
    }
  }
}

// The first scalar of the text (U+FFFD for an unpaired surrogate), or 0 for
// an empty text.
inline char32_t firstScalar(QStringView text) {
  if (text.isEmpty()) return 0;
  const char16_t u = text.front().unicode();
  if (QChar::isHighSurrogate(u) && text.size() > 1 && QChar::isLowSurrogate(text.at(1).unicode()))
    return static_cast<char32_t>(QChar::surrogateToUcs4(u, text.at(1).unicode()));
  if (QChar::isSurrogate(u)) return U'\uFFFD';
  return static_cast<char32_t>(u);
}

// Numbers characters so that equal characters get equal numbers, and a run
// of characters can be compared as integers rather than as built strings. A
// character of one UTF-16 unit is its unit; longer ones are numbered after
// every unit value. Use one kind of number per numbering.
class CharacterNumbering {
 public:
  // The character as it is. The numbering keeps a view of the character: its
  // text must outlive the numbering.
  uint32_t number(QStringView character);
  // The character lower-cased ("A" and "a" get one number).
  uint32_t numberIgnoringCase(QStringView character);

 private:
  QHash<QStringView, uint32_t> longer_;
  QHash<QString, uint32_t> lowered_;
};

// How many distinct runs of `window` consecutive values the sequence holds
// (0 when it holds fewer than `window` values).
std::size_t distinctWindowCount(const std::vector<uint32_t>& values, int window);

// Appends one scalar to a QString.
inline void appendScalar(QString& out, char32_t scalar) {
  if (QChar::requiresSurrogates(scalar)) {
    out.append(QChar(QChar::highSurrogate(scalar)));
    out.append(QChar(QChar::lowSurrogate(scalar)));
  } else {
    out.append(QChar(static_cast<char16_t>(scalar)));
  }
}

}  // namespace vorlane
