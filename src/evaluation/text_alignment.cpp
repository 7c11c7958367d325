/*
 * Turns two texts into comparable characters, aligns them by edit distance and names the kind of
 * every difference. Both sides need to go through normalize with the same itn setting before
 * alignCharacters, which replaces characters by integer ids, fills an OperationTable and walks it
 * back from the end. Substitutions met on that walk are sorted by classifySubstitution, where the
 * first matching rule wins. The JSON functions carry the resulting Difference records and store
 * the kind by name.
 */
#include "evaluation/text_alignment.h"

#include "core/json_coding.h"
#include "core/text_util.h"
#include "engines/chinese_numerals.h"
#include "evaluation/character_ids.h"
#include "evaluation/edit_columns.h"
#include "platform/language/latin_transliterator.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

namespace vorlane::EvalMetrics {

namespace {

bool isDeDiDe(const QString& character) {
  return character == u"的" || character == u"地" || character == u"得";
}

// Han characters have the Alphabetic property, so they pass along with letters, while punctuation
// and spaces do not.
bool isAlphabeticOrNumeric(char32_t scalar) {
  const auto c = static_cast<UChar32>(scalar);
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The operation that led into a cell of the alignment, two bits a cell.
// The first row (insertions) and column (deletions) are implied.
enum Op : unsigned { kEqual = 0, kSubstitute = 1, kDelete = 2, kInsert = 3 };

// The operations of the inner cells, from the signs of the neighbouring
// differences that EditColumns yields: equal on a match; else substitute
// unless D(i−1, j) or D(i, j−1) is below D(i−1, j−1); else delete when
// D(i−1, j) is, else insert (the tie order substitute, delete, insert).
// Two bit planes per column keep them.
class OperationTable {
 public:
  // Each column of h takes two planes of words_ words. With 65 reference characters and 10
  // hypothesis characters, words_ is 2 and planes_ holds 40 words.
  OperationTable(const std::u32string& r, const std::u32string& h, char32_t alphabetSize)
      : words_((r.size() + 63) / 64), planes_(2 * words_ * h.size()) {
    // An empty side has no inner cells; the backtrack then uses the implied row or column and does
    // not call at.
    if (r.empty() || h.empty()) return;
    const EditColumns::MatchMasks masks(r, alphabetSize);
    EditColumns columns(r.size());
    for (std::size_t j = 0; j < h.size(); ++j) {
      std::uint64_t* plane0 = planes_.data() + 2 * words_ * j;
      std::uint64_t* plane1 = plane0 + words_;
      columns.advance(masks.of(h[j]), [&](std::size_t k, std::uint64_t eq, std::uint64_t upBelow,
                                          std::uint64_t leftBelow) {
        // When both neighbours are below the diagonal, delete wins: plane0 gets 0 and plane1 gets
        // 1, which at reads as kDelete.
        plane0[k] = ~eq & ~upBelow;               // substitute or insert
        plane1[k] = ~eq & (upBelow | leftBelow);  // delete or insert
      });
    }
  }

  // Cell (i, j), 1 ≤ i ≤ n, 1 ≤ j ≤ m.
  Op at(std::size_t i, std::size_t j) const {
    // Cell (70, 3) is bit 69 of column index 2, so word 1, bit 5. The two bits form the Op value,
    // which ties the enum's numbers to the plane formulas above.
    const std::size_t bit = i - 1;
    const std::uint64_t* plane0 = planes_.data() + 2 * words_ * (j - 1);
    const unsigned low = (plane0[bit / 64] >> (bit % 64)) & 1u;
    const unsigned high = (plane0[words_ + bit / 64] >> (bit % 64)) & 1u;
    return static_cast<Op>(low | (high << 1));
  }

 private:
  // Must stay declared before planes_, whose initializer already reads it.
  std::size_t words_;
  std::vector<std::uint64_t> planes_;
};

}  // namespace

// A new kind has to be added here as well as in toString, or errorKindFromString will not
// recognise its name.
const std::array<ErrorKind, 8>& allErrorKinds() {
  static const std::array<ErrorKind, 8> kinds = {
      ErrorKind::homophone, ErrorKind::nearHomophone,     ErrorKind::deDiDe,   ErrorKind::digit,
      ErrorKind::latin,     ErrorKind::otherSubstitution, ErrorKind::deletion, ErrorKind::insertion,
  };
  return kinds;
}

QString toString(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::homophone: return QStringLiteral("homophone");
    case ErrorKind::nearHomophone: return QStringLiteral("nearHomophone");
    case ErrorKind::deDiDe: return QStringLiteral("deDiDe");
    case ErrorKind::digit: return QStringLiteral("digit");
    case ErrorKind::latin: return QStringLiteral("latin");
    case ErrorKind::otherSubstitution: return QStringLiteral("otherSubstitution");
    case ErrorKind::deletion: return QStringLiteral("deletion");
    case ErrorKind::insertion: return QStringLiteral("insertion");
  }
  // Reached only by a value outside the enum.
  return QStringLiteral("otherSubstitution");
}

// The match is exact, including case, and an unknown name gives nullopt.
std::optional<ErrorKind> errorKindFromString(const QString& raw) {
  for (ErrorKind k : allErrorKinds()) {
    if (toString(k) == raw) return k;
  }
  return std::nullopt;
}

bool isSubstitution(ErrorKind kind) { return kind != ErrorKind::deletion && kind != ErrorKind::insertion; }

void to_json(nlohmann::ordered_json& j, const Difference& d) {
  j = nlohmann::ordered_json::object();
  j["kind"] = toString(d.kind).toStdString();
  j["reference"] = d.reference.toStdString();
  j["hypothesis"] = d.hypothesis.toStdString();
  j["position"] = d.position;
}

void from_json(const nlohmann::json& j, Difference& d) {
  using namespace json_coding;
  requireObject(j);
  const std::optional<ErrorKind> kind = errorKindFromString(requireString(j, "kind"));
  // A name that is a string but no known kind is reported like a wrong type.
  if (!kind) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "kind");
  d.kind = *kind;
  d.reference = requireString(j, "reference");
  d.hypothesis = requireString(j, "hypothesis");
  d.position = requireInt(j, "position");
}

