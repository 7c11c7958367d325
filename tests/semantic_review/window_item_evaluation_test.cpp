/*
 * Checks how evaluateWindowItem turns one subtitle line, its earlier texts and a new decode of the
 * audio into a replacement wording or none. The tests pass it hand-built ReviewItemSources and a
 * list of timed words, then read two results: the returned Revision and the JSON records captured
 * while it ran. Whether records are written depends on the ReviewRecordMode object alive during
 * the call, and capturing has to start before the call and stop after it. The fixture gives the
 * shared word dictionary its path once for the suite; the confidence helper tested at the end uses
 * neither fixture nor capture.
 */
#include "semantic_review/window_item_evaluation.h"

#include "platform/language/word_dictionary.h"
#include "semantic_review/review_records_support.h"
#include "semantic_review/review_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorlane {
namespace {

using test::u;
using Revision = WhisperRunner::SemanticAudioRevision;

class WindowItemEvaluationTest : public ::testing::Test {
 protected:
  // The dictionary path is shared state, so it is set once before the first test of the suite
  // instead of before each test.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/semantic_review/review_words.txt"));
  }
};

// One line, 10.0 to 12.0 s, recognised as 我们去公圆玩 and proofread as 我们去公园玩.
ReviewItemSources oneLine(const char* text = "我们去公圆玩", const char* draft = "我们去公园玩") {
  // The sentence lists run parallel to items, one entry for the one line. The original words are
  // tied to it by time instead; their confidences 0.4 and 0.6 give an earlier mean of 0.5.
  ReviewItemSources sources;
  sources.items = {SubtitleItem(u(text), 10.0, 12.0)};
  sources.originalWords = {TimedWord(u("我们去"), 10.0, 11.0, 0.4), TimedWord(u("公圆玩"), 11.0, 12.0, 0.6)};
  sources.deepSeekDraft = {u(draft)};
  sources.rawSentences = {u(text)};
  sources.semanticCandidateSentences = {{}};
  return sources;
}

// This decode differs from oneLine's default text in one character, 园 for 圆, and matches its
// default draft, so the audio speaks for the draft.
std::vector<TimedWord> heard(double confidenceA, double confidenceB) {
  return {TimedWord(u("我们去"), 10.0, 11.0, confidenceA), TimedWord(u("公园玩"), 11.0, 12.0, confidenceB)};
}

// Comparing the complete set of names fails on an extra key as well as on a missing one.
std::set<std::string> keys(const nlohmann::json& record) {
  std::set<std::string> out;
  for (const auto& [key, value] : record.items()) out.insert(key);
  return out;
}

// The draft and the new decode agree against the current text, so the draft's wording wins. Mode
// "1" switches the records on, which makes the evidence behind the decision visible.
TEST_F(WindowItemEvaluationTest, AcceptedWordingWithRecords) {
  const test::ReviewRecordMode mode("1");
  test::startCapturingReviewRecords();
  const std::optional<Revision> revision = evaluateWindowItem(oneLine(), 0, 3, heard(0.95, 0.85));
  const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();

  ASSERT_TRUE(revision.has_value());
  // The mean is written as a sum and division because rounding may leave it a last bit away from
  // the literal 0.9.
  EXPECT_EQ(*revision, (Revision{0, u("我们去公圆玩"), u("我们去公园玩"), (0.95 + 0.85) / 2}));  // no repair: scoped mean

  // One evidence record comes first and at least one decision follows; the last decision gives the
  // outcome.
  ASSERT_GE(captured.records.size(), 2u) << captured.text;
  const nlohmann::json& evidence = captured.records.front();
  EXPECT_EQ(keys(evidence), (std::set<std::string>{"event", "item", "window", "start", "end", "current", "raw", "draft",
                                                    "windowText", "scopedText", "audio", "confidence",
                                                    "originalConfidence", "candidates"}));
  EXPECT_EQ(evidence["event"], "evidence");
  EXPECT_EQ(evidence["item"], 0);
  EXPECT_EQ(evidence["window"], 3);
  EXPECT_EQ(evidence["start"], 10.0);
  EXPECT_EQ(evidence["end"], 12.0);
  EXPECT_EQ(evidence["current"], "我们去公圆玩");
  EXPECT_EQ(evidence["raw"], "我们去公圆玩");
  EXPECT_EQ(evidence["draft"], "我们去公园玩");
  EXPECT_EQ(evidence["windowText"], "我们去公园玩");
  EXPECT_EQ(evidence["scopedText"], "我们去公园玩");
  EXPECT_EQ(evidence["audio"], "我们去公园玩");
  EXPECT_DOUBLE_EQ(evidence["confidence"].get<double>(), 0.9);
  // This is the mean of the line's original words, (0.4 + 0.6) / 2, kept apart from the 0.9 of the
  // new decode.
  EXPECT_DOUBLE_EQ(evidence["originalConfidence"].get<double>(), 0.5);
  EXPECT_EQ(evidence["candidates"], nlohmann::json::array());
  // Starts at 1 to pass over the evidence. Earlier decisions may name other reasons and
  // candidates, so just their shape and their item and window numbers are fixed here.
  for (std::size_t k = 1; k < captured.records.size(); ++k) {
    const nlohmann::json& decision = captured.records[k];
    EXPECT_EQ(keys(decision), (std::set<std::string>{"event", "item", "window", "reason", "candidate"}));
    EXPECT_EQ(decision["event"], "decision");
    EXPECT_EQ(decision["item"], 0);
    EXPECT_EQ(decision["window"], 3);
  }
  EXPECT_EQ(captured.records.back()["reason"], "accepted");
  EXPECT_EQ(captured.records.back()["candidate"], "我们去公园玩");
  EXPECT_TRUE(captured.otherLines.empty());
}

