#pragma once

// What a scenario run is given, made at test time: spoken Mandarin from
// espeak-ng encoded by ffmpeg, its transcript, the recognition fixture that
// stands for what was said, and the fixture recognisers with their models
// for the scenarios that recognise for real.

#include <QString>

namespace vorlane::test {

struct ScenarioInputs {
  QString media;    // "talk.m4a", about 4 s
  QString script;   // "script.txt"
  QString fixture;  // "words.json"
};

// Writes the three files into `folder`; throws std::runtime_error when
// espeak-ng or ffmpeg fails.
ScenarioInputs makeScenarioInputs(const QString& folder);

// The words the fixture and the fixture recognisers hear, as JSON text.
QByteArray spokenWordsJSON();

// The fake whisper-cli, voice-activity tool and sherpa-onnx-offline under
// `runtimeRoot` (as VORL_RUNTIME_ROOT names it), hearing the spoken words,
// and the ggml models installed in the model store folder `modelStore`
// ($XDG_DATA_HOME/Vorlane/models). False when something cannot be written.
bool installFixtureRecognisers(const QString& runtimeRoot, const QString& modelStore);

}  // namespace vorlane::test
