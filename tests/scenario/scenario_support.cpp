/*
 * Makes the material the scenario tests run on: a spoken recording with its script and word
 * timings, and a set of fake recognisers that report those same words. One word list feeds both
 * the fixture and the fake models, so runs with either can expect the same speech. Failure to make
 * the inputs throws, while failure to install the recognisers returns false for the caller to
 * assert.
 */
#include "scenario_support.h"

#include "support/fake_recognizer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <stdexcept>

namespace vorlane::test {
namespace {

// waitForFinished is false both when the tool cannot be started and when it takes over 60 s. A
// crash is tested apart from the exit code, which means nothing after one.
void runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll())).toStdString());
}

// Creates the parent folders first and counts a short write as failure. Empty content succeeds,
// since 0 bytes written equals the size.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QJsonArray spokenWords() { return QJsonDocument::fromJson(spokenWordsJSON()).array(); }

}  // namespace

// The words are those of the spoken sentence without its punctuation, and their times rise without
// overlap: 0.2 to 0.9 s for the greeting, a pause, then 1.2 to 2.5 s. Only the first word has a
// confidence, so readers must cope without one.
QByteArray spokenWordsJSON() {
  return R"([{"text":"大家","start":0.2,"end":0.6,"confidence":0.9},{"text":"好","start":0.6,"end":0.9},)"
         R"({"text":"今天","start":1.2,"end":1.6},{"text":"我们","start":1.6,"end":2.0},)"
         R"({"text":"开会","start":2.0,"end":2.5}])";
}

ScenarioInputs makeScenarioInputs(const QString& folder) {
  const QDir dir(folder);
  ScenarioInputs inputs{dir.filePath(QStringLiteral("talk.m4a")), dir.filePath(QStringLiteral("script.txt")),
                        dir.filePath(QStringLiteral("words.json"))};
  const QString wav = dir.filePath(QStringLiteral("speech.wav"));
  runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("cmn"), QStringLiteral("-w"), wav,
                                        QStringLiteral("大家好，今天我们开会。")});
  runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                                     QStringLiteral("-i"), wav, QStringLiteral("-ar"), QStringLiteral("16000"),
                                     QStringLiteral("-ac"), QStringLiteral("1"), inputs.media});
  // The intermediate recording is removed, which leaves just the three inputs in the folder.
  QFile::remove(wav);
  if (!writeFile(inputs.script, QStringLiteral("大家好。\n今天我们开会。\n").toUtf8()) ||
      !writeFile(inputs.fixture, spokenWordsJSON()))
    throw std::runtime_error("the scenario's files cannot be written");
  return inputs;
}

// Both roots may be the same folder, as in the driver tests. It stops at the first failure and
// leaves behind what was already installed.
bool installFixtureRecognisers(const QString& runtimeRoot, const QString& modelStore) {
  const QDir root(runtimeRoot);
  const QDir store(modelStore);
  for (const QString& tool : {QStringLiteral("whisper-cli"), QStringLiteral("whisper-vad-speech-segments")})
    if (installFakeTool(runtimeRoot, tool).isEmpty()) return false;
  if (installFakeTool(root.filePath(QStringLiteral("sensevoice/bin")), QStringLiteral("sherpa-onnx-offline")).isEmpty() ||
      !QDir().mkpath(root.filePath(QStringLiteral("sensevoice/lib"))))
    return false;
  const QJsonObject heard{{"words", spokenWords()}};
  QJsonObject senseVoice = heard;
  senseVoice.insert("lang", "<|zh|>");
  if (!writeScenario(root.filePath(QStringLiteral("models/sensevoice-small-int8.onnx")), senseVoice) ||
      !writeFile(root.filePath(QStringLiteral("models/sensevoice-small-tokens.txt")), {}))
    return false;

  QJsonObject installed;
  for (const char* name : {"ggml-small-q5_1", "ggml-large-v3-turbo-q5_0", "ggml-large-v3-q5_0", "ggml-silero-v5.1.2"}) {
    const QString model = store.filePath(QString::fromLatin1(name) + QStringLiteral(".bin"));
    // The silero model gets one speech segment from 0.1 to 3.0 s, which spans all the words (0.2
    // to 2.5 s); the other models get the words themselves.
    const bool vad = QByteArray(name).startsWith("ggml-silero");
    if (!writeScenario(model, vad ? QJsonObject{{"segments", QJsonArray{QJsonArray{0.1, 3.0}}}} : heard)) return false;
    installed.insert(QString::fromLatin1(name), QJsonObject{{"revision", 1}, {"sha256", QString(64, u'0')}});
  }
  return writeFile(store.filePath(QStringLiteral("installed.json")), QJsonDocument(installed).toJson());
}

}  // namespace vorlane::test