// An unset variable, "0", "true" and a "1" after a blank all leave the records off, while the
// revision itself comes out the same.
TEST_F(WindowItemEvaluationTest, RecordsOnlyInTheTestMode) {
  // The cast gives the null entry the same type as the literals; without it the braced list has no
  // single element type and does not compile.
  for (const char* value : {static_cast<const char*>(nullptr), "0", "true", " 1"}) {
    const test::ReviewRecordMode mode(value);
    test::startCapturingReviewRecords();
    const std::optional<Revision> revision = evaluateWindowItem(oneLine(), 0, 0, heard(0.95, 0.85));
    const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
    EXPECT_EQ(captured.text, "") << (value ? value : "(unset)");
    ASSERT_TRUE(revision.has_value());
    EXPECT_EQ(revision->replacement, u("我们去公园玩"));
  }
}

TEST_F(WindowItemEvaluationTest, ScopingAndMissingConfidence) {
  const test::ReviewRecordMode mode("1");
  // Midpoints 9.25 and 12.75 s lie within 0.75 s of the line (10.0-12.0 s); 12.76 s does not.
  const std::vector<TimedWord> words{TimedWord(u("我们"), 9.0, 9.5), TimedWord(u("去"), 10.5, 11.5),
                                     TimedWord(u("公园"), 12.5, 13.0), TimedWord(u("玩"), 12.51, 13.01, 0.9)};
  // The three words in scope carry no confidence, and the one word that does, 玩 with 0.9, is
  // centred at 12.76 s and falls outside. With nothing to average the call returns no revision,
  // and its one record counts the three scoped words, not the four passed in.
  test::startCapturingReviewRecords();
  EXPECT_FALSE(evaluateWindowItem(oneLine(), 0, 1, words).has_value());
  test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
  ASSERT_EQ(captured.records.size(), 1u) << captured.text;
  EXPECT_EQ(captured.records[0],
            (nlohmann::json{{"event", "missingConfidence"}, {"item", 0}, {"window", 1}, {"tokenCount", 3}}));

  // An empty decode takes the same way out, with a count of 0.
  test::startCapturingReviewRecords();
  EXPECT_FALSE(evaluateWindowItem(oneLine(), 0, 2, {}).has_value());
  captured = test::stopCapturingReviewRecords();
  ASSERT_EQ(captured.records.size(), 1u);
  EXPECT_EQ(captured.records[0]["tokenCount"], 0);
}

