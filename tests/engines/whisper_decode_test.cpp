// transcribe and the chunked decode against the fake tools, on coded audio: the fake
// recogniser hears each word from the samples of the chunk it is given, so a chunk cut
// at the wrong place, on an odd byte, or placed back at the wrong offset shows as
// wrong or wrongly timed words.
#include "support/engines/whisper_tools_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <sys/stat.h>

#include <future>
#include <thread>

namespace vorlane {
namespace {

using Region = WhisperRunner::SpeechRegion;
using test::RunOutcome;
using test::ScopedVariable;

// Confidence has no field here because expectWords requires the same 0.9 of all words.
struct ExpectedWord {
  QString text;
  double start;
  double end;
};

// Words 1 s and more apart, so the recogniser's DTW times (a token ends at its own DTW
// time and starts at the previous one's) are the words' own.
const QList<test::CodedWord> kSpeech = {
    {"你好", 1.00, 1.50}, {"世界", 1.50, 2.00}, {"今天", 5.00, 5.50}, {"天气", 5.50, 6.00}, {" ok", 9.00, 9.30}};
const std::vector<ExpectedWord> kWords = {
    {"你好", 1.00, 1.50}, {"世界", 1.50, 2.00}, {"今天", 5.00, 5.50}, {"天气", 5.50, 6.00}, {" ok", 9.00, 9.30}};
// The first region starts 1.0001 s in: padded by 0.25 s its chunk starts 24,003 bytes
// into the samples, inside a sample, so the slice must start one byte earlier.
const std::vector<Region> kRegions = {{1.0001, 2.0}, {5.0, 6.0}, {9.0, 9.3}};
const std::vector<Region> kPadded = {{0.7501, 2.25}, {4.75, 6.25}, {8.75, 9.55}};
// The length of the WAV that SetUp writes, and the duration most tests pass on. A region from 13 s
// therefore lies past the real end of the samples.
constexpr double kDuration = 12.0;

// Builds the nested form [[start, end], ...] that the fake detector's "segments" key takes. The
// regions go in without padding, so any padding seen later was added by the runner.
QJsonArray segmentsOf(const std::vector<Region>& regions) {
  QJsonArray list;
  for (const auto& r : regions) list.append(QJsonArray{r.start, r.end});
  return list;
}

// The count is checked first because the loop indexes both lists. A mismatch leaves this helper
// but not the calling test, which goes on with its remaining checks.
void expectWords(const std::vector<TimedWord>& words, const std::vector<ExpectedWord>& expected) {
  ASSERT_EQ(words.size(), expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE("word " + std::to_string(i));
    EXPECT_EQ(words[i].text, expected[i].text);
    // The recogniser reports centiseconds; the source times are exact to the sample.
    EXPECT_NEAR(words[i].start, expected[i].start, 0.002);
    EXPECT_NEAR(words[i].end, expected[i].end, 0.002);
    EXPECT_EQ(words[i].confidence, 0.9);
  }
}

class WhisperDecodeTest : public test::WhisperToolsTest {
 protected:
  // The base SetUp must run first, as the paths and scenario helpers used below belong to it.
  // Audio and script come from the same word list; a test that replaces one must replace the other
  // too, or the recogniser would listen for words that are not in the samples.
  void SetUp() override {
    WhisperToolsTest::SetUp();
    wav_ = path("speech.wav");
    ASSERT_TRUE(test::writeCodedWav(wav_, kSpeech, kDuration));
    vadScenario({{"segments", segmentsOf(kRegions)}});
    whisperScenario({{"script", test::codedScript(kSpeech)}});
  }

