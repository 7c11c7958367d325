// Where the gap and tail rescue look, and which rescued words they take.
#include "engines/whisper_runner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlane {
namespace {

using Gap = WhisperRunner::InternalSpeechGap;
using Region = WhisperRunner::SpeechRegion;
using Window = WhisperRunner::RescueWindow;

// The words share one text and one confidence, so the tests that use them depend on times and list
// order alone.
std::vector<TimedWord> wordsAt(const std::vector<std::pair<double, double>>& times) {
  std::vector<TimedWord> words;
  for (const auto& [s, e] : times) words.emplace_back(QStringLiteral("字"), s, e, 0.9);
  return words;
}

TEST(WhisperRescueRulesTest, InternalGapsAreSilencesOfFourToSixtySecondsInsideSpeech) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> words;
    std::vector<Region> regions;
    std::vector<Gap> gaps;
  };
  // A gap runs from one word's end to the next word's start. Regions from 10.15 to 14.85 still
  // cover the gap 10 to 15, being 0.15 s short at each end, while a start at 10.25 is 0.25 s late.
  // In the last row the step from 21 back to 0 is negative and gives nothing, and 1 to 30 is a gap
  // of 29 s; sorting the words first would give other gaps.
  const std::vector<Case> cases = {
      {"a 6 s gap inside a region", {{9, 10}, {16, 17}}, {{5, 30}}, {{10, 16}}},
      {"the bounds 4 and 60 are included", {{0, 10}, {14, 15}, {75, 76}}, {{0, 100}}, {{10, 14}, {15, 75}}},
      {"3.9 s and 60.5 s are not gaps", {{0, 10}, {13.9, 15}, {75.5, 76}}, {{0, 100}}, {}},
      {"the region may miss each end by 0.2 s", {{9, 10}, {15, 16}}, {{10.15, 14.85}}, {{10, 15}}},
      {"but not by more", {{9, 10}, {15, 16}}, {{10.25, 20}}, {}},
      {"a gap spanning two regions is not inside one", {{9, 10}, {15, 16}}, {{5, 12}, {13, 20}}, {}},
      {"a single word has no gap", {{9, 10}}, {{0, 20}}, {}},
      {"pairs follow list order", {{20, 21}, {0, 1}, {30, 31}}, {{0, 40}}, {{1, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhisperRunner::internalSpeechGaps(wordsAt(c.words), c.regions), c.gaps);
  }
}

TEST(WhisperRescueRulesTest, TheTailIsFourToTwentySecondsOfTheLastWordsRegion) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> words;
    std::vector<Region> regions;
    std::optional<Gap> tail;
  };
  // The tail starts at the latest word end, even when the region begins slightly later, as with
  // 100.15. Where two regions fit the end, the first would give 100 to 106, a valid 6 s, but the
  // last gives 30 s and so there is no tail.
  const std::vector<Case> cases = {
      {"12 s of speech after the last word", {{90, 100}}, {{10, 50}, {95, 112}}, Gap{100, 112}},
      {"3 s is too short", {{90, 100}}, {{95, 103}}, std::nullopt},
      {"25 s is too long", {{90, 100}}, {{95, 125}}, std::nullopt},
      {"the latest end counts, not the last word", {{99, 100}, {40, 41}}, {{95, 110}}, Gap{100, 110}},
      {"the last region that holds the end decides", {{90, 100}}, {{95, 106}, {100.1, 130}}, std::nullopt},
      {"a region starting just after the end", {{90, 100}}, {{100.15, 110}}, Gap{100, 110}},
      {"a region ending up to 0.5 s before the end is taken (and too short)", {{90, 100}}, {{95, 99.5}}, std::nullopt},
      {"no region near the end", {{90, 100}}, {{0, 50}}, std::nullopt},
      {"no words", {}, {{0, 50}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhisperRunner::tailSpeechGap(wordsAt(c.words), c.regions), c.tail);
  }
}