QStringList normalize(const QString& text, bool itn) {
  // When the conversion yields nothing, the text goes on unconverted.
  QString s = ChineseScriptConverter::toSimplified(text).value_or(text);
  s = s.normalized(QString::NormalizationForm_KC).toLower();
  // Numerals are converted before the filter below, so punctuation still separates two runs that
  // would otherwise merge into one number.
  if (itn) s = normalizeChineseNumerals(s);
  QStringList out;
  for (QString& c : graphemeClusters(s)) {
    // Only the first scalar decides, so a letter with combining marks is kept whole.
    if (isAlphabeticOrNumeric(firstScalar(c))) out.append(std::move(c));
  }
  return out;
}

QString normalizeChineseNumerals(const QString& text) {
  const QStringList characters = graphemeClusters(text);
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < characters.size()) {
    if (!isChineseNumeralCharacter(characters.at(i))) {
      out.append(characters.at(i));
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < characters.size() && isChineseNumeralCharacter(characters.at(end))) ++end;
    const QStringList run = characters.mid(i, end - i);
    // The digit reading is tried before the value, so 二〇二四 becomes 2024 digit by digit and 十五
    // falls through to 15.
    if (std::optional<QString> digits = chineseDigitSequence(run)) {
      out.append(*digits);
    } else if (std::optional<std::int64_t> value = chineseNumeralValue(run)) {
      out.append(QString::number(*value));
    } else {
      out.append(run.join(QString()));
    }
    i = end;
  }
  return out;
}

