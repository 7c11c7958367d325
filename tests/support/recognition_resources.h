#pragma once

// An application resources folder for a real recognition run: the fake
// whisper-cli, voice-activity tool and sherpa-onnx-offline (tests/fixtures)
// under their real names and places, the base models, SenseVoice's model and
// token table, and scenarios that make every recogniser hear `speech` in
// coded audio (support/coded_wav.h).

#include "support/coded_wav.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace vorlane::test {

struct RecognitionResources {
  QString folder;
  QString senseVoiceModel;
  QString whisperModel;  // the base model every run starts with
  QString vadModel;

  // Installs into `folder` (created when missing); false when anything cannot
  // be written. `vadSegments` is the voice-activity tool's answer, as
  // [[start, end], ...] seconds. `senseVoiceKeys` go into SenseVoice's
  // scenario besides the script (for example "sleep").
  bool install(const QString& folder, const QList<CodedWord>& speech, const QJsonArray& vadSegments,
               const QJsonObject& senseVoiceKeys = {});
};

}  // namespace vorlane::test