  // The chunk folder of a run, taken from its "-f" or first input argument, and the
  // arguments with that folder written as "<chunks>".
  static QStringList withChunkFolder(const QStringList& args, QString* folder = nullptr) {
    // Only the ".wav" arguments match, so the folder is found in a first pass and replaced in a
    // second. That way the "-of" value, which is the chunk's path without an extension, is
    // rewritten as well.
    static const QRegularExpression chunk(QStringLiteral("^(.*/pcr-chunk-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})/chunk_\\d+\\.wav$"));
    QString found;
    for (const auto& a : args) {
      if (const auto m = chunk.match(a); m.hasMatch()) found = m.captured(1);
    }
    // Without a match the caller gets an empty string, so it has to check for that before using
    // the folder.
    if (folder) *folder = found;
    QStringList out;
    // The loop takes a copy because replace() edits in place. An empty folder has to be skipped:
    // replacing an empty string would insert the placeholder around all the characters of the
    // argument.
    for (QString a : args) out.append(found.isEmpty() ? a : a.replace(found, QStringLiteral("<chunks>")));
    return out;
  }

  QString wav_;
};

TEST_F(WhisperDecodeTest, WordsAreInSourceTimeWithTheirPromptsAndProgressInBothModes) {
  const QString prompt = WhisperRunner::Config::defaultPrompt();
  const QStringList tail = {"--carry-initial-prompt", "-np", "-pp", "-nfa", "--dtw", "small"};
  for (const bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "persistent" : "per chunk");
    // Both rounds log to the same model paths. Without removing the logs, the run counts of the
    // second round would include those of the first.
    QFile::remove(model_ + ".log");
    QFile::remove(vadModel_ + ".log");
    // The variable is set before the runner is built and lasts until the end of the iteration, so
    // it holds for construction and decoding alike, and the per-chunk round, which comes first,
    // runs without it.
    std::optional<ScopedVariable> mode;
    if (persistent) mode.emplace("VORL_PERSISTENT_WHISPER", "1");

    const auto runner = makeRunner();
    test::ProgressLog progress;
    std::vector<TimedWord> words;
    const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration, progress.callback()); });
    ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
    expectWords(words, kWords);

    const auto vad = vadRuns();
    ASSERT_EQ(vad.size(), 1);
    EXPECT_EQ(vad[0].args, QStringList({"-vm", vadModel_, "-f", wav_, "-np", "-t", "1"}));

    const auto runs = whisperRuns();
    const QStringList head = {"-ng", "-m", model_};
    const QStringList options = {"-l", "zh", "-t", "2", "-bs", "5", "-bo", "5"};
    if (!persistent) {
      ASSERT_EQ(runs.size(), 3);
      // The context grows with the chunks: the third one carries the text of both earlier chunks,
      // not just the last. Its 8 characters are below the 48 of a full tail, and 125 + 3 + 8 = 136
      // stays under the limit of 180, so neither part is cut.
      const QString previous[] = {{}, "你好世界", "你好世界今天天气"};
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("chunk " + std::to_string(i));
        const QString chunk = QStringLiteral("<chunks>/chunk_%1").arg(i);
        const QString chunkPrompt = previous[i].isEmpty() ? prompt : prompt + "前文：" + previous[i];
        EXPECT_EQ(withChunkFolder(runs[i].args),
                  head + QStringList({"-f", chunk + ".wav"}) + options +
                      QStringList({"-oj", "-ojf", "-of", chunk, "--prompt", chunkPrompt}) + tail);
      }
    } else {
      // One process takes all the chunks as trailing arguments in source order. Its prompt is
      // fixed before any chunk has been heard, so it holds the base alone, and there is no "-f" or
      // "-of" because neither belongs to a single chunk.
      ASSERT_EQ(runs.size(), 1);
      EXPECT_EQ(withChunkFolder(runs[0].args),
                head + options + QStringList({"-oj", "-ojf", "--prompt", prompt}) + tail +
                    QStringList({"<chunks>/chunk_0.wav", "<chunks>/chunk_1.wav", "<chunks>/chunk_2.wav"}));
    }

    // Progress follows the recogniser's 5 %, 10 %, ... 100 % lines for each chunk, in
    // shares of the speech.
    std::vector<double> expected;
    // Shares are weighted by the regions before padding: 0.9999 + 1.0 + 0.3 = 2.2999 s. The first
    // line, 5 % of the first region, is 0.05 * 0.9999 / 2.2999, about 0.0217, and the end of that
    // region is about 0.4348.
    double total = 0;
    for (const auto& r : kRegions) total += r.end - r.start;
    double done = 0;
    for (const auto& r : kRegions) {
      for (int p = 5; p <= 100; p += 5) expected.push_back((p * (r.end - r.start) / 100 + done) / total);
      done += r.end - r.start;
      // Per chunk, the end of each run is reported once more after its 100 % line, giving 3 * 21 =
      // 63 reports. The persistent run has one closing report for all chunks, giving 3 * 20 + 1 =
      // 61. The size check below depends on these repeated values.
      if (!persistent) expected.push_back(done / total);
    }
    if (persistent) expected.push_back(1.0);
    const auto reported = progress.values();
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(reported[i], expected[i], 1e-9) << "report " << i;

    const auto stats = runner->stats();
    // The statistics keep the regions as the detector gave them, without the padding applied to
    // the chunks; the speech seconds are summed from the same bounds.
    EXPECT_EQ(stats.speechRegions, kRegions);
    EXPECT_EQ(stats.chunkCount, 3);
    EXPECT_NEAR(stats.speechSeconds, total, 1e-9);
    EXPECT_GT(stats.decodeSeconds, 0.0);
    EXPECT_GT(stats.vadSeconds, 0.0);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  }
}

