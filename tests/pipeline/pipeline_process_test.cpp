// The recognition driver end to end over the fake recognisers: a coded WAV
// as the medium, SenseVoice and whisper hearing different words in it (so
// the lines tell which engine won), real extraction, phases, gate, cancel
// and errors.

#include "core/pipeline.h"

#include "core/audio_extractor.h"
#include "core/cancellation_token.h"
#include "core/media_error.h"
#include "core/media_probe.h"
#include "core/processing_pause_gate.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "platform/language/word_dictionary.h"
#include "support/engines/sense_voice_runtime.h"
#include "support/engines/whisper_tools_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace vorlane {
namespace {

using Phase = Pipeline::Phase;
using test::RunOutcome;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The texts are joined with no separator, so a comparison checks what was heard and in what order,
// but not how it was split into words.
QString joined(const std::vector<TimedWord>& words) {
  QString out;
  for (const TimedWord& w : words) out += w.text;
  return out;
}

// Like the word version, this ignores the boundaries: a change in where lines break does not fail
// a test that compares the joined text.
QString joined(const std::vector<SubtitleItem>& items) {
  QString out;
  for (const SubtitleItem& item : items) out += item.text;
  return out;
}

// The same timing, other words: what each recogniser hears in the coded
// medium is its own script indexed by the samples.
QList<test::CodedWord> retexted(const QList<test::CodedWord>& timing, const QStringList& texts) {
  // The copy keeps every start and end and swaps only the text. texts needs an entry for each
  // coded word, since at() does not accept an index past the end; kSenseVoiceSpeech and
  // kWhisperTexts both have nine.
  QList<test::CodedWord> out = timing;
  for (qsizetype i = 0; i < out.size(); ++i) out[i].text = texts.at(i);
  return out;
}

// In seconds. The last coded word ends at 6.50, so the medium closes with 3.5 s without speech.
constexpr double kDuration = 10.0;
// SenseVoice hears a stutter (他他) that restart removal takes out.
const QList<test::CodedWord> kSenseVoiceSpeech = {
    {q("他"), 0.50, 0.70}, {q("他"), 0.75, 0.95}, {q("说"), 1.00, 1.20},  {q("明天"), 1.30, 1.80},
    {q("会"), 1.80, 2.10}, {q("下雨"), 2.10, 2.80}, {q("我们"), 5.00, 5.50}, {q("出去"), 5.50, 6.00},
    {q("玩"), 6.00, 6.50}};
// One entry for each word of kSenseVoiceSpeech, in the same order, and no entry equals the word at
// its position there. Joined text therefore shows which recogniser it came from.
const QStringList kWhisperTexts = {q("你"),   q("我"),   q("听"),   q("后天"), q("要"),
                                   q("刮风"), q("大家"), q("一起"), q("跑")};
// Subtitle text of a run without a script. It opens with 她 where the words of the same run keep 他,
// so items and words are compared with different strings. With a Chinese script the items take the
// script's 他 instead.
const QString kSenseVoiceLines = q("她说明天会下雨我们出去玩");
const QString kWhisperLines = q("你我听后天要刮风大家一起跑");

// Collects the phases from every thread they come from.
class PhaseLog {
 public:
  // The returned function holds a pointer to this log, so the log must outlive the run that
  // reports to it.
  Pipeline::PhaseHandler handler(std::function<void(const Phase&)> also = {}) {
    return [this, also](const Phase& phase) {
      {
        std::lock_guard lock(mutex_);
        phases_.push_back(phase);
      }
      // Called after the lock is released: the mutex is not recursive, so a callback that reads
      // this log would deadlock inside the block above, and one that blocks would hold up every
      // reader.
      if (also) also(phase);
    };
  }
  // Returns a copy taken under the lock, so a test can walk through it while the run still adds
  // phases from another thread.
  std::vector<Phase> phases() const {
    std::lock_guard lock(mutex_);
    return phases_;
  }
  // Fractions in order of arrival, not sorted, so a step backwards between two recognisers stays
  // visible. The list is empty when no transcription was reported, and back() must not be called
  // on it then.
  std::vector<double> transcribing() const {
    std::vector<double> out;
    for (const Phase& p : phases()) {
      if (p.kind == Phase::Kind::transcribing) out.push_back(p.fraction);
    }
    return out;
  }
  bool saw(Phase::Kind kind) const {
    for (const Phase& p : phases()) {
      if (p.kind == kind) return true;
    }
    return false;
  }

