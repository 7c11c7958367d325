// The gap and tail rescue of transcribe against the fake tools. The main decode is told
// to miss words (a fixed word list for its one run); the rescue decodes hear the coded
// audio of their windows, so the rescued words land at their source times only when
// each window is cut and shifted back correctly.
#include "support/engines/whisper_tools_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <future>

namespace vorlane {
namespace {

using test::RunOutcome;

struct ExpectedWord {
  QString text;
  double start;
  double end;
};

const QList<test::CodedWord> kSpeech = {
    {"你好", 2.0, 2.5},   {"世界", 2.5, 3.0},  {"我们", 5.0, 5.5},  {"今天", 5.5, 6.0},  {"去了", 6.5, 7.0},
    {"北京", 10.0, 10.5}, {"再见", 14.0, 14.5}, {"朋友", 14.5, 15.0}, {"明天", 15.5, 16.0}};
constexpr double kDuration = 24.0;
// One speech region for the main decode; its chunk starts 0.45 s earlier (the accurate
// pad), and the main decode hears only three words, in the chunk's time.
const QJsonArray kMainRegion = {QJsonArray{1.0, 22.0}};
const QJsonArray kMainWords = {QJsonObject{{"text", "你好"}, {"start", 1.45}, {"end", 1.95}, {"p", 0.9}},
                               QJsonObject{{"text", "世界"}, {"start", 1.95}, {"end", 2.45}, {"p", 0.9}},
                               QJsonObject{{"text", "北京"}, {"start", 9.45}, {"end", 9.95}, {"p", 0.9}}};

std::vector<QString> textsOf(const std::vector<TimedWord>& words) {
  std::vector<QString> texts;
  for (const auto& w : words) texts.push_back(w.text);
  return texts;
}

QString argumentAfter(const QStringList& args, const QString& option) {
  const qsizetype at = args.indexOf(option);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

class WhisperRescueTest : public test::WhisperToolsTest {
 protected:
  void SetUp() override {
    WhisperToolsTest::SetUp();
    wav_ = path("speech.wav");
    turbo_ = path("models/ggml-large-v3-turbo-q5_0.bin");
    ASSERT_TRUE(test::writeCodedWav(wav_, kSpeech, kDuration));
    // The first detection is the main decode's; the rescue decodes detect speech in
    // their windows' audio.
    vadScenario({{"runs", QJsonArray{QJsonObject{{"segments", kMainRegion}}}}});
  }

  // The main decode (the model's first run) hears kMainWords; later runs hear the audio.
  void recogniserScenario(const QString& model, QJsonObject keys = {}) const {
    keys.insert("script", test::codedScript(kSpeech));
    QJsonArray runs = {QJsonObject{{"words", kMainWords}}};
    for (const auto& later : keys.value("runs").toArray()) runs.append(later);
    keys.insert("runs", runs);
    whisperScenario(keys, model);
  }

  std::shared_ptr<WhisperRunner> accurateRunner(const QString& accurateModel) const {
    auto runner = makeRunner([&](WhisperRunner::Config& c) { c.accurateModel = accurateModel; });
    runner->setUseAccurateModel(true);
    return runner;
  }

  QString wav_, turbo_;
};

TEST_F(WhisperRescueTest, GapAndTailWordsAreAddedAtTheirSourceTimes) {
  recogniserScenario(turbo_);
  const auto runner = accurateRunner(turbo_);
  std::vector<TimedWord> words;
  const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration); });
  ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();

  const std::vector<ExpectedWord> expected = {
      {"你好", 2.0, 2.5},   {"世界", 2.5, 3.0},   {"我们", 5.0, 5.5},   {"今天", 5.5, 6.0},  {"去了", 6.5, 7.0},
      {"北京", 10.0, 10.5}, {"再见", 14.0, 14.5}, {"朋友", 14.5, 15.0}, {"明天", 15.5, 16.0}};
  ASSERT_EQ(textsOf(words), (std::vector<QString>{"你好", "世界", "我们", "今天", "去了", "北京", "再见", "朋友", "明天"}));
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_NEAR(words[i].start, expected[i].start, 0.002) << i;
    EXPECT_NEAR(words[i].end, expected[i].end, 0.002) << i;
  }
  const auto stats = runner->stats();
  EXPECT_TRUE(stats.internalGapRescueUsed);
  // One main chunk, two for the gap window's speech, three for the tail's.
  EXPECT_EQ(stats.chunkCount, 6);
  EXPECT_EQ(stats.speechRegions, (std::vector<WhisperRunner::SpeechRegion>{{1.0, 22.0}}));

  // The windows were cut as their own files in private folders...
  const auto vad = vadRuns();
  ASSERT_EQ(vad.size(), 3);
  static const QRegularExpression gapFile("/pcr-gap-rescue-[0-9A-F-]{36}-0/gap\\.wav$");
  static const QRegularExpression tailFile("/pcr-tail-rescue-[0-9A-F-]{36}/tail\\.wav$");
  EXPECT_TRUE(gapFile.match(argumentAfter(vad[1].args, "-f")).hasMatch()) << argumentAfter(vad[1].args, "-f").toStdString();
  EXPECT_TRUE(tailFile.match(argumentAfter(vad[2].args, "-f")).hasMatch()) << argumentAfter(vad[2].args, "-f").toStdString();

  // ...and decoded with the accurate model, without DTW, with the text before each
  // window as the prompt.
  const auto runs = whisperRuns(turbo_);
  ASSERT_EQ(runs.size(), 6);
  EXPECT_TRUE(runs[0].args.contains("--dtw"));
  const QString prompt = WhisperRunner::Config::defaultPrompt();
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE("rescue run " + std::to_string(i));
    EXPECT_EQ(argumentAfter(runs[i].args, "-m"), turbo_);
    EXPECT_EQ(argumentAfter(runs[i].args, "-bs"), "7");
    EXPECT_FALSE(runs[i].args.contains("--dtw"));
    EXPECT_FALSE(runs[i].args.contains("-nfa"));
    EXPECT_EQ(argumentAfter(runs[i].args, "--prompt"),
              prompt + "前文：" + (i < 3 ? "你好世界" : "你好世界我们今天去了北京"));
  }
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