TEST_F(WhisperDecodeTest, AWordCutByTheSeamOfTwoTouchingChunksIsOneWord) {
  // A long region cut in two at 3.0 s: 问 is spoken over the seam and heard
  // by both chunks, 问 to 3.0 s and 问 from 3.0 s to 3.04 s.
  const QList<test::CodedWord> speech = {{"你好", 2.0, 2.6}, {"问", 2.9, 3.04}, {"题", 3.04, 3.5}};
  // Overwrites the fixture's audio. The script is replaced with it, so the fake recogniser knows
  // the new words.
  ASSERT_TRUE(test::writeCodedWav(wav_, speech, kDuration));
  whisperScenario({{"script", test::codedScript(speech)}});
  for (const bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "persistent" : "per chunk");
    std::optional<ScopedVariable> mode;
    if (persistent) mode.emplace("VORL_PERSISTENT_WHISPER", "1");
    const auto runner = makeRunner();
    std::vector<TimedWord> words;
    const RunOutcome o = capture([&] {
      // The regions go straight to decodeChunks because the detector's scenario still lists the
      // three regions of the fixture. They touch at 3.0 s, which lies inside 问 (2.9 to 3.04 s).
      words = runner->decodeChunks(wav_, std::vector<Region>{{1.0, 3.0}, {3.0, 5.0}}, {}, kDuration);
    });
    ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
    QString text;
    for (const TimedWord& w : words) text += w.text;
    // Comparing the joined text shows a repeated 问 as well as a lost one, whichever chunk's copy
    // is kept and however the words are divided.
    EXPECT_EQ(text, QStringLiteral("你好问题"));
  }
}

