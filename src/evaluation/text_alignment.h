#pragma once

// The three steps every text metric of the evaluation shares: a text becomes
// a sequence of comparable characters, a reference sequence is aligned with a
// hypothesis sequence by unit-cost edit distance with fixed tie-breaks, and
// every substitution gets an error kind tuned to Chinese recognition errors.
//
// Characters are extended grapheme clusters, one QString each.

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <vector>

namespace vorlane::EvalMetrics {

enum class ErrorKind {
  homophone,          // same toneless pinyin
  nearHomophone,      // pinyin differs only slightly
  deDiDe,             // two of 的, 地, 得
  digit,              // either character is numeric
  latin,              // either character lies outside U+4E00…U+9FFF
  otherSubstitution,
  deletion,           // a reference character missing from the hypothesis
  insertion,          // a hypothesis character without reference counterpart
};

// Every kind in declaration order (the report lists them so).
const std::array<ErrorKind, 8>& allErrorKinds();
// The case name, which is also the JSON form.
QString toString(ErrorKind kind);
std::optional<ErrorKind> errorKindFromString(const QString& raw);
bool isSubstitution(ErrorKind kind);

// One aligned difference.
struct Difference {
  ErrorKind kind = ErrorKind::otherSubstitution;
  QString reference;   // empty for an insertion
  QString hypothesis;  // empty for a deletion
  // Index into the normalised reference of the substituted or deleted
  // character; for an insertion the number of reference characters before
  // the insertion point.
  int position = 0;

  bool operator==(const Difference&) const = default;
};

// JSON: "kind", "reference", "hypothesis", "position", all required. Records
// of the evaluation are written with their keys in declaration order.
void to_json(nlohmann::ordered_json& j, const Difference& d);
void from_json(const nlohmann::json& j, Difference& d);

// Traditional to Simplified, NFKC, lower case, optionally Chinese numerals
// to digits, then only the characters whose first scalar is Alphabetic or
// has a numeric type.
QStringList normalize(const QString& text, bool itn);

// Every maximal run of Chinese numeral characters becomes its digits
// (二〇二四 → 2024) or its value (十五 → 15, 两百 → 200); a run that is
// neither (a lone 两) stays.
QString normalizeChineseNumerals(const QString& text);

// The differences of the unit-cost alignment in text order. Ties prefer
// substitution, then deletion, then insertion; the number of differences is
// the edit distance.
std::vector<Difference> alignCharacters(const QStringList& reference, const QStringList& hypothesis);

// The error kind of one substituted character pair.
ErrorKind classifySubstitution(const QString& reference, const QString& hypothesis);

// Lower-case letters of the Latin transliteration without diacritics.
QString tonelessPinyin(const QString& text);

}  // namespace vorlane::EvalMetrics