 private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex mutex_;
  std::vector<Phase> phases_;
};

// Joins the fake whisper tools of the base class with a fake SenseVoice runtime and one coded
// medium. Tests change what is heard with setSpeech(), build a driver with pipeline() and run it
// with process(), which turns exceptions into an outcome to compare.
class PipelineProcessTest : public test::WhisperToolsTest {
 protected:
  // The order matters: path() comes from the base class, and setSpeech() writes to media_ and sets
  // a scenario for accurateModel_, so both must be filled in before it is called.
  void SetUp() override {
    WhisperToolsTest::SetUp();
    ASSERT_TRUE(senseVoice_.ok());
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
    accurateModel_ = path(QStringLiteral("models/ggml-large-v3-q5_0.bin"));
    media_ = path(QStringLiteral("media.wav"));
    setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts));
    // The two segments enclose the two groups of coded words, 0.50 to 2.80 and 5.00 to 6.50. Tests
    // that count whisper runs or look at the second chunk's prompt rely on this split.
    vadScenario({{"segments", QJsonArray{QJsonArray{0.5, 2.8}, QJsonArray{5.0, 6.5}}}});
  }

  // The medium carries the timing; each recogniser hears its own words.
  void setSpeech(const QList<test::CodedWord>& senseVoice, const QList<test::CodedWord>& whisper,
                 const QJsonObject& senseVoiceKeys = {{"lang", "<|zh|>"}}, const QJsonObject& whisperKeys = {}) {
    // The medium is written from SenseVoice's list alone, so the whisper list must have the same
    // timing, which is what retexted() gives. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(test::writeCodedWav(media_, senseVoice, kDuration));
    QJsonObject sv = senseVoiceKeys;
    // A scenario with its own script or words is kept as given. Any other gets the coded script,
    // so {"lang": "<|en|>"} still hears the same words and differs only in the language tag.
    if (!sv.contains("script") && !sv.contains("words")) sv.insert("script", test::codedScript(senseVoice));
    ASSERT_TRUE(senseVoice_.setScenario(sv));
    QJsonObject w = whisperKeys;
    // Both models get the same scenario, so the words heard do not depend on which model the
    // pipeline picks; the separate logs show which one ran.
    w.insert("script", test::codedScript(whisper));
    whisperScenario(w);
    whisperScenario(w, accurateModel_);
  }

  // A null SenseVoice runner makes a driver that goes straight to whisper.
  Pipeline pipeline(bool withSenseVoice = true, bool withAccurateModel = true) const {
    auto whisper = makeRunner([&](WhisperRunner::Config& config) {
      if (withAccurateModel) config.accurateModel = accurateModel_;
    });
    return Pipeline(whisper, withSenseVoice ? std::make_shared<SenseVoiceRunner>(senseVoice_.config()) : nullptr);
  }

  // The output directory is only named here, not created; a test that exports has to make it. The
  // base name "media" also turns up in the expected hot word prompts.
  Pipeline::Inputs inputs(const QString& script = {}, const QString& glossary = {}) const {
    Pipeline::Inputs in(media_, script, path(QStringLiteral("out")), QStringLiteral("media"));
    in.glossary = glossary;
    return in;
  }

  struct Run {
    RunOutcome outcome;
    Pipeline::ProcessResult result;
  };
  // When the pipeline throws, the assignment to run.result never happens and it keeps its default
  // value. Check outcome.ok before reading the result.
  Run process(const Pipeline& p, const Pipeline::Inputs& in, PhaseLog* log = nullptr,
              Pipeline::AlignMode mode = Pipeline::AlignMode::hybrid,
              Pipeline::Ablation ablation = Pipeline::Ablation::full,
              const std::shared_ptr<ProcessingPauseGate>& gate = nullptr,
              const std::shared_ptr<CancellationToken>& cancel = nullptr,
              std::function<void(const Phase&)> onPhase = {}) const {
    // Stands in when the caller passes no log. It lives until the run has returned, which the
    // handler's pointer to it needs.
    PhaseLog own;
    PhaseLog& phases = log ? *log : own;
    Run run;
    run.outcome = capture([&] {
      run.result = p.process(in, mode, Pipeline::ZhVariant::auto_, std::nullopt, ablation, gate,
                             phases.handler(std::move(onPhase)), cancel);
    });
    return run;
  }

  // The prompt of a whisper run's first chunk.
  static QString promptOf(const test::FakeRun& run) {
    // Gives an empty string when the option is absent and also when it is the last argument, where
    // reading the next one would go past the end.
    const qsizetype i = run.args.indexOf(QStringLiteral("--prompt"));
    return i >= 0 && i + 1 < run.args.size() ? run.args.at(i + 1) : QString();
  }

  // Runs of the normal model come before those of the accurate one, whatever the order in time.
  // The first entry is the first run of a scene only if the logs held nothing before it.
  QList<test::FakeRun> allWhisperRuns() const { return whisperRuns() + whisperRuns(accurateModel_); }

  void expectNothingLeft() const {
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
    EXPECT_TRUE(senseVoice_.leftovers().isEmpty()) << senseVoice_.leftovers().join(", ").toStdString();
  }

  test::FakeSenseVoiceRuntime senseVoice_;
  QString accurateModel_;
  QString media_;
};

