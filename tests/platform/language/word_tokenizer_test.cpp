/*
 * Checks how WordTokenizer cuts mixed Chinese and Latin text into words, and where it says each
 * word lies. One table of split cases drives two parameterized tests: the first compares the token
 * texts, the second checks that tokenRanges gives the same tokens without their text. The separate
 * tests cover positions in characters against UTF-16 units, lookup by offset, the single-word
 * question, use from several threads and an empty dictionary. Apart from the last, they all run on
 * the shared test dictionary.
 */
#include "platform/language/word_tokenizer.h"

#include "platform/language/language_fixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>

namespace vorlane {
namespace {

// Drops the ranges, so that a test can state its expected cuts as plain strings.
QStringList texts(const std::vector<WordTokenizer::Token>& tokens) {
  QStringList out;
  for (const auto& t : tokens) out << t.text;
  return out;
}

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// only letters, digits or underscores, as GoogleTest requires.
struct SplitCase {
  const char* name;
  QString text;
  QStringList expected;
};

// Each case runs once through every TEST_P of this class, so a new entry in the list is checked
// for its cuts and for its ranges.
class WordTokenizerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WordTokenizerSplit, CutsAlongTheMostProbableRoute) {
  const WordTokenizer tokenizer(test::testDictionary());
  EXPECT_EQ(texts(tokenizer.tokenize(GetParam().text)), GetParam().expected);
}

// The passes over a long text take the ranges alone: the same tokens, each
// slicing its own text out of the whole.
TEST_P(WordTokenizerSplit, RangesAloneAreTheSameTokens) {
  const WordTokenizer tokenizer(test::testDictionary());
  const QString& text = GetParam().text;
  const std::vector<WordTokenizer::Token> tokens = tokenizer.tokenize(text);
  const std::vector<WordTokenizer::Token> ranges = tokenizer.tokenRanges(text);
  // Must stop the test on a mismatch, since the loop indexes both vectors with the same i.
  ASSERT_EQ(ranges.size(), tokens.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ranges[i].text.isEmpty());
    // Emptying the text of a copy lets a single comparison cover the whole token; the original is
    // still needed for the slice check below.
    WordTokenizer::Token withoutText = tokens[i];
    withoutText.text.clear();
    EXPECT_EQ(ranges[i], withoutText);
    EXPECT_EQ(text.mid(ranges[i].utf16Start, ranges[i].utf16Length), tokens[i].text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordTokenizerSplit,
    ::testing::Values(
        SplitCase{"LongerWordAfterOneCharacter", QStringLiteral("我我们"), {QStringLiteral("我"), QStringLiteral("我们")}},
        // An unknown pair stays two characters: no guessing of new words.
        SplitCase{"MisrecognitionStaysApart", QStringLiteral("公圆"), {QStringLiteral("公"), QStringLiteral("圆")}},
        SplitCase{"DictionaryWordKept", QStringLiteral("我们去公园玩"),
                  {QStringLiteral("我们"), QStringLiteral("去"), QStringLiteral("公园"), QStringLiteral("玩")}},
        // Longest match would take 研究生 / 命; the frequencies favour 研究 / 生命.
        SplitCase{"ProbabilityBeatsLongestMatch", QStringLiteral("研究生命起源"),
                  {QStringLiteral("研究"), QStringLiteral("生命"), QStringLiteral("起源")}},
        SplitCase{"PunctuationIsNotAToken", QStringLiteral("你好，world"), {QStringLiteral("你好"), QStringLiteral("world")}},
        SplitCase{"LatinAndDigitRunsWhole", QStringLiteral("iPhone 15。"), {QStringLiteral("iPhone"), QStringLiteral("15")}},
        SplitCase{"LettersAndDigitsTogether", QStringLiteral("MP3播放"),
                  {QStringLiteral("MP3"), QStringLiteral("播"), QStringLiteral("放")}},
        SplitCase{"AccentedLatinWhole", QStringLiteral("café的"), {QStringLiteral("café"), QStringLiteral("的")}},
        SplitCase{"HyphenSplitsRuns", QStringLiteral("e-mail"), {QStringLiteral("e"), QStringLiteral("mail")}},
        SplitCase{"MixedDictionaryWord", QStringLiteral("T恤"), {QStringLiteral("T恤")}},
        // A dictionary word may not start inside a Latin run.
        SplitCase{"NoWordFromInsideARun", QStringLiteral("AT恤"), {QStringLiteral("AT"), QStringLiteral("恤")}},
        SplitCase{"SpaceSeparatesWords", QStringLiteral("公 园"), {QStringLiteral("公"), QStringLiteral("园")}},
        // Dropped phrase entries no longer hide the verb and its object.
        SplitCase{"DroppedPhraseSplits", QStringLiteral("面对现实"), {QStringLiteral("面对"), QStringLiteral("现实")}},
        SplitCase{"OnlyPunctuation", QStringLiteral("。。！"), {}},
        // Characters of two UTF-16 units or with a combining mark, a symbol that is no token.
        SplitCase{"WideAndMarkedCharacters", QStringLiteral("𠀀我们，公\u0301园👍iPhone"),
                  {QStringLiteral("𠀀"), QStringLiteral("我们"), QStringLiteral("公\u0301"), QStringLiteral("园"),
                   QStringLiteral("iPhone")}},
        SplitCase{"Empty", QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordTokenizer, RangesCountCharactersNotUtf16Units) {
  const WordTokenizer tokenizer(test::testDictionary());
  // 𠀀 is one character in two UTF-16 units; 公́ is 公 with a combining
  // accent, one character that must not be cut, so 公园 cannot match.
  const QString text = QStringLiteral("𠀀我们，公\u0301园👍iPhone");
  const std::vector<WordTokenizer::Token> tokens = tokenizer.tokenize(text);
  struct Expected {
    QString text;
    int start, length, utf16Start, utf16Length;
  };
  // The comma (character 3) and 👍 (character 6) give no token but still move both counts on. 👍
  // fills units 8 and 9, so iPhone starts at character 7 but at unit 10.
  const std::vector<Expected> expected = {
      {QStringLiteral("𠀀"), 0, 1, 0, 2},        {QStringLiteral("我们"), 1, 2, 2, 2},
      {QStringLiteral("公\u0301"), 4, 1, 5, 2},  {QStringLiteral("园"), 5, 1, 7, 1},
      {QStringLiteral("iPhone"), 7, 6, 10, 6},
  };
  ASSERT_EQ(tokens.size(), expected.size()) << texts(tokens).join('/').toStdString();
  for (size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tokens[i].text, expected[i].text);
    EXPECT_EQ(tokens[i].start, expected[i].start);
    EXPECT_EQ(tokens[i].length, expected[i].length);
    EXPECT_EQ(tokens[i].utf16Start, expected[i].utf16Start);
    EXPECT_EQ(tokens[i].utf16Length, expected[i].utf16Length);
    // The UTF-16 pair is the one that fits QString::mid; start and length would cut wrongly after
    // the first wide character.
    EXPECT_EQ(text.mid(tokens[i].utf16Start, tokens[i].utf16Length), tokens[i].text);
  }
}

TEST(WordTokenizer, TokenAtFindsTheCoveringWord) {
  const WordTokenizer tokenizer(test::testDictionary());
  const QString text = QStringLiteral("我们，公园");
  struct Case {
    int offset;
    std::optional<QString> expected;
  };
  // The text has five characters, so 0 to 4 are valid offsets and 5 is the first one past the end.
  // Offsets outside the text give no token, just like one on punctuation.
  const Case cases[] = {
      {0, QStringLiteral("我们")}, {1, QStringLiteral("我们")}, {2, std::nullopt},  // the comma
      {3, QStringLiteral("公园")}, {4, QStringLiteral("公园")}, {5, std::nullopt},  // past the end
      {-1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const std::optional<WordTokenizer::Token> token = tokenizer.tokenAt(text, c.offset);
    // Past this line both optionals are filled or both are empty, so *c.expected is read only when
    // it holds a value.
    ASSERT_EQ(token.has_value(), c.expected.has_value());
    if (token) EXPECT_EQ(token->text, *c.expected);
  }
}

TEST(WordTokenizer, SingleWordTest) {
  const WordTokenizer tokenizer(test::testDictionary());
  struct Case {
    QString text;
    bool expected;
  };
  // One token is not enough; it must also cover the whole text. "公园 " gives the single token 公园,
  // but that spans two of three characters. 公圆 fails because it splits in two, and the empty text
  // and 。 because they give no token.
  const Case cases[] = {
      {QStringLiteral("公园"), true},   {QStringLiteral("公圆"), false},
      {QStringLiteral("我"), true},     {QStringLiteral("iPhone"), true},
      {QStringLiteral("公园 "), false},  // the token is not the whole text
      {QStringLiteral("，公园"), false}, {QStringLiteral("面对现实"), false},
      {QString(), false},               {QStringLiteral("。"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(tokenizer.isSingleWord(c.text), c.expected) << c.text.toStdString();
}

TEST(WordTokenizer, OneTokenizerAndTextSharedByEightThreads) {
  const WordTokenizer tokenizer(test::testDictionary());
  const QString text = QStringLiteral("研究生命起源，我们去公园玩。iPhone 15");
  // Computed before any thread starts, as the single-threaded result that all 1600 concurrent
  // calls must repeat.
  const std::vector<WordTokenizer::Token> expected = tokenizer.tokenize(text);
  std::vector<char> same(8, 0);  // not vector<bool>: its bits share words
  std::vector<std::thread> threads;
  for (size_t i = 0; i < same.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the threads run. The rest
    // is captured by reference and outlives the threads, which are joined before the test ends.
    threads.emplace_back([&, i] {
      bool ok = true;
      // Once a result differs, ok stays false and && skips the remaining calls.
      for (int k = 0; k < 200; ++k) ok = ok && tokenizer.tokenize(text) == expected;
      // Each thread writes only its own element, and the vector is read after the joins, so no
      // lock is needed.
      same[i] = ok;
    });
  }
  for (auto& t : threads) t.join();
  for (char ok : same) EXPECT_TRUE(ok);
}

// Runs of Latin letters do not depend on the dictionary: iPhone stays whole while 我们 and 公园 fall
// apart into characters.
TEST(WordTokenizer, EmptyDictionaryGivesOneCharacterPerToken) {
  const WordTokenizer tokenizer(WordDictionary::empty());
  EXPECT_EQ(texts(tokenizer.tokenize(QStringLiteral("我们去 iPhone，公园"))),
            (QStringList{QStringLiteral("我"), QStringLiteral("们"), QStringLiteral("去"), QStringLiteral("iPhone"),
                         QStringLiteral("公"), QStringLiteral("园")}));
}

}  // namespace
}  // namespace vorlane
