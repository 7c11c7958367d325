// One evaluation run end to end over the fake recognisers (real probing and
// extraction of coded WAV media), and the report assembly over hand-made outcomes.

#include "evaluation/sample_run.h"

#include "core/cancellation_token.h"
#include "platform/language/word_dictionary.h"
#include "support/engines/sense_voice_runtime.h"
#include "support/engines/whisper_tools_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane {
namespace {

using EvalRunner::Clock;
using EvalRunner::Config;
using EvalRunner::Reference;
using EvalRunner::ScriptMode;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Derives recogniser settings from a configuration and tool paths without starting a process, then
// checks how the line budget follows the picture size.
TEST(EvalRunConfiguration, WhisperSettingsPromptAndLineBudget) {
  EvalRunner::Toolchain tools;
  tools.whisperCLI = "/t/whisper-cli";
  tools.vadCLI = "/t/vad";
  tools.model = "/t/m.bin";
  tools.vadModel = "/t/v.bin";
  Config config("c", ScriptMode::transcribe);
  WhisperRunner::Config w = EvalRunner::whisperConfig(config, tools);
  // The length is counted in UTF-8 bytes, not characters, so an edit that changes it shows up
  // here.
  EXPECT_EQ(EvalRunner::dialectPrompt().toUtf8().size(), 375);
  EXPECT_EQ(w.prompt, EvalRunner::dialectPrompt());
  EXPECT_EQ(w.beamSize, 5);
  EXPECT_FALSE(w.accurateBeamSizeOverride);
  EXPECT_TRUE(w.useDTW);
  EXPECT_FALSE(w.useGPU);
  EXPECT_EQ(w.threads, WhisperRunner::Config::defaultThreads());
  EXPECT_EQ(w.mergeGap, 2.0);
  EXPECT_EQ(w.pad, 0.25);
  EXPECT_EQ(w.maxPerChar, 0.35);
  // A configured beam fills only the accurate pass's override. The ordinary beam stays at 5
  // whether or not one is set.
  config.beamSize = 8;
  w = EvalRunner::whisperConfig(config, tools);
  EXPECT_EQ(w.beamSize, 5);
  EXPECT_EQ(w.accurateBeamSizeOverride, 8);

  struct Case {
    MediaProbe::Info info;
    int target, hardMax;
  };
  // Without a picture size the budget is 20 and 30, with 1080 by 1920 it is 13 and 16. When one of
  // the two sizes is missing, the first pair applies again.
  for (const Case& c : {Case{MediaProbe::Info(10), 20, 30}, Case{MediaProbe::Info(10, 25.0, 1080, 1920), 13, 16},
                        Case{MediaProbe::Info(10, 25.0, std::nullopt, 1), 20, 30}}) {
    const LineMetrics::Budget budget = EvalRunner::lineBudget(c.info);
    EXPECT_EQ(budget.target, c.target);
    EXPECT_EQ(budget.hardMax, c.hardMax);
  }
}

// An outcome over three lines, none of them scored against timed items.
EvalRunner::RunOutcome outcome() {
  EvalRunner::RunOutcome o;
  o.media = "/data/sample one.wav";
  o.reference.path = "/data/sample one.txt";
  o.reference.text = q("你好OK");
  o.config = Config("c", ScriptMode::transcribe);
  // The empty third line still counts as an item but adds no text to the hypothesis.
  o.lines = {SubtitleItem(q("你好"), 0.0, 1.0), SubtitleItem("OK", 1.0, 2.0), SubtitleItem("", 2.0, 3.0)};
  // The third word carries no confidence, so the mean and the low ratio are taken over the first
  // two.
  o.result.words = {TimedWord(q("你好"), 0.0, 1.0, 0.9), TimedWord("OK", 1.0, 2.0, 0.4), TimedWord("", 2.0, 3.0)};
  o.result.mediaInfo = MediaProbe::Info(3.0);
  // Media without a picture size would get 30 from lineBudget, so finding 16 in the report shows
  // that it is taken from the outcome.
  o.hardMax = 16;
  o.start = Clock::now();
  return o;
}

TEST(EvalReportAssembly, ConfidencesCandidatesHypothesisAndOptionalFields) {
  QTemporaryDir temp;
  EvalRunner::RunOutcome o = outcome();
  // Unsorted, with a duplicate, and 5 lies beyond the three lines. The report sorts and merges the
  // indices but does not drop the one out of range.
  o.result.report.semanticSuspects = {5, 2, 5};
  o.workingFolder = temp.filePath("pcr-eval-x");
  // The inner folder makes the working folder non-empty, so assembling the report has to remove it
  // with its contents.
  ASSERT_TRUE(QDir().mkpath(o.workingFolder + "/inner"));
  const EvalRunner::SampleReport r = EvalRunner::assembleReport(o);

  // (0.9 + 0.4) / 2 = 0.65, and one of the two words, the one at 0.4, counts as low.
  EXPECT_DOUBLE_EQ(*r.meanTokenConfidence, 0.65);
  EXPECT_DOUBLE_EQ(*r.lowConfidenceRatio, 0.5);
  EXPECT_EQ(r.hypothesis, q("你好\nOK\n"));
  // Two Latin letters out of four characters. The line breaks of the hypothesis are not counted,
  // or the ratio would be 2/6.
  EXPECT_DOUBLE_EQ(*r.latinCharacterRatio, 0.5);
  // Line 1 (OK, 0.4) is doubtful; the word ending exactly at line 1's start does not count for it.
  EXPECT_EQ(r.audioReviewCandidateIndices, (std::vector<std::int64_t>{1, 2, 5}));
  EXPECT_EQ(r.sample, "sample one");
  EXPECT_EQ(r.itemCount, 3);
  EXPECT_EQ(r.segmentation.hardMax, 16);
  EXPECT_FALSE(r.timing);  // the reference has no timed items
  EXPECT_TRUE(r.rtf);
  EXPECT_EQ(r.asrEngine, "whisperQuality");
  EXPECT_FALSE(r.review);
  EXPECT_FALSE(r.semanticReview);
  EXPECT_FALSE(r.labels);
  EXPECT_TRUE(r.comparableText && r.referenceLanguageAssessment && r.ignoredUnspokenReferenceCharacters);
  EXPECT_TRUE(r.fullFallbackUsed && r.vadRescueUsed && r.internalGapRescueUsed && r.semanticAudioRescueCount);
  // The reference has no line breaks while the hypothesis does, so they must not count as errors.
  EXPECT_EQ(r.text.cer, 0.0);
  EXPECT_FALSE(QFileInfo::exists(o.workingFolder));
  // Without recognition stamps the extraction runs to the end and alignment takes nothing.
  EXPECT_NEAR(r.stage.extractSeconds, r.stage.totalSeconds, 1e-9);
  EXPECT_EQ(r.stage.alignSeconds, 0);

  // No confidences, no duration, an empty hypothesis, timed reference items.
  o = outcome();
  // Values that have nothing to be computed from must come out empty, not as zero.
  for (TimedWord& w : o.result.words) w.confidence.reset();
  o.lines = {};
  // A duration of zero leaves rtf empty, since there is nothing to divide by.
  o.result.mediaInfo = MediaProbe::Info(0);
  // Timed reference items are enough for the timing score to be present, even with no hypothesis
  // lines.
  o.reference.items = std::vector<SubtitleItem>{SubtitleItem(q("你好"), 0.0, 1.0)};
  const EvalRunner::SampleReport bare = EvalRunner::assembleReport(o);
  EXPECT_FALSE(bare.meanTokenConfidence || bare.lowConfidenceRatio || bare.latinCharacterRatio || bare.rtf);
  EXPECT_TRUE(bare.timing);
  EXPECT_EQ(bare.audioReviewCandidateIndices, std::vector<std::int64_t>{});
}

// Supplies a coded WAV, its reference text and the fake tools. A test changes media_, reference_
// or a scenario first and then calls run().
class EvalRunTest : public test::WhisperToolsTest {
 protected:
  void SetUp() override {
    WhisperToolsTest::SetUp();
    // The dictionary path is shared by the whole process, so it is set again here instead of
    // relying on what an earlier test left.
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
    media_ = path("sample.wav");
    // The recogniser hears 明天下雨了; the reference says 明天会下雨了 (one deletion).
    speech_ = {{q("明天"), 0.5, 1.0}, {q("下雨"), 1.0, 1.5}, {q("了"), 1.6, 1.9}};
    // The same word list is coded into the audio and given to the fake recogniser, so both agree
    // on text and times. The last word ends at 1.9 s, the medium at 4 s.
    ASSERT_TRUE(test::writeCodedWav(media_, speech_, 4.0));
    whisperScenario({{"script", test::codedScript(speech_)}});
    // One speech segment from 0.4 to 2.0 s encloses the three words, which run from 0.5 to 1.9 s.
    vadScenario({{"segments", QJsonArray{QJsonArray{0.4, 2.0}}}});
    reference_.path = path("sample.txt");
    reference_.text = q("明天会下雨了");
    tools_.whisperCLI = cli_;
    tools_.vadCLI = vad_;
    tools_.model = model_;
    tools_.vadModel = vadModel_;
  }