TEST_F(WhisperDecodeTest, SettingsShapeTheArgumentLists) {
  const QString prompt = WhisperRunner::Config::defaultPrompt();
  const QString accurate = path("models/ggml-large-v3-q5_0.bin");
  // Scenarios and logs are kept per model path, so the accurate model needs a script of its own
  // before a run with it can hear anything.
  ASSERT_TRUE(test::writeScenario(accurate, {{"script", test::codedScript(kSpeech)}}));
  struct Case {
    const char* name;
    // The two hooks act at different times: configure changes the Config that the runner is built
    // from, while set calls setters on the finished runner.
    std::function<void(WhisperRunner&)> set;
    std::function<void(WhisperRunner::Config&)> configure;
    std::vector<std::pair<const char*, const char*>> variables;
    QString model;
    // The second chunk is compared because it is the first one with earlier text, so its prompt
    // shows whether context was carried.
    QStringList second;  // the second chunk's arguments, chunk folder as "<chunks>"
  };
  const QStringList chunk1 = {"-f", "<chunks>/chunk_1.wav", "-l", "zh", "-t", "2"};
  const QStringList json = {"-oj", "-ojf", "-of", "<chunks>/chunk_1", "--prompt"};
  // Switching DTW off must drop "-nfa" together with "--dtw" and its preset; the two cases without
  // DTW end at the common flags.
  const QStringList dtw = {"-nfa", "--dtw"};
  // "--carry-initial-prompt" is expected even when setCarryContext(false) is used. That setting
  // changes the prompt text, not this flag.
  const QStringList flags = {"--carry-initial-prompt", "-np", "-pp"};
  const std::vector<Case> cases = {
      {"the GPU allowed", {}, [](auto& c) { c.useGPU = true; }, {}, model_,
       QStringList({"-m", model_}) + chunk1 + QStringList({"-bs", "5", "-bo", "5"}) + json +
           QStringList({prompt + "前文：你好世界"}) + flags + dtw + QStringList({"small"})},
      {"DTW switched off by the environment", {}, {}, {{"VORL_DISABLE_DTW", "1"}}, model_,
       QStringList({"-ng", "-m", model_}) + chunk1 + QStringList({"-bs", "5", "-bo", "5"}) + json +
           QStringList({prompt + "前文：你好世界"}) + flags},
      {"DTW switched off in the configuration", {}, [](auto& c) { c.useDTW = false; }, {}, model_,
       QStringList({"-ng", "-m", model_}) + chunk1 + QStringList({"-bs", "5", "-bo", "5"}) + json +
           QStringList({prompt + "前文：你好世界"}) + flags},
      {"no carried context", [](WhisperRunner& r) { r.setCarryContext(false); }, {}, {}, model_,
       QStringList({"-ng", "-m", model_}) + chunk1 + QStringList({"-bs", "5", "-bo", "5"}) + json +
           QStringList({prompt}) + flags + dtw + QStringList({"small"})},
      {"a prompt override, trimmed",
       [](WhisperRunner& r) { r.setPromptOverride(QStringLiteral("  术语：向量数据库\n")); }, {}, {}, model_,
       QStringList({"-ng", "-m", model_}) + chunk1 + QStringList({"-bs", "5", "-bo", "5"}) + json +
           QStringList({"术语：向量数据库前文：你好世界"}) + flags + dtw + QStringList({"small"})},
      {"the accurate model, its beam and preset", [](WhisperRunner& r) { r.setUseAccurateModel(true); },
       [&](auto& c) { c.accurateModel = accurate; }, {}, accurate,
       QStringList({"-ng", "-m", accurate}) + chunk1 + QStringList({"-bs", "7", "-bo", "7"}) + json +
           QStringList({prompt + "前文：你好世界"}) + flags + dtw + QStringList({"large.v3"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases share one model, and its log has to hold the three runs of the current case
    // alone.
    QFile::remove(c.model + ".log");
    // Holding the guards by pointer lets the vector grow without moving them. They are declared
    // before the runner and so outlive it within the iteration.
    std::vector<std::unique_ptr<ScopedVariable>> variables;
    for (const auto& [name, value] : c.variables) variables.push_back(std::make_unique<ScopedVariable>(name, value));
    const auto runner = makeRunner(c.configure);
    if (c.set) c.set(*runner);
    std::vector<TimedWord> words;
    const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration); });
    ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
    // The accurate pad (0.45 s) moves the chunks; the words stay where they were said.
    expectWords(words, kWords);
    const auto runs = whisperRuns(c.model);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(withChunkFolder(runs[1].args), c.second);
  }
}

