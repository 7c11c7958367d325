/*
 * Turns Chinese numerals into digit strings or 64-bit values by looking each grapheme cluster up
 * in three constant tables: digits, small units and large units. A numeral with no unit is read
 * digit by digit and then parsed as decimal; one with a unit goes through a single left-to-right
 * pass. Arithmetic on the values read is checked, and overflow gives none like any unreadable
 * character.
 */
#include "engines/chinese_numerals.h"

#include "platform/transform/characters.h"

#include <algorithm>

namespace vorlane {

namespace {

QHash<QString, std::int64_t> makeTable(std::initializer_list<std::pair<const char16_t*, std::int64_t>> entries) {
  QHash<QString, std::int64_t> table;
  for (const auto& [key, value] : entries) table.insert(QString::fromUtf16(key), value);
  return table;
}

// False means overflow. The operands are taken by value, so out may be the same variable as one of
// them, as parseDecimal relies on.
bool checkedAdd(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_add_overflow(a, b, &out); }

bool checkedMultiply(std::int64_t a, std::int64_t b, std::int64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

// Reads a run of ASCII digits as a signed 64-bit value; none when it does not fit.
std::optional<std::int64_t> parseDecimal(const QString& digits) {
  std::int64_t value = 0;
  for (QChar c : digits) {
    // Both steps need the check: 9223372036854775807 is read, but for 9223372036854775808 the
    // multiplication still fits and adding the last digit does not.
    if (!checkedMultiply(value, 10, value) || !checkedAdd(value, c.unicode() - u'0', value)) return std::nullopt;
  }
  return value;
}

}  // namespace

const QHash<QString, std::int64_t>& chineseNumeralDigits() {
  static const QHash<QString, std::int64_t> table =
      makeTable({{u"零", 0}, {u"〇", 0}, {u"一", 1}, {u"二", 2}, {u"两", 2}, {u"三", 3}, {u"四", 4},
                 {u"五", 5}, {u"六", 6}, {u"七", 7}, {u"八", 8}, {u"九", 9}});
  return table;
}

const QHash<QString, std::int64_t>& chineseNumeralSmallUnits() {
  static const QHash<QString, std::int64_t> table = makeTable({{u"十", 10}, {u"百", 100}, {u"千", 1000}});
  return table;
}

const QHash<QString, std::int64_t>& chineseNumeralLargeUnits() {
  static const QHash<QString, std::int64_t> table = makeTable({{u"万", 10000}, {u"亿", 100000000}});
  return table;
}

bool isChineseNumeralCharacter(const QString& character) {
  return chineseNumeralDigits().contains(character) || chineseNumeralSmallUnits().contains(character) ||
         chineseNumeralLargeUnits().contains(character);
}

bool isAsciiDigitCharacter(const QString& character) {
  // The size test comes first so that an empty string never reaches at(0).
  return character.size() == 1 && character.at(0) >= u'0' && character.at(0) <= u'9';
}

bool isNumeralTokenCharacter(const QString& character) {
  return isAsciiDigitCharacter(character) || chineseNumeralDigits().contains(character) ||
         chineseNumeralSmallUnits().contains(character);
}

std::optional<QString> chineseDigitSequence(const QStringList& characters) {
  if (characters.isEmpty()) return std::nullopt;
  static const QString liang = QStringLiteral("两");
  const auto& digits = chineseNumeralDigits();
  QString out;
  out.reserve(characters.size());
  for (const QString& c : characters) {
    const auto it = digits.constFind(c);
    // 两 is in the digit table because 两百 must give 200, so it has to be excluded by name here.
    if (it == digits.constEnd() || c == liang) return std::nullopt;
    out.append(QChar(u'0' + static_cast<char16_t>(it.value())));
  }
  return out;
}

std::optional<QString> chineseDigitSequence(const QString& text) {
  return chineseDigitSequence(graphemeClusters(text));
}

std::optional<std::int64_t> chineseNumeralValue(const QStringList& characters) {
  const auto& digits = chineseNumeralDigits();
  const auto& small = chineseNumeralSmallUnits();
  const auto& large = chineseNumeralLargeUnits();

  const bool hasUnit = std::any_of(characters.begin(), characters.end(), [&](const QString& c) {
    return small.contains(c) || large.contains(c);
  });
  // Empty input and a lone 两 end in this branch as none. Past it there is at least one unit, so n
  // is at least 1.
  if (!hasUnit) {
    const auto sequence = chineseDigitSequence(characters);
    if (!sequence) return std::nullopt;
    return parseDecimal(*sequence);
  }

  // Positional reading: each unit multiplies the digit just before it (or 1),
  // a large unit closes the section read so far.
  std::int64_t total = 0;
  // total holds what 万 or 亿 has closed, section what was read since. In 三十五万二千 the section reaches
  // 30, 万 adds 35 × 10000 to total, and the new section ends at 2000: 352000.
  std::int64_t section = 0;
  const qsizetype n = characters.size();
  qsizetype i = 0;
  while (true) {
    // A missing digit counts as 1 before a small unit but as 0 when a large unit closes the
    // section. So 十万 is 10 × 10000; using pending there would make it 11 × 10000.
    std::int64_t pending = 1;
    std::int64_t last = 0;
    while (i < n) {
      const auto it = digits.constFind(characters.at(i));
      if (it == digits.constEnd()) break;
      // A later digit replaces an earlier one, which lets 零 act as a filler: 一百零五 ends with
      // pending 5 and gives 105.
      pending = last = it.value();
      ++i;
      if (i == n) {
        std::int64_t result = 0;
        if (!checkedAdd(section, total, result) || !checkedAdd(result, pending, result)) return std::nullopt;
        return result;
      }
    }
    // i is below n here: the digit loop returns on reaching the end, and the unit branches
    // continue only with characters left.
    const QString& c = characters.at(i);
    if (const auto s = small.constFind(c); s != small.constEnd()) {
      std::int64_t product = 0;
      if (!checkedMultiply(s.value(), pending, product) || !checkedAdd(section, product, section)) return std::nullopt;
      ++i;
      if (i == n) {
        std::int64_t result = 0;
        if (!checkedAdd(section, total, result)) return std::nullopt;
        return result;
      }
      continue;
    }
    if (const auto l = large.constFind(c); l != large.constEnd()) {
      std::int64_t factor = 0;
      std::int64_t product = 0;
      if (!checkedAdd(section, last, factor)) return std::nullopt;
      // A bare 万 has an empty section and no digit, and counts once: 10000, not 0.
      factor = std::max<std::int64_t>(1, factor);
      if (!checkedMultiply(l.value(), factor, product) || !checkedAdd(total, product, total)) return std::nullopt;
      section = 0;
      ++i;
      if (i == n) return total;
      continue;
    }
    // ASCII digits are in none of the tables, so 3万 ends here as none.
    return std::nullopt;
  }
}

std::optional<std::int64_t> chineseNumeralValue(const QString& text) {
  return chineseNumeralValue(graphemeClusters(text));
}

}  // namespace vorlane
