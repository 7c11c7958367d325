#include "core/asr_router.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vorlane {
namespace {

const auto sv = ASREngine::senseVoiceMandarinFast;
const auto wq = ASREngine::whisperQuality;

// n distinct CJK ideographs, none of them a filler syllable, so the text never
// repeats itself.
QString distinctHanzi(int n) {
  QString text;
  for (int i = 0; i < n; ++i) text.append(QChar(0x4E00 + i));
  return text;
}

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

QString digits(int n) {
  QString text;
  for (int i = 0; i < n; ++i) text.append(QChar(u'0' + i % 10));
  return text;
}

QString asciiLetters(int n) {
  QString text;
  for (int i = 0; i < n; ++i) text.append(QChar(u'a' + i % 26));
  return text;
}

void PrintTo(const ASRRouteDecision& d, std::ostream* os) {
  *os << (d.engine == sv ? "senseVoice" : "whisper") << " [" << d.reasons.join(", ").toStdString() << "]";
}

struct DecideCase {
  const char* name;
  bool hasScript;
  std::optional<QString> language;
  QString text;
  double duration;
  ASRRouteDecision expected;
};

TEST(ASRRouterTest, DecideOverCandidateSituations) {
  const QString clean300 = distinctHanzi(300);
  const DecideCase cases[] = {
      // A scripted run always goes to whisper, whatever the candidate.
      {"scripted clean mandarin", true, "<|zh|>", clean300, 60, {wq, {"scripted-material"}}},
      {"scripted without language", true, std::nullopt, "", 5, {wq, {"scripted-material"}}},
      // Language tags.
      {"zh with markers", false, "<|zh|>", clean300, 60, {sv, {"low-risk-mandarin"}}},
      {"ZH in capitals with spaces", false, "  ZH \n", clean300, 60, {sv, {"low-risk-mandarin"}}},
      {"bare zh", false, "zh", clean300, 60, {sv, {"low-risk-mandarin"}}},
      {"cantonese", false, "<|yue|>", clean300, 60, {wq, {"language-yue"}}},
      {"english in capitals", false, " <|EN|> ", clean300, 60, {wq, {"language-en"}}},
      {"absent tag", false, std::nullopt, clean300, 60, {wq, {"language-unknown"}}},
      {"markers only", false, "<||>", clean300, 60, {wq, {"language-unknown"}}},
      {"white space only", false, " \t\n", clean300, 60, {wq, {"language-unknown"}}},
      // Latin share: 2 of 100 is exactly the threshold, 1 of 98 is far below.
      {"latin at threshold", false, "zh", distinctHanzi(98) + "ab", 60, {wq, {"mixed-latin"}}},
      {"latin below threshold", false, "zh", distinctHanzi(97) + "a", 60, {sv, {"low-risk-mandarin"}}},
      // Full-width letters are not ASCII; full-width digits are decimal digits.
      {"full-width letters", false, "zh", distinctHanzi(90) + "ＡＢＣＤＥ", 60, {sv, {"low-risk-mandarin"}}},
      {"full-width digits", false, "zh", distinctHanzi(92) + "１２３４５６７８", 60, {wq, {"number-dense"}}},
      {"digits below threshold", false, "zh", distinctHanzi(93) + digits(7), 60, {sv, {"low-risk-mandarin"}}},
      // Fillers count among the letters: 6 of 100.
      {"fillers at threshold", false, "zh", distinctHanzi(94) + "啊呃嗯哦嗯啊", 60, {wq, {"filler-dense"}}},
      {"fillers below threshold", false, "zh", distinctHanzi(95) + "啊呃嗯哦嗯", 60, {sv, {"low-risk-mandarin"}}},
      // Several shares high at once: codes in rule order, no combined risk.
      {"every share high", false, "zh", distinctHanzi(80) + asciiLetters(5) + digits(10) + "嗯嗯嗯嗯嗯嗯嗯", 60,
       {wq, {"mixed-latin", "number-dense", "filler-dense"}}},
      // Combined risk: 60 digits and 12 letters in 1000 give 0.75 + 0.6 = 1.35;
      // 70 and 18 give 0.875 + 0.9 = 1.775.
      {"combined risk low", false, "zh", distinctHanzi(928) + digits(60) + asciiLetters(12), 600,
       {sv, {"low-risk-mandarin"}}},
      {"combined risk high", false, "zh", distinctHanzi(912) + digits(70) + asciiLetters(18), 600,
       {wq, {"mixed-content-risk"}}},
      {"combined risk with fillers", false, "zh", distinctHanzi(192) + "嗯啊嗯啊哦啊嗯" + digits(1), 60,
       // 7/200 / 0.06 + 1/200 / 0.08 = 0.583 + 0.0625: low
       {sv, {"low-risk-mandarin"}}},
      // Too little text for a long medium; punctuation and spaces do not count.
      {"19 letters in 30 s", false, "zh", distinctHanzi(19) + "，。 ！", 30, {wq, {"too-little-text"}}},
      {"19 letters in 19.9 s", false, "zh", distinctHanzi(19), 19.9, {sv, {"low-risk-mandarin"}}},
      {"19 letters in exactly 20 s", false, "zh", distinctHanzi(19), 20.0, {wq, {"too-little-text"}}},
      {"20 letters in 30 s", false, "zh", distinctHanzi(20), 30, {sv, {"low-risk-mandarin"}}},
      {"empty text of a long medium", false, "zh", "", 3600, {wq, {"too-little-text"}}},
      {"empty text of a short medium", false, "zh", "", 5, {sv, {"low-risk-mandarin"}}},
      {"unknown duration", false, "zh", distinctHanzi(5), std::numeric_limits<double>::quiet_NaN(),
       {sv, {"low-risk-mandarin"}}},
      // Decoding loops: 400 characters of one phrase repeat; 399 never count.
      {"phrase repeated to 400", false, "zh", repeated("你好世界", 100), 60, {wq, {"repetitive-output"}}},
      {"phrase repeated to 399", false, "zh", repeated("你好世界", 99) + "你好世", 60, {sv, {"low-risk-mandarin"}}},
      {"white space does not count toward 400", false, "zh", repeated("你好 世界\n", 99) + "你好 世 ", 60,
       {sv, {"low-risk-mandarin"}}},
      {"white space does not break a loop", false, "zh", repeated("你好 世界\n", 100), 60, {wq, {"repetitive-output"}}},
      {"long varied text", false, "zh", distinctHanzi(2000), 600, {sv, {"low-risk-mandarin"}}},
      // The loop and other rules together.
      {"latin loop", false, "zh", repeated("abc你好", 100), 60, {wq, {"mixed-latin", "repetitive-output"}}},
      {"short loop of a long medium", false, "zh", repeated("嗯", 400), 30, {wq, {"filler-dense", "repetitive-output"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ASRRouter::decide(c.hasScript, c.language, c.text, c.duration), c.expected);
  }
}

TEST(ASRRouterTest, RepetitionShareAroundOneQuarter) {
  // A window is 12 characters; a text of n characters has n - 11 windows. A
  // loop with a period of p characters has p distinct windows, so 480
  // characters (469 windows) repeat with p = 117 (0.2495) but not with p = 118
  // (0.2516).
  struct Case {
    int period;
    bool repetitive;
  };
  for (const Case c : {Case{117, true}, Case{118, false}, Case{12, true}, Case{240, false}}) {
    SCOPED_TRACE(c.period);
    const QString period = distinctHanzi(c.period);
    QString text;
    while (text.size() < 480) text += period;
    text.truncate(480);
    const auto decision = ASRRouter::decide(false, "zh", text, 120);
    EXPECT_EQ(decision.reasons.contains("repetitive-output"), c.repetitive);
  }
}

TEST(ASRRouterTest, RepetitionCountsCharactersNotCodeUnits) {
  // 200 ideographs outside the basic plane are 400 UTF-16 units but only 200
  // characters: too short to judge. 400 of them are long enough.
  const QString pair = QString::fromUcs4(U"\U00020000\U00020001");
  EXPECT_EQ(ASRRouter::decide(false, "zh", pair.repeated(100), 60),
            ASRRouteDecision(sv, {"low-risk-mandarin"}));
  EXPECT_EQ(ASRRouter::decide(false, "zh", pair.repeated(200), 60),
            ASRRouteDecision(wq, {"repetitive-output"}));
  // A composed and a decomposed é are the same character: 400 of them spelled
  // either way at random are one loop, not 389 different windows.
  QString mixedSpellings;
  unsigned state = 12345;
  for (int i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    mixedSpellings += (state >> 16) & 1 ? QString(QChar(0x00E9)) : QString::fromUtf8("e\u0301");
  }
  EXPECT_TRUE(ASRRouter::decide(false, "zh", mixedSpellings, 60).reasons.contains("repetitive-output"));
}

TEST(ASRRouterTest, DecideScriptedOverAnchorRatios) {
  struct Case {
    std::optional<QString> language;
    double ratio;
    ASRRouteDecision expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"zh", ASRRouter::scriptedAnchorThreshold, {sv, {"script-anchored"}}},
      {"zh", 0.6, {sv, {"script-anchored"}}},
      {"zh", 0.5999, {wq, {"script-mismatch"}}},
      {"<|ZH|>", 1.0, {sv, {"script-anchored"}}},
      {"zh", 0.0, {wq, {"script-mismatch"}}},
      {"zh", nan, {wq, {"script-mismatch"}}},
      {"zh", -std::numeric_limits<double>::infinity(), {wq, {"script-mismatch"}}},
      {"<|en|>", 0.95, {wq, {"language-en"}}},
      {std::nullopt, 0.95, {wq, {"language-unknown"}}},
      {"<| |>", 0.95, {wq, {"language-unknown"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.value_or("(none)").toStdString() + " " + std::to_string(c.ratio));
    EXPECT_EQ(ASRRouter::decideScripted(c.language, c.ratio), c.expected);
  }
}

}  // namespace
}  // namespace vorlane