// The recogniser can end with status 0 and no result, or with a broken one; each is a
// failure with a clear error, and no chunk folder or output file stays behind.
TEST_F(WhisperDecodeTest, FailuresEndTheDecodeAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    QJsonObject scenario;
    std::string error;
    QString text;
    int status = 0;
  };
  // The status is 0 except where the process itself failed: 3 is its exit code and 6 the number of
  // the signal that ended it. Output that cannot be parsed is "syntax", while valid JSON of the
  // wrong shape is "badOutput".
  const std::vector<Case> cases = {
      {"status 0 without its JSON", {{"noOutput", true}, {"stderrLines", QJsonArray{"error: unknown argument: -xyz"}}},
       "badOutput", "whisper json"},
      {"a non-zero status", {{"exit", 3}}, "processFailed", "whisper-cli", 3},
      {"an abort, again without DTW", {{"signal", 6}}, "processFailed", "whisper-cli", 6},
      {"JSON cut off", {{"badJson", true}}, "syntax", {}},
      {"JSON with bytes that are not UTF-8", {{"invalidUtf8", true}}, "syntax", {}},
      {"JSON of the wrong shape", {{"rawOutput", R"({"transcription": 5})"}}, "badOutput", "whisper json"},
  };
  // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
  // its list and mutex must be static. The mutex is needed because messages may come from other
  // threads.
  static QStringList logged;
  static std::mutex logMutex;
  const auto previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(logMutex);
    logged.append(text);
  });
  for (const bool persistent : {false, true}) {
    std::optional<ScopedVariable> mode;
    if (persistent) mode.emplace("VORL_PERSISTENT_WHISPER", "1");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (persistent ? ", persistent" : ", per chunk"));
      // The script is added to each failure, so the fake has the same words to hear as in a good
      // run and the case's own keys are the one difference.
      QJsonObject keys = c.scenario;
      keys.insert("script", test::codedScript(kSpeech));
      whisperScenario(keys);
      const auto runner = makeRunner();
      const RunOutcome o = capture([&] { runner->transcribe(wav_, kDuration); });
      EXPECT_EQ(o.error, c.error);
      EXPECT_EQ(o.text, c.text);
      EXPECT_EQ(o.status, c.status);
      // The rest of the message is left open, because two different kinds of broken JSON share
      // this check.
      if (c.error == "syntax") EXPECT_TRUE(o.message.startsWith("识别结果不是有效的 JSON")) << o.message.toStdString();
      EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    }
  }
  // The loops above use EXPECT checks, which do not return, so this restore is reached after a
  // failed check too. An ASSERT in them could leave the handler installed for later tests.
  qInstallMessageHandler(previousHandler);
  std::lock_guard lock(logMutex);
  EXPECT_TRUE(logged.join('\n').contains("error: unknown argument: -xyz"))
      << "the recogniser's last words are kept in the log: " << logged.join('\n').toStdString();
}

TEST_F(WhisperDecodeTest, AChunkWithoutBytesIsASliceError) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
    double duration;
    bool persistent;
    int recogniserRuns;
  };
  // In the first case the region starts after the 10 s duration, so cutting the end there leaves
  // it reversed. In the others a claimed duration of 20 s lets 13 to 14 s through, but the 12 s
  // file has no samples there. Per chunk, the good first region has been decoded by then, hence
  // one run.
  const std::vector<Case> cases = {
      {"a region after the duration", {{11.0, 11.5}}, 10.0, false, 0},
      {"a region after the end of the file", {{1.0, 2.0}, {13.0, 14.0}}, 20.0, false, 1},
      {"persistent: every chunk is cut before the recogniser runs", {{1.0, 2.0}, {13.0, 14.0}}, 20.0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(model_ + ".log");
    std::optional<ScopedVariable> mode;
    if (c.persistent) mode.emplace("VORL_PERSISTENT_WHISPER", "1");
    const auto runner = makeRunner();
    const RunOutcome o = capture([&] { runner->decodeChunks(wav_, c.regions, {}, c.duration); });
    EXPECT_EQ(o.error, "badOutput");
    EXPECT_EQ(o.text, "slice");
    EXPECT_EQ(o.message, "语音识别结果异常：slice");
    EXPECT_EQ(whisperRuns().size(), c.recogniserRuns);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  }
}

