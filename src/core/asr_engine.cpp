/*
 * Gives each engine a fixed name for text and JSON; reading searches by that same name, so the
 * spelling stands in one place.
 */
#include "core/asr_engine.h"

#include "core/json_coding.h"

namespace vorlane {

QString toString(ASREngine engine) {
  switch (engine) {
    case ASREngine::senseVoiceMandarinFast: return QStringLiteral("senseVoiceMandarinFast");
    case ASREngine::whisperQuality: return QStringLiteral("whisperQuality");
  }
  return {};
}

std::optional<ASREngine> asrEngineFromString(const QString& raw) {
  // A new engine has to join this list, or its name is written but not read back.
  for (ASREngine engine : {ASREngine::senseVoiceMandarinFast, ASREngine::whisperQuality})
    if (toString(engine) == raw) return engine;
  return std::nullopt;
}

void to_json(nlohmann::json& j, ASREngine engine) { j = toString(engine).toStdString(); }

void from_json(const nlohmann::json& j, ASREngine& engine) {
  // Any value that is not one of the raw values is not an ASREngine.
  std::optional<ASREngine> found;
  if (j.is_string()) found = asrEngineFromString(QString::fromStdString(j.get<std::string>()));
  // A non-string and an unknown name fail alike, and `engine` keeps its old value.
  if (!found) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "");
  engine = *found;
}

}  // namespace vorlane