// The three scenes share the whisper logs. The first must leave them empty, so the second can read
// its own run at index 0; the third deletes them before it starts.
TEST_F(PipelineProcessTest, ScriptlessCandidateAcceptedOrRejected) {
  // Accepted: SenseVoice's words after restart removal, then progress 1.
  {
    PhaseLog log;
    const Run run = process(pipeline(), inputs(), &log);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, ASREngine::senseVoiceMandarinFast);
    EXPECT_EQ(run.result.report.asrEngine, ASREngine::senseVoiceMandarinFast);
    // The words already lack the repeated 他: nine coded words begin 他他说, the result begins 他说.
    EXPECT_EQ(joined(run.result.words), q("他说明天会下雨我们出去玩"));
    EXPECT_EQ(joined(run.result.items), kSenseVoiceLines);
    EXPECT_TRUE(run.result.report.noScript);
    EXPECT_DOUBLE_EQ(run.result.mediaInfo.duration, kDuration);
    EXPECT_FALSE(run.result.mediaInfo.fps);
    EXPECT_EQ(log.transcribing().back(), 1.0);
    EXPECT_TRUE(allWhisperRuns().isEmpty());
    expectNothingLeft();
  }

  // Rejected for its language: whisper, prompted with the candidate's hot
  // words and the medium's name.
  const SenseVoiceRunner::Candidate english = [&] {
    // Only the language tag differs from the accepted scene, so the tag alone causes the
    // rejection. The scenario stays in force for the pipeline run below, and the direct call
    // supplies the candidate text from which the expected prompt is built.
    setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts), {{"lang", "<|en|>"}});
    return SenseVoiceRunner(senseVoice_.config()).transcribeCandidate(media_, kDuration);
  }();
  {
    const Run run = process(pipeline(), inputs());
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, ASREngine::whisperQuality);
    EXPECT_EQ(joined(run.result.items), kWhisperLines);
    const auto runs = allWhisperRuns();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(promptOf(runs[0]), Pipeline::buildDynamicHotwordPrompt(english.text, QStringLiteral("media")));
  }

  // Rejected as a decoding loop: the candidate's text is left out of the prompt.
  QString loop;
  // Six characters 70 times make one word of 420 characters, timed from 0.5 to 6.0 s: about 76
  // characters a second.
  for (int i = 0; i < 70; ++i) loop += q("量子计算研究");
  // Without this, index 0 of the run list would still be the run of the previous scene.
  QFile::remove(model_ + ".log");
  QFile::remove(accurateModel_ + ".log");
  setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts),
            {{"lang", "<|zh|>"}, {"words", QJsonArray{QJsonObject{{"text", loop}, {"start", 0.5}, {"end", 6.0}}}}});
  {
    const Run run = process(pipeline(), inputs(QString(), q("甲乙丙")));
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, ASREngine::whisperQuality);
    const auto runs = allWhisperRuns();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(promptOf(runs[0]), Pipeline::buildDynamicHotwordPrompt(QString(), q("甲乙丙\nmedia")));
    // Shows that the check above can tell the difference: if the prompt builder gave the same
    // prompt with and without the looping text, equality alone would prove nothing.
    EXPECT_NE(promptOf(runs[0]), Pipeline::buildDynamicHotwordPrompt(loop, q("甲乙丙\nmedia")));
  }
  expectNothingLeft();
}

