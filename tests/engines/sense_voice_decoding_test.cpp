/*
 * Runs whole transcriptions against a fake recogniser process and checks the result together with
 * what was launched for it. Medium comes first, because its WAV and scenario decide what the fake
 * answers. transcribeCandidate then probes the first 30 s with automatic language, decodes the
 * other chunks as Chinese in a batch beside it, and sends chunks with doubtful digits through a
 * third run without number normalisation. The runtime records launches and inputs for the tests to
 * read back; loops build a new one in each round, so counts start at zero.
 */
#include "core/cancellation_token.h"
#include "engines/sense_voice_runner.h"
#include "support/engines/sense_voice_runtime.h"
#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <cmath>
#include <future>
#include <limits>

namespace vorlane {
namespace {

using Case = SenseVoiceRunner::RunError::Case;
using test::CodedWord;

QJsonObject keys(std::initializer_list<std::pair<QString, QJsonValue>> items) {
  QJsonObject o;
  for (const auto& [k, v] : items) o.insert(k, v);
  return o;
}

QJsonArray heard(std::initializer_list<std::pair<const char*, double>> words) {
  QJsonArray out;
  for (const auto& [text, start] : words) {
    out.append(QJsonObject{{"text", QString::fromUtf8(text)}, {"start", start}, {"end", start + 0.1}});
  }
  return out;
}

// One medium: the coded WAV of its words, and a scenario whose script they index.
class Medium {
 public:
  // WAV and script must come from the same word list, since the samples refer to words by their
  // place in the script. If the WAV cannot be written, the scenario is not set either, so check
  // ok() before transcribing.
  Medium(const test::FakeSenseVoiceRuntime& runtime, QList<CodedWord> words, double wavSeconds,
         QJsonObject scenario = {})
      : runtime_(runtime), path_(runtime.path("medium.wav")) {
    scenario.insert("script", test::codedScript(words));
    ok_ = test::writeCodedWav(path_, words, wavSeconds) && runtime.setScenario(scenario);
  }
  bool ok() const { return ok_; }
  const QString& path() const { return path_; }

 private:
  const test::FakeSenseVoiceRuntime& runtime_;
  QString path_;
  bool ok_ = false;
};

QString baseName(const QString& path) { return QFileInfo(path).fileName(); }

QStringList texts(const std::vector<TimedWord>& words) {
  QStringList out;
  for (const auto& w : words) out.append(w.text);
  return out;
}

// A null text, the default, leaves the message unchecked; an empty but non-null one would be
// compared. Exceptions of another type are not caught here and fail the test by themselves.
template <class F>
void expectRunError(F&& f, Case expected, const QString& text = {}) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const SenseVoiceRunner::RunError& e) {
    EXPECT_EQ(e.errorCase(), expected) << e.what();
    if (!text.isNull()) EXPECT_EQ(e.text(), text);
  }
}