  // Evaluates the fixture's current media and reference. Progress texts are appended to the vector
  // if one is given, and a null token means the test cannot cancel the run.
  EvalRunner::SampleReport run(const Config& config, std::vector<QString>* progress = nullptr,
                               const std::shared_ptr<CancellationToken>& cancel = nullptr) {
    std::function<void(const QString&)> onProgress;
    if (progress) {
      onProgress = [this, progress](const QString& text) {
        // Guards the vector in case progress arrives from another thread. Tests read it only after
        // run() has returned.
        std::lock_guard lock(progressLock_);
        progress->push_back(text);
      };
    }
    return EvalRunner::run(media_, reference_, config, tools_, std::nullopt, onProgress, cancel);
  }
  // Working folders still present in the temporary directory, hidden ones included. An empty list
  // after a run means it cleaned up.
  QStringList evalFolders() const {
    return QDir(tmp_).entryList({"pcr-eval-*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  // The argument after the first occurrence of the flag, or an empty string if the flag is absent
  // or comes last.
  static QString argAfter(const test::FakeRun& run, const QString& flag) {
    const qsizetype i = run.args.indexOf(flag);
    return i >= 0 && i + 1 < run.args.size() ? run.args.at(i + 1) : QString();
  }

  QString media_;
  QList<test::CodedWord> speech_;
  Reference reference_;
  EvalRunner::Toolchain tools_;
  std::mutex progressLock_;
  // Held for the life of the fixture, so whisper works alone unless a test overrides the variable.
  test::ScopedVariable noSenseVoice_{"VORL_EVAL_DISABLE_SENSEVOICE", "1"};
};

TEST_F(EvalRunTest, RunsTheProductionChainAndScoresTheSample) {
  std::vector<QString> progress;
  const EvalRunner::SampleReport r = run(Config("plain", ScriptMode::transcribe), &progress);

  // Where the lines break is not the point here, so the breaks are removed before comparing.
  EXPECT_EQ(QString(r.hypothesis).remove(u'\n'), q("明天下雨了"));
  EXPECT_EQ(r.text.deletions, 1);
  EXPECT_EQ(r.asrEngine, "whisperQuality");
  EXPECT_DOUBLE_EQ(r.mediaSeconds, 4.0);
  EXPECT_EQ(r.segmentation.hardMax, 30);  // audio only
  EXPECT_TRUE(r.rtf);
  EXPECT_GE(r.stage.totalSeconds, r.stage.extractSeconds);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), q("识别 0%"));

  const QList<test::FakeRun> runs = whisperRuns();
  ASSERT_FALSE(runs.isEmpty());
  const test::FakeRun& first = runs.front();
  // Whisper alone decodes its accurate pass: without an override at its own beam (7).
  EXPECT_EQ(argAfter(first, "-bs").toStdString(), "7");
  EXPECT_EQ(argAfter(first, "-t").toStdString(), std::to_string(WhisperRunner::Config::defaultThreads()));
  EXPECT_TRUE(first.args.contains("-ng"));
  EXPECT_TRUE(first.args.contains("--dtw"));
  EXPECT_EQ(argAfter(first, "--prompt"), EvalRunner::dialectPrompt());
  EXPECT_TRUE(evalFolders().isEmpty());

  // The configuration's beam reaches the accurate pass only.
  Config wide("wide", ScriptMode::transcribe);
  wide.beamSize = 8;
  run(wide);
  // The last recorded call belongs to the second run, where 8 takes the place of the 7 seen above.
  EXPECT_EQ(argAfter(whisperRuns().back(), "-bs").toStdString(), "8");
}

TEST_F(EvalRunTest, ModesDecideTheScript) {
  // A reference that is not what is said: with a script, its sentence goes unmatched.
  reference_.text = q("完全不同的一句话。");
  const EvalRunner::SampleReport plain = run(Config("t", ScriptMode::transcribe));
  // Transcribing does not match the reference as a script, so even a wholly different text skips
  // nothing and keeps the ratio at 1.
  EXPECT_EQ(plain.skippedScriptCount, 0);
  EXPECT_EQ(plain.anchorRatio, 1.0);
  const EvalRunner::SampleReport hybrid = run(Config("h", ScriptMode::hybrid));
  EXPECT_LT(hybrid.anchorRatio, 1.0);
}

TEST_F(EvalRunTest, SenseVoiceRunsUnlessSwitchedOffByExactlyOne) {
  test::FakeSenseVoiceRuntime senseVoice;
  ASSERT_TRUE(senseVoice.ok());
  ASSERT_TRUE(senseVoice.setScenario({{"script", test::codedScript(speech_)}, {"lang", "<|zh|>"}}));
  test::ScopedVariable root("VORL_RUNTIME_ROOT", QFile::encodeName(senseVoice.path("runtime")));
  // The fake keeps its records across the loop, so the expected count adds up: 0 after "1", 1
  // after "true", 2 after "0".
  int expected = 0;
  for (const char* value : {"1", "true", "0"}) {
    SCOPED_TRACE(value);
    // Replaces the fixture's own setting for this pass of the loop.
    test::ScopedVariable disable("VORL_EVAL_DISABLE_SENSEVOICE", value);
    run(Config("c", ScriptMode::transcribe));
    if (QByteArray(value) != "1") ++expected;
    EXPECT_EQ(senseVoice.runs().size(), expected);
  }
}

TEST_F(EvalRunTest, FailuresThrowAndLeaveNoWorkingFolder) {
  // Returns the kind of the Error thrown, or "none" if the call returns normally. Other exception
  // types pass through and fail the test.
  const auto failure = [&](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const Error& e) {
      return e.kind();
    }
    return "none";
  };
  // Not a medium.
  const QString text = path("notes.wav");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The name ends in .wav but the content is text, so the failure has to come from reading the
  // file.
  file.write("not audio at all");
  file.close();
  const QString media = media_;
  media_ = text;
  EXPECT_NE(failure([&] { run(Config("c", ScriptMode::transcribe)); }), "none");
  EXPECT_TRUE(evalFolders().isEmpty());
  media_ = media;

  // The recogniser fails.
  whisperScenario({{"exit", 3}});
  EXPECT_NE(failure([&] { run(Config("c", ScriptMode::transcribe)); }), "none");
  EXPECT_TRUE(evalFolders().isEmpty());

  // Cancelled while it decodes.
  whisperScenario({{"hang", true}});
  auto cancel = CancellationToken::create();
  std::vector<QString> progress;
  // run() blocks this thread, so a second one waits for a recorded recogniser run and then
  // cancels.
  std::thread canceller([&] {
    test::waitForFakeRuns(model_, 1);
    cancel->cancel();
  });
  EXPECT_EQ(failure([&] { run(Config("c", ScriptMode::transcribe), &progress, cancel); }), "CancellationError");
  // Joined before the scope ends, because the thread uses local variables by reference and
  // destroying a joinable std::thread terminates the program.
  canceller.join();
  EXPECT_TRUE(evalFolders().isEmpty());

  // A review without a semantic-rescue model: refused before anything runs.
  Config review("r", ScriptMode::transcribe);
  review.productionReview = true;
  EXPECT_EQ(failure([&] { run(review); }), "EvalRunner.RunError");
  EXPECT_TRUE(evalFolders().isEmpty());
}

}  // namespace
}  // namespace vorlane
