#pragma once

// String functions shared by the whole application. Character positions and
// counts are grapheme clusters (platform/transform/characters.h); functions
// described as scalar-based work on Unicode scalars.

#include "core/subtitle_item.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace vorlane {
namespace TextUtil {

// --- character classes (Unicode scalars) ---

// U+4E00...U+9FFF only; extension blocks and compatibility ideographs do not count.
constexpr bool isCJK(char32_t scalar) { return scalar >= 0x4E00 && scalar <= 0x9FFF; }
// General category L, M or N.
bool isAlphanumericScalar(char32_t scalar);
// General category Nd.
bool isDecimalDigitScalar(char32_t scalar);
// General category P.
bool isPunctuationScalar(char32_t scalar);
// The White_Space property; line breaks included.
bool isWhitespaceScalar(char32_t scalar);
// Counts 1 in the display width (CJK, Hangul, full-width forms, a few marks).
bool isFullWidthScalar(char32_t scalar);
// A non-empty character all of whose scalars are CJK ideographs.
bool isCJKCharacter(const QString& character);
// A character whose first scalar has a Unicode numeric type (Chinese numerals included).
bool isNumericCharacter(const QString& character);
// A character whose first scalar is whitespace.
bool isWhitespaceCharacter(const QString& character);
// A one-unit ASCII letter or digit (A-Z, a-z, 0-9).
bool isAsciiAlphanumericCharacter(QStringView character);

// How a symbol belongs to the number or word beside it, given the characters
// directly before and after it (empty at an edge or across a space): a
// decimal, thousands or time mark, a tilde or a hyphen between two digits or
// ASCII letters (infix); a per-cent, degree or currency sign after a digit
// (suffix); a currency or plus/minus sign before a digit (prefix). Such a
// symbol is an ordinary character of a line: never dropped and never cut from
// its neighbour.
enum class NumberSymbol { none, infix, suffix, prefix };
NumberSymbol numberSymbolRole(QStringView before, QStringView character, QStringView after);
// The middle dot that joins the parts of a foreign name (玛丽·居里), in the
// three forms text holds it: U+00B7, U+30FB and U+2027. Part of the name:
// never dropped and never a place to cut.
bool isNameJoiner(QStringView character);
// A mark that opens what follows it: an opening bracket or quotation mark
// of any script (general category Ps or Pi).
bool isOpeningMark(QStringView character);

// --- word lists, in their order of use ---

const QStringList& leadingFillers();
const QStringList& trailingParticles();
const QStringList& thirdPersonPronouns();
const QStringList& pronounProtectingWords();
const QStringList& displaySeparatorMarks();

// The pronoun recognised 他/她 are unified to: 她. A constant expression,
// so it is safe to use from any static initialiser.
inline constexpr QChar defaultThirdPersonPronoun{0x5979};

// --- counts and views ---

bool containsCJK(QStringView text);
// Number of CJK-ideograph scalars.
int cnLen(const QString& text);
// The CJK-ideograph scalars only, in order.
QString onlyCN(const QString& text);
// The alphanumeric scalars of the lower-cased text, in order.
std::vector<char32_t> alignmentScalars(const QString& text);
int alignmentLen(const QString& text);
// The alignment scalars joined into a string ("Hello, 世界 2024!" gives "hello世界2024").
QString alignmentText(const QString& text);
// The alignment scalars of the text are those of its parts taken one by one:
// it holds no letter whose lower case depends on its neighbours (final
// sigma) beyond ASCII. Then the alignment of a text with a stretch cut out
// follows from the alignment of its characters.
bool alignmentIsPerCharacter(const QString& text);
// Whitespace and line breaks trimmed from both ends.
QString strip(const QString& text);
QStringView strippedView(QStringView text);
// Some scalar is alphanumeric.
bool containsSubtitleContent(const QString& text);

// --- display form ---

// 1 per full-width scalar, 0 per whitespace scalar, 0.5 for every other scalar.
double subtitleDisplayWidth(const QString& text);
// The smallest whole number not below the display width.
int subtitleDisplayLength(const QString& text);
// Trailing punctuation removed, closing quotes and brackets kept.
QString removingTrailingSubtitlePunctuation(const QString& text);
// The on-screen form of a line: separators become single spaces.
QString subtitleDisplayText(const QString& text);
// Every line's text in its on-screen form where that keeps some content;
// every other field kept.
std::vector<SubtitleItem> displayTexts(std::vector<SubtitleItem> items);

// --- Simplified / Traditional ---

// Traditional to Simplified; the text unchanged when the transform is unavailable.
QString toSimplified(const QString& text);
// Simplified to Traditional; the text unchanged when the transform is unavailable.
QString toTraditional(const QString& text);
// More than 5% of the CJK ideographs among the first 2000 characters change under toSimplified.
bool isMostlyTraditional(const QString& text);

// --- normalisation ---

// Every 他/她 outside the protecting words (其他, 吉他, ...) becomes pronoun;
// 它 and 它们 stay as they are.
QString normalizingThirdPersonPronoun(const QString& text, const QString& pronoun = QString(defaultThirdPersonPronoun));
// Per line: one leading filler before a comma and one trailing particle removed.
QString removingUninformativeFillers(const QString& text);

}  // namespace TextUtil

// Levenshtein distance between two scalar arrays (unit costs). Quadratic in
// time, linear in memory: for lines and keys, never whole transcripts.
int editDistance(const std::vector<char32_t>& a, const std::vector<char32_t>& b);
// The lengths of the common prefix of two scalar arrays and of their common
// suffix, which never reaches into the prefix in either array.
std::pair<size_t, size_t> commonEnds(const std::vector<char32_t>& a, const std::vector<char32_t>& b);
// The distance when it is at most `limit`, else limit + 1: work only on the
// band of width 2·limit + 1 around the diagonal after the common ends are
// taken off, so a small limit keeps long inputs cheap.
int editDistanceWithin(const std::vector<char32_t>& a, const std::vector<char32_t>& b, int limit);

}  // namespace vorlane
