#pragma once

// Latin keys of text through ICU: "Any-Latin", diacritics removed (or, for
// tonedLatin, kept), lower-cased, so Han characters give toneless pinyin (中国 → "zhong guo",
// 绿 → "lu"). Texts whose readings differ only in tone get the same key.
//
// The readings of U+4E00…U+9FFF are computed once per process, on first use
// (thread-safe), so keys of ordinary Chinese lines are table lookups; other
// text goes through a transliterator that each thread creates once, and its
// results are kept in a count-limited cache.

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlane {

struct LatinTransliterator {
  // The whole text transliterated to Latin, diacritics removed and
  // lower-cased, with ICU's spacing (a space between syllables, none where
  // the text had punctuation). None when ICU's transform is unavailable.
  static std::optional<QString> latin(const QString& text);

  // The same with tone marks kept ("Any-Latin", lower-cased): 中国 → "zhōng guó".
  // Every toned vowel is one composed scalar (NFC), so texts whose readings
  // differ in one tone differ in one scalar. None when the transform is
  // unavailable.
  static std::optional<QString> tonedLatin(const QString& text);

  // The runs of letters of latin(text), in order: 中国，iPhone → zhong, guo,
  // iphone. Texts whose readings differ only in tone give the same list.
  // None when the transform is unavailable.
  static std::optional<QStringList> latinWords(const QString& text);

  // The letters of latin(text): 中 → "zhong", 北京 → "beijing". Every
  // ideograph has one reading whatever the word (重庆 → "zhongqing"). Empty
  // when the transform is unavailable.
  static QString tonelessPinyin(const QString& text);

  // The reading of one ideograph of U+4E00…U+9FFF from the table (as latin()
  // gives it); empty for any other scalar.
  static QString characterPinyin(char32_t ideograph);
};

}  // namespace vorlane
