/*
 * Starts the evaluation program as a separate process on a small dataset and judges it by its exit
 * status, its error output and the files it writes. The tests cover refused arguments, a full run
 * with fake recognisers, scoring stored reports again, and an interrupt. Status 2 stands for bad
 * arguments or configurations, 1 for a run with failed samples and 130 for an interrupted one.
 * Later checks parse reports.json and summary.json, so a run that wrote neither fails there.
 */
#include "evaluation/eval_summary.h"
#include "evaluation/sample_report.h"
#include "evaluation/text_score.h"
#include "support/coded_wav.h"
#include "support/document_fixtures.h"
#include "support/fake_recognizer.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <signal.h>

namespace vorlane::EvalRunner {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct ProgramRun {
  // Stays -1 when the program crashed, so a crash is never mistaken for an exit code.
  int status = -1;
  QString errors;
};

ProgramRun runProgram(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral(VORLANE_EVAL_PROGRAM), arguments);
  // Standard error is read only after the program has ended, so the text is complete.
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives empty bytes; where JSON is expected, parsing them throws
  // and the test fails.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Provides three samples with references, one reference without a medium, and a valid
// configuration. The dataset lies two levels down, apart from the configuration and the output
// folder.
struct Program : ::testing::Test {
  QTemporaryDir root;
  QString data, out, configs;

  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("set/data");
    data = root.filePath("set/data");
    out = root.filePath("out");
    configs = root.filePath("configs.json");
    ASSERT_TRUE(test::writeFile(configs, R"([{"label": "base", "mode": "transcribe", "lexiconPrompt": true,
        "carryContext": true, "contextualCorrector": true, "scriptSource": "reference"}])"));
    for (const char* name : {"one", "two", "three"}) {
      // Four bytes are enough for a sample to be listed but not to be decoded. Tests that
      // recognise speech must overwrite these files with coded audio first.
      ASSERT_TRUE(test::writeFile(QDir(data).filePath(QString(name) + ".wav"), "RIFF"));
      ASSERT_TRUE(test::writeFile(QDir(data).filePath(QString(name) + ".txt"), "今天天气很好"));
    }
    ASSERT_TRUE(test::writeFile(QDir(data).filePath("lonely.txt"), "没有媒体"));
  }

  // Additional options follow a complete and valid set, so a refusal can only be due to them.
  QStringList arguments(const QStringList& more = {}) const {
    return QStringList{"--dataset", data, "--toolchain", root.path(), "--configs", configs, "--out", out} + more;
  }

  // Writes what an earlier run would have left in the output folder. Each stored text equals its
  // reference and has no errors, so errors found later come from a changed reference.
  void storeReports() {
    std::vector<SampleReport> reports;
    for (const char* name : {"one", "two", "three"}) {
      SampleReport r;
      r.sample = name;
      r.media = QDir(data).filePath(QString(name) + ".wav");
      r.reference = QDir(data).filePath(QString(name) + ".txt");
      r.config = Config("base", ScriptMode::transcribe);
      r.mediaSeconds = 30;
      r.hypothesis = "今天天气很好";
      r.text = EvalMetrics::scoreText("今天天气很好", r.hypothesis, true);
      reports.push_back(r);
    }
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(test::writeFile(QDir(out).filePath("reports.json"), QByteArray::fromStdString(ordered_json(reports).dump())));
  }
};

TEST_F(Program, BadArgumentsAndConfigurations) {
  EXPECT_EQ(runProgram({}).status, 2);
  EXPECT_EQ(runProgram(arguments({"--bogus"})).status, 2);
  // This option needs a value, and here it is the last argument.
  EXPECT_EQ(runProgram(arguments({"--baseline"})).status, 2);
  EXPECT_EQ(runProgram({"--dataset", root.filePath("none"), "--toolchain", root.path(), "--configs", configs, "--out", out}).status, 2);

  // The message has to name the missing key, so that the user can find it. Broken JSON and a
  // missing file end with the same status.
  ASSERT_TRUE(test::writeFile(configs, R"([{"label": "base"}])"));
  const ProgramRun missingKey = runProgram(arguments());
  EXPECT_EQ(missingKey.status, 2);
  EXPECT_TRUE(missingKey.errors.contains("mode")) << missingKey.errors.toStdString();
  ASSERT_TRUE(test::writeFile(configs, "[{"));
  EXPECT_EQ(runProgram(arguments()).status, 2);
  ASSERT_TRUE(QFile::remove(configs));
  EXPECT_EQ(runProgram(arguments()).status, 2);
}

