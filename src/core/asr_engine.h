#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vorlane {

// The recogniser whose words a run used.
enum class ASREngine { senseVoiceMandarinFast, whisperQuality };

// "senseVoiceMandarinFast" / "whisperQuality".
QString toString(ASREngine engine);
// The engine with exactly that raw value (case-sensitive), or none.
std::optional<ASREngine> asrEngineFromString(const QString& raw);

// JSON: the bare raw value; reading any other value fails.
void to_json(nlohmann::json& j, ASREngine engine);
void from_json(const nlohmann::json& j, ASREngine& engine);

// Which recogniser to use, with the reason codes of the rules that fired, in
// firing order.
struct ASRRouteDecision {
  ASREngine engine = ASREngine::whisperQuality;
  QStringList reasons;

  ASRRouteDecision() = default;
  ASRRouteDecision(ASREngine engine, QStringList reasons) : engine(engine), reasons(std::move(reasons)) {}

  bool operator==(const ASRRouteDecision&) const = default;
};

}  // namespace vorlane
