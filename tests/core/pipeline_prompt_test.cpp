#include "core/pipeline.h"

#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

const QString kLexiconPreamble = QStringLiteral(
    "中文口播，可能是普通话、粤语或中英混说。保留实际口语表达和实际英文。"
    "按上下文准确识别人名、地名、机构、作品、品牌、型号和固定搭配。可能提到：");
const QString kHotwordPreamble = QStringLiteral(
    "中文口播，可能是普通话、粤语或中英混说。保留实际口语表达和实际英文。"
    "按完整句意识别人名、地名、机构、作品、品牌、型号和专业术语。");
const QString kFixedHotwords = QStringLiteral("按头推荐、精神货币、说教、执拗、身心俱疲、收入微薄");

// The prompts tokenize and tag through the process-wide dictionary; point it
// at the small test dictionary so the expected terms do not depend on the
// installed one.
class PipelinePrompt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString path = test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt");
    WordDictionary::setSharedPath(path);
    ASSERT_EQ(WordDictionary::sharedPath(), path);
  }

  static QString lexicon(const QString& terms) { return kLexiconPreamble + terms; }
};

TEST_F(PipelinePrompt, PreamblesHaveTheirLengths) {
  EXPECT_EQ(characterCount(kLexiconPreamble), 70);
  EXPECT_EQ(characterCount(kHotwordPreamble), 64);
}