// The sample counts follow from 16000 samples a second: for 45 s the probe gets 30 s, 480000
// samples, and the batch the other 15 s, 240000. Exactly 30 s leaves no rest, so no second process
// may start.
TEST(SenseVoiceDecoding, CutsThirtySecondChunksAndDecodesOnlyTheRestBesideTheProbe) {
  struct Shape {
    double duration;
    double wavSeconds;
    int chunkCount;
    QStringList batchFiles;  // empty: no batch run
    qint64 probeSamples;
    qint64 batchSamples;
    QString text;
  };
  // The text has one line for each chunk, silent ones included: 95 s makes four chunks with words
  // in the first two, so two empty lines end the text.
  const Shape shapes[] = {
      {45, 45, 2, {"chunk-00001.wav"}, 480000, 240000, "你\n好"},
      {30, 30, 1, {}, 480000, 0, "你"},
      {95, 95, 4, {"chunk-00001.wav", "chunk-00002.wav", "chunk-00003.wav"}, 480000, 480000, "你\n好\n\n"},
      // A tiny duration still probes 0.01 s (and the WAV holds more).
      {0.005, 2, 1, {}, 160, 0, ""},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.duration);
    test::FakeSenseVoiceRuntime runtime;
    ASSERT_TRUE(runtime.ok());
    const Medium medium(runtime, {{"你", 1.0, 1.2}, {"好", 31.0, 31.2}}, s.wavSeconds);
    ASSERT_TRUE(medium.ok());
    SenseVoiceRunner runner(runtime.config());
    const auto candidate = runner.transcribeCandidate(medium.path(), s.duration);

    EXPECT_EQ(candidate.chunkCount, s.chunkCount);
    EXPECT_EQ(candidate.text, s.text);
    EXPECT_EQ(candidate.detectedLanguage, QStringLiteral("<|zh|>"));
    const auto runs = runtime.runs();
    ASSERT_EQ(runs.size(), s.batchFiles.isEmpty() ? 1 : 2);
    // Probe and batch run side by side, so the order of their records is not fixed and the
    // language argument tells them apart. Eight options precede the files, hence index 8 for the
    // probe's file and mid(8) for the batch.
    for (const auto& run : runs) {
      if (run.args.contains("--sense-voice-language=auto")) {
        ASSERT_EQ(run.args.size(), 9);
        EXPECT_EQ(baseName(run.args[8]), "probe.wav");
      } else {
        QStringList files;
        for (const auto& a : run.args.mid(8)) files.append(baseName(a));
        EXPECT_EQ(files, s.batchFiles);
        EXPECT_TRUE(run.args.contains("--sense-voice-language=zh"));
        EXPECT_TRUE(run.args.contains("--sense-voice-use-itn=true"));
      }
    }
    for (const auto& input : runtime.inputs()) {
      const QString file = input.value("file").toString();
      if (file == "probe.wav") {
        EXPECT_EQ(input.value("samples").toInteger(), s.probeSamples);
      } else if (file == "chunk-00001.wav") {
        EXPECT_EQ(input.value("samples").toInteger(), s.batchSamples);
      }
    }
    EXPECT_EQ(runtime.leftovers(), QStringList());
  }
}

// Case and surrounding blanks do not matter when the tag is judged, but detectedLanguage returns
// it unchanged, blanks included.
TEST(SenseVoiceDecoding, OnlyAChineseProbeGoesOnToTheBatch) {
  struct Probe {
    QJsonValue tag;
    bool chinese;
  };
  const Probe probes[] = {
      {"<|zh|>", true}, {"<|ZH|>", true}, {" <|Zh|> ", true},
      {QJsonValue(QJsonValue::Null), false},  // no tag
      {"<||>", false}, {"<|en|>", false}, {"<|yue|>", false},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(p.tag.toString().toStdString());
    test::FakeSenseVoiceRuntime runtime;
    ASSERT_TRUE(runtime.ok());
    // A batch that would never end on its own: a non-Chinese probe must stop it.
    const Medium medium(runtime, {{"你", 1.0, 1.2}, {"好", 31.0, 31.2}}, 45,
                        keys({{"language:auto", keys({{"lang", p.tag}})},
                              {"language:zh", keys({{"hang", !p.chinese}})}}));
    ASSERT_TRUE(medium.ok());
    SenseVoiceRunner runner(runtime.config());
    const auto candidate = runner.transcribeCandidate(medium.path(), 45);

    EXPECT_EQ(candidate.detectedLanguage,
              p.tag.isString() ? std::optional<QString>(p.tag.toString()) : std::nullopt);
    if (p.chinese) {
      EXPECT_EQ(candidate.chunkCount, 2);
      EXPECT_EQ(texts(candidate.words), (QStringList{"你", "好"}));
    } else {
      // What remains is the probe's own text for chunk 0, without timed words; 好 at 31 s belonged
      // to the batch that was given up.
      EXPECT_EQ(candidate.chunkCount, 1);
      EXPECT_EQ(candidate.text, QStringLiteral("你"));
      EXPECT_TRUE(candidate.words.empty());
      // The batch may have been stopped before it even started; whatever ran is gone.
      for (const auto& run : runtime.runs()) {
        EXPECT_EQ(test::processState(run.pid), 0) << "a recogniser outlived the call";
      }
    }
    EXPECT_EQ(runtime.leftovers(), QStringList());
  }
}

