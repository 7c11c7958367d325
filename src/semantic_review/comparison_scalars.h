#pragma once

// The normal forms in which the Full review compares texts: comparison
// scalars (the lower-cased text reduced to its letters, marks and numbers)
// and the toneless Latin form (Han text as pinyin without tone marks). The
// "length" of a line in the review is the count of its comparison scalars.

#include "core/text_util.h"

#include <QString>

#include <vector>

namespace vorlane {

using Scalars = std::vector<char32_t>;

// The whole text lower-cased (full Unicode lower-casing), then its scalars of
// general category L, M or N, in order.
inline Scalars comparisonScalars(const QString& text) { return TextUtil::alignmentScalars(text); }

// The to-Latin transliteration with diacritics stripped (中国 → "zhong guo");
// the text itself when the transform is unavailable. The transliterator also
// lower-cases, which no comparison can tell apart since every use compares
// comparison scalars or two forms made alike.
QString tonelessLatinForm(const QString& text);
// The same of the one-scalar text.
QString tonelessLatinForm(char32_t scalar);
// The to-Latin transliteration with its tone marks, each toned vowel one
// composed scalar (中国 → "zhōng guó"); the text itself when unavailable.
QString tonedLatinForm(const QString& text);

// The scalars as a text.
inline QString scalarText(const Scalars& scalars) {
  return QString::fromUcs4(scalars.data(), static_cast<qsizetype>(scalars.size()));
}

}  // namespace vorlane