// The main decode placed 北京 late (from 10.3 s); the rescue hears it from 10.0 s, and
// the rescued copy must stop just before the word already there.
TEST_F(WhisperRescueTest, ARescuedWordRunningPastTheGapEndsJustBeforeIt) {
  QJsonArray mainWords = kMainWords;
  mainWords[2] = QJsonObject{{"text", "北京"}, {"start", 9.75}, {"end", 9.95}, {"p", 0.9}};
  whisperScenario({{"script", test::codedScript(kSpeech)}, {"runs", QJsonArray{QJsonObject{{"words", mainWords}}}}},
                  turbo_);
  const auto runner = accurateRunner(turbo_);
  std::vector<TimedWord> words;
  const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration); });
  ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
  ASSERT_EQ(textsOf(words),
            (std::vector<QString>{"你好", "世界", "我们", "今天", "去了", "北京", "北京", "再见", "朋友", "明天"}));
  EXPECT_NEAR(words[5].start, 10.0, 0.002);
  EXPECT_NEAR(words[5].end, 10.29, 0.002) << "the rescued word runs into the next one";
  EXPECT_NEAR(words[6].start, 10.3, 0.002);
}

TEST_F(WhisperRescueTest, RescueOnlyForTheAccurateTurboModelAndOnlyConfidentWords) {
  const QString largeV3 = path("models/ggml-large-v3-q5_0.bin");
  struct Case {
    const char* name;
    QString model;  // the recogniser model in use
    bool accurate;
    QJsonObject rescueKeys;
    std::vector<QString> texts;
    int recogniserRuns;
    bool rescued;
  };
  const std::vector<QString> mainOnly = {"你好", "世界", "北京"};
  const std::vector<Case> cases = {
      {"the rescue decodes hear too little confidence", turbo_, true, {{"confidence", 0.5}}, mainOnly, 6, false},
      {"an accurate model that is not the turbo one", largeV3, true, {}, mainOnly, 1, false},
      {"the turbo model without the accurate mode", turbo_, false, {}, mainOnly, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(c.model + ".log");
    QFile::remove(vadModel_ + ".log");
    recogniserScenario(c.model, c.rescueKeys);
    auto runner = c.accurate ? accurateRunner(c.model)
                             : makeRunner([&](WhisperRunner::Config& config) { config.model = c.model; });
    std::vector<TimedWord> words;
    const RunOutcome o = capture([&] { words = runner->transcribe(wav_, kDuration); });
    ASSERT_TRUE(o.ok) << o.error << " " << o.message.toStdString();
    EXPECT_EQ(textsOf(words), c.texts);
    EXPECT_EQ(whisperRuns(c.model).size(), c.recogniserRuns);
    EXPECT_EQ(runner->stats().internalGapRescueUsed, c.rescued);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  }
}

TEST_F(WhisperRescueTest, PauseReachesTheRescueDecodeAndCancelLeavesNoFolder) {
  recogniserScenario(turbo_, {{"runs", QJsonArray{QJsonObject{{"hang", true}}}}});
  const auto runner = accurateRunner(turbo_);
  auto run = std::async(std::launch::async, [&] { return capture([&] { runner->transcribe(wav_, kDuration); }); });
  const auto runs = test::waitForFakeRuns(turbo_, 2);
  ASSERT_EQ(runs.size(), 2);
  const QString window = argumentAfter(runs[1].args, "-f");
  EXPECT_TRUE(window.contains("/pcr-chunk-")) << window.toStdString();
  EXPECT_EQ(QDir(tmp_).entryList({"pcr-gap-rescue-*"}, QDir::Dirs).size(), 1);

  runner->pause();
  EXPECT_EQ(test::waitForProcessState(runs[1].pid, 'T'), 'T') << "the rescue decode was not suspended with its parent";

  runner->cancel();
  const RunOutcome o = run.get();
  EXPECT_EQ(o.error, "cancelled");
  EXPECT_EQ(test::processState(runs[1].pid), 0);
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
}

}  // namespace
}  // namespace vorlane