// The audio text comes from the words near the line unless they match too little of it and the
// whole window matches a longer run. Matching 6 of 10 characters is little enough to look further;
// 7 of 10 is not.
TEST_F(WindowItemEvaluationTest, WindowRunReplacesAShortScopedRunOnlyWhenLonger) {
  const test::ReviewRecordMode mode("1");
  struct Case {
    std::vector<TimedWord> words;
    const char* audio;
    const char* why;
  };
  // In the first case 花鸟风云 is centred at 13.5 s, past the scope's end at 12.75 s, leaving 6
  // characters in scope against 10 in the window. The second moves 花 into scope, so its 7 stand
  // although the window again has 10. In the third the window adds a comma, which does not
  // lengthen the run.
  const Case cases[] = {
      {{TimedWord(u("春夏秋"), 10.0, 10.6, 0.9), TimedWord(u("冬山水"), 10.6, 11.2, 0.9),
        TimedWord(u("花鸟风云"), 13.0, 14.0, 0.9)},
       "春夏秋冬山水花鸟风云", "6 of 10: the window's longer run"},
      {{TimedWord(u("春夏秋"), 10.0, 10.6, 0.9), TimedWord(u("冬山水花"), 10.6, 11.2, 0.9),
        TimedWord(u("鸟风云"), 13.0, 14.0, 0.9)},
       "春夏秋冬山水花", "7 of 10: the scoped run"},
      {{TimedWord(u("春夏秋"), 10.0, 10.6, 0.9), TimedWord(u("冬山水"), 10.6, 11.2, 0.9),
        TimedWord(u("，"), 13.0, 14.0, 0.9)},
       "春夏秋冬山水", "the window's run is no longer: the scoped run stays"},
  };
  for (const Case& c : cases) {
    ReviewItemSources sources;
    // With the other lists left empty, the evidence shows the line's own text as both draft and
    // raw.
    sources.items = {SubtitleItem(u("春夏秋冬山水花鸟风云"), 10.0, 12.0)};  // no draft, raw or candidates
    test::startCapturingReviewRecords();
    // The returned revision is dropped on purpose: the evidence record alone shows which run was
    // chosen.
    evaluateWindowItem(sources, 0, 0, c.words);
    const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
    ASSERT_FALSE(captured.records.empty()) << c.why;
    const nlohmann::json& evidence = captured.records.front();
    EXPECT_EQ(evidence["audio"], c.audio) << c.why;
    EXPECT_EQ(evidence["draft"], "春夏秋冬山水花鸟风云") << c.why;
    EXPECT_EQ(evidence["raw"], "春夏秋冬山水花鸟风云") << c.why;
    EXPECT_EQ(evidence["candidates"], nlohmann::json::array()) << c.why;
  }
}

// A decode with confidence 0.8 is enough for the repair and one with 0.79 is not, which pins the
// limit from both sides.
TEST_F(WindowItemEvaluationTest, LexicalRepairFromAConfidentDecode) {
  const test::ReviewRecordMode mode("1");
  // The draft repeats the line, so the arbitration accepts nothing; the repair may.
  for (const double confidence : {0.8, 0.79}) {
    test::startCapturingReviewRecords();
    const std::optional<Revision> revision =
        evaluateWindowItem(oneLine("我们去公圆玩", "我们去公圆玩"), 0, 0,
                           {TimedWord(u("我们去公园玩"), 10.0, 12.0, confidence)});
    const test::CapturedReviewRecords captured = test::stopCapturingReviewRecords();
    ASSERT_FALSE(captured.records.empty());
    const nlohmann::json& last = captured.records.back();
    if (confidence >= 0.8) {
      ASSERT_TRUE(revision.has_value());
      // One word spans the whole line, so the mean is that word's own 0.8.
      EXPECT_EQ(*revision, (Revision{0, u("我们去公圆玩"), u("我们去公园玩"), 0.8}));
      EXPECT_EQ(last, (nlohmann::json{{"event", "decision"}, {"item", 0}, {"window", 0},
                                      {"reason", "accepted_lexical_repair_from_audio"}, {"candidate", "我们去公园玩"}}));
    } else {
      EXPECT_FALSE(revision.has_value());
      EXPECT_EQ(last["reason"], "no_candidate_above_0.86");
    }
  }
}

// Averages the confidences of the words that share time with the line, and falls back to 0.5 when
// no word qualifies.
TEST(OverlappingWordConfidenceTest, WordsThatOverlapTheLine) {
  const SubtitleItem item(u("好"), 10.0, 12.0);
  EXPECT_EQ(overlappingWordConfidence({}, item), 0.5);
  EXPECT_EQ(overlappingWordConfidence({TimedWord(u("a"), 9.0, 10.0, 0.9), TimedWord(u("b"), 12.0, 13.0, 0.9)}, item),
            0.5);  // touching is not overlapping
  // The first word reaches 0.01 s into the line and the last 0.1 s, yet both count in full: (0.2 +
  // 0.6) / 2 = 0.4. Weighting by overlap would give about 0.56.
  EXPECT_EQ(overlappingWordConfidence({TimedWord(u("a"), 9.0, 10.01, 0.2), TimedWord(u("b"), 11.0, 11.5),
                                       TimedWord(u("c"), 11.9, 13.0, 0.6)},
                                      item),
            (0.2 + 0.6) / 2);  // a word without confidence is left out
}

}  // namespace
}  // namespace vorlane