TEST_F(PipelineProcessTest, HybridLocalKeepsSenseVoiceAndMarksNumeralAndLatinLines) {
  // Three sentences with pauses between them; Latin letters make the router
  // reject the candidate.
  const QList<test::CodedWord> speech = {{q("今天"), 0.5, 0.9},  {q("买了"), 0.9, 1.3},  {q("35"), 1.3, 1.6},
                                         {q("个"), 1.6, 1.8},    {q("苹果"), 1.8, 2.3},  {q("我们"), 4.0, 4.4},
                                         {q("用"), 4.4, 4.6},    {q("iPhone"), 4.6, 5.2}, {q("拍照"), 5.2, 5.7},
                                         {q("天气"), 8.0, 8.4},  {q("很好"), 8.4, 8.8}};
  QStringList whisperTexts;
  // Each word becomes one Chinese character repeated to the same length, so "iPhone" turns into
  // six of them. Whisper's text holds no digits or Latin letters, unlike SenseVoice's.
  for (const auto& w : speech) whisperTexts.append(QString(w.text.size(), QChar(0x6C34)));
  struct Case {
    const char* value;
    ASREngine engine;
  };
  // Only the exact value "1" keeps SenseVoice's result; "true" counts the same as an unset
  // variable.
  for (const Case& c : {Case{"1", ASREngine::senseVoiceMandarinFast}, Case{"true", ASREngine::whisperQuality},
                        Case{nullptr, ASREngine::whisperQuality}}) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    setSpeech(speech, retexted(speech, whisperTexts));
    test::ScopedEnvironment variable("VORL_HYBRID_LOCAL_ASR",
                                     c.value ? std::optional<QByteArray>(c.value) : std::nullopt);
    const Run run = process(pipeline(), inputs());
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, c.engine);
    if (c.engine != ASREngine::senseVoiceMandarinFast) continue;
    const auto& items = run.result.items;
    // The pauses that separate the three lines are 1.7 s (2.3 to 4.0) and 2.3 s (5.7 to 8.0).
    ASSERT_EQ(items.size(), 3u) << joined(items).toStdString();
    EXPECT_TRUE(items[1].text.contains(QStringLiteral("iPhone")));
    // Indices of lines, from 0: the first holds 35, the second iPhone. The third, 天气很好, has
    // neither and must not be marked.
    EXPECT_EQ(run.result.report.semanticSuspects, (std::vector<int>{0, 1}));
  }
}

TEST_F(PipelineProcessTest, ScriptedRunsProbeTheCandidateAgainstTheScript) {
  struct Case {
    const char* name;
    QString script;
    QJsonObject senseVoice;
    ASREngine engine;
  };
  // The "en" and "SenseVoice fails" cases use the script that matches the speech, so their
  // rejection comes from the candidate and not from the script. A failing SenseVoice must not fail
  // the run: whisper takes over.
  const std::vector<Case> cases = {
      {"zh, anchored", q("他说明天会下雨。我们出去玩。"), {{"lang", "<|zh|>"}}, ASREngine::senseVoiceMandarinFast},
      {"zh, not anchored", q("完全不同的一段文字。根本没有说过。"), {{"lang", "<|zh|>"}}, ASREngine::whisperQuality},
      {"en", q("他说明天会下雨。我们出去玩。"), {{"lang", "<|en|>"}}, ASREngine::whisperQuality},
      {"SenseVoice fails", q("他说明天会下雨。我们出去玩。"), {{"exit", 3}}, ASREngine::whisperQuality},
      {"English-only script", QStringLiteral("He says it rains tomorrow."), {{"lang", "<|zh|>"}},
       ASREngine::senseVoiceMandarinFast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts), c.senseVoice);
    PhaseLog log;
    const Run run = process(pipeline(), inputs(c.script), &log);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, c.engine);
    // Judged by the first character: 他 is U+4ED6 and 完 is U+5B8C, while H is U+0048. front() needs
    // a script that is not empty, which each case has.
    const bool chinese = c.script.front().unicode() > 0x2000;
    if (c.engine == ASREngine::senseVoiceMandarinFast) {
      // A scripted run hands on the recogniser's words as returned.
      EXPECT_EQ(joined(run.result.words), chinese ? q("他他说明天会下雨我们出去玩") : q("他说明天会下雨我们出去玩"));
      EXPECT_EQ(log.transcribing().back(), 1.0);
    } else {
      EXPECT_EQ(joined(run.result.words), kWhisperTexts.join(QString()));
      // Whisper starts again from 0 after SenseVoice's share.
      const auto fractions = log.transcribing();
      bool fellBack = false;
      // True once any fraction is lower than the one before it, for example 0.4 followed by 0.
      for (size_t i = 1; i < fractions.size(); ++i) fellBack = fellBack || fractions[i] < fractions[i - 1];
      // Visible where SenseVoice got further than whisper's first report:
      // after a whole candidate that the probe alignment rejected.
      EXPECT_EQ(fellBack, c.script.startsWith(q("完全")));
      EXPECT_EQ(fractions.back(), 1.0);
    }
    // A script without Chinese counts as no script, which is also why its run loses the stutter in
    // the words above.
    EXPECT_EQ(run.result.report.noScript, !chinese);
  }
  expectNothingLeft();
}

