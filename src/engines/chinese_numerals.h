#pragma once

// Readers for Chinese numerals written with ideographs (二零二四, 三百二十五,
// 一万二千). The recogniser's numeral repair and the evaluation metrics share
// these readers and their tables, so both normalise numbers the same way.
//
// A "character" is one extended grapheme cluster, passed as a QString.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vorlane {

// 零 0, 〇 0, 一 1, 二 2, 两 2, 三 3, 四 4, 五 5, 六 6, 七 7, 八 8, 九 9.
const QHash<QString, std::int64_t>& chineseNumeralDigits();
// 十 10, 百 100, 千 1000.
const QHash<QString, std::int64_t>& chineseNumeralSmallUnits();
// 万 10^4, 亿 10^8.
const QHash<QString, std::int64_t>& chineseNumeralLargeUnits();

// A key of any of the three tables.
bool isChineseNumeralCharacter(const QString& character);
// 0-9, or a key of the digits or small-units table (not 万 or 亿).
bool isNumeralTokenCharacter(const QString& character);
// A single scalar 0-9.
bool isAsciiDigitCharacter(const QString& character);

// Reads the characters digit by digit (二零二四 gives "2024", 零零七 gives
// "007"). None for an empty input or any character that is not a digit;
// 两 is not read as a digit here.
std::optional<QString> chineseDigitSequence(const QStringList& characters);
std::optional<QString> chineseDigitSequence(const QString& text);

// The value of a numeral: digit by digit when there is no unit, otherwise
// positionally (三百二十五 is 325, 一万二千 is 12000). None for any other
// character, and for a value outside the signed 64-bit range.
std::optional<std::int64_t> chineseNumeralValue(const QStringList& characters);
std::optional<std::int64_t> chineseNumeralValue(const QString& text);

}  // namespace vorlane
