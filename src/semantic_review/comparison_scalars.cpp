/*
 * Wraps LatinTransliterator so that its callers get a text in every case: when no Latin form comes
 * back, the input itself.
 */
#include "semantic_review/comparison_scalars.h"

#include "platform/language/latin_transliterator.h"

namespace vorlane {

QString tonelessLatinForm(const QString& text) { return LatinTransliterator::latin(text).value_or(text); }

QString tonedLatinForm(const QString& text) { return LatinTransliterator::tonedLatin(text).value_or(text); }

QString tonelessLatinForm(char32_t scalar) { return tonelessLatinForm(QString::fromUcs4(&scalar, 1)); }

}  // namespace vorlane
