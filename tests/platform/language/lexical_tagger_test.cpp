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

// The slices of nameTypeRanges are nameTypes' words, and joining them gives
// nameTypes with joinNames: characters beyond one UTF-16 unit, names side by
// side, apart, at the ends and as the whole text.
TEST(LexicalTagger, NameRangesSliceLikeNameTypes) {
  const LexicalTagger tagger(test::testDictionary());
  const QString texts[] = {
      QStringLiteral("欧阳娜娜去北京，欧阳 娜娜"),
      QStringLiteral("😀欧阳娜娜e\u0301北京大学iPhone15𠀀欧阳"),
      QStringLiteral("娜娜欧阳娜娜"),
      QStringLiteral("，。"),
      QString(),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    std::vector<LexicalTagger::NameToken> ranges = tagger.nameTypeRanges(text);
    for (auto& t : ranges) {
      EXPECT_TRUE(t.token.text.isEmpty());
      t.token.text = text.mid(t.token.utf16Start, t.token.utf16Length);
    }
    EXPECT_EQ(ranges, tagger.nameTypes(text));
    EXPECT_EQ(LexicalTagger::joiningNames(ranges), tagger.nameTypes(text, true));
  }
}

// Substrings of one text tagged from its lattice match each substring tagged
// alone: the route near a cut differs from the whole text's (研究生命 alone
// against 研究 | 生命), runs are cut short or entered in the middle, and
// queries in any order reuse the routes already computed.
TEST(LexicalTagger, SubstringsTagLikeEachSubstringAlone) {
  const auto installed = WordDictionary::load(QString::fromLatin1(WordDictionary::kDefaultPath));
  struct Case {
    std::shared_ptr<const WordDictionary> dictionary;
    QString text;
  };
  const Case cases[] = {
      {test::testDictionary(), QStringLiteral("研究生命起源，量子计算很认真。北京大学的公园 T恤iPhone15 2024年这个问题")},
      {test::testDictionary(), QStringLiteral("面对现实吗？嗯  我们去玩了三个东西ab12cd 欧阳娜娜")},
      {installed, QStringLiteral("在这个过程中，研究人员发现他们的收入并没有增加，于是决定从明天开始重新计算2024年的iPhone销量。")},
      {installed, QStringLiteral("但是如果你今天就去北京大学的话，可以先看看那些年轻的孩子们在操场上踢足球")},
  };
  for (const Case& c : cases) {
    const LexicalTagger tagger(c.dictionary);
    LexicalTagger::Substrings substrings(tagger, c.text);
    ASSERT_TRUE(substrings.available());
    const int n = static_cast<int>(c.text.size());
    const auto check = [&](int from, int to) {
      std::vector<LexicalTagger::LexicalToken> got;
      for (const auto& w : substrings.lexicalClasses(from, to)) {
        WordTokenizer::Token t;
        t.start = w.start - from;
        t.length = w.length;
        t.text = c.text.mid(w.start, w.length);
        t.utf16Start = t.start;
        t.utf16Length = t.length;
        got.push_back({t, w.tag});
      }
      const auto alone = tagger.lexicalClasses(c.text.mid(from, to - from));
      ASSERT_EQ(describe(got), describe(alone)) << from << ".." << to;
      ASSERT_EQ(got, alone) << from << ".." << to;
    };
    // Right parts share an end, left parts a start; mix both orders.
    for (int to = n; to > 0; --to) {
      for (int from = to - 1; from >= 0; --from) check(from, to);
    }
    for (int from = 0; from < n; ++from) {
      for (int to = from + 1; to <= n; ++to) check(from, to);
    }
  }
  const LexicalTagger tagger(test::testDictionary());
  const LexicalTagger::Substrings emoji(tagger, QStringLiteral("我们\U0001F600"));
  EXPECT_FALSE(emoji.available());
}

}  // namespace
}  // namespace vorlane