// The same audio, losslessly in FLAC, under a header (the stream info's
// sample count) that claims three times as much, as a broken encoder leaves it.
QByteArray withOverstatedSampleCount(QByteArray flac) {
  // "fLaC", a block header, then the stream info: 36 bits of samples end at its 18th byte.
  if (!flac.startsWith("fLaC") || flac.size() < 42 || (flac[4] & 0x7f) != 0) return {};
  // The stream info starts at offset 8, so its 18th byte is at offset 25. The count takes the low
  // four bits of byte 21 and all of bytes 22 to 25, highest first.
  quint64 samples = quint64(flac[21] & 0x0f) << 32;
  // The cast to quint8 matters where char is signed: a byte of 0x80 or more would otherwise be
  // sign-extended and set all the higher bits. The shift runs from 24 for byte 22 down to 0 for
  // byte 25.
  for (int i = 22; i < 26; ++i) samples |= quint64(quint8(flac[i])) << (8 * (25 - i));
  // For example 160000 samples, bytes 00 02 71 00, become 480000, bytes 00 07 53 00.
  samples *= 3;
  // The high four bits belong to the sample size, so they are put back unchanged; overwriting them
  // would make the stream decode differently.
  flac[21] = char((flac[21] & 0xf0) | int((samples >> 32) & 0x0f));
  for (int i = 22; i < 26; ++i) flac[i] = char(samples >> (8 * (25 - i)));
  return flac;
}

TEST_F(PipelineProcessTest, AHeaderOverstatingTheAudioGivesWayToTheDecodedLength) {
  const QString flac = path(QStringLiteral("media.flac"));
  test::runFfmpeg({"-i", media_, "-c:a", "flac", flac});
  QFile file(flac);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray overstated = withOverstatedSampleCount(file.readAll());
  file.close();
  // Empty means that the layout was not the expected one and nothing was patched.
  ASSERT_FALSE(overstated.isEmpty());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(overstated);
  file.close();
  // Makes sure the patch took effect: if the probe did not report about 30 s, the checks below
  // would pass without testing anything.
  ASSERT_NEAR(MediaProbe::probe(flac).duration, 3 * kDuration, 0.1) << "the header states 30 s";

  // Both recognisers are tried, since each must work from the decoded length and not from the 30 s
  // of the header.
  for (const bool withSenseVoice : {true, false}) {
    SCOPED_TRACE(withSenseVoice ? "SenseVoice" : "whisper");
    Pipeline::Inputs in = inputs();
    in.mediaURL = flac;
    const Run run = process(pipeline(withSenseVoice), in);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(joined(run.result.items), withSenseVoice ? kSenseVoiceLines : kWhisperLines);
    EXPECT_NEAR(run.result.mediaInfo.duration, kDuration, 0.01);
    for (const TimedWord& word : run.result.words) EXPECT_LE(word.end, kDuration + 0.01);
  }
  expectNothingLeft();
}

TEST_F(PipelineProcessTest, WithoutSenseVoiceWhisperReportsTheWholeRange) {
  for (const QString& script : {QString(), q("他说明天会下雨。我们出去玩。")}) {
    PhaseLog log;
    const Run run = process(pipeline(false), inputs(script), &log);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    EXPECT_EQ(run.result.asrEngine, ASREngine::whisperQuality);
    const auto fractions = log.transcribing();
    // At least a start, one report in between and an end, so progress that jumps from 0 to 1
    // fails.
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
    // With no SenseVoice share before it, whisper never has to start again, so the fractions may
    // repeat but not drop.
    for (size_t i = 1; i < fractions.size(); ++i) EXPECT_GE(fractions[i], fractions[i - 1]);
  }
  EXPECT_TRUE(senseVoice_.runs().isEmpty());
}

