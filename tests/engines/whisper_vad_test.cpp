// Speech regions from the voice-activity tool (the fake one), and the more sensitive
// second detection of the accurate decode.
#include "support/engines/whisper_tools_fixture.h"

#include <QJsonArray>

namespace vorlane {
namespace {

using Region = WhisperRunner::SpeechRegion;
using test::RunOutcome;

// Speech detection is driven through a fake tool whose scenario decides what it prints, and the
// tests look both at the arguments it received and at the regions the runner made of its output.
// Some tests call speechRegions directly, others go through decodeChunks, where the outcome is
// read from the runner's stats. The scenario has to be written before the runner is used. This
// helper turns regions into the start and end pairs, in seconds, that such a scenario takes.
QJsonArray segments(const std::vector<Region>& regions) {
  QJsonArray list;
  for (const auto& r : regions) list.append(QJsonArray{r.start, r.end});
  return list;
}

// Each test gets its own 60 s recording without any coded words, so the regions come from the
// scenario and not from the sound.
class WhisperVadTest : public test::WhisperToolsTest {
 protected:
  void SetUp() override {
    WhisperToolsTest::SetUp();
    wav_ = path("audio.wav");
    ASSERT_TRUE(test::writeCodedWav(wav_, {}, 60.0));
  }
  QString wav_;
};

TEST_F(WhisperVadTest, TheToolGetsItsFixedArguments) {
  // Optional settings reach the command line only when the caller gives them. The third call shows
  // the number format: 1e-3 has to arrive as 0.001, not in exponent form.
  vadScenario({});
  const auto runner = makeRunner();
  runner->speechRegions(wav_);
  runner->speechRegions(wav_, 0.2, 300, 250);
  runner->speechRegions(wav_, 1e-3);
  const auto runs = vadRuns();
  ASSERT_EQ(runs.size(), 3);
  const QStringList fixed = {"-vm", vadModel_, "-f", wav_, "-np", "-t", "1"};
  EXPECT_EQ(runs[0].args, fixed);
  EXPECT_EQ(runs[1].args, fixed + QStringList({"-vt", "0.2", "-vsd", "300", "-vp", "250"}));
  EXPECT_EQ(runs[2].args, fixed + QStringList({"-vt", "0.001"}));
  EXPECT_GT(runner->stats().vadSeconds, 0.0);
}

TEST_F(WhisperVadTest, OutputLinesBecomeMergedAndSplitRegions) {
  struct Case {
    const char* name;
    QString output;
    bool accurate = false;
    double mergeGap = 2.0;
    std::vector<Region> regions;
    std::string error;  // empty: no error
  };
  const QString count2 = "\nDetected 2 speech segments:\n";
  // The tool prints hundredths of a second, so 150.00 becomes 1.5. In the first case the pause
  // from 4.205 to 5.0 is shorter than 2 s and the two segments become one region from 1.5 to 6.1.
  // In the merge cases the pause is 4 s: the configured 5 s would join them, but the accurate
  // model's limit of 3 s keeps them apart.
  const std::vector<Case> cases = {
      {"two segments closer than the merge gap", count2 + "Speech segment 0: start = 150.00, end = 420.50\n"
                                                          "Speech segment 1: start = 500.00, end = 610.00\n\n",
       false, 2.0, {{1.5, 6.1}}, ""},
      {"a count of 0 is silence", "\nDetected 0 speech segments:\n\n", false, 2.0, {}, ""},
      {"a count without segment lines is a failure", count2 + "Speech segment 0: start = , end = \n", false, 2.0, {},
       "badOutput"},
      {"no count line: the tool did not run as asked", "", false, 2.0, {}, "badOutput"},
      {"an unknown-option complaint is no result", "error: unknown argument: -vt\n", false, 2.0, {}, "badOutput"},
      {"unreadable times skip their line", count2 + "Speech segment 0: start = 1.2.3, end = 400.00\n"
                                                    "Speech segment 1: start = 500.00, end = 610.00\n",
       false, 2.0, {{5.0, 6.1}}, ""},
      {"a long segment is cut into chunks of 75 s", "Detected 1 speech segments:\nstart = 0.00, end = 16000.00\n", false,
       2.0, {{0, 75}, {75, 150}, {150, 160}}, ""},
      {"the accurate model cuts at 60 s", "Detected 1 speech segments:\nstart = 0.00, end = 13000.00\n", true, 2.0,
       {{0, 60}, {60, 120}, {120, 130}}, ""},
      {"the accurate model merges at most 3 s", count2 + "start = 0.00, end = 100.00\nstart = 500.00, end = 600.00\n",
       true, 5.0, {{0, 1}, {5, 6}}, ""},
      {"without it the configured gap holds", count2 + "start = 0.00, end = 100.00\nstart = 500.00, end = 600.00\n",
       false, 5.0, {{0, 6}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vadScenario({{"rawOutput", c.output}});
    const auto runner = makeRunner([&](WhisperRunner::Config& config) { config.mergeGap = c.mergeGap; });
    runner->setUseAccurateModel(c.accurate);
    std::vector<Region> regions;
    const RunOutcome o = capture([&] { regions = runner->speechRegions(wav_); });
    EXPECT_EQ(o.error, c.error);
    // Output that cannot be understood has to surface as an error; an empty region list would be
    // taken for silence, which only a count of 0 may mean.
    if (!c.error.empty()) {
      EXPECT_EQ(o.text, "vad");
      EXPECT_EQ(o.message, "语音识别结果异常：vad");
      continue;
    }
    ASSERT_EQ(regions.size(), c.regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
      EXPECT_NEAR(regions[i].start, c.regions[i].start, 1e-9);
      EXPECT_NEAR(regions[i].end, c.regions[i].end, 1e-9);
    }
  }
}

TEST_F(WhisperVadTest, ToolFailuresAreThoseOfTheRun) {
  struct Case {
    const char* name;
    QJsonObject scenario;
    std::string error;
    QString text;
    int status;
  };
  // An exit code or a signal number is passed on as the status together with the tool's name. When
  // the tool itself ends with 0 but its output is unusable, the error is badOutput and the status
  // stays 0.
  const std::vector<Case> cases = {
      {"a non-zero exit", {{"exit", 3}}, "processFailed", "whisper-vad-speech-segments", 3},
      {"a crash", {{"signal", 11}}, "processFailed", "whisper-vad-speech-segments", 11},
      {"status 0 without output", {{"noOutput", true}}, "badOutput", "vad", 0},
      {"output that is not UTF-8", {{"invalidUtf8", true}}, "badOutput", "vad", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vadScenario(c.scenario);
    const auto runner = makeRunner();
    const RunOutcome o = capture([&] { runner->speechRegions(wav_); });
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.text, c.text);
    EXPECT_EQ(o.status, c.status);
  }
  // Checked once after the loop, so it covers what each of the failed runs may have left behind.
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

// The accurate decode of a 60 s file whose first detection finds 20 s of speech runs a
// second, more sensitive one and keeps it only when it finds clearly more.
TEST_F(WhisperVadTest, LowSpeechRescueReplacesTheRegionsOnlyWhenItFindsClearlyMore) {
  struct Case {
    const char* name;
    bool accurate;
    double duration;
    std::vector<Region> first;
    std::vector<Region> second;
    bool replaced;
    int detections;
  };
  const std::vector<Region> twenty = {{0, 10}, {30, 40}};
  // The ratio is speech over file duration. In the replaced case 30 s against 20 s is 1.5 times as
  // much, and the ratio rises from 0.33 to 0.5. Each kept case misses one condition: 14 of 60 s is
  // 0.23 against 0.17, and 20 of 60 s is 0.33, below 0.35.
  const std::vector<Case> cases = {
      {"30 s found: replaced", true, 60, twenty, {{0, 12}, {20, 38}}, true, 2},
      {"26 s found (1.3 times): kept", true, 60, twenty, {{0, 13}, {20, 33}}, false, 2},
      {"1.4 times as much but a ratio only 0.07 higher: kept", true, 60, {{0, 10}}, {{0, 14}}, false, 2},
      {"four times as much but a ratio under 0.35: kept", true, 60, {{0, 5}}, {{0, 20}}, false, 2},
      {"enough speech at first (27 s of 60): no second detection", true, 60, {{0, 27}}, {{0, 50}}, false, 1},
      {"without the accurate model: never", false, 60, twenty, {{0, 50}}, false, 1},
      {"a file under 30 s: never", true, 29.9, {{0, 5}}, {{0, 25}}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log sits beside the model, which all cases share; without this removal the detections of
    // earlier cases would be counted again.
    QFile::remove(vadModel_ + ".log");
    // The entries under runs answer successive calls of the tool: the first detection gets one
    // list, the rescue the other.
    vadScenario({{"runs", QJsonArray{QJsonObject{{"segments", segments(c.first)}},
                                     QJsonObject{{"segments", segments(c.second)}}}}});
    whisperScenario({});
    const auto runner = makeRunner();
    runner->setUseAccurateModel(c.accurate);
    // Without given regions the runner detects them itself. The duration is an argument, which
    // lets one case claim 29.9 s for the same 60 s file.
    const RunOutcome o = capture([&] { runner->decodeChunks(wav_, std::nullopt, {}, c.duration); });
    ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
    const auto runs = vadRuns();
    ASSERT_EQ(runs.size(), c.detections);
    if (c.detections == 2) {
      // Skips the seven fixed arguments, from -vm to the 1 after -t, and leaves those that make
      // the detection more sensitive.
      EXPECT_EQ(runs[1].args.mid(7), (QStringList{"-vt", "0.2", "-vsd", "300", "-vp", "250"}));
    }
    const auto stats = runner->stats();
    EXPECT_EQ(stats.vadRescueUsed, c.replaced);
    // The stats must describe the detection that was kept, with one chunk for each of its regions.
    const auto& expected = c.replaced ? c.second : c.first;
    EXPECT_EQ(stats.speechRegions, expected);
    EXPECT_EQ(stats.chunkCount, int(expected.size()));
    double speech = 0;
    for (const auto& r : expected) speech += r.end - r.start;
    EXPECT_DOUBLE_EQ(stats.speechSeconds, speech);
  }
}

TEST_F(WhisperVadTest, GivenRegionsAreUsedAsTheyAre) {
  vadScenario({});
  whisperScenario({});
  const auto runner = makeRunner();
  // The pause of 0.5 s and the length of 97.5 s would be merged and cut after a detection, and the
  // end lies beyond the stated 60 s. Each region still leads to exactly one whisper run.
  const std::vector<Region> given = {{1, 2}, {2.5, 100}};  // neither merged nor cut
  runner->decodeChunks(wav_, given, {}, 60);
  EXPECT_TRUE(vadRuns().isEmpty());
  EXPECT_EQ(runner->stats().speechRegions, given);
  EXPECT_EQ(whisperRuns().size(), 2);
}

}  // namespace
}  // namespace vorlane
