#include "evaluation/proper_noun_score.h"

#include "evaluation/text_score.h"
#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlane::EvalMetrics {
namespace {

// Names come from the process-wide dictionary; the small test dictionary
// knows 北京 (place), 北京大学 (organisation), 欧阳 and 娜娜 (personal).
class ProperNouns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString path = test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt");
    WordDictionary::setSharedPath(path);
    ASSERT_EQ(WordDictionary::sharedPath(), path);
  }

  static ProperNounScore score(const QString& reference, const QString& hypothesis,
                               std::optional<QStringList> spans = std::nullopt, bool itn = true) {
    const TextScore text = scoreText(reference, hypothesis, itn);
    return scoreProperNouns(reference, hypothesis, text.differences, spans, itn);
  }
};

TEST_F(ProperNouns, BracketedSpansFirstThenNames) {
  EXPECT_EQ(properNounSpans(QStringLiteral("我读了《三体》，谈到“人工智能”。")), QStringList({"三体", "人工智能"}));
  // 【】 comes after “” whatever the text order; a one-character title and
  // repeats are dropped; names follow in text order, joined.
  EXPECT_EQ(properNounSpans(QStringLiteral("【重点】《书》和《 三体 》，「三体」欧阳娜娜在北京大学，北京")),
            QStringList({"三体", "重点", "欧阳娜娜", "北京大学", "北京"}));
  EXPECT_EQ(properNounSpans(QString()), QStringList());
  // Titles longer than 20 code points are no match.
  EXPECT_EQ(properNounSpans(QStringLiteral("《一二三四五六七八九十一二三四五六七八九十一》")), QStringList());
}

TEST_F(ProperNouns, EmptyReference) {
  const ProperNounScore s = score(QString(), QStringLiteral("你好"));
  EXPECT_EQ(s.spanCount, 0);
  EXPECT_EQ(s.occurrenceCount, 0);
  EXPECT_EQ(s.coveredCharacters, 0);
  EXPECT_EQ(s.errors, 0);
  EXPECT_FALSE(s.cer);
  EXPECT_FALSE(s.verbatimRecall);
}

TEST_F(ProperNouns, OccurrencesMatchesAndMisses) {
  const ProperNounScore s = score(QStringLiteral("三体很好，三体很长。人工智能来了"), QStringLiteral("三体很好，散体很长。"),
                                  QStringList({"三体", "人工智能", "火星"}));
  EXPECT_EQ(s.spanCount, 3);
  EXPECT_EQ(s.occurrenceCount, 3);   // 三体 twice, 人工智能 once, 火星 never
  EXPECT_EQ(s.coveredCharacters, 8);
  EXPECT_EQ(s.errors, 5);            // 三→散 and the four deleted characters of 人工智能
  EXPECT_DOUBLE_EQ(*s.cer, 5.0 / 8);
  EXPECT_DOUBLE_EQ(*s.verbatimRecall, 1.0 / 3);
  EXPECT_EQ(s.missed, QStringList({"人工智能"}));
  EXPECT_EQ(s.spans, QStringList({"三体", "人工智能", "火星"}));
}

TEST_F(ProperNouns, OverlappingOccurrencesAndNormalisedSpans) {
  const ProperNounScore overlap = score(QStringLiteral("哈哈哈"), QStringLiteral("哈哈哈"), QStringList({"哈哈"}));
  EXPECT_EQ(overlap.occurrenceCount, 2);
  EXPECT_EQ(overlap.coveredCharacters, 3);
  EXPECT_DOUBLE_EQ(*overlap.verbatimRecall, 0.5);  // one non-overlapping match in 哈哈哈

  const ProperNounScore year = score(QStringLiteral("2024年的ＡＰＰ"), QStringLiteral("二〇二四年的app"),
                                     QStringList({"二〇二四", "A.P.P", "", "！"}));
  EXPECT_EQ(year.spanCount, 4);
  EXPECT_EQ(year.occurrenceCount, 2);
  EXPECT_EQ(year.errors, 0);
  EXPECT_DOUBLE_EQ(*year.verbatimRecall, 1.0);

  const ProperNounScore noItn = score(QStringLiteral("2024年"), QStringLiteral("2024年"), QStringList({"二〇二四"}), false);
  EXPECT_EQ(noItn.occurrenceCount, 0);
  EXPECT_TRUE(noItn.missed.isEmpty());
}

TEST_F(ProperNouns, WhichDifferencesCount) {
  // The span 北京 covers reference positions 1 and 2 of 去北京玩.
  struct Case {
    QString hypothesis;
    int errors;
  };
  const Case cases[] = {
      {"去背京玩", 1},   // substitution inside
      {"去京玩", 1},     // deletion inside
      {"去啊北京玩", 1}, // insertion before the span's first character (position 1)
      {"去北啊京玩", 1}, // insertion inside (position 2)
      {"去北京啊玩", 0}, // insertion after the last character (position 3)
      {"北京玩", 0},     // deletion just outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score(QStringLiteral("去北京玩"), c.hypothesis, QStringList({"北京"})).errors, c.errors)
        << c.hypothesis.toStdString();
  }
}

TEST_F(ProperNouns, AGivenEmptyListFindsNothing) {
  const ProperNounScore s = score(QStringLiteral("《三体》"), QStringLiteral("三体"), QStringList());
  EXPECT_EQ(s.spanCount, 0);
  EXPECT_TRUE(s.spans.isEmpty());
  const ProperNounScore found = score(QStringLiteral("《三体》"), QStringLiteral("三体"));
  EXPECT_EQ(found.spans, QStringList({"三体"}));
}

TEST_F(ProperNouns, JSON) {
  const ProperNounScore s = score(QStringLiteral("三体"), QStringLiteral("三体"), QStringList({"三体"}));
  const nlohmann::ordered_json j = s;
  EXPECT_EQ(j.dump(), R"({"spanCount":1,"occurrenceCount":1,"coveredCharacters":2,"errors":0,"cer":0.0,)"
                      R"("verbatimRecall":1.0,"spans":["三体"],"missed":[]})");
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<ProperNounScore>(), s);

  const nlohmann::ordered_json empty = ProperNounScore{};
  EXPECT_EQ(empty.dump(), R"({"spanCount":0,"occurrenceCount":0,"coveredCharacters":0,"errors":0,"spans":[],"missed":[]})");
  nlohmann::json noMissed = nlohmann::json::parse(empty.dump());
  noMissed.erase("missed");
  EXPECT_ANY_THROW(noMissed.get<ProperNounScore>());
}

}  // namespace
}  // namespace vorlane::EvalMetrics