TEST(SenseVoiceDecoding, ProbeAndBatchRunAtTheSameTime) {
  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  // Each run waits until both have started: run one after the other, the
  // first would wait in vain and fail.
  const Medium medium(runtime, {{"你", 1.0, 1.2}, {"好", 31.0, 31.2}}, 45, keys({{"waitForRuns", 2}}));
  ASSERT_TRUE(medium.ok());
  SenseVoiceRunner runner(runtime.config());
  EXPECT_EQ(runner.transcribeCandidate(medium.path(), 45).text, QStringLiteral("你\n好"));
}

TEST(SenseVoiceDecoding, TimesTokensFromTheirChunkAndDropsChunkEndPunctuation) {
  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  const Medium medium(runtime,
                      {{"你", 1.0, 1.2},
                       {"。", 29.5, 29.7},    // ends chunk 0 mid-sentence: no word
                       {"好的", 31.0, 31.2},  // two tokens at 1.0 and 1.1 in chunk 1
                       {"世", 89.99, 90.0},   // runs into the end of chunk 2
                       {"。", 93.0, 93.2}},   // ends the last chunk: a word
                      95);
  ASSERT_TRUE(medium.ok());
  SenseVoiceRunner runner(runtime.config());
  std::vector<double> progress;
  const auto candidate = runner.transcribeCandidate(medium.path(), 95, [&](double p) { progress.push_back(p); });

  struct Expected {
    const char* text;
    double start;
    double end;
  };
  // A token lasts until the next one starts, but here no longer than 0.45 s: 你 ends at 1.45, 好 at
  // 31.1 where 的 begins. The last token of a chunk gets 0.18 s, so 的 ends at 31.28, and is cut at
  // the chunk's end: 世 would reach 90.17 but stops at 90.0.
  const Expected expected[] = {
      {"你", 1.0, 1.45}, {"好", 31.0, 31.1}, {"的", 31.1, 31.28}, {"世", 89.99, 90.0}, {"。", 93.0, 93.18},
  };
  ASSERT_EQ(candidate.words.size(), std::size(expected)) << texts(candidate.words).join('|').toStdString();
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(candidate.words[i].text, QString::fromUtf8(expected[i].text));
    EXPECT_NEAR(candidate.words[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(candidate.words[i].end, expected[i].end, 1e-9);
    EXPECT_FALSE(candidate.words[i].confidence.has_value());
  }
  EXPECT_EQ(candidate.text, QStringLiteral("你。\n好的\n世\n。"));
  EXPECT_EQ(candidate.chunkCount, 4);
  // Five reports for four chunks: 0.08 first, then the remaining 0.92 spread over the chunks. The
  // third report, after two of four, is 0.08 + 0.46 = 0.54.
  ASSERT_EQ(progress.size(), 5u);
  EXPECT_DOUBLE_EQ(progress.front(), 0.08);
  EXPECT_DOUBLE_EQ(progress[2], 0.08 + 0.92 * 2 / 4);
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(SenseVoiceDecoding, AWordCutByTheSeamBetweenTwoChunksIsOneWord) {
  // 问 is spoken from 59.82 s to 60.04 s, over the seam between chunks 1
  // and 2: both chunks hear it. 态 of 固态 is spoken over the seam at 30 s.
  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  // The two 谢 meet at the seam at 90 s, one ending at 89.99 and the other starting at 90.0.
  // Joining words merely because their text is equal would lose one of them.
  const Medium medium(runtime,
                      {{"固", 29.7, 29.9}, {"态", 29.9, 30.06}, {"电池", 30.06, 30.46},
                       {"为了", 58.9, 59.3}, {"解决", 59.3, 59.62}, {"这个", 59.62, 59.82}, {"问", 59.82, 60.04},
                       {"题", 60.04, 60.3}, {"谢", 89.8, 89.99}, {"谢", 90.0, 90.2}},
                      91);
  ASSERT_TRUE(medium.ok());
  SenseVoiceRunner runner(runtime.config());
  const auto candidate = runner.transcribeCandidate(medium.path(), 91, {});
  EXPECT_EQ(texts(candidate.words).join(QString()), QStringLiteral("固态电池为了解决这个问题谢谢"))
      << "two syllables at a seam, each spoken in full, stay two: " << texts(candidate.words).join('|').toStdString();
  // The joined text has already shown each word once. Its times must now span the seam, from the
  // start heard in the earlier chunk to the start of the next word, 60.04 for 题 and 30.06 for 电池.
  for (const TimedWord& w : candidate.words) {
    if (w.text == u"问") {
      EXPECT_NEAR(w.start, 59.82, 1e-9);
      EXPECT_NEAR(w.end, 60.04, 1e-9);
    }
    if (w.text == u"态") {
      EXPECT_NEAR(w.start, 29.9, 1e-9);
      EXPECT_NEAR(w.end, 30.06, 1e-9);
    }
  }
}

TEST(SenseVoiceDecoding, RedecodesChunksWithSuspectDigitsWithoutNormalisation) {
  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  // Chunk 1 was normalised to 花8块; decoded raw it is 花八十块.
  const Medium medium(runtime, {{"你好", 1.0, 1.4}, {"花", 32.5, 32.7}, {"8", 33.0, 33.2}, {"块", 33.3, 33.5}}, 45,
                      keys({{"itn:false", keys({{"words", heard({{"花", 2.5}, {"八", 2.99}, {"十", 3.02}, {"块", 3.3}})}})}}));
  ASSERT_TRUE(medium.ok());
  SenseVoiceRunner runner(runtime.config());
  const auto candidate = runner.transcribeCandidate(medium.path(), 45);

  // The raw pass depends on the tokens of the earlier runs, so it is the third. Chunk 0 holds no
  // digits and is left out, which makes eight options and one file, nine arguments.
  const auto runs = runtime.runs();
  ASSERT_EQ(runs.size(), 3);
  EXPECT_TRUE(runs[2].args.contains("--sense-voice-use-itn=false"));
  EXPECT_TRUE(runs[2].args.contains("--sense-voice-language=zh"));
  EXPECT_EQ(baseName(runs[2].args.last()), "chunk-00001.wav");
  EXPECT_EQ(runs[2].args.size(), 9);

  EXPECT_EQ(candidate.text, QStringLiteral("你好\n花八十块"));
  EXPECT_EQ(texts(candidate.words), (QStringList{"你", "好", "花", "八", "十", "块"}));
  EXPECT_NEAR(candidate.words[3].start, 32.99, 1e-9);
  EXPECT_NEAR(candidate.words[4].start, 33.02, 1e-9);
}

// Two chunks go in but resultLimit lets one result out, so results no longer pair up with chunks.
// The call keeps the text it had, whereas a batch that returns too few makes it fail.
TEST(SenseVoiceDecoding, KeepsTheNormalisedTextWhenTheRawPassReturnsADifferentCount) {
  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  const Medium medium(runtime, {{"有", 1.0, 1.2}, {"3", 1.3, 1.5}, {"个", 1.6, 1.8}, {"8", 33.0, 33.2}}, 45,
                      keys({{"itn:false", keys({{"resultLimit", 1}, {"words", heard({{"三", 1.3}})}})}}));
  ASSERT_TRUE(medium.ok());
  SenseVoiceRunner runner(runtime.config());
  const auto candidate = runner.transcribeCandidate(medium.path(), 45);
  ASSERT_EQ(runtime.runs().size(), 3);
  EXPECT_EQ(runtime.runs()[2].args.size(), 10);  // both chunks went to the raw pass
  EXPECT_EQ(candidate.text, QStringLiteral("有3个\n8"));
}

TEST(SenseVoiceDecoding, FailuresCleanUpAndNameTheProblem) {
  struct Failure {
    QJsonObject scenario;
    double duration;
    double wavSeconds;
    Case expected;
    QString text;
    const char* why;
  };
  // The count in the message adds probe and batch: 95 s needs four chunks, the probe gives one and
  // the limited batch two, hence 3. A zero duration needs none, yet the probe still gives one. In
  // the row with exit 4 the batch hangs, so the call can return only if the failed probe stops it.
  const Failure failures[] = {
      {keys({{"language:zh", keys({{"resultLimit", 2}})}}), 95, 95, Case::badOutput, "expected 4 chunks, got 3",
       "fewer batch results than chunks"},
      {{}, 0, 2, Case::badOutput, "expected 0 chunks, got 1", "no chunk for a zero duration"},
      {keys({{"language:zh", keys({{"exit", 3}})}}), 45, 45, Case::processFailed, QString(), "the batch fails"},
      {keys({{"language:auto", keys({{"exit", 4}})}, {"language:zh", keys({{"hang", true}})}}), 45, 45,
       Case::processFailed, QString(), "the probe fails beside a running batch"},
      {{}, 45, 10, Case::badOutput, "wav slice", "a duration longer than the samples"},
      {{}, std::numeric_limits<double>::quiet_NaN(), 10, Case::badOutput, "wav slice", "no duration"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.why);
    test::FakeSenseVoiceRuntime runtime;
    ASSERT_TRUE(runtime.ok());
    const Medium medium(runtime, {{"你", 1.0, 1.2}}, f.wavSeconds, f.scenario);
    ASSERT_TRUE(medium.ok());
    SenseVoiceRunner runner(runtime.config());
    expectRunError([&] { runner.transcribeCandidate(medium.path(), f.duration); }, f.expected, f.text);
    for (const auto& run : runtime.runs()) EXPECT_EQ(test::processState(run.pid), 0);
    EXPECT_EQ(runtime.leftovers(), QStringList());
  }

  test::FakeSenseVoiceRuntime runtime;
  ASSERT_TRUE(runtime.ok());
  QFile notWave(runtime.path("notes.wav"));
  ASSERT_TRUE(notWave.open(QIODevice::WriteOnly));
  notWave.write("this is not audio at all");
  notWave.close();
  SenseVoiceRunner runner(runtime.config());
  expectRunError([&] { runner.transcribeCandidate(notWave.fileName(), 5); }, Case::badOutput, "wav header");
  EXPECT_THROW(runner.transcribeCandidate(runtime.path("missing.wav"), 5), SenseVoiceRunner::FileError);

  // This file gave "wav header" above. Getting unavailable for it now shows that the model is
  // checked before the audio is read. None of the calls since the loop may have launched a
  // process.
  auto config = runtime.config();
  config.model = runtime.path("missing.onnx");
  SenseVoiceRunner unavailable(config);
  expectRunError([&] { unavailable.transcribeCandidate(notWave.fileName(), 5); }, Case::unavailable);
  EXPECT_TRUE(runtime.runs().isEmpty());
  EXPECT_EQ(runtime.leftovers(), QStringList());
}

TEST(SenseVoiceDecoding, CancelDuringTheBatchStopsEveryRecogniser) {
  for (bool byTask : {false, true}) {
    SCOPED_TRACE(byTask);
    test::FakeSenseVoiceRuntime runtime;
    ASSERT_TRUE(runtime.ok());
    const Medium medium(runtime, {{"你", 1.0, 1.2}, {"好", 31.0, 31.2}}, 45,
                        keys({{"language:zh", keys({{"hang", true}})}}));
    ASSERT_TRUE(medium.ok());
    SenseVoiceRunner runner(runtime.config());
    auto task = CancellationToken::create();
    auto result = std::async(std::launch::async, [&] { return runner.transcribeCandidate(medium.path(), 45, {}, task); });
    // Locals are destroyed in reverse order, so this guard, declared after the future, cancels
    // before the future's destructor waits for the thread. Without it a failed ASSERT would wait
    // on the hanging batch.
    struct CancelOnExit {
      SenseVoiceRunner& runner;
      ~CancelOnExit() { runner.cancel(); }
    } guard{runner};
    const auto runs = runtime.waitForRuns(2);
    ASSERT_EQ(runs.size(), 2);
    // Both runs have started; the delay gives the probe time to finish, so that the cancel meets
    // the batch.
    QThread::msleep(100);
    if (byTask) {
      task->cancel();
      EXPECT_THROW(result.get(), CancellationError);
    } else {
      runner.cancel();
      expectRunError([&] { result.get(); }, Case::cancelled);
    }
    for (const auto& run : runs) EXPECT_EQ(test::processState(run.pid), 0);
    EXPECT_EQ(runtime.leftovers(), QStringList());

    // The next call starts afresh.
    if (!byTask) {
      // The WAV is still in place, so a scenario without the hang is enough. The call succeeds
      // only if it clears the earlier cancel.
      ASSERT_TRUE(runtime.setScenario(keys({{"script", test::codedScript({{"你", 1.0, 1.2}, {"好", 31.0, 31.2}})}})));
      EXPECT_EQ(runner.transcribeCandidate(medium.path(), 45).text, QStringLiteral("你\n好"));
    }
  }
}

}  // namespace
}  // namespace vorlane