TEST(WhisperRescueRulesTest, WindowArithmetic) {
  struct Case {
    const char* name;
    bool tail;
    Gap gap;
    double duration;
    std::optional<Window> window;
  };
  // The window is the audio to decode, and the two keep bounds are narrower, so the extra audio
  // serves as context. A short gap 10 to 16 gives 10 - 7.5, 16 + 3.5, 10 + 0.75 and 16 + 0.2. The
  // 20 s gap reaches back only 0.3 s and keeps from 0.1 s after its start. A tail uses 4 s back
  // and 0.5 s on. Results are cut to the file: 0.5 - 7.5 becomes 0, and 0 to 5.9 is then under 6
  // s.
  const std::vector<Case> cases = {
      {"a 6 s gap reaches 7.5 s back", false, {10, 16}, 100, Window{2.5, 19.5, 10.75, 16.2}},
      {"a 12 s gap is still short", false, {20, 32}, 100, Window{12.5, 35.5, 20.75, 32.2}},
      {"a 20 s gap starts just before itself", false, {20, 40}, 100, Window{19.7, 43.5, 20.1, 40.2}},
      {"a gap at the start of the file", false, {2, 7}, 100, Window{0, 10.5, 2.75, 7.2}},
      {"a gap near the end stops at the duration", false, {90, 95}, 97, Window{82.5, 97, 90.75, 95.2}},
      {"a window under 6 s is skipped", false, {0.5, 4.5}, 5.9, std::nullopt},
      {"a tail", true, {100, 112}, 115, Window{96, 112.5, 100.4, 112.2}},
      {"a tail at the duration", true, {100, 110}, 110.2, Window{96, 110.2, 100.4, 110.2}},
      {"a tail window under 6 s", true, {1, 5}, 5.5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window =
        c.tail ? WhisperRunner::tailRescueWindow(c.gap, c.duration) : WhisperRunner::gapRescueWindow(c.gap, c.duration);
    // Both optionals agree after this check, so testing one of them is enough before both are
    // dereferenced.
    ASSERT_EQ(window.has_value(), c.window.has_value());
    if (!window) continue;
    EXPECT_NEAR(window->start, c.window->start, 1e-9);
    EXPECT_NEAR(window->end, c.window->end, 1e-9);
    EXPECT_NEAR(window->keepFrom, c.window->keepFrom, 1e-9);
    EXPECT_NEAR(window->keepTo, c.window->keepTo, 1e-9);
  }
}

TEST(WhisperRescueRulesTest, RescuedWordsNeedThreeConfidentSpeakersInside) {
  const Window window{2.5, 19.5, 10.75, 16.2};
  struct Word {
    const char* text;
    double start, end;
    std::optional<double> p;
  };
  struct Case {
    const char* name;
    std::vector<Word> words;
    std::vector<QString> kept;  // empty: rejected
  };
  // Words are chosen by midpoint: 10.0 to 11.5 has 10.75, exactly on the lower bound, while 10.0
  // to 11.49 has 10.745 and falls out. A comma or a symbol is kept but does not count towards the
  // three speaking words. The mean skips missing confidences: 0.6, 0.5 and 0.7 with a comma give
  // 0.6, and 0.6, 0.5 and 0.6 give about 0.567, below 0.58. With no confidence at all the words
  // are rejected.
  const std::vector<Case> cases = {
      {"two speaking words and a comma", {{"你好", 11, 12, 0.9}, {"，", 12, 12.1, {}}, {"世界", 12.1, 13, 0.8}}, {}},
      {"three speaking words at a mean of 0.6, the comma too",
       {{"你好", 11, 12, 0.6}, {"，", 12, 12.1, {}}, {"世界", 12.1, 13, 0.5}, {"早", 13, 14, 0.7}},
       {"你好", "，", "世界", "早"}},
      {"a mean below 0.58", {{"一", 11, 12, 0.6}, {"二", 12, 13, 0.5}, {"三", 13, 14, 0.6}}, {}},
      {"no confidences", {{"一", 11, 12, {}}, {"二", 12, 13, {}}, {"三", 13, 14, {}}}, {}},
      {"the confidences present decide", {{"一", 11, 12, 0.9}, {"二", 12, 13, {}}, {"三", 13, 14, {}}}, {"一", "二", "三"}},
      {"midpoints on both bounds count, just outside does not",
       {{"外", 10.0, 11.49, 0.9}, {"一", 10.0, 11.5, 0.9}, {"二", 12, 13, 0.9}, {"三", 16.0, 16.4, 0.9},
        {"外", 16.0, 16.41, 0.9}},
       {"一", "二", "三"}},
      {"Latin letters and digits speak", {{"ok", 11, 12, 0.9}, {"42", 12, 13, 0.9}, {"♪", 13, 14, 0.9}, {"好", 14, 15, 0.9}},
       {"ok", "42", "♪", "好"}},
      {"symbols do not", {{"好", 11, 12, 0.9}, {"♪", 12, 13, 0.9}, {"★", 13, 14, 0.9}, {"好", 14, 15, 0.9}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TimedWord> words;
    for (const auto& w : c.words) words.emplace_back(QString::fromUtf8(w.text), w.start, w.end, w.p);
    const auto accepted = WhisperRunner::acceptedRescueWords(words, window);
    if (c.kept.empty()) {
      // Rejection is an empty optional, not an empty list, so the case must end before the
      // dereference below.
      EXPECT_FALSE(accepted.has_value());
      continue;
    }
    ASSERT_TRUE(accepted.has_value());
    std::vector<QString> texts;
    for (const auto& w : *accepted) texts.push_back(w.text);
    EXPECT_EQ(texts, c.kept);
  }
}

}  // namespace
}  // namespace vorlane
