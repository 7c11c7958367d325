#include "core/pipeline.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

using Ranges = std::vector<std::pair<int, int>>;

QString fromScalars(const std::u32string& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// A script of ten-character sentences and a recognition of it in which
// sentence k has exactly correct[k] characters right, the others replaced by
// characters that occur nowhere in the script. Every sentence then scores
// correct[k] / 10.
struct Reading {
  QStringList sentences;
  std::vector<TimedWord> words;
};

Reading readingWithCorrect(const std::vector<int>& correct) {
  Reading reading;
  for (std::size_t k = 0; k < correct.size(); ++k) {
    std::u32string script;
    std::u32string spoken;
    for (int i = 0; i < 10; ++i) {
      const auto index = static_cast<char32_t>(k * 10 + static_cast<std::size_t>(i));
      script += U'\u4E00' + index;
      spoken += i < correct[k] ? U'\u4E00' + index : U'\u7000' + index;
    }
    reading.sentences << fromScalars(script) + QStringLiteral("。");
    reading.words.emplace_back(fromScalars(spoken), static_cast<double>(k), static_cast<double>(k) + 1);
  }
  return reading;
}

void expectReport(const Pipeline::QualityReport& report, const Ranges& ranges, double anchorRatio) {
  EXPECT_EQ(report.suspectRanges, ranges);
  EXPECT_DOUBLE_EQ(report.anchorRatio, anchorRatio);
  // Only the coverage fields carry information.
  EXPECT_TRUE(report.completedStages.empty());
  EXPECT_FALSE(report.failedStage.has_value());
  EXPECT_TRUE(report.suspects.empty());
  EXPECT_TRUE(report.insertions.empty());
  EXPECT_TRUE(report.skippedScript.isEmpty());
  EXPECT_FALSE(report.noScript);
  EXPECT_TRUE(report.semanticCorrections.empty());
  EXPECT_TRUE(report.semanticSuspects.empty());
  EXPECT_EQ(report.semanticAudioRescueCount, 0);
  EXPECT_FALSE(report.semanticReviewFailed);
  EXPECT_FALSE(report.asrEngine.has_value());
}

TEST(ScriptCoverageReport, WithoutRecognisedLettersTheWholeScriptIsSuspect) {
  const QStringList five = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                            QStringLiteral("五")};
  expectReport(Pipeline::scriptCoverageReport(five, {}), {{1, 5}}, 0.0);
  expectReport(Pipeline::scriptCoverageReport(five, {TimedWord(QStringLiteral("，。"), 0, 1)}), {{1, 5}}, 0.0);
  expectReport(Pipeline::scriptCoverageReport({}, {}), {{1, 1}}, 0.0);
}

TEST(ScriptCoverageReport, WordsButNoSentences) {
  expectReport(Pipeline::scriptCoverageReport({}, {TimedWord(QStringLiteral("你好"), 0, 1)}), {}, 0.0);
  expectReport(Pipeline::scriptCoverageReport({QStringLiteral("——"), QStringLiteral("……")},
                                              {TimedWord(QStringLiteral("你好"), 0, 1)}),
               {}, 0.0);
}

TEST(ScriptCoverageReport, ScriptReadAsRecognised) {
  const Reading reading = readingWithCorrect({10, 10, 10, 10});
  expectReport(Pipeline::scriptCoverageReport(reading.sentences, reading.words), {}, 1.0);
}

TEST(ScriptCoverageReport, RunsOfWeakSentences) {
  struct Case {
    const char* name;
    std::vector<int> correct;
    Ranges ranges;
    double anchorRatio;
  };
  const std::vector<Case> cases = {
      // Scores 0.9, 0.3, 0.2, 0.9, 0.1: the lone weak last sentence is not reported.
      {"inner run", {9, 3, 2, 9, 1}, {{2, 3}}, 0.4},
      {"trailing run", {9, 9, 9, 9, 9, 9, 4, 5}, {{7, 8}}, 0.75},
      {"leading run and a later one", {0, 5, 6, 1, 2, 3, 8}, {{1, 2}, {4, 6}}, 2.0 / 7.0},
      {"nothing found", {0, 0, 0}, {{1, 3}}, 0.0},
      {"0.6 anchors", {6, 6}, {}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readingWithCorrect(c.correct);
    expectReport(Pipeline::scriptCoverageReport(reading.sentences, reading.words), c.ranges, c.anchorRatio);
  }
}

TEST(ScriptCoverageReport, PositionsCountOnlySentencesWithLetters) {
  Reading reading = readingWithCorrect({1, 2, 10});
  reading.sentences.insert(1, QStringLiteral("——"));
  // Scored sentences 1 and 2 are weak; the dash between them is not counted.
  expectReport(Pipeline::scriptCoverageReport(reading.sentences, reading.words), {{1, 2}}, 1.0 / 3.0);
}

TEST(ScriptCoverageReport, HalfAgreementMovesTheCursorWithoutAnchoring) {
  // A long first sentence found (in part) well after where it is expected,
  // a short one right behind it, and a long tail of script never spoken.
  // The short sentence's window reaches that far only when the first one
  // moved the cursor, which takes a score of 0.5.
  std::u32string first;
  std::u32string tail;
  for (int i = 0; i < 40; ++i) first += static_cast<char32_t>(0x4E00 + i);
  for (int i = 0; i < 400; ++i) tail += static_cast<char32_t>(0x5000 + i);
  const std::u32string second = U"\u6000\u6001\u6002\u6003";
  for (const int correct : {22, 18}) {
    SCOPED_TRACE(correct);
    std::u32string spoken;
    for (int i = 0; i < 100; ++i) spoken += static_cast<char32_t>(0x7000 + i);
    for (int i = 0; i < 40; ++i) spoken += i < correct ? first[static_cast<std::size_t>(i)] : static_cast<char32_t>(0x7100 + i);
    spoken += second;
    const auto report = Pipeline::scriptCoverageReport({fromScalars(first), fromScalars(second), fromScalars(tail)},
                                                       {TimedWord(fromScalars(spoken), 0, 10)});
    if (correct == 22) {
      // 0.55: not anchored, but the second sentence is found.
      expectReport(report, {}, 1.0 / 3.0);
    } else {
      // 0.45: the cursor stays and the second sentence is missed too.
      expectReport(report, {{1, 3}}, 0.0);
    }
  }
}

}  // namespace
}  // namespace vorlane