TEST_F(PipelineProcessTest, WhisperSettingsOfTheRun) {
  const QString script = q("他说明天会下雨。");
  const QString glossary = q("张三\n李四");
  Pipeline::Ablation noLexicon = Pipeline::Ablation::full;
  noLexicon.lexiconPrompt = false;
  struct Case {
    const char* name;
    QString script;
    QString glossary;
    Pipeline::AlignMode mode;
    Pipeline::Ablation ablation;
    bool accurate;
    QString prompt;
  };
  const QString standard = WhisperRunner::Config::defaultPrompt();
  // In these cases the normal model is chosen only when strict mode meets Chinese text that may
  // guide the prompt. Hybrid mode, no Chinese text, or the lexicon prompt switched off each lead
  // to the accurate model. The glossary "Term" has no Chinese and leaves the standard prompt as it
  // is.
  const std::vector<Case> cases = {
      {"nothing Chinese, strict", {}, {}, Pipeline::AlignMode::strict, Pipeline::Ablation::full, true, standard},
      {"nothing Chinese, hybrid", QStringLiteral("Only English."), QStringLiteral("Term"), Pipeline::AlignMode::hybrid,
       Pipeline::Ablation::full, true, standard},
      {"glossary, strict", {}, glossary, Pipeline::AlignMode::strict, Pipeline::Ablation::full, false,
       Pipeline::buildPrompt(glossary)},
      {"glossary, hybrid", {}, glossary, Pipeline::AlignMode::hybrid, Pipeline::Ablation::full, true,
       Pipeline::buildPrompt(glossary)},
      {"script and glossary", script, glossary, Pipeline::AlignMode::strict, Pipeline::Ablation::full, false,
       Pipeline::buildPrompt(script + q("\n") + glossary)},
      {"script, no lexicon prompt", script, glossary, Pipeline::AlignMode::hybrid, noLexicon, true, standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(model_ + ".log");
    QFile::remove(accurateModel_ + ".log");
    // Kept in a variable because the model choice is read from its whisper runner after the run.
    const Pipeline p = pipeline(false);
    const Run run = process(p, inputs(c.script, c.glossary), nullptr, c.mode, c.ablation);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error << run.outcome.message.toStdString();
    const auto runs = c.accurate ? whisperRuns(accurateModel_) : whisperRuns();
    ASSERT_EQ(runs.size(), 2);
    // The other model must not have run at all, so one run never mixes the two.
    EXPECT_TRUE((c.accurate ? whisperRuns() : whisperRuns(accurateModel_)).isEmpty());
    EXPECT_EQ(promptOf(runs[0]), c.prompt);
    EXPECT_EQ(p.whisper->useAccurateModel(), c.accurate);
  }

  // Without an accurate model, a Chinese glossary in hybrid mode keeps the normal one.
  QFile::remove(model_ + ".log");
  const Run normal = process(pipeline(false, false), inputs({}, glossary));
  ASSERT_TRUE(normal.outcome.ok);
  EXPECT_EQ(whisperRuns().size(), 2);

  // carryContext: the second chunk is prompted with what the first said.
  for (const bool carry : {true, false}) {
    QFile::remove(model_ + ".log");
    Pipeline::Ablation ablation = Pipeline::Ablation::full;
    ablation.carryContext = carry;
    // Strict mode with a Chinese script uses the normal model, so its log is the one to read
    // below.
    const Run run = process(pipeline(false), inputs(script), nullptr, Pipeline::AlignMode::strict, ablation);
    ASSERT_TRUE(run.outcome.ok);
    const auto runs = whisperRuns();
    ASSERT_EQ(runs.size(), 2);
    // Checked both ways: the marker must be there with carryContext on and absent with it off.
    EXPECT_EQ(promptOf(runs[1]).contains(q("前文：")), carry);
  }
}

TEST_F(PipelineProcessTest, PhasesComeInOrderWithinTheirRange) {
  for (const bool withSenseVoice : {true, false}) {
    PhaseLog log;
    const Run run = process(pipeline(withSenseVoice), inputs(q("他说明天会下雨。我们出去玩。")), &log);
    ASSERT_TRUE(run.outcome.ok);
    const auto phases = log.phases();
    ASSERT_GE(phases.size(), 4u);
    EXPECT_EQ(phases.front(), Phase::extracting(0));
    EXPECT_EQ(phases.back(), Phase::aligning());
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::aligning()), 1);
    for (size_t i = 1; i < phases.size(); ++i) {
      // Compares the enum values, so Phase::Kind must list its kinds in the order in which a run
      // goes through them. Fractions are only held to 0 to 1 here, because they may start again
      // when whisper follows SenseVoice.
      EXPECT_GE(static_cast<int>(phases[i].kind), static_cast<int>(phases[i - 1].kind)) << i;
      EXPECT_GE(phases[i].fraction, 0.0);
      EXPECT_LE(phases[i].fraction, 1.0);
    }
    EXPECT_TRUE(std::find(phases.begin(), phases.end(), Phase::transcribing(0)) != phases.end());
    EXPECT_TRUE(std::count_if(phases.begin(), phases.end(),
                              [](const Phase& p) { return p.kind == Phase::Kind::extracting && p.fraction > 0; }) >
                0);
  }
}

