// Runs the tokenizer and tagger on the dictionary that python3-jieba
// installs, the one the application uses.

#include "platform/language/lexical_tagger.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>

namespace vorlane {
namespace {

// Shares one loaded dictionary among the tests, because reading several hundred thousand entries
// for each of them would be slow. The tokenizers and taggers built on it are cheap by comparison
// and are made where needed.
class InstalledDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString path = QString::fromLatin1(WordDictionary::kDefaultPath);
    // Fails the suite with a hint when the package is absent, instead of letting the tests fail on
    // a dictionary that was never loaded.
    ASSERT_TRUE(QFileInfo::exists(path)) << "python3-jieba is not installed (scripts/install-deps.sh)";
    dictionary_ = WordDictionary::load(path);
  }
  // Drops the suite's reference, so the large dictionary does not stay in memory for the test
  // suites that follow.
  static void TearDownTestSuite() { dictionary_.reset(); }

  static QStringList words(const QString& text) {
    QStringList out;
    for (const auto& t : WordTokenizer(dictionary_).tokenize(text)) out << t.text;
    return out;
  }

  static std::shared_ptr<const WordDictionary> dictionary_;
};

std::shared_ptr<const WordDictionary> InstalledDictionary::dictionary_;

TEST_F(InstalledDictionary, LoadsAllWords) {
  // The Debian file has about 349,000 entries; a reader that drops lines
  // would fall far short.
  EXPECT_GT(dictionary_->wordCount(), 340000);
  // Guards the frequencies as well as the words: a reader that kept the words but lost their
  // counts would pass the check above and fail here.
  EXPECT_GT(dictionary_->totalFrequency(), 5e7);
}

TEST_F(InstalledDictionary, Segmentation) {
  struct Case {
    QString text;
    QStringList expected;
  };
  // Misheard pairs such as 公圆 and 台蛋 must fall apart into single characters, while 公园 stays whole.
  // Spaces and punctuation separate tokens but are not returned, so "还有 iPhone 15。" gives three
  // tokens.
  const Case cases[] = {
      {QStringLiteral("我我们"), {QStringLiteral("我"), QStringLiteral("我们")}},
      {QStringLiteral("公圆"), {QStringLiteral("公"), QStringLiteral("圆")}},
      {QStringLiteral("台蛋"), {QStringLiteral("台"), QStringLiteral("蛋")}},
      {QStringLiteral("你好，world"), {QStringLiteral("你好"), QStringLiteral("world")}},
      {QStringLiteral("我们去公园玩"),
       {QStringLiteral("我们"), QStringLiteral("去"), QStringLiteral("公园"), QStringLiteral("玩")}},
      {QStringLiteral("量子计算"), {QStringLiteral("量子"), QStringLiteral("计算")}},
      {QStringLiteral("我们需要面对现实"),
       {QStringLiteral("我们"), QStringLiteral("需要"), QStringLiteral("面对"), QStringLiteral("现实")}},
      {QStringLiteral("用这个方法解决问题"),
       {QStringLiteral("用"), QStringLiteral("这个"), QStringLiteral("方法"), QStringLiteral("解决"),
        QStringLiteral("问题")}},
      {QStringLiteral("还有 iPhone 15。"), {QStringLiteral("还有"), QStringLiteral("iPhone"), QStringLiteral("15")}},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.text), c.expected) << c.text.toStdString();
}

// The same question asked directly: a misheard form splits into characters and is therefore not a
// single word, unlike the real one.
TEST_F(InstalledDictionary, DictionaryWordTest) {
  const WordTokenizer tokenizer(dictionary_);
  EXPECT_TRUE(tokenizer.isSingleWord(QStringLiteral("公园")));
  EXPECT_FALSE(tokenizer.isSingleWord(QStringLiteral("公圆")));
  EXPECT_FALSE(tokenizer.isSingleWord(QStringLiteral("台蛋")));
}

TEST_F(InstalledDictionary, Tags) {
  const LexicalTagger tagger(dictionary_);
  struct Case {
    QString word;
    LexicalClass expected;
  };
  // Mostly short function words, whose class has to come out right when they stand alone, with a
  // few longer nouns and verbs. 北京大学 is a plain noun here; that it names an organization is
  // reported by nameTypes instead.
  const Case cases[] = {
      {QStringLiteral("的"), LexicalClass::particle},     {QStringLiteral("他"), LexicalClass::pronoun},
      {QStringLiteral("个"), LexicalClass::classifier},   {QStringLiteral("三"), LexicalClass::number},
      {QStringLiteral("分析"), LexicalClass::verb},       {QStringLiteral("北京大学"), LexicalClass::noun},
      {QStringLiteral("很"), LexicalClass::adverb},       {QStringLiteral("每"), LexicalClass::determiner},
      {QStringLiteral("此"), LexicalClass::determiner},   {QStringLiteral("将"), LexicalClass::preposition},
      {QStringLiteral("连"), LexicalClass::preposition},  {QStringLiteral("可以"), LexicalClass::verb},
      {QStringLiteral("别"), LexicalClass::adverb},       {QStringLiteral("这些"), LexicalClass::determiner},
      {QStringLiteral("把"), LexicalClass::preposition},  {QStringLiteral("但是"), LexicalClass::conjunction},
      {QStringLiteral("吗"), LexicalClass::particle},     {QStringLiteral("上"), LexicalClass::otherWord},
      {QStringLiteral("年"), LexicalClass::classifier},   {QStringLiteral("车"), LexicalClass::noun},
  };
  for (const Case& c : cases) {
    const auto tokens = tagger.lexicalClasses(c.word);
    // Each sample must stay one token. The check also protects front() below from an empty list
    // and keeps the tag of a fragment from passing for that of the word.
    ASSERT_EQ(tokens.size(), 1u) << c.word.toStdString();
    EXPECT_EQ(tokens.front().tag, c.expected) << c.word.toStdString() << " is " << toString(tokens.front().tag).toStdString();
  }
}

TEST_F(InstalledDictionary, NamesComeFromDictionaryEntriesOnly) {
  const LexicalTagger tagger(dictionary_);
  const auto tokens = tagger.nameTypes(QStringLiteral("张伟在北京大学见到了毛泽东的东西"), true);
  std::vector<std::pair<QString, NameType>> names;
  for (const auto& t : tokens) {
    // Tokens that are not names come back without a tag and are left out. The order of the text is
    // kept, so the comparison also checks the sequence.
    if (t.tag) names.emplace_back(t.token.text, *t.tag);
  }
  // 张伟 is not in the dictionary, and 东西 is an everyday word despite its tag.
  const std::vector<std::pair<QString, NameType>> expected = {
      {QStringLiteral("北京大学"), NameType::organizationName},
      {QStringLiteral("毛泽东"), NameType::personalName},
  };
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vorlane
