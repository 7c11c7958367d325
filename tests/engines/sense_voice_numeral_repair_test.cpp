/*
 * Checks the two static steps that repair numbers, on literal tokens and without starting a
 * process. needsRawNumeralPass looks at normalised tokens and decides whether they deserve a
 * second decoding; mergeRawNumerals then compares each run of digits with the raw tokens spoken at
 * the same time and takes the raw ones where the value differs. The tables for the merge mostly
 * guard the cases where it must leave its input alone.
 */
#include "engines/sense_voice_runner.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

QStringList tokens(std::initializer_list<const char*> items) {
  QStringList out;
  for (const char* item : items) out.append(QString::fromUtf8(item));
  return out;
}

// Neighbours decide: 3 before 个 is suspect because a longer number may have been shortened to it,
// while 2 beside 3 or 5 beside % is accepted. Longer numbers such as 30 become suspect only beside
// a token made up of Chinese numerals, so 三 counts and 三角 does not.
TEST(NeedsRawNumeralPass, FlagsDigitsTheNormalisationMayHaveWrittenWrongly) {
  struct Case {
    QStringList tokens;
    bool expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {tokens({"我", "有", "3", "个"}), true, "an isolated single digit"},
      {tokens({"3", ".", "5"}), false, "a decimal"},
      {tokens({"50", "%"}), false, "a percentage"},
      {tokens({"5", "%"}), false, "a single-digit percentage"},
      {tokens({"2024", "年"}), false, "a longer number"},
      {tokens({"30", "万"}), false, "万 is not a small unit"},
      {tokens({"3", "万"}), true, "a single digit before 万"},
      {tokens({"三", "10"}), true, "digits after a Chinese numeral"},
      {tokens({"10", "十"}), true, "digits before a Chinese numeral"},
      {tokens({"2", "3"}), false, "single digits inside a number"},
      {tokens({" 3 ", "个"}), true, "tokens are trimmed"},
      {tokens({"好", " ", "3"}), true, "a blank neighbour is no number"},
      {tokens({"第", "12", "三角"}), false, "a neighbour with other characters"},
      {{}, false, "no tokens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SenseVoiceRunner::needsRawNumeralPass(c.tokens), c.expected);
  }
}

SenseVoiceRunner::Payload payload(QStringList t, std::vector<double> s) {
  SenseVoiceRunner::Payload p;
  p.language = QStringLiteral("<|zh|>");
  // Must come before t is moved into tokens. The two lists may differ in length; some tests rely
  // on that.
  p.text = t.join(QString());
  p.tokens = std::move(t);
  p.timestamps = std::move(s);
  return p;
}

TEST(MergeRawNumerals, KeepsTheNormalisedRunWhenTheRawNumeralAgreesOrIsLonger) {
  struct Case {
    SenseVoiceRunner::Payload normalised;
    QStringList raw;
    std::vector<double> rawTimes;
    const char* why;
  };
  // Times decide which raw tokens belong to a run. For 30 at 2.00, 三 at 1.98 and 十 at 2.02 match,
  // but 五 at 2.50 carries the numeral on beyond them, so nothing is replaced. In the last row 八
  // does contradict 3, and just the missing timestamp prevents the exchange.
  const std::vector<Case> cases = {
      {payload(tokens({"3", "个"}), {1.00, 1.20}), tokens({"三", "个"}), {1.01, 1.20}, "三 reads as 3"},
      {payload(tokens({"30"}), {2.00}), tokens({"三", "十", "五"}), {1.98, 2.02, 2.50},
       "the raw numeral continues after the match"},
      {payload(tokens({"30"}), {2.00}), tokens({"二", "三", "十"}), {1.90, 1.99, 2.02},
       "the raw numeral starts before the match"},
      {payload(tokens({"5"}), {1.00}), tokens({"五", "万"}), {1.00, 1.02}, "万 is never merged back"},
      {payload(tokens({"5"}), {1.00}), tokens({"很", "多"}), {0.99, 1.02}, "the raw tokens are no numeral"},
      {payload(tokens({"5"}), {1.00}), tokens({"五"}), {1.50}, "nothing at that time"},
      {payload(tokens({"十"}), {1.00}), tokens({"十", "块"}), {1.00, 1.50}, "the run has no Arabic digit"},
      {payload(tokens({"2024", "年"}), {1.00, 1.40}), tokens({"二零二四", "年"}), {1.01, 1.40},
       "a digit sequence that agrees"},
      {payload(tokens({"3", "个"}), {1.00, 1.20}), {}, {}, "no raw tokens"},
      {payload(tokens({"3"}), {}), tokens({"八"}), {0.0}, "no normalised timestamps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SenseVoiceRunner::mergeRawNumerals(c.normalised, c.raw, c.rawTimes), c.normalised);
  }
}

TEST(MergeRawNumerals, ReplacesDigitsWhoseValueDisagrees) {
  // 八十 was normalised to a bare 8.
  auto merged = SenseVoiceRunner::mergeRawNumerals(payload(tokens({"花", "8", "块"}), {2.50, 3.00, 3.30}),
                                                   tokens({"花", "八", " 十 ", "块"}), {2.50, 2.99, 3.02, 3.30});
  // 八 at 2.99 and 十 at 3.02 both fall beside the 8 at 3.00, and 80 is not 8, so two tokens take
  // the place of one. They bring their own times, are trimmed, and the text is rebuilt from the
  // new tokens.
  EXPECT_EQ(merged.tokens, tokens({"花", "八", "十", "块"}));
  EXPECT_EQ(merged.timestamps, (std::vector<double>{2.50, 2.99, 3.02, 3.30}));
  EXPECT_EQ(merged.text, QStringLiteral("花八十块"));
  EXPECT_EQ(merged.language, QStringLiteral("<|zh|>"));

  // A run of several digit tokens is replaced as a whole.
  merged = SenseVoiceRunner::mergeRawNumerals(payload(tokens({"1", "5", "斤"}), {1.00, 1.10, 1.40}),
                                              tokens({"一", "百", "五", "斤"}), {0.99, 1.05, 1.12, 1.40});
  EXPECT_EQ(merged.tokens, tokens({"一", "百", "五", "斤"}));
  EXPECT_EQ(merged.timestamps, (std::vector<double>{0.99, 1.05, 1.12, 1.40}));

  // A digit sequence that differs (the leading 零) counts as a disagreement.
  merged = SenseVoiceRunner::mergeRawNumerals(payload(tokens({"7", "号"}), {1.00, 1.30}),
                                              tokens({"零", "七", "号"}), {0.98, 1.02, 1.30});
  EXPECT_EQ(merged.tokens, tokens({"零", "七", "号"}));
  EXPECT_EQ(merged.text, QStringLiteral("零七号"));
}

// 人 has no timestamp, as there is one time fewer than tokens. An untouched payload comes back
// whole, but a rebuilt one holds timed tokens only, so 人 disappears from tokens and text alike.
TEST(MergeRawNumerals, TokensWithoutTimestampsSurviveOnlyWhenNothingIsReplaced) {
  const auto unchanged = payload(tokens({"好", "3", "个", "人"}), {0.50, 1.00, 1.20});
  EXPECT_EQ(SenseVoiceRunner::mergeRawNumerals(unchanged, tokens({"好", "三", "个"}), {0.50, 1.00, 1.20}), unchanged);

  const auto replaced =
      SenseVoiceRunner::mergeRawNumerals(payload(tokens({"8", "个", "人"}), {3.00, 3.20}),
                                         tokens({"八", "十", "个"}), {2.99, 3.02, 3.20});
  EXPECT_EQ(replaced.tokens, tokens({"八", "十", "个"}));
  EXPECT_EQ(replaced.text, QStringLiteral("八十个"));
}

}  // namespace
}  // namespace vorlane