TEST_F(PipelineProcessTest, AClosedGateHoldsTheRunUntilResumed) {
  // Whisper takes a second; the gate closes while it runs, so the run stops
  // before the alignment.
  setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts), {{"lang", "<|zh|>"}}, {{"sleep", 0.6}});
  const auto gate = std::make_shared<ProcessingPauseGate>();
  PhaseLog log;
  std::promise<void> transcribing;
  std::once_flag once;
  // A future from std::async waits for its thread when destroyed. As done is declared after the
  // gate, log, promise and flag, it goes first on any exit, and the references captured here stay
  // valid until the thread ends.
  auto done = std::async(std::launch::async, [&] {
    return process(pipeline(false), inputs(), &log, Pipeline::AlignMode::hybrid, Pipeline::Ablation::full, gate,
                   nullptr, [&](const Phase& p) {
                     if (p.kind == Phase::Kind::transcribing && p.fraction > 0) {
                       // Several reports can have a fraction above 0, some of them after resume().
                       // Without the flag a later one would close the gate again, and a second
                       // set_value() would throw.
                       std::call_once(once, [&] {
                         // Pausing comes before the signal, so the gate is already closed when the
                         // test thread wakes.
                         gate->pause();
                         transcribing.set_value();
                       });
                     }
                   });
  });
  transcribing.get_future().wait();
  // The wait is meant to outlast whisper's own work, so a run still unfinished is one held by the
  // gate.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(2500)), std::future_status::timeout);
  EXPECT_FALSE(log.saw(Phase::Kind::aligning));
  gate->resume();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const Run run = done.get();
  EXPECT_TRUE(run.outcome.ok) << run.outcome.error;
  EXPECT_TRUE(log.saw(Phase::Kind::aligning));
  expectNothingLeft();
}

TEST_F(PipelineProcessTest, CancellingEndsTheRunAndReapsTheChild) {
  struct Case {
    const char* name;
    QJsonObject senseVoice;
    QJsonObject whisper;
    bool withSenseVoice;
    bool pausedFirst;
    bool cancelWhileExtracting;
  };
  const std::vector<Case> cases = {
      {"while paused", {{"lang", "<|zh|>"}}, {}, true, true, false},
      {"during extraction", {{"lang", "<|zh|>"}}, {}, true, false, true},
      {"whisper hangs", {{"lang", "<|zh|>"}}, {{"hang", true}}, false, false, false},
      {"SenseVoice hangs", {{"lang", "<|zh|>"}, {"hang", true}}, {}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A log left by an earlier case would satisfy the wait for a run at once, and the pid read
    // from it would belong to a process of that case.
    QFile::remove(model_ + ".log");
    QFile::remove(senseVoice_.modelPath() + ".log");
    QFile::remove(accurateModel_ + ".log");
    if (c.cancelWhileExtracting) {
      // Long enough that the extraction reports progress before it ends.
      ASSERT_TRUE(test::writeCodedWav(media_, kSenseVoiceSpeech, 600.0));
    } else {
      setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts), c.senseVoice, c.whisper);
    }
    const auto gate = std::make_shared<ProcessingPauseGate>();
    if (c.pausedFirst) gate->pause();
    const auto cancel = CancellationToken::create();
    PhaseLog log;
    auto done = std::async(std::launch::async, [&] {
      return process(pipeline(c.withSenseVoice), inputs(), &log, Pipeline::AlignMode::hybrid,
                     Pipeline::Ablation::full, gate, cancel, [&](const Phase& p) {
                       // Cancels from within the progress report itself, so the moment does not
                       // depend on timing between threads.
                       if (c.cancelWhileExtracting && p.kind == Phase::Kind::extracting && p.fraction > 0) {
                         cancel->cancel();
                       }
                     });
    });
    // Stays 0 in the cases that have no hanging child to look for.
    qint64 pid = 0;
    // However the case ends, the run is not left hanging.
    struct CancelOnExit {
      // Declared after done, so it is destroyed first: the token is cancelled before the future's
      // destructor waits for the thread. In the other order, a failed ASSERT in a hanging case
      // would wait without end.
      std::shared_ptr<CancellationToken> token;
      ~CancelOnExit() { token->cancel(); }
    } guard{cancel};
    if (c.whisper.contains("hang")) {
      // Nothing Chinese to guide it: whisper runs its accurate model.
      const auto runs = test::waitForFakeRuns(accurateModel_, 1);
      ASSERT_EQ(runs.size(), 1);
      pid = runs[0].pid;
    } else if (c.senseVoice.contains("hang")) {
      const auto runs = senseVoice_.waitForRuns(1);
      ASSERT_GE(runs.size(), 1);
      pid = runs[0].pid;
    } else if (c.pausedFirst) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      // With the gate closed from the start, not even extracting(0) may be reported.
      EXPECT_TRUE(log.phases().empty());
    }
    if (!c.cancelWhileExtracting) cancel->cancel();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const Run run = done.get();
    // All four cases must end in the same error, wherever the cancellation struck.
    EXPECT_EQ(run.outcome.error, "task");
    // Polls for the process to go, since a hanging child that outlived the run would show in no
    // other check here.
    if (pid != 0) EXPECT_TRUE(test::waitUntilGone(pid));
    EXPECT_FALSE(log.saw(Phase::Kind::aligning));
    expectNothingLeft();
  }
}

