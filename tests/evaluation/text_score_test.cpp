/*
 * Checks the scoring of a recognised text against a reference: character errors by kind, a lenient
 * comparison that forgives unspoken text, the verdict on whether a reference looks translated, and
 * the JSON form of the results. The plain score comes first, then the cleaning steps one by one,
 * then the comparable score, whose cases show labels, fillers and repeats being dropped before
 * errors are counted. The repeat collapse is also compared with a slow literal version on random
 * texts. Rates are optional and stay unset when no reference characters remain to divide by. The
 * tests share no mutable state, so their order does not matter.
 */
#include "evaluation/text_score.h"

#include "platform/transform/characters.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

namespace vorlane::EvalMetrics {
namespace {

// A score lists every error kind, including those at zero, so tests start from this full map and
// raise the entries they expect. Comparing with a map of just the non-zero kinds would fail.
std::map<QString, int> noErrors() {
  std::map<QString, int> m;
  for (ErrorKind k : allErrorKinds()) m[toString(k)] = 0;
  return m;
}

TEST(PlainScore, EmptyTexts) {
  const TextScore both = scoreText("", "", true);
  EXPECT_EQ(both.referenceCharacters, 0);
  EXPECT_EQ(both.errors, 0);
  EXPECT_TRUE(both.differences.empty());
  EXPECT_EQ(both.errorsByKind, noErrors());
  EXPECT_FALSE(both.cer);
  EXPECT_FALSE(both.accuracy);

  // The reference is a lone comma, which normalization drops, so it counts as empty. Both
  // hypothesis characters become insertions, yet there is no rate because the divisor is 0.
  const TextScore noReference = scoreText("，", "你好", true);
  EXPECT_EQ(noReference.referenceCharacters, 0);
  EXPECT_EQ(noReference.hypothesisCharacters, 2);
  EXPECT_EQ(noReference.insertions, 2);
  EXPECT_EQ(noReference.errors, 2);
  EXPECT_FALSE(noReference.cer);
  EXPECT_FALSE(noReference.accuracy);
}

TEST(PlainScore, CountsByKind) {
  // 啊 inserted, 的→得 (deDiDe), 3→8 (digit), 天 deleted.
  const TextScore s = scoreText("我的3个天才", "啊我得8个才", false);
  EXPECT_EQ(s.referenceCharacters, 6);
  EXPECT_EQ(s.hypothesisCharacters, 6);
  EXPECT_EQ(s.errors, 4);
  EXPECT_EQ(s.substitutions, 2);
  EXPECT_EQ(s.deletions, 1);
  EXPECT_EQ(s.insertions, 1);
  EXPECT_DOUBLE_EQ(*s.cer, 4.0 / 6);
  EXPECT_DOUBLE_EQ(*s.accuracy, 1 - 4.0 / 6);
  std::map<QString, int> expected = noErrors();
  expected["deDiDe"] = 1;
  expected["digit"] = 1;
  expected["deletion"] = 1;
  expected["insertion"] = 1;
  EXPECT_EQ(s.errorsByKind, expected);
}

TEST(PlainScore, AccuracyIsFlooredAtZero) {
  const TextScore s = scoreText("好", "你们大家好呀", false);
  // One reference character and five inserted ones give 5 / 1. The error rate may exceed 1, while
  // 1 - 5 = -4 is raised to 0 for the accuracy.
  EXPECT_DOUBLE_EQ(*s.cer, 5.0);
  EXPECT_EQ(*s.accuracy, 0.0);
}

TEST(PlainScore, NumeralsCompareAsDigitsWithItn) {
  EXPECT_EQ(scoreText("二〇二四年", "2024年", true).errors, 0);
  // Without the numeral conversion 二〇二四 differs from 2024 in all four places and just 年 matches.
  EXPECT_EQ(scoreText("二〇二四年", "2024年", false).errors, 4);
}

TEST(ComparableSteps, SpeakerLabels) {
  struct Case {
    QString line, expected;
  };
  // A label is cut with its colon, full-width or ASCII, and the spaces around it. The text stays
  // whole if the part before the colon is empty, holds a sentence end, is longer than 12
  // characters or reads as reported speech such as 他说. The cut is made at the first colon, so
  // 10:30 survives after 时间.
  const Case cases[] = {
      {"主持人：大家好", "大家好"},
      {"Host: hello ", "hello"},
      {"  主持人 ：  大家好", "大家好"},
      {"他说：大家好", "他说：大家好"},
      {"专家表示：可以", "专家表示：可以"},
      {"好的。主持人：大家好", "好的。主持人：大家好"},
      {"一二三四五六七八九十一二三：大家好", "一二三四五六七八九十一二三：大家好"},  // 13 characters
      {"一二三四五六七八九十一二：大家好", "大家好"},                            // 12
      {"：大家好", "：大家好"},
      {"没有冒号", "没有冒号"},
      {"时间：10:30", "10:30"},
  };
  for (const Case& c : cases) EXPECT_EQ(strippingSpeakerLabel(c.line), c.expected) << c.line.toStdString();

  // Labels are cut line by line, and the blank line between them must survive.
  EXPECT_EQ(strippingSpeakerLabels(QStringLiteral("甲：你好\n\n乙：再见")), QStringLiteral("你好\n\n再见"));
  // CR LF is one character and does not end a line: only the first label goes.
  EXPECT_EQ(strippingSpeakerLabels(QStringLiteral("甲：你好\r\n乙：再见")), QStringLiteral("你好\r\n乙：再见"));
}

TEST(ComparableSteps, EdgeFillers) {
  struct Case {
    QString line, expected;
  };
  // A leading 好 goes before a comma or a space but stays before 的 or 吧, where it belongs to a
  // word. A line that is nothing but a filler is kept, so trimming does not empty it.
  const Case cases[] = {
      {"好，我们开始吧", "，我们开始"},
      {"  好 我们开始  ", "我们开始"},
      {"嗯", "嗯"},
      {"好，", "，"},
      {"好吧", "好"},
      {"我们走吧啊", "我们走吧"},  // one particle at most
      {"你好呢 ", "你好"},
      {"好的", "好的"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmingEdgeFillers(c.line), c.expected) << c.line.toStdString();
}

TEST(ComparableSteps, RepeatCollapse) {
  struct Case {
    QString reference, hypothesis, expected;
  };
  // A repeat is kept if the reference contains it too. For 哈哈哈哈哈 the block pass drops one 哈哈 and
  // leaves three, then the run pass cuts three to one. 谢谢谢谢 stops at 谢谢, because a run of two is
  // too short for the run pass. An empty reference supports no judgement, so the hypothesis is
  // returned as it is.
  const Case cases[] = {
      {"感谢收看", "谢谢谢谢", "谢谢"},
      {"感谢收看", "哈哈哈哈哈", "哈"},
      {"哈哈哈哈哈", "哈哈哈哈哈", "哈哈哈哈哈"},
      {"谢谢谢谢大家", "谢谢谢谢", "谢谢谢谢"},
      {"", "谢谢谢谢", "谢谢谢谢"},
      {"感谢", "谢谢", "谢谢"},
      {"我们走吧", "我们走吧我们走吧我们走吧", "我们走吧"},
      {"好", "好好好", "好"},
      {"好好好", "好好好", "好好好"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collapsingUnsupportedRepeats(c.reference, c.hypothesis, true), c.expected)
        << c.reference.toStdString() << " / " << c.hypothesis.toStdString();
  }
}

// The collapse exactly as written down: both passes start again from the
// beginning after every removal.
QString literalCollapse(const QString& reference, const QString& hypothesis) {
  const QStringList R = normalize(reference, true);
  QStringList U = normalize(hypothesis, true);
  // With fewer than three characters neither pass can apply: blocks need four and runs need three.
  if (R.isEmpty() || U.size() < 3) return U.join(QString());
  auto occurs = [&](const QStringList& needle) {
    // The sizes are signed, so a needle longer than the reference makes the bound fail at once and
    // the result is false.
    for (qsizetype k = 0; k + needle.size() <= R.size(); ++k) {
      if (R.mid(k, needle.size()) == needle) return true;
    }
    return false;
  };
  // Ends because every further turn follows a removal, which shortens U.
  for (;;) {
    bool removed = false;
    for (qsizetype s = 0; U.size() >= 4 && s < U.size() && !removed; ++s) {
      const qsizetype rest = U.size() - s;
      if (rest < 4) continue;
      // Longest blocks are tried first, up to 8 characters. The limit rest / 2 keeps both copies
      // inside the text: with 7 characters left, L starts at 3 and the pair covers 6.
      for (qsizetype L = rest > 15 ? 8 : rest / 2; L >= 2; --L) {
        const QStringList block = U.mid(s, L);
        // The doubled block is looked up, not the single one: a phrase that the reference says
        // once does not justify saying it twice.
        if (block == U.mid(s + L, L) && !occurs(block + block)) {
          // Drops the second copy. U has changed, so the flag ends the outer loop too and the scan
          // restarts from the beginning.
          U.erase(U.begin() + s + L, U.begin() + s + 2 * L);
          removed = true;
          break;
        }
      }
    }
    // The run pass must wait until no block can be removed. Running it earlier could give another
    // result, since blocks reduce by whole copies and runs shrink to one character.
    if (removed) continue;
    for (qsizetype p = 0; p < U.size() && !removed;) {
      qsizetype q = p + 1;
      while (q < U.size() && U[q] == U[p]) ++q;
      // The whole run must occur in the reference. Four 哈 against a reference with three are
      // therefore cut to one, not to three.
      if (q - p >= 3 && !occurs(QStringList(q - p, U[p]))) {
        U.erase(U.begin() + p + 1, U.begin() + q);
        removed = true;
      }
      p = q;
    }
    if (!removed) return U.join(QString());
  }
}

TEST(ComparableSteps, RepeatCollapseEqualsTheRestartingRule) {
  // The fixed seed makes a failing round repeatable. Four characters are enough, as a small
  // alphabet makes chance repeats and matches with the reference frequent.
  std::mt19937 random(11);
  const QStringList alphabet = graphemeClusters(QStringLiteral("哈谢我们"));
  auto randomText = [&](int minLength, int maxLength) {
    QString out;
    const int n = std::uniform_int_distribution<int>(minLength, maxLength)(random);
    // The length counts UTF-16 units, which equal characters for this alphabet. The last piece may
    // overshoot n by up to three.
    while (out.size() < n) {
      // Repeated pieces make the block pass work.
      const QString piece = alphabet[std::uniform_int_distribution<int>(0, alphabet.size() - 1)(random)];
      out += piece.repeated(std::uniform_int_distribution<int>(1, 4)(random));
    }
    return out;
  };
  for (int round = 0; round < 1500; ++round) {
    // The reference has at least one character, because an empty one would skip the collapse. The
    // hypothesis may be empty.
    const QString reference = randomText(1, 12);
    const QString hypothesis = randomText(0, 60);
    ASSERT_EQ(collapsingUnsupportedRepeats(reference, hypothesis, true), literalCollapse(reference, hypothesis))
        << reference.toStdString() << " / " << hypothesis.toStdString();
  }
}

TEST(ComparableScore, UnspokenRuns) {
  struct Case {
    QString reference, hypothesis;
    int ignored;
    int errors;
  };
  // A deleted run is forgiven when it reaches the limit of 8 passed below or consists of function
  // words alone. One other character makes the whole short run count, so 的人 costs two errors.
  const Case cases[] = {
      {"开始一二三四五六七八结束", "开始结束", 8, 0},      // 8 deleted: ignored (no itn, 一… stay characters)
      {"开始一二三四五六七结束", "开始结束", 0, 7},        // 7 deleted: counted
      {"我的书", "我书", 1, 0},                            // a lone 的
      {"我的人书", "我书", 0, 2},                          // 的人: 人 is not a function word
      {"我们在这里", "我们这里", 1, 0},                    // 在
      {"这个好", "好", 2, 0},                              // 这个: both function words
      {"主持人：今天很好", "今天很好", 3, 0},              // the label
  };
  for (const Case& c : cases) {
    const auto got = scoreComparableText(c.reference, c.hypothesis, 8, false);
    EXPECT_EQ(got.ignoredReferenceCharacters, c.ignored) << c.reference.toStdString();
    EXPECT_EQ(got.score.errors, c.errors) << c.reference.toStdString();
    // No reference character may vanish from the books: it is either scored or reported as
    // ignored. For the first case 4 + 8 equals the 12 normalized characters, and for the label
    // case 4 + 3 equals 7.
    EXPECT_EQ(got.score.referenceCharacters + got.ignoredReferenceCharacters,
              static_cast<int>(normalize(c.reference, false).size()))
        << c.reference.toStdString();
  }
}

TEST(ComparableScore, IgnoredDeletionsKeepTheOtherDifferencesAndPositions) {
  // 的 (position 1) is ignored; the substitution of 书 at position 2 stays.
  const auto got = scoreComparableText("我的书", "我树", 8, true);
  ASSERT_EQ(got.score.differences.size(), 1u);
  EXPECT_EQ(got.score.differences[0].position, 2);
  EXPECT_EQ(got.score.referenceCharacters, 2);
  EXPECT_EQ(got.score.substitutions, 1);
  EXPECT_EQ(got.score.deletions, 0);
  EXPECT_EQ(got.score.errorsByKind.at("deletion"), 0);
  // The ignored 的 leaves the divisor as well: one substitution over two characters, not three.
  EXPECT_DOUBLE_EQ(*got.score.cer, 0.5);
}

TEST(ComparableScore, EverythingIgnoredGivesNoRate) {
  // The single reference character is a forgiven deletion, which leaves 0 to divide by, just as
  // for an empty reference.
  const auto got = scoreComparableText("的", "", 8, true);
  EXPECT_EQ(got.score.referenceCharacters, 0);
  EXPECT_EQ(got.ignoredReferenceCharacters, 1);
  EXPECT_FALSE(got.score.cer);
  EXPECT_FALSE(got.score.accuracy);
}

TEST(ComparableScore, FillersAndRepeatsOfTheHypothesis) {
  // 吧 ends the first line but not the text, so fillers must be trimmed before the lines are
  // joined. The repeated 谢谢 shrinks to one, and its two characters remain as insertions.
  const auto got = scoreComparableText("我们开始", "好，我们开始吧\n谢谢谢谢", 8, true);
  EXPECT_EQ(got.score.hypothesisCharacters, 6);  // 我们开始谢谢
  EXPECT_EQ(got.score.insertions, 2);
  EXPECT_EQ(got.ignoredReferenceCharacters, 0);
}

TEST(ReferenceLanguage, Verdicts) {
  const QString latin100 = QString(QStringLiteral("abcde")).repeated(20);
  const QString chinese400 = QString(QStringLiteral("中文字幕")).repeated(100);
  // Builds a score by hand, so that the error totals can be varied independently of the texts.
  auto scoreWith = [](int errors, int latinErrors) {
    TextScore s;
    s.errors = errors;
    s.errorsByKind = noErrors();
    s.errorsByKind["latin"] = latinErrors;
    return s;
  };
  // 100 Latin letters in 500 content scalars (0.2), a Chinese reference.
  const QString hypothesis = latin100 + chinese400;
  const auto flagged = assessReferenceLanguage(chinese400, hypothesis, scoreWith(50, 5));
  EXPECT_TRUE(flagged.likelyTranslatedReference);
  EXPECT_DOUBLE_EQ(flagged.hypothesisLatinRatio, 0.2);
  EXPECT_EQ(flagged.hypothesisLatinCharacters, 100);
  EXPECT_DOUBLE_EQ(flagged.latinErrorRatio, 0.1);
  EXPECT_EQ(flagged.reason, QStringLiteral("识别稿含大量英文，而参考稿几乎全中文，且英文差异主导错误；疑似参考字幕将实际英文口播意译为中文"));

  // Just the total differs from the flagged call. 5 of 30 is a larger Latin share than 5 of 50,
  // yet the verdict drops, so the share alone does not decide here.
  const auto notFlagged = assessReferenceLanguage(chinese400, hypothesis, scoreWith(30, 5));
  EXPECT_FALSE(notFlagged.likelyTranslatedReference);
  EXPECT_FALSE(notFlagged.reason);

  // A and R: 40 letters at ratio ≥ 0.04, 20 of 80 errors Latin (0.25).
  const QString fewLatin = latin100.left(40) + chinese400.left(400);
  EXPECT_TRUE(assessReferenceLanguage(chinese400, fewLatin, scoreWith(80, 20)).likelyTranslatedReference);
  // Each of the next checks misses one bound narrowly: 20 / 81 is about 0.247 and 19 / 80 is
  // 0.2375, both under 0.25. With 39 letters the ratio is still about 0.09, so it is the letter
  // count that fails.
  EXPECT_FALSE(assessReferenceLanguage(chinese400, fewLatin, scoreWith(81, 20)).likelyTranslatedReference);
  EXPECT_FALSE(assessReferenceLanguage(chinese400, fewLatin, scoreWith(80, 19)).likelyTranslatedReference);
  EXPECT_FALSE(assessReferenceLanguage(chinese400, latin100.left(39) + chinese400, scoreWith(80, 20))
                   .likelyTranslatedReference);
  // A reference with 3 Latin letters in 403 (0.0074 > 0.005) fails A.
  EXPECT_FALSE(assessReferenceLanguage(chinese400 + "abc", fewLatin, scoreWith(80, 20)).likelyTranslatedReference);

  // Zero divisors must give ratios of 0 here, not NaN or an unset value.
  const auto empty = assessReferenceLanguage("", "", TextScore{});
  EXPECT_EQ(empty.referenceLatinRatio, 0);
  EXPECT_EQ(empty.hypothesisLatinRatio, 0);
  EXPECT_EQ(empty.latinErrorRatio, 0);
  EXPECT_FALSE(empty.likelyTranslatedReference);
}

TEST(ReferenceLanguage, ScalarCounts) {
  // The accented é counts as content but not as Latin, while spaces and punctuation count as
  // neither.
  const LatinScalarCounts c = latinScalarCounts(QStringLiteral("Hi 你好, café 3！"));
  EXPECT_EQ(c.latin, 5);     // H i c a f
  EXPECT_EQ(c.content, 9);   // H i 你 好 c a f é 3
}

TEST(TextScoreJSON, KeysInTableOrderAndOptionalRates) {
  const TextScore s = scoreText("的", "得", true);
  // The ordered type keeps insertion order, so the keys below show the order in which the writer
  // emits them. One substitution against one reference character makes both optional rates
  // present.
  const nlohmann::ordered_json j = s;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"referenceCharacters", "hypothesisCharacters", "errors", "substitutions",
                                            "deletions", "insertions", "cer", "accuracy", "errorsByKind",
                                            "differences"}));
  std::vector<std::string> kinds;
  for (auto it = j["errorsByKind"].begin(); it != j["errorsByKind"].end(); ++it) kinds.push_back(it.key());
  // The kinds follow their own table. Sorted by name, as in a std::map, deDiDe would come before
  // homophone.
  EXPECT_EQ(kinds.front(), "homophone");
  EXPECT_EQ(kinds.back(), "insertion");
  // Parsing into the plain json type sorts the keys, so this also shows that reading does not
  // depend on their order.
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<TextScore>(), s);

  const nlohmann::ordered_json empty = scoreText("", "", true);
  EXPECT_FALSE(empty.contains("cer"));
  EXPECT_FALSE(empty.contains("accuracy"));
  nlohmann::json withNull = nlohmann::json::parse(empty.dump());
  // A null rate reads the same as a missing one, unlike the required keys below, whose absence
  // throws.
  withNull["cer"] = nullptr;
  EXPECT_FALSE(withNull.get<TextScore>().cer);

  nlohmann::json missing = nlohmann::json::parse(j.dump());
  missing.erase("differences");
  EXPECT_ANY_THROW(missing.get<TextScore>());
}

TEST(TextScoreJSON, Assessment) {
  ReferenceLanguageAssessment a;
  a.referenceLatinRatio = 0.25;
  nlohmann::ordered_json j = a;
  // An unset reason is left out of the object entirely. Comparing the dumped string fixes the key
  // order too.
  EXPECT_EQ(j.dump(),
            R"({"likelyTranslatedReference":false,"referenceLatinRatio":0.25,"hypothesisLatinRatio":0.0,)"
            R"("hypothesisLatinCharacters":0,"latinErrorRatio":0.0})");
  a.likelyTranslatedReference = true;
  a.reason = QStringLiteral("原因");
  j = a;
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<ReferenceLanguageAssessment>(), a);
}

}  // namespace
}  // namespace vorlane::EvalMetrics
