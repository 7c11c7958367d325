/*
 * Checks the reading of Chinese numerals: a strict digit-by-digit reader, a value reader that
 * accepts positional numerals as well as plain digit strings, and two classifiers for single
 * characters. Inputs and expected results sit in tables that a loop walks, with the input in a
 * SCOPED_TRACE so that a failing row names itself. An absent expected value means the whole text
 * must be refused, even when part of it could be read.
 */
#include "engines/chinese_numerals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace vorlane {
namespace {

struct DigitCase {
  const char* input;
  std::optional<const char*> expected;
};

TEST(ChineseDigitSequence, ReadsDigitByDigit) {
  const DigitCase cases[] = {
      {"二零二四", "2024"}, {"零零七", "007"}, {"〇一", "01"}, {"九", "9"},
      {"", std::nullopt},    // nothing to read
      {"两", std::nullopt},  // 两 is a quantity, never a digit in a sequence
      {"二十", std::nullopt}, {"三个", std::nullopt}, {"3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = chineseDigitSequence(QString::fromUtf8(c.input));
    if (c.expected) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, QString::fromUtf8(*c.expected));
    } else {
      // The streamed text is evaluated only when the expectation fails, that is, when a result
      // exists, so an empty optional is not dereferenced here.
      EXPECT_FALSE(result.has_value()) << result->toStdString();
    }
  }
  // The overload for a list of characters must refuse an empty list just as the text overload
  // refuses an empty string.
  EXPECT_FALSE(chineseDigitSequence(QStringList{}).has_value());
}

struct ValueCase {
  const char* input;
  std::optional<std::int64_t> expected;
};

TEST(ChineseNumeralValue, ReadsPositionalAndDigitNumerals) {
  // Units multiply the digit before them and the products add up: 三百二十五 is 3*100 + 2*10 + 5 = 325.
  // Text without any unit is read as decimal digits instead, so 二零二四 is 2024 and the leading zeros
  // of 零零七 vanish.
  const ValueCase cases[] = {
      {"十五", 15},
      {"三百二十五", 325},
      {"一百零五", 105},
      {"两千", 2000},
      {"十万", 100000},
      {"一万二千", 12000},
      {"三万五", 30005},  // no implied unit after a large unit
      {"万", 10000},
      {"二三十", 30},  // only the digit right before a unit counts
      {"十", 10},
      {"一亿二千万", 120000000},
      {"三百万", 3000000},
      {"二零二四", 2024},
      {"二十四", 24},
      {"零零七", 7},
      {"三十个", std::nullopt},
      {"两", std::nullopt},
      {"", std::nullopt},
      {"十a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(chineseNumeralValue(QString::fromUtf8(c.input)), c.expected);
  }
}

TEST(ChineseNumeralValue, RefusesValuesOutsideTheSigned64BitRange) {
  // 9223372036854775807 is the largest value; one more does not fit.
  EXPECT_EQ(chineseNumeralValue(QStringLiteral("九二二三三七二零三六八五四七七五八零七")),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(chineseNumeralValue(QStringLiteral("九二二三三七二零三六八五四七七五八零八")), std::nullopt);
  // Nineteen nines still fit, so the overflow comes at the twentieth with half of the digits
  // unread. It must end in a refusal, not in a wrapped number.
  EXPECT_EQ(chineseNumeralValue(QString(40, QChar(u'九'))), std::nullopt);
}

TEST(ChineseNumeralCharacters, ClassifyTheTables) {
  struct Case {
    const char* character;
    bool numeral;
    bool tokenCharacter;
  };
  // The two classes overlap but neither contains the other: 万 and 亿 are numerals without being
  // token characters, and the ASCII digit 7 is the reverse. An empty string belongs to neither.
  const Case cases[] = {
      {"零", true, true}, {"两", true, true}, {"十", true, true}, {"千", true, true},
      {"万", true, false}, {"亿", true, false}, {"7", false, true}, {"０", false, false},  // full-width zero
      {"个", false, false}, {"a", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(isChineseNumeralCharacter(QString::fromUtf8(c.character)), c.numeral);
    EXPECT_EQ(isNumeralTokenCharacter(QString::fromUtf8(c.character)), c.tokenCharacter);
  }
}

}  // namespace
}  // namespace vorlane
