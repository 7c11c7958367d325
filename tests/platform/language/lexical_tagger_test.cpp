#include "platform/language/lexical_tagger.h"

#include "platform/language/language_fixture.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

std::string describe(const std::vector<LexicalTagger::LexicalToken>& tokens) {
  QString out;
  for (const auto& t : tokens) out += t.token.text + QLatin1Char('/') + toString(t.tag) + QLatin1Char(' ');
  return out.toStdString();
}

// The class of a text that tokenizes as one word.
std::optional<LexicalClass> classOf(const LexicalTagger& tagger, const QString& word) {
  const auto tokens = tagger.lexicalClasses(word);
  if (tokens.size() != 1 || tokens.front().token.text != word) return std::nullopt;
  return tokens.front().tag;
}

TEST(LexicalTagger, WordClasses) {
  const LexicalTagger tagger(test::testDictionary());
  struct Case {
    QString word;
    LexicalClass expected;
  };
  const Case cases[] = {
      {QStringLiteral("的"), LexicalClass::particle},
      {QStringLiteral("他"), LexicalClass::pronoun},
      {QStringLiteral("个"), LexicalClass::classifier},
      {QStringLiteral("三"), LexicalClass::number},
      {QStringLiteral("分析"), LexicalClass::verb},        // vn
      {QStringLiteral("北京大学"), LexicalClass::noun},    // an organisation, but names are nouns here
      {QStringLiteral("北京"), LexicalClass::noun},
      {QStringLiteral("这位"), LexicalClass::determiner},  // rz
      {QStringLiteral("认真"), LexicalClass::adjective},   // ad
      {QStringLiteral("上"), LexicalClass::otherWord},     // locative
      {QStringLiteral("吗"), LexicalClass::particle},
      {QStringLiteral("嗯"), LexicalClass::interjection},
      {QStringLiteral("一帆风顺"), LexicalClass::idiom},
      {QStringLiteral("你好"), LexicalClass::idiom},       // fixed expression
      // Corrections of noisy dictionary tags.
      {QStringLiteral("很"), LexicalClass::adverb},        // zg in the dictionary
      {QStringLiteral("每"), LexicalClass::determiner},    // zg
      {QStringLiteral("连"), LexicalClass::preposition},   // nr
      {QStringLiteral("可以"), LexicalClass::verb},        // c
      {QStringLiteral("这"), LexicalClass::determiner},    // r
      {QStringLiteral("这个"), LexicalClass::determiner},  // r, demonstrative with a measure word
      {QStringLiteral("这样"), LexicalClass::pronoun},     // r, stays a pronoun
      // Words outside the dictionary.
      {QStringLiteral("iPhone"), LexicalClass::noun},
      {QStringLiteral("2024"), LexicalClass::number},
      {QStringLiteral("鑫"), LexicalClass::otherWord},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classOf(tagger, c.word), c.expected)
        << c.word.toStdString() << " -> " << describe(tagger.lexicalClasses(c.word));
  }
}

TEST(LexicalTagger, SentenceKeepsTokenRangesAndSkipsPunctuation) {
  const LexicalTagger tagger(test::testDictionary());
  const auto tokens = tagger.lexicalClasses(QStringLiteral("他很认真，可以去 iPhone。"));
  std::vector<std::pair<QString, LexicalClass>> got;
  for (const auto& t : tokens) got.emplace_back(t.token.text, t.tag);
  const std::vector<std::pair<QString, LexicalClass>> expected = {
      {QStringLiteral("他"), LexicalClass::pronoun},   {QStringLiteral("很"), LexicalClass::adverb},
      {QStringLiteral("认真"), LexicalClass::adjective}, {QStringLiteral("可以"), LexicalClass::verb},
      {QStringLiteral("去"), LexicalClass::verb},      {QStringLiteral("iPhone"), LexicalClass::noun},
  };
  EXPECT_EQ(got, expected) << describe(tokens);
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[3].token.start, 5);  // after the comma
  EXPECT_EQ(tokens[5].token.start, 9);  // after the space
}

TEST(LexicalTagger, NameTypes) {
  const LexicalTagger tagger(test::testDictionary());
  struct Case {
    QString word;
    std::optional<NameType> expected;
  };
  const Case cases[] = {
      {QStringLiteral("北京大学"), NameType::organizationName},
      {QStringLiteral("北京"), NameType::placeName},
      {QStringLiteral("欧阳"), NameType::personalName},
      {QStringLiteral("大学"), std::nullopt},
      {QStringLiteral("东西"), std::nullopt},  // tagged ns, an everyday word
      {QStringLiteral("明白"), std::nullopt},  // tagged nr, an everyday word
      {QStringLiteral("连"), std::nullopt},    // tagged nr, one character and a closed-class word
      {QStringLiteral("iPhone"), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto tokens = tagger.nameTypes(c.word);
    ASSERT_EQ(tokens.size(), 1u) << c.word.toStdString();
    EXPECT_EQ(tokens.front().tag, c.expected) << c.word.toStdString();
  }
}

TEST(LexicalTagger, JoinNamesMergesAdjacentPersonalNames) {
  const LexicalTagger tagger(test::testDictionary());
  const QString text = QStringLiteral("欧阳娜娜去北京，欧阳 娜娜");
  const auto separate = tagger.nameTypes(text);
  ASSERT_EQ(separate.size(), 6u);
  EXPECT_EQ(separate[0].token.text, QStringLiteral("欧阳"));
  EXPECT_EQ(separate[1].token.text, QStringLiteral("娜娜"));

  const auto joined = tagger.nameTypes(text, true);
  ASSERT_EQ(joined.size(), 5u);
  EXPECT_EQ(joined[0].token.text, QStringLiteral("欧阳娜娜"));
  EXPECT_EQ(joined[0].token.start, 0);
  EXPECT_EQ(joined[0].token.length, 4);
  EXPECT_EQ(joined[0].tag, NameType::personalName);
  EXPECT_EQ(joined[2].tag, NameType::placeName);
  // Names with a space between them stay apart.
  EXPECT_EQ(joined[3].token.text, QStringLiteral("欧阳"));
  EXPECT_EQ(joined[4].token.text, QStringLiteral("娜娜"));
}

}  // namespace
}  // namespace vorlane