TEST_F(PipelineProcessTest, ErrorsOfProbeExtractorAndWhisperPassThrough) {
  // No audio track.
  const QString video = test::makeVideo(path(QStringLiteral("silent.mp4")), 320, 240, 25, 1.0, false);
  // A damaged file.
  const QString damaged = path(QStringLiteral("damaged.m4a"));
  {
    const QString tone = test::makeToneAac(path(QStringLiteral("tone.m4a")), 2.0);
    QFile in(tone);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // From one third on, every seventh byte is changed, and only the first half is then written.
    // Of 3000 bytes, 1500 remain, and 72 of them, from offset 1000 to 1497, are altered. XOR with
    // a value other than 0 always changes the byte.
    for (qsizetype i = bytes.size() / 3; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5A);
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
  }
  // What the probe and the extractor say of each file themselves.
  const auto direct = [&](const QString& media) {
    // The probe comes first and the extractor runs only if it succeeds, so the outcome is that of
    // the first step to fail.
    return capture([&] {
      MediaProbe::probe(media);
      AudioExtractor::extract16kWav(media, path(QStringLiteral("direct.wav")));
    });
  };
  for (const QString& media : {video, damaged, path(QStringLiteral("missing.mp4"))}) {
    SCOPED_TRACE(media.toStdString());
    const RunOutcome expected = direct(media);
    // The file may not exist, when the probe already failed; remove() then just returns false.
    QFile::remove(path(QStringLiteral("direct.wav")));
    ASSERT_FALSE(expected.ok);
    Pipeline::Inputs in = inputs();
    in.mediaURL = media;
    const Run run = process(pipeline(), in);
    // Compared with the direct call and not with fixed text, so new wording in the probe or
    // extractor needs no change here.
    EXPECT_EQ(run.outcome.error, expected.error);
    EXPECT_EQ(run.outcome.message, expected.message);
    expectNothingLeft();
  }
  EXPECT_EQ(direct(video).error, "noAudioTrack");

  // Whisper exiting 3.
  setSpeech(kSenseVoiceSpeech, retexted(kSenseVoiceSpeech, kWhisperTexts), {{"lang", "<|en|>"}}, {{"exit", 3}});
  // The English tag sends the run to whisper. Unlike a failing SenseVoice, a failing whisper has
  // nothing to fall back on, so its exit status reaches the caller.
  const Run run = process(pipeline(), inputs());
  EXPECT_EQ(run.outcome.error, "processFailed");
  EXPECT_EQ(run.outcome.status, 3);
  expectNothingLeft();
}

TEST_F(PipelineProcessTest, RunExportsBothFormats) {
  Pipeline::Inputs in = inputs(q("他说明天会下雨。我们出去玩。"));
  // The export gets a directory that already exists, as inputs() only names it.
  ASSERT_TRUE(QDir().mkpath(in.outputDir));
  PhaseLog log;
  Pipeline::Outputs outputs;
  const RunOutcome ok = capture([&] { outputs = pipeline().run(in, Pipeline::Settings(), log.handler()); });
  ASSERT_TRUE(ok.ok) << ok.error << ok.message.toStdString();
  EXPECT_TRUE(log.saw(Phase::Kind::aligning));
  ASSERT_FALSE(outputs.writtenURLs.isEmpty());
  for (const QString& file : outputs.writtenURLs) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(outputs.writtenURLs.contains(outputs.srtZhURL));
  EXPECT_TRUE(outputs.writtenURLs.contains(outputs.fcpxmlZhURL));
  EXPECT_EQ(outputs.report.asrEngine, ASREngine::senseVoiceMandarinFast);
  EXPECT_EQ(joined(outputs.items), q("他说明天会下雨我们出去玩"));  // the script's wording

  // The export's errors and the process's pass through.
  in.baseName = QStringLiteral("a/b");
  // The slash makes the base name unfit for a file name. The empty phase handler also shows that
  // run() works without one.
  const RunOutcome badName = capture([&] { pipeline().run(in, Pipeline::Settings(), {}); });
  EXPECT_FALSE(badName.ok);
  // The expected error comes from exporting the good run's items directly under the same bad name,
  // so the two must agree whatever the error is called.
  EXPECT_EQ(badName.error, capture([&] {
              Pipeline::export_(outputs.items, outputs.report, in, Pipeline::Settings(),
                                Pipeline::ExportFormat::both);
            }).error);
  in.mediaURL = path(QStringLiteral("missing.mp4"));
  // The base name is still "a/b" here, yet the probe's error must come out: processing fails
  // before the export is reached.
  EXPECT_EQ(capture([&] { pipeline().run(in, Pipeline::Settings(), {}); }).error,
            capture([&] { MediaProbe::probe(in.mediaURL); }).error);
  expectNothingLeft();
}

}  // namespace
}  // namespace vorlane