TEST_F(Program, RecognisesEverySampleUnderEveryConfiguration) {
  // The fake recognisers in the toolchain folder hear 今天天气真好 in every medium.
  const QList<test::CodedWord> speech = {{"今天", 0.5, 1.0}, {"天气", 1.0, 1.5}, {"真好", 1.6, 2.0}};
  ASSERT_FALSE(test::installFakeTool(root.path(), "whisper-cli").isEmpty());
  ASSERT_FALSE(test::installFakeTool(root.path(), "whisper-vad-speech-segments").isEmpty());
  // The fakes are steered through the model path, so each scenario is stored under the name of the
  // model the program looks for in the toolchain folder.
  ASSERT_TRUE(test::writeScenario(root.filePath("ggml-small-q5_1.bin"), {{"script", test::codedScript(speech)}}));
  ASSERT_TRUE(test::writeScenario(root.filePath("ggml-silero-v5.1.2.bin"),
                                  {{"segments", QJsonArray{QJsonArray{0.4, 2.2}}}}));
  // Sample three is left out and keeps its undecodable four bytes: it must fail without stopping
  // the others.
  for (const char* name : {"one", "two", "four"}) {
    ASSERT_TRUE(test::writeCodedWav(QDir(data).filePath(QString(name) + ".wav"), speech, 3.0));
  }
  ASSERT_TRUE(test::writeFile(QDir(data).filePath("four.txt"), "今天天气真好"));
  ASSERT_TRUE(QFile::remove(QDir(data).filePath("two.txt")));  // two: no reference; three: no audio
  ASSERT_TRUE(test::writeFile(configs, R"([{"label": "base", "mode": "transcribe", "lexiconPrompt": true,
      "carryContext": true, "contextualCorrector": true, "scriptSource": "reference"},
      {"label": "plain", "mode": "transcribe", "lexiconPrompt": false, "carryContext": false,
      "contextualCorrector": false, "scriptSource": "reference"}])"));
  // A temporary folder of its own, inherited by the program through TMPDIR, lets the last check
  // see leftovers of this run only.
  const QString tmp = root.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  test::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(tmp));
  test::ScopedEnvironment noSenseVoice("VORL_EVAL_DISABLE_SENSEVOICE", "1");

  const ProgramRun run = runProgram(arguments());
  EXPECT_EQ(run.status, 1) << run.errors.toStdString();  // three failed
  EXPECT_TRUE(run.errors.contains("lonely.txt"));
  EXPECT_TRUE(run.errors.contains("two: no reference"));
  EXPECT_TRUE(run.errors.contains("three (base): ")) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("one (plain): 识别 ")) << run.errors.toStdString();

  const auto reports = json::parse(readAll(QDir(out).filePath("reports.json")).toStdString()).get<std::vector<SampleReport>>();
  // Two samples have both audio and a reference, and each runs under two configurations, which
  // makes four reports. They are ordered by sample and then as in the configuration file: four,
  // four, one, one.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].sample, "four");
  EXPECT_EQ(reports[0].config.label, "base");
  EXPECT_EQ(reports[1].config.label, "plain");
  EXPECT_EQ(reports[2].sample, "one");
  EXPECT_EQ(reports[0].text.errors, 0);
  EXPECT_EQ(reports[2].text.errors, 1);  // 今天天气很好 heard as 今天天气真好
  const Summary summary = json::parse(readAll(QDir(out).filePath("summary.json")).toStdString()).get<Summary>();
  EXPECT_EQ(summary.configs.size(), 2u);
  EXPECT_TRUE(QString::fromUtf8(readAll(QDir(out).filePath("report.md"))).startsWith("# ASR 评测报告"));
  // The working folders must be gone even though one sample failed.
  EXPECT_TRUE(QDir(tmp).entryList({"pcr-eval-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(Program, RescoreAfterACorrectedReference) {
  storeReports();
  // One character now differs from the stored text, 很 against 真, so rescoring must find one error
  // where there was none.
  ASSERT_TRUE(test::writeFile(QDir(data).filePath("two.txt"), "今天天气真好"));
  ASSERT_TRUE(QFile::remove(QDir(data).filePath("three.txt")));
  // No recogniser is installed in this test, so the scores can only come from the stored text and
  // the present references.
  const ProgramRun run = runProgram(arguments({"--rescore", "--name", "演示"}));
  // A reference that has disappeared is reported and its sample dropped, but that does not make
  // the run fail.
  EXPECT_EQ(run.status, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("three (base)"));

  const auto reports = json::parse(readAll(QDir(out).filePath("reports.json")).toStdString()).get<std::vector<SampleReport>>();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].sample, "one");
  EXPECT_EQ(reports[0].text.errors, 0);
  EXPECT_EQ(reports[1].sample, "two");
  EXPECT_EQ(reports[1].text.errors, 1);
  // Values that do not depend on the reference are carried over from the stored report.
  EXPECT_EQ(reports[1].mediaSeconds, 30);

  const Summary summary = json::parse(readAll(QDir(out).filePath("summary.json")).toStdString()).get<Summary>();
  EXPECT_EQ(summary.dataset, "演示");
  EXPECT_EQ(summary.orphanReferences, QStringList({"lonely.txt"}));
  ASSERT_EQ(summary.configs.size(), 1u);
  EXPECT_EQ(summary.configs[0].sampleCount, 2);
  // The time differs on each run, so only its format is checked.
  EXPECT_TRUE(QDateTime::fromString(summary.generatedAt, Qt::ISODate).isValid());
  const QString report = QString::fromUtf8(readAll(QDir(out).filePath("report.md")));
  EXPECT_TRUE(report.startsWith("# ASR 评测报告\n\n- 数据集：`演示`\n"));

  // Without --name the dataset folder's name is used.
  EXPECT_EQ(runProgram(arguments({"--rescore"})).status, 0);
  EXPECT_EQ(json::parse(readAll(QDir(out).filePath("summary.json")).toStdString())["dataset"], "data");
}

