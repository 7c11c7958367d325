/*
 * Checks the conversion of Chinese text to Latin letters: toneless keys without separators, spaced
 * syllables, lists of words and forms with tone marks. Fixed samples pin the readings and the
 * spacing. Two randomized tests then compare the results with ICU transforms built here, because
 * the lookup table is meant to be a shortcut that gives the same answer. The last test asks for
 * keys from several threads at once.
 */
#include "platform/language/latin_transliterator.h"

#include "platform/transform/chinese_script_converter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <unicode/translit.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

TEST(LatinTransliterator, TonelessPinyin) {
  struct Case {
    QString text;
    QString expected;
  };
  // The result is a bare run of lower-case letters, so text without letters gives an empty key.
  const Case cases[] = {
      {QStringLiteral("中"), QStringLiteral("zhong")},
      {QStringLiteral("绿"), QStringLiteral("lu")},  // ü loses its diaeresis
      {QStringLiteral("北京"), QStringLiteral("beijing")},
      // One reading per character, whatever the word: 重 is read zhong.
      {QStringLiteral("重庆"), QStringLiteral("zhongqing")},
      {QStringLiteral("他们，iPhone 15！"), QStringLiteral("tameniphone")},  // digits and marks go
      {QStringLiteral("〇"), QStringLiteral("ling")},                      // outside the table range
      {QStringLiteral("Café"), QStringLiteral("cafe")},
      {QStringLiteral("𠀀"), QStringLiteral("he")},  // beyond the BMP
      {QStringLiteral("。！"), QString()},
      {QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(LatinTransliterator::tonelessPinyin(c.text), c.expected) << c.text.toStdString();
}

TEST(LatinTransliterator, LatinKeepsSyllablesApart) {
  struct Case {
    QString text;
    QString expected;
  };
  // A space appears between two syllables and between a Latin letter and a following ideograph. A
  // letter after a syllable attaches to it, as in "zhonga guo", and a digit or mark in between
  // suppresses the space.
  const Case cases[] = {
      {QStringLiteral("中国"), QStringLiteral("zhong guo")},
      {QStringLiteral("中a国"), QStringLiteral("zhonga guo")},
      {QStringLiteral("中1国"), QStringLiteral("zhong1guo")},
      {QStringLiteral("AB中"), QStringLiteral("ab zhong")},
      {QStringLiteral("中。国"), QStringLiteral("zhong。guo")},
  };
  for (const Case& c : cases) EXPECT_EQ(LatinTransliterator::latin(c.text), c.expected) << c.text.toStdString();

  // Words are runs of letters, so the comma and the 15 separate or vanish and never become
  // entries.
  EXPECT_EQ(LatinTransliterator::latinWords(QStringLiteral("中国，iPhone 15！")),
            (QStringList{QStringLiteral("zhong"), QStringLiteral("guo"), QStringLiteral("iphone")}));
  EXPECT_EQ(LatinTransliterator::latinWords(QStringLiteral("中a国")),
            (QStringList{QStringLiteral("zhonga"), QStringLiteral("guo")}));
  EXPECT_EQ(LatinTransliterator::latinWords(QStringLiteral("。")), QStringList());
}

TEST(LatinTransliterator, CharacterTable) {
  EXPECT_EQ(LatinTransliterator::characterPinyin(U'中'), QStringLiteral("zhong"));
  EXPECT_EQ(LatinTransliterator::characterPinyin(U'绿'), QStringLiteral("lu"));
  // An empty result means that the table has no reading; it is not an error.
  EXPECT_EQ(LatinTransliterator::characterPinyin(U'a'), QString());
  EXPECT_EQ(LatinTransliterator::characterPinyin(U'〇'), QString());  // not in U+4E00…U+9FFF
}

// Both forms of a character must yield the same key, so that text in either script can be matched
// by sound.
TEST(LatinTransliterator, TraditionalAndSimplifiedShareTheirKey) {
  const std::optional<QString> simplified = ChineseScriptConverter::toSimplified(QStringLiteral("後"));
  ASSERT_TRUE(simplified.has_value());
  EXPECT_EQ(*simplified, QStringLiteral("后"));
  EXPECT_EQ(LatinTransliterator::tonelessPinyin(QStringLiteral("後")), QStringLiteral("hou"));
  EXPECT_EQ(LatinTransliterator::tonelessPinyin(*simplified), QStringLiteral("hou"));
}

// The table shortcuts must give exactly what the ICU transform gives for the
// whole text, including its spacing rules around letters, digits,
// punctuation and ideographs without a reading (兙).
TEST(LatinTransliterator, MatchesTheTransformOnMixedText) {
  // ICU calls do nothing when the status already holds an error, so it must start out as success.
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> icuTransform(icu::Transliterator::createInstance(
      icu::UnicodeString(u"Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC"), UTRANS_FORWARD, status));
  ASSERT_TRUE(U_SUCCESS(status));
  // The reference answer: transliterate, decompose, strip the marks, recompose, then lower-case.
  // QString and ICU both hold UTF-16, so the text passes between them without conversion.
  auto reference = [&](const QString& s) {
    icu::UnicodeString u(reinterpret_cast<const char16_t*>(s.constData()), static_cast<int32_t>(s.size()));
    icuTransform->transliterate(u);
    return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length()).toLower();
  };
  // Derives the expected toneless key from the reference: "zhong guo" becomes "zhongguo".
  auto letters = [](const QString& s) {
    QString out;
    for (QChar c : s) {
      if (c.isLetter()) out += c;
    }
    return out;
  };
  // Derives the expected words: "zhong1guo" becomes zhong and guo.
  auto words = [](const QString& s) {
    QStringList out;
    QString current;
    for (QChar c : s) {
      if (c.isLetter()) {
        current += c;
      } else if (!current.isEmpty()) {
        out << current;
        current.clear();
      }
    }
    // A word that runs to the end of the text has no separator after it and would be lost without
    // this.
    if (!current.isEmpty()) out << current;
    return out;
  };

  // All characters here fit in one UTF-16 unit, so picking by index cannot cut a surrogate pair.
  const std::u16string alphabet = u"aZ09 ,.(!?'-中国绿长一乙兙嗧，。！《》“”…℃①〇é　";
  // The fixed seed gives the same strings on each run, so a failure can be repeated.
  std::mt19937 random(20240607);
  for (int i = 0; i < 20000; ++i) {
    QString s;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < length; ++k) s += QChar(alphabet[random() % alphabet.size()]);
    const QString expected = reference(s);
    // Stops at the first mismatch and prints the input that caused it.
    ASSERT_EQ(LatinTransliterator::latin(s), expected) << s.toStdString();
    ASSERT_EQ(LatinTransliterator::tonelessPinyin(s), letters(expected)) << s.toStdString();
    ASSERT_EQ(LatinTransliterator::latinWords(s), words(expected)) << s.toStdString();
  }
}

