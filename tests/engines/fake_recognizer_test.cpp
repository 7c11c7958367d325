// The fake recognisers stand in for the real tools in every engine test, so their
// outputs are checked here against the forms the real tools write.
#include "platform/process/child_process.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane {
namespace {

struct Result {
  // The -1 stands only until run() stores the child's exit status.
  int status = -1;
  QByteArray out;
  QStringList errLines;
};

class FakeRecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Installs the named fake tool in the temporary folder, runs it to its end and gathers its exit
  // status, its standard output (by way of a file) and its standard error line by line. A timeout
  // is reported with EXPECT because the fatal ASSERT macros cannot be used in a function that
  // returns a value.
  Result run(const QString& tool, const QStringList& args) {
    const QString program = test::installFakeTool(dir_.path(), tool);
    Result r;
    std::mutex m;
    ChildProcess::Options o;
    o.program = program;
    o.arguments = args;
    // The callback keeps references to r and m. Both are declared before the child and therefore
    // outlive it, and the lock allows for lines arriving on another thread.
    o.onStderrLine = [&](const QString& line) {
      std::lock_guard lock(m);
      r.errLines.append(line);
    };
    const QString out = dir_.filePath(tool + ".out");
    ChildProcess child(std::move(o));
    // The redirection is set up before start() so that nothing the tool prints early is missed.
    child.openStandardOutput(out);
    child.start();
    EXPECT_TRUE(child.waitForExit(20000));
    r.status = child.exitStatus();
    QFile f(out);
    if (f.open(QIODevice::ReadOnly)) r.out = f.readAll();
    return r;
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // Flattens the tokens of all segments into one list in file order, so the segment borders are
  // lost. A missing key reads as an empty array, which gives an empty list rather than an error.
  static QJsonArray tokensOf(const QJsonObject& json) {
    QJsonArray all;
    for (const auto& seg : json.value("transcription").toArray()) {
      for (const auto& t : seg.toObject().value("tokens").toArray()) all.append(t);
    }
    return all;
  }

  // Gives an empty object when the file cannot be opened or does not hold a JSON object, so a
  // missing output file shows up as a failed check on the contents.
  static QJsonObject readJson(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
  }

  QTemporaryDir dir_;
  // Times are in seconds. The first two words touch at 1.00, and a silence of 1.4 s comes before
  // the third. The segment counts and merges expected below follow from these gaps.
  const QList<test::CodedWord> words_ = {
      {QStringLiteral("你好"), 0.50, 1.00}, {QStringLiteral("世界"), 1.00, 1.60}, {QStringLiteral(" ok"), 3.00, 3.30}};
};

TEST_F(FakeRecognizerTest, WhisperCliWritesTheFullJsonFormWithDTWTimes) {
  const QString model = path("ggml-small.bin");
  // The scenario is stored at the model's own path. run() gives the tool no other reference to it,
  // so the -m argument is what ties a run to its script.
  ASSERT_TRUE(test::writeScenario(model, {{"script", test::codedScript(words_)}}));
  ASSERT_TRUE(test::writeCodedWav(path("a.wav"), words_, 4.0));
  const Result r = run("whisper-cli", {"-ng", "-m", model, "-f", path("a.wav"), "-l", "zh", "-oj", "-ojf",
                                       "-of", path("chunk_0"), "-np", "-pp", "-nfa", "--dtw", "small"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.errLines.contains("whisper_print_progress_callback: progress =   5%"));
  EXPECT_TRUE(r.errLines.contains("whisper_print_progress_callback: progress = 100%"));

  const QJsonObject json = readJson(path("chunk_0.json"));
  const QJsonArray segments = json.value("transcription").toArray();
  ASSERT_EQ(segments.size(), 2);  // split at the 1.4 s silence
  EXPECT_EQ(segments[0].toObject().value("offsets").toObject().value("from").toInt(), 500);
  struct Expected {
    const char* text;
    int from, to, dtw;
  };
  // Offsets are in milliseconds, while t_dtw is in centiseconds and marks the end of the token: 你好
  // ends at 1000 ms and gets 100. The number in a [_TT_] marker counts steps of 20 ms, so 1600 ms
  // gives 80 and 3300 ms gives 165.
  const Expected expected[] = {{"[_BEG_]", 500, 500, 50},  {"你好", 500, 1000, 100}, {"世界", 1000, 1600, 160},
                               {"[_TT_80]", 1600, 1600, 160}, {"[_BEG_]", 3000, 3000, 300}, {" ok", 3000, 3300, 330},
                               {"[_TT_165]", 3300, 3300, 330}};
  const QJsonArray tokens = tokensOf(json);
  // This check is fatal because the loop uses the token index to read the expected table, and a
  // longer list would run past its end.
  ASSERT_EQ(tokens.size(), int(std::size(expected)));
  for (int i = 0; i < tokens.size(); ++i) {
    const QJsonObject t = tokens[i].toObject();
    SCOPED_TRACE(i);
    EXPECT_EQ(t.value("text").toString(), QString::fromUtf8(expected[i].text));
    EXPECT_EQ(t.value("offsets").toObject().value("from").toInt(), expected[i].from);
    EXPECT_EQ(t.value("offsets").toObject().value("to").toInt(), expected[i].to);
    EXPECT_EQ(t.value("t_dtw").toInt(), expected[i].dtw);
    // Only the presence of a numeric probability is checked, not its value.
    EXPECT_TRUE(t.value("p").isDouble());
  }
}

TEST_F(FakeRecognizerTest, CodedAudioCatchesWrongOffsetsAndOddByteSlices) {
  const QString model = path("ggml-small.bin");
  ASSERT_TRUE(test::writeScenario(model, {{"script", test::codedScript(words_)}}));
  const QByteArray wav = test::codedWavBytes(words_, 4.0);
  // A chunk from 0.75 s (byte 44 + 24000) and one cut on the odd byte after it.
  auto chunk = [&](const QString& name, qsizetype from) {
    // One second of audio is 2 * 16000 bytes, two bytes for each sample, so an offset of 24000
    // bytes is 0.75 s.
    QByteArray body = wav.mid(from, 2 * 16000);
    QByteArray header = wav.left(44);
    const quint32 size = quint32(body.size());
    // The copied header still states the data size of the 4-second file, so the chunk's own size
    // is written over it at byte 40, lowest byte first. For 32000 (0x7D00) the four bytes are 00
    // 7D 00 00.
    for (int i = 0; i < 4; ++i) header[40 + i] = char((size >> (8 * i)) & 0xFF);
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header + body);
  };
  chunk("even.wav", 44 + 24000);
  chunk("odd.wav", 44 + 24001);
  for (const char* name : {"even", "odd"}) {
    SCOPED_TRACE(name);
    const Result r = run("whisper-cli", {"-m", model, "-f", path(QString(name) + ".wav"), "-oj", "-ojf", "-of",
                                         path(name), "-np"});
    ASSERT_EQ(r.status, 0);
    QStringList texts;
    for (const auto& t : tokensOf(readJson(path(QString(name) + ".json")))) {
      const QString text = t.toObject().value("text").toString();
      // Drops markers such as [_BEG_] and [_TT_...], leaving only what was heard.
      if (!text.startsWith("[_")) texts.append(text);
    }
    if (QString(name) == "even") {
      // The chunk starts inside 好 (0.75-1.0 s): it hears 好 at 0-0.25 s and 世界 after it.
      EXPECT_EQ(texts, (QStringList{"好", "世界"}));
      const QJsonArray tokens = tokensOf(readJson(path("even.json")));
      // Index 0 is the [_BEG_] marker, so 好 is at index 1. Its times count from the start of the
      // chunk: 0.75-1.00 s in the full audio becomes 0-250 ms.
      EXPECT_EQ(tokens[1].toObject().value("offsets").toObject().value("from").toInt(), 0);
      EXPECT_EQ(tokens[1].toObject().value("offsets").toObject().value("to").toInt(), 250);
    } else {
      // From an odd offset each 16-bit sample is put together from the halves of two neighbours,
      // so the coded words are lost and a single "?" comes out.
      EXPECT_EQ(texts, (QStringList{"?"}));
    }
  }
}

TEST_F(FakeRecognizerTest, WhisperCliRejectsUnknownOptionsLikeTheRealTool) {
  const QString model = path("ggml-small.bin");
  ASSERT_TRUE(test::createModelFile(model));
  ASSERT_TRUE(test::writeCodedWav(path("a.wav"), words_, 4.0));
  const Result r = run("whisper-cli", {"-m", model, "-f", path("a.wav"), "-oj", "-of", path("x"), "--bogus"});
  // The exit status is 0 even though the option was refused, so a caller cannot tell from it that
  // the run failed. The error line and the absent JSON file are the signs, and the run is still
  // recorded.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.errLines.contains("error: unknown argument: --bogus"));
  EXPECT_FALSE(QFile::exists(path("x.json")));
  ASSERT_EQ(test::readFakeRuns(model).size(), 1);
}

TEST_F(FakeRecognizerTest, PerRunKeysApplyInOrder) {
  const QString model = path("ggml-small.bin");
  // Each run uses up one entry: the first exits with 4, the second with 5, and the third finds no
  // entry left and exits with 0. The position has to survive run() calling installFakeTool again
  // before each start.
  ASSERT_TRUE(test::writeScenario(model, {{"runs", QJsonArray{QJsonObject{{"exit", 4}}, QJsonObject{{"exit", 5}}}}}));
  ASSERT_TRUE(test::writeCodedWav(path("a.wav"), words_, 4.0));
  const QStringList args = {"-m", model, "-f", path("a.wav")};
  EXPECT_EQ(run("whisper-cli", args).status, 4);
  EXPECT_EQ(run("whisper-cli", args).status, 5);
  EXPECT_EQ(run("whisper-cli", args).status, 0);
  EXPECT_EQ(test::readFakeRuns(model).size(), 3);
}

TEST_F(FakeRecognizerTest, VadToolPrintsPaddedSegmentsInCentiseconds) {
  const QString model = path("ggml-silero-v5.1.2.bin");
  ASSERT_TRUE(test::createModelFile(model));
  ASSERT_TRUE(test::writeCodedWav(path("a.wav"), words_, 4.0));
  const Result r = run("whisper-vad-speech-segments", {"-vm", model, "-f", path("a.wav"), "-np", "-t", "1"});
  ASSERT_EQ(r.status, 0);
  // Each segment is widened by 3 cs on both sides: 50 - 3 = 47 and 160 + 3 = 163, then 300 - 3 =
  // 297 and 330 + 3 = 333. The first two words touch and so form one segment.
  EXPECT_EQ(QString::fromUtf8(r.out),
            "\nDetected 2 speech segments:\n"
            "Speech segment 0: start = 47.00, end = 163.00\n"
            "Speech segment 1: start = 297.00, end = 333.00\n\n");
  // The rescue's settings: a longer minimum silence merges, a longer padding widens.
  const Result merged = run("whisper-vad-speech-segments",
                            {"-vm", model, "-f", path("a.wav"), "-np", "-t", "1", "-vt", "0.2", "-vsd", "1500", "-vp", "250"});
  // The silence of 1400 ms is shorter than the required 1500 ms, so the segments merge. The
  // padding of 250 ms is 25 cs, which gives 50 - 25 = 25 and 330 + 25 = 355.
  EXPECT_TRUE(merged.out.contains("Detected 1 speech segments:\nSpeech segment 0: start = 25.00, end = 355.00\n"));
}

TEST_F(FakeRecognizerTest, SherpaPrintsOneResultLinePerInputOnStandardError) {
  const QString model = path("model.int8.onnx");
  ASSERT_TRUE(test::writeScenario(model, {{"script", test::codedScript(words_)}}));
  ASSERT_TRUE(test::createModelFile(path("tokens.txt")));
  ASSERT_TRUE(test::writeCodedWav(path("a.wav"), words_, 4.0));
  // The same file is passed twice to show that each input gets its own result line, even when the
  // inputs are equal.
  const Result r = run("sherpa-onnx-offline", {"--sense-voice-model=" + model, "--tokens=" + path("tokens.txt"),
                                               "--sense-voice-language=auto", "--sense-voice-use-itn=true",
                                               "--num-threads=4", "--provider=cpu", "--debug=false",
                                               "--print-args=false", path("a.wav"), path("a.wav")});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.isEmpty());
  QStringList results;
  for (const QString& line : r.errLines) {
    // Standard error may carry other lines as well, so the results are picked out by how their
    // JSON begins.
    if (line.startsWith("{\"lang\"")) results.append(line);
  }
  ASSERT_EQ(results.size(), 2);
  const QJsonObject o = QJsonDocument::fromJson(results[0].toUtf8()).object();
  EXPECT_EQ(o.value("lang").toString(), "<|zh|>");
  EXPECT_EQ(o.value("text").toString(), "你好世界 ok");
  // Seven is the number of characters in the text: four Chinese ones, the space, and the two
  // letters of "ok".
  EXPECT_EQ(o.value("tokens").toArray().size(), 7);
  // The characters of a word share its time evenly: 你好 lasts from 0.50 to 1.00, so its second
  // character starts at 0.75.
  EXPECT_DOUBLE_EQ(o.value("timestamps").toArray()[1].toDouble(), 0.75);

  const Result bad = run("sherpa-onnx-offline", {"--sense-voice-model=" + model, "--tokens=" + path("tokens.txt"),
                                                 "--no-such-option=1", path("a.wav")});
  // Unlike whisper-cli, which exits with 0 on an unknown option, this tool shows the refusal in
  // its exit status.
  EXPECT_EQ(bad.status, 255);
}

}  // namespace
}  // namespace vorlane
