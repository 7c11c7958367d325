/*
 * Writes small dictionary files and checks what WordDictionary makes of them. The fixture puts the
 * given bytes into a temporary directory and returns the path, which goes to WordDictionary::load;
 * the tests then query the result or catch the Error it throws. Where a lookup alone cannot show
 * an effect, a WordTokenizer is built on the loaded dictionary. The last test uses the shared test
 * dictionary instead.
 */
#include "platform/language/word_dictionary.h"

#include "core/error.h"
#include "platform/language/language_fixture.h"
#include "platform/language/word_tokenizer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace vorlane {
namespace {

class WordDictionaryFile : public ::testing::Test {
 protected:
  QString write(const QByteArray& content) {
    // The counter gives each call its own file, so a loop of cases never reads the content of an
    // earlier one.
    const QString path = dir_.filePath(QStringLiteral("dict-%1.txt").arg(++count_));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes may still sit in QFile's buffer here; the destructor flushes and closes the file
    // on return, before the caller loads it.
    f.write(content);
    return path;
  }

  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(WordDictionaryFile, ReadsTheFormatLeniently) {
  // BOM, CRLF line ends, blank lines, tabs, a missing tag and a fractional frequency.
  const QString path = write(
      "\xEF\xBB\xBF"
      "公园 45 n\r\n"
      "\r\n"
      "  \n"
      "你好\t50\tl\n"
      "再见 7\n"
      "谢谢 2.5 v");
  const auto d = WordDictionary::load(path);
  EXPECT_EQ(d->wordCount(), 4);
  // 45 + 50 + 7 + 2.5; the fraction is kept, not rounded.
  EXPECT_DOUBLE_EQ(d->totalFrequency(), 104.5);
  EXPECT_EQ(d->tagOf(u"公园"), "n");
  EXPECT_EQ(d->tagOf(u"你好"), "l");
  EXPECT_EQ(d->tagOf(u"再见"), "");
  EXPECT_TRUE(d->contains(u"谢谢"));
  EXPECT_FALSE(d->contains(u"公"));  // a prefix, not a word
  EXPECT_EQ(d->maxWordLength(), 2);
}

TEST_F(WordDictionaryFile, LaterLineWinsAndZeroFrequencyIsNoWord) {
  const QString path = write("北京大学 20 n\n北京大学 30 nt\n北京 0 ns\n大学 5 n\n");
  const auto d = WordDictionary::load(path);
  EXPECT_EQ(d->tagOf(u"北京大学"), "nt");
  EXPECT_FALSE(d->contains(u"北京"));
  // Both lines of the duplicate count towards the total, as in the format's own reader.
  EXPECT_DOUBLE_EQ(d->totalFrequency(), 55);
  // 北京 still leads to 北京大学 as a prefix.
  const WordTokenizer tokenizer(d);
  ASSERT_EQ(tokenizer.tokenize(QStringLiteral("北京大学")).size(), 1u);
}

TEST_F(WordDictionaryFile, BadInputIsAClearError) {
  struct Case {
    const char* name;
    QByteArray content;
    std::string caseName;
    QString messagePart;
  };
  const Case cases[] = {
      {"missing frequency", "公园 45 n\n你好\n", "invalidLine", QStringLiteral("第 2 行")},
      {"not a number", "公园 many n\n", "invalidLine", QStringLiteral("第 1 行")},
      {"negative", "公园 45 n\n\n公 -1 n\n", "invalidLine", QStringLiteral("第 3 行")},
      {"trailing garbage in number", "公园 45x n\n", "invalidLine", QStringLiteral("第 1 行")},
      {"invalid UTF-8", "公园 45 n\n\xFF\xFE 3 n\n", "invalidLine", QStringLiteral("第 2 行")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(c.content);
    try {
      WordDictionary::load(path);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), "WordDictionary.LoadError");
      EXPECT_EQ(e.caseName(), c.caseName);
      EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
  }
}

TEST_F(WordDictionaryFile, MissingFileIsUnreadable) {
  const QString path = dir_.filePath(QStringLiteral("absent.txt"));
  try {
    WordDictionary::load(path);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.caseName(), "unreadable");
    EXPECT_TRUE(e.message().contains(path));
  }
}

TEST_F(WordDictionaryFile, EmptyFileHasNoWords) {
  const auto d = WordDictionary::load(write(""));
  EXPECT_EQ(d->wordCount(), 0);
  // With no word to match, the two characters come out as two tokens.
  EXPECT_EQ(WordTokenizer(d).tokenize(QStringLiteral("公园")).size(), 2u);
}

TEST(WordDictionary, DroppedPhrasesAreNotWords) {
  const auto d = test::testDictionary();
  EXPECT_FALSE(d->contains(u"面对现实"));
  EXPECT_TRUE(d->contains(u"面对"));
  EXPECT_TRUE(d->contains(u"现实"));
}

}  // namespace
}  // namespace vorlane