TEST_F(Program, InterruptCancelsTheRunningSample) {
  const QList<test::CodedWord> speech = {{"今天", 0.5, 1.0}};
  ASSERT_FALSE(test::installFakeTool(root.path(), "whisper-cli").isEmpty());
  ASSERT_FALSE(test::installFakeTool(root.path(), "whisper-vad-speech-segments").isEmpty());
  const QString model = root.filePath("ggml-small-q5_1.bin");
  // The decoder never answers, so the signal arrives in the middle of a decode.
  ASSERT_TRUE(test::writeScenario(model, {{"hang", true}}));
  ASSERT_TRUE(test::writeScenario(root.filePath("ggml-silero-v5.1.2.bin"), {{"segments", QJsonArray{QJsonArray{0.4, 1.2}}}}));
  // Only this sample gets audio. It also comes first in name order, so it is the one that starts
  // the fake.
  ASSERT_TRUE(test::writeCodedWav(QDir(data).filePath("one.wav"), speech, 2.0));
  const QString tmp = root.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  test::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(tmp));
  test::ScopedEnvironment noSenseVoice("VORL_EVAL_DISABLE_SENSEVOICE", "1");

  QProcess p;
  p.start(QStringLiteral(VORLANE_EVAL_PROGRAM), arguments());
  ASSERT_TRUE(p.waitForStarted());
  // Waiting for the fake's log entry matters: a signal sent earlier might reach the program before
  // it has begun to decode.
  ASSERT_EQ(test::waitForFakeRuns(model, 1).size(), 1);  // decoding, and hanging
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(30000));
  // 130 is 128 plus the number of SIGINT, 2, the usual status of a program ended by Ctrl-C.
  EXPECT_EQ(p.exitCode(), 130) << p.readAllStandardError().toStdString();
  // An interrupt must remove the working folders just as a normal end does.
  EXPECT_TRUE(QDir(tmp).entryList({"pcr-eval-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace vorlane::EvalRunner