TEST_F(PipelinePrompt, BuildPrompt) {
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  const Case cases[] = {
      {"marked terms first, Latin after, no number",
       QStringLiteral("我们今天讲《三体》和「黑暗森林」，还有 iPhone 15。"),
       lexicon(QStringLiteral("三体、黑暗森林、iPhone。"))},
      {"all four marks in their pattern order", QStringLiteral("【旁白】“量子力学”「科幻」《球状闪电》"),
       lexicon(QStringLiteral("球状闪电、科幻、量子力学、旁白。"))},
      // Too short for the 2-character minimum, or too short for the pattern.
      {"one-character titles refused", QStringLiteral("《书》「词」“字”"), kLexiconPreamble},
      {"title holding the term separator", QStringLiteral("《春天、秋天》"), lexicon(QStringLiteral("春天、秋天。"))},
      // 北京大学 comes first from the title and is not repeated by the tagger.
      {"title and name listed once", QStringLiteral("《北京大学》校史。北京大学在北京。"),
       lexicon(QStringLiteral("北京大学、北京。"))},
      {"adjacent personal names joined", QStringLiteral("欧阳娜娜说了"), lexicon(QStringLiteral("欧阳娜娜。"))},
      // Names from dictionary entries only: 张伟 is not one; 东西 is an everyday word.
      {"no guessed names", QStringLiteral("张伟买了东西"), kLexiconPreamble},
      // Counted twice or more: by count, then length, then first position;
      // 我们 is a stop word and words said once are not frequent.
      {"frequent words", QStringLiteral("公园，生命，研究生，我们。公园，我们，生命。研究生，公园，起源，我们"),
       lexicon(QStringLiteral("公园、研究生、生命。"))},
      {"empty", QString(), kLexiconPreamble},
      {"only a note", QStringLiteral("【注释】"), lexicon(QStringLiteral("注释。"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pipeline::buildPrompt(c.text).toStdString(), c.expected.toStdString());
  }
}

TEST_F(PipelinePrompt, PromptStopsBeforeOneHundredFiftyCharacters) {
  const QString a = QStringLiteral("A") + QString(24, QLatin1Char('a'));  // 25 characters each
  const QString b = QStringLiteral("B") + QString(24, QLatin1Char('b'));
  // 70 + 26 + 26 + 27 = 149: the third term still fits.
  const QString fits = QStringLiteral("C") + QString(25, QLatin1Char('c'));
  const QString prompt = Pipeline::buildPrompt(a + QLatin1Char(' ') + b + QLatin1Char(' ') + fits);
  EXPECT_EQ(characterCount(prompt), 149);
  EXPECT_EQ(prompt, lexicon(a + QStringLiteral("、") + b + QStringLiteral("、") + fits + QStringLiteral("。")));
  EXPECT_EQ(Pipeline::glossaryTerms(a + QLatin1Char(' ') + b + QLatin1Char(' ') + fits), (QStringList{a, b, fits}));

  // One character more would make 150: the term is dropped and the one before closes the prompt.
  const QString tooLong = fits + QLatin1Char('c');
  const QString text = a + QLatin1Char(' ') + b + QLatin1Char(' ') + tooLong + QStringLiteral(" Dd");
  EXPECT_EQ(Pipeline::buildPrompt(text), lexicon(a + QStringLiteral("、") + b + QStringLiteral("。")));
  // glossaryTerms gives exactly what fitted; later terms that would fit are not tried.
  EXPECT_EQ(Pipeline::glossaryTerms(text), (QStringList{a, b}));
}

TEST_F(PipelinePrompt, GlossaryTerms) {
  EXPECT_EQ(Pipeline::glossaryTerms(QString()), QStringList());
  EXPECT_EQ(Pipeline::glossaryTerms(QStringLiteral("《春天、秋天》")),
            (QStringList{QStringLiteral("春天"), QStringLiteral("秋天")}));
  EXPECT_EQ(Pipeline::glossaryTerms(QStringLiteral("我们今天讲《三体》和「黑暗森林」，还有 iPhone 15。")),
            (QStringList{QStringLiteral("三体"), QStringLiteral("黑暗森林"), QStringLiteral("iPhone")}));
}

TEST_F(PipelinePrompt, NamedTermsLeaveOutTheFrequentWords) {
  struct Case {
    const char* name;
    QString text;
    QStringList expected;
  };
  const Case cases[] = {
      // 公园, 生命 and 研究生 are in the prompt only because they recur.
      {"titles, names and Latin words only",
       QStringLiteral("公园，生命，研究生。公园，生命。研究生去北京看《三体》，用 iPhone。"),
       {QStringLiteral("三体"), QStringLiteral("北京"), QStringLiteral("iPhone")}},
      {"only everyday words", QStringLiteral("公园，生命。公园，生命。"), {}},
      // A title split at "、" keeps its pieces, also one that recurs.
      {"pieces of a title", QStringLiteral("《春天、秋天》公园，公园，秋天，秋天"),
       {QStringLiteral("春天"), QStringLiteral("秋天")}},
      {"empty", QString(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pipeline::namedTerms(c.text), c.expected);
  }
  // The prompt itself still lists the frequent words.
  EXPECT_EQ(Pipeline::glossaryTerms(cases[0].text),
            (QStringList{QStringLiteral("三体"), QStringLiteral("北京"), QStringLiteral("iPhone"),
                         QStringLiteral("研究生"), QStringLiteral("公园"), QStringLiteral("生命")}));
}

TEST_F(PipelinePrompt, HotwordPrompt) {
  struct Case {
    const char* name;
    QString candidate;
    QString trusted;
    QString terms;
  };
  const Case cases[] = {
      {"fixed hotwords always", QString(), QString(), kFixedHotwords},
      // Explicit lists after the glossary terms, before the fixed hotwords.
      {"explicit list", QString(), QStringLiteral("《三体》热词：张三，李四；王五"),
       QStringLiteral("三体、张三、李四、王五、") + kFixedHotwords},
      // Pieces of 2 to 30 characters, spaces trimmed; no duplicate test for
      // them, but a fixed hotword already listed is not added again.
      {"explicit list pieces", QString(), QStringLiteral("术语表: 说教 , 甲 ,执拗、执拗。其他"),
       QStringLiteral("说教、执拗、执拗、按头推荐、精神货币、身心俱疲、收入微薄")},
      // 量子计算 is one word of the test dictionary; it is counted three times.
      {"frequent candidate word", QStringLiteral("我们讨论量子计算。量子计算很难。量子计算有前途"), QString(),
       kFixedHotwords + QStringLiteral("、量子计算")},
      // Latin words count too; words heard once and stop words do not.
      {"Latin candidate words", QStringLiteral("GPT-4o 很好，GPT-4o 很快，现在现在，公园"), QString(),
       kFixedHotwords + QStringLiteral("、GPT-4o")},
      // Equal counts and lengths: code-point order (公 U+516C before 生 U+751F).
      {"ties by code point", QStringLiteral("生命，公园。生命，公园"), QString(),
       kFixedHotwords + QStringLiteral("、公园、生命")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pipeline::buildDynamicHotwordPrompt(c.candidate, c.trusted).toStdString(),
              (kHotwordPreamble + QStringLiteral("全文可能涉及：") + c.terms + QStringLiteral("。")).toStdString());
  }
}

TEST_F(PipelinePrompt, HotwordRunsOfAdjacentWords) {
  // 量子 and 生命 are separate words here: the adjacent pair counts as one
  // text, but not across punctuation, and not through a one-character word.
  const QString prompt = Pipeline::buildDynamicHotwordPrompt(
      QStringLiteral("量子生命，量子生命。量子 生命，量子很生命"), QString());
  EXPECT_EQ(prompt.toStdString(),
            (kHotwordPreamble + QStringLiteral("全文可能涉及：") + kFixedHotwords +
             QStringLiteral("、生命、量子、量子生命。"))
                .toStdString());
}

TEST_F(PipelinePrompt, HotwordPromptStopsBeforeOneHundredThirtyCharacters) {
  QString trusted = QStringLiteral("热词：");
  QStringList expectedTerms;
  for (int i = 0; i < 20; ++i) {
    const QString term = QStringLiteral("术语") + QChar(u'甲' + i) + QChar(u'乙' + i);
    trusted += term + QStringLiteral("、");
    expectedTerms << term;
  }
  const QString prompt = Pipeline::buildDynamicHotwordPrompt(QString(), trusted);
  EXPECT_LT(characterCount(prompt), 130);
  EXPECT_TRUE(prompt.endsWith(QStringLiteral("。")));
  // 64 + 7 = 71 characters before the terms, 5 per term: 11 terms make 126, a 12th would make 131.
  EXPECT_EQ(prompt, kHotwordPreamble + QStringLiteral("全文可能涉及：") +
                        QStringList(expectedTerms.mid(0, 11)).join(QStringLiteral("、")) + QStringLiteral("。"));

  // The first term that does not fit ends the list, even when later ones would fit.
  const QString longTerms =
      QStringLiteral("热词：") + QString(30, QChar(u'长')) + QStringLiteral("、") + QString(30, QChar(u'短'));
  EXPECT_EQ(Pipeline::buildDynamicHotwordPrompt(QString(), longTerms),
            kHotwordPreamble + QStringLiteral("全文可能涉及：") + QString(30, QChar(u'长')) + QStringLiteral("。"));
}

}  // namespace
}  // namespace vorlane
