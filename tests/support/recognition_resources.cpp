/*
 * Builds a resources folder in which the recognisers are fake tools and the model files are
 * scenarios for them. One coded script is handed to SenseVoice and to each Whisper model, so they
 * all answer from the same speech, while the voice-activity model carries its own segments. The
 * first step that fails ends the work with false and leaves behind what was already written.
 */
#include "support/recognition_resources.h"

#include "support/fake_recognizer.h"

#include <QDir>
#include <QFile>

namespace vorlane::test {

bool RecognitionResources::install(const QString& at, const QList<CodedWord>& speech, const QJsonArray& vadSegments,
                                   const QJsonObject& senseVoiceKeys) {
  folder = at;
  const QDir resources(folder);
  if (!QDir().mkpath(folder)) return false;
  for (const QString& tool : {QStringLiteral("whisper-cli"), QStringLiteral("whisper-vad-speech-segments")})
    if (installFakeTool(folder, tool).isEmpty()) return false;
  if (installFakeTool(resources.filePath("sensevoice/bin"), QStringLiteral("sherpa-onnx-offline")).isEmpty())
    return false;
  if (!QDir().mkpath(resources.filePath("sensevoice/lib"))) return false;

  const QJsonArray script = codedScript(speech);
  senseVoiceModel = resources.filePath("models/sensevoice-small-int8.onnx");
  QJsonObject senseVoice = senseVoiceKeys;
  // Inserted after the copy, so a "script" among the caller's keys is replaced, whereas a caller's
  // "lang" is kept below.
  senseVoice.insert("script", script);
  if (!senseVoice.contains("lang")) senseVoice.insert("lang", "<|zh|>");
  if (!writeScenario(senseVoiceModel, senseVoice)) return false;
  // Opening for writing is enough to create the token table, which stays empty.
  QFile tokens(resources.filePath("models/sensevoice-small-tokens.txt"));
  if (!tokens.open(QIODevice::WriteOnly)) return false;
  tokens.close();

  whisperModel = resources.filePath("ggml-small-q5_1.bin");
  vadModel = resources.filePath("ggml-silero-v5.1.2.bin");
  // The turbo model recognises; the full one reviews doubted lines.
  for (const char* name : {"ggml-small-q5_1.bin", "ggml-large-v3-turbo-q5_0.bin", "ggml-large-v3-q5_0.bin"})
    if (!writeScenario(resources.filePath(name), {{"script", script}})) return false;
  return writeScenario(vadModel, {{"segments", vadSegments}});
}

}  // namespace vorlane::test