std::vector<Difference> alignCharacters(const QStringList& reference, const QStringList& hypothesis) {
  if (reference.isEmpty() && hypothesis.isEmpty()) return {};
  // Both sides share one id table, so equal ids mean equal characters across the two sequences.
  CharacterIds ids;
  const std::u32string r = ids.ids(reference);
  const std::u32string h = ids.ids(hypothesis);

  // A common ending is walked through diagonally by the backtrack and the
  // cells before it do not depend on it, so it is left out of the table.
  std::size_t n = r.size();
  std::size_t m = h.size();
  // For abcd against axcd this leaves n = m = 2. Only the ending is cut, so i − 1 below is still
  // an index into the full reference.
  while (n > 0 && m > 0 && r[n - 1] == h[m - 1]) {
    --n;
    --m;
  }

  // Only the operations are kept for the backtrack, two bits a cell
  // (40,000 × 40,000 characters fit in 0.4 GB).
  const OperationTable ops(r.substr(0, n), h.substr(0, m), ids.size());

  std::vector<Difference> differences;
  std::size_t i = n;
  std::size_t j = m;
  // Each step lowers i, j or both, so the walk ends at (0, 0). On the border only one move is
  // left: insert in row 0, delete in column 0.
  while (i > 0 || j > 0) {
    const Op op = i == 0 ? kInsert : j == 0 ? kDelete : ops.at(i, j);
    switch (op) {
      case kEqual:
        --i;
        --j;
        break;
      case kSubstitute:
        differences.push_back({classifySubstitution(reference.at(i - 1), hypothesis.at(j - 1)), reference.at(i - 1),
                               hypothesis.at(j - 1), static_cast<int>(i - 1)});
        --i;
        --j;
        break;
      case kDelete:
        differences.push_back({ErrorKind::deletion, reference.at(i - 1), QString(), static_cast<int>(i - 1)});
        --i;
        break;
      case kInsert:
        // Here i, not i − 1, is the position, because i reference characters precede the
        // insertion.
        differences.push_back({ErrorKind::insertion, QString(), hypothesis.at(j - 1), static_cast<int>(i)});
        --j;
        break;
    }
  }
  // The walk ran from the end of the text, so the list is turned into text order.
  std::reverse(differences.begin(), differences.end());
  return differences;
}

ErrorKind classifySubstitution(const QString& reference, const QString& hypothesis) {
  if (reference.isEmpty() || hypothesis.isEmpty()) return ErrorKind::otherSubstitution;
  const QString r = leadingCharacters(reference, 1);
  const QString h = leadingCharacters(hypothesis, 1);
  // Tested before pinyin, since these characters can share a reading and would otherwise count as
  // homophones.
  if (isDeDiDe(r) && isDeDiDe(h)) return ErrorKind::deDiDe;
  if (TextUtil::isNumericCharacter(r) || TextUtil::isNumericCharacter(h)) return ErrorKind::digit;
  bool outside = false;
  // Every scalar of both characters must be CJK; one outside is enough for latin, which therefore
  // also covers kana.
  auto check = [&](char32_t c) { outside = outside || !TextUtil::isCJK(c); };
  forEachScalar(r, check);
  forEachScalar(h, check);
  if (outside) return ErrorKind::latin;

  const QString p = tonelessPinyin(reference);
  const QString q = tonelessPinyin(hypothesis);
  if (p.isEmpty() || q.isEmpty()) return ErrorKind::otherSubstitution;
  if (p == q) return ErrorKind::homophone;
  // Readings that differ only in the first letter are near, as bing and ping.
  if (p.mid(1) == q.mid(1)) return ErrorKind::nearHomophone;
  if (p.at(0) != q.at(0)) return ErrorKind::otherSubstitution;
  // Guards at(1) below: e and en share the first letter, but e has no second one. Longer readings
  // need the same first two letters, as bin and bing.
  if (p.size() < 2 || q.size() < 2) return ErrorKind::otherSubstitution;
  return p.at(1) == q.at(1) ? ErrorKind::nearHomophone : ErrorKind::otherSubstitution;
}

QString tonelessPinyin(const QString& text) {
  // The transliterator already removes diacritics, lower-cases and keeps
  // letters only.
  return LatinTransliterator::tonelessPinyin(text);
}

}  // namespace vorlane::EvalMetrics