TEST_F(WhisperDecodeTest, NoSpeechMeansNoWordsAndNoRecogniserRun) {
  vadScenario({{"rawOutput", "\nDetected 0 speech segments:\n\n"}});
  const auto runner = makeRunner();
  std::vector<TimedWord> words;
  const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration); });
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_TRUE(words.empty());
  // An empty detection must not fall back to decoding the whole file.
  EXPECT_TRUE(whisperRuns().isEmpty());
  EXPECT_EQ(runner->stats().chunkCount, 0);
  EXPECT_EQ(runner->stats().speechSeconds, 0.0);
}

TEST_F(WhisperDecodeTest, ChunksArePrivateWhileDecodingAndGoneAfterACancel) {
  // The entries of "runs" apply to the runs in order: the first is normal and the second hangs,
  // which leaves the decode stopped at a known point with its chunk folder in place.
  whisperScenario({{"script", test::codedScript(kSpeech)}, {"runs", QJsonArray{QJsonObject{}, QJsonObject{{"hang", true}}}}});
  const auto runner = makeRunner();
  runner->cancel();  // a runner cancelled before is usable again: transcribe starts afresh
  // The decode needs its own thread, since this one inspects the folder and cancels while the
  // second run hangs.
  auto run = std::async(std::launch::async, [&] { return capture([&] { runner->transcribe(wav_, kDuration); }); });
  const auto runs = test::waitForFakeRuns(model_, 2);
  ASSERT_EQ(runs.size(), 2);

  QString folder;
  withChunkFolder(runs[1].args, &folder);
  ASSERT_FALSE(folder.isEmpty());
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The folder's mode must be exactly 0700. For the chunk below, it is enough that no bit is set
  // for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(folder + "/chunk_1.wav").constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "a chunk is readable by others";

  const auto before = std::chrono::steady_clock::now();
  runner->cancel();
  // get() waits until transcribe has returned, so the checks for leftover files below cannot run
  // ahead of the cleanup.
  const RunOutcome o = run.get();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(o.error, "cancelled");
  EXPECT_EQ(o.message, "语音识别已取消");
  EXPECT_EQ(test::processState(runs[1].pid), 0);
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

// The Full review decodes under a time budget and tells its deadline by this case; it
// must not arrive as a recogniser that "failed with status 0".
TEST_F(WhisperDecodeTest, AReviewBudgetRunningOutDuringARunEndsTheDecodeWithItsOwnCase) {
  whisperScenario({{"script", test::codedScript(kSpeech)}, {"sleep", 5.0}});
  const auto runner = makeRunner();
  // The budget takes the runner's own processing clock, so both measure the same time. At 0.3 s
  // against a sleep of 5 s it runs out during the run, and the bound of 4 s below shows that the
  // sleep was not waited out.
  runner->setReviewBudget(std::make_shared<ProcessingTimeBudget>(runner->processingClock(), 0.3));
  const auto before = std::chrono::steady_clock::now();
  const RunOutcome o = capture([&] { runner->decodeChunks(wav_, std::nullopt, {}, kDuration); });
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
  EXPECT_EQ(o.error, "badOutput");
  EXPECT_EQ(o.text, "Full review deadline exceeded");
  EXPECT_EQ(o.message, "语音识别结果异常：Full review deadline exceeded");
  // One run means that the deadline is final: the recogniser is not started again after it.
  EXPECT_EQ(whisperRuns().size(), 1);
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

TEST_F(WhisperDecodeTest, ACancelledTaskStartsNothing) {
  const auto runner = makeRunner();
  const auto token = CancellationToken::create();
  runner->setTaskCancellation(token);
  // The token is cancelled before transcribe is called, so even the detector must not start. The
  // outcome is "task", distinct from the "cancelled" that the runner's own cancel() gives.
  token->cancel();
  const RunOutcome o = capture([&] { runner->transcribe(wav_, kDuration); });
  EXPECT_EQ(o.error, "task");
  EXPECT_TRUE(vadRuns().isEmpty());
  EXPECT_TRUE(whisperRuns().isEmpty());
}

}  // namespace
}  // namespace vorlane