TEST(LatinTransliterator, TonedLatinKeepsOneScalarPerToneMark) {
  EXPECT_EQ(LatinTransliterator::tonedLatin(QStringLiteral("中国")), QStringLiteral("zh\u014Dng gu\u00F3"));
  EXPECT_EQ(LatinTransliterator::tonedLatin(QStringLiteral("绿")), QStringLiteral("l\u01DC"));  // ǜ composed
  EXPECT_EQ(LatinTransliterator::tonedLatin(QStringLiteral("Café，妈")), QStringLiteral("caf\u00E9\uFF0C m\u0101"));
  // 妈 and 马 read mā and mǎ: one scalar apart; the toneless forms are equal.
  const QString ma1 = *LatinTransliterator::tonedLatin(QStringLiteral("妈"));
  const QString ma3 = *LatinTransliterator::tonedLatin(QStringLiteral("马"));
  // Two units, the m and a composed vowel. A separate combining mark would make three, and the
  // tones would no longer differ by exactly one scalar.
  EXPECT_EQ(ma1.size(), 2);
  EXPECT_EQ(ma3.size(), 2);
  EXPECT_NE(ma1, ma3);
  EXPECT_EQ(LatinTransliterator::latin(QStringLiteral("妈")), LatinTransliterator::latin(QStringLiteral("马")));

  // The table gives what the transform gives for the whole text.
  UErrorCode status = U_ZERO_ERROR;
  // Unlike the toneless reference, this one keeps the marks and only composes them.
  std::unique_ptr<icu::Transliterator> icuTransform(
      icu::Transliterator::createInstance(icu::UnicodeString(u"Any-Latin; NFC"), UTRANS_FORWARD, status));
  ASSERT_TRUE(U_SUCCESS(status));
  std::mt19937 random(11);
  const std::u16string alphabet = u"aZ09 中国绿长一乙兙嗧女";
  // Short strings of 1 to 6 characters put the spacing cases next to each other often.
  for (int i = 0; i < 5000; ++i) {
    QString s;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k) s += QChar(alphabet[random() % alphabet.size()]);
    icu::UnicodeString u(reinterpret_cast<const char16_t*>(s.constData()), static_cast<int32_t>(s.size()));
    icuTransform->transliterate(u);
    const QString expected = QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length()).toLower();
    ASSERT_EQ(LatinTransliterator::tonedLatin(s), expected) << s.toStdString();
  }
}

TEST(LatinTransliterator, SameKeysFromManyThreadsAtFirstUse) {
  const QString text = QStringLiteral("中华人民共和国绿色的后院，iPhone");
  std::vector<QString> keys(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < keys.size(); ++i) {
    threads.emplace_back([&, i] {
      // Each thread writes only its own element, and the vector does not grow, so no lock is
      // needed. Repeating the call makes overlapping work on the shared table more likely.
      for (int k = 0; k < 50; ++k) keys[i] = LatinTransliterator::tonelessPinyin(text);
    });
  }
  for (auto& t : threads) t.join();
  for (const QString& k : keys) EXPECT_EQ(k, QStringLiteral("zhonghuarenmingongheguolusedehouyuaniphone"));
}

}  // namespace
}  // namespace vorlane
