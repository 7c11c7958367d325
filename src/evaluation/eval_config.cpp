/*
 * Turns an evaluation configuration into JSON and back, and resolves the tool and model paths of a
 * run. Both JSON directions pass the mode through the same name table, so what to_json writes,
 * from_json can read. Absent optional fields are left out on writing. Toolchain touches the disk
 * just to test whether the optional models exist; the required paths are built unchecked.
 */
#include "evaluation/eval_config.h"

#include "evaluation/record_json.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane::EvalRunner {

using namespace EvalMetrics::record_json;

QString toString(ScriptMode mode) {
  switch (mode) {
    case ScriptMode::hybrid: return QStringLiteral("hybrid");
    case ScriptMode::strict: return QStringLiteral("strict");
    case ScriptMode::transcribe: return QStringLiteral("transcribe");
  }
  // Reached only by a value outside the enumerators; it falls back to the mode Config starts with.
  return QStringLiteral("transcribe");
}

std::optional<ScriptMode> scriptModeFromString(const QString& raw) {
  // Searches by comparing toString results, so the spellings live in one place. The match is
  // case-sensitive: "Hybrid" gives nullopt. A new mode must be added to this list as well as to
  // the switch.
  for (ScriptMode m : {ScriptMode::hybrid, ScriptMode::strict, ScriptMode::transcribe}) {
    if (toString(m) == raw) return m;
  }
  return std::nullopt;
}

void to_json(nlohmann::ordered_json& j, const Config& c) {
  j = ordered_json::object();
  putString(j, "label", c.label);
  putString(j, "mode", toString(c.mode));
  j["lexiconPrompt"] = c.lexiconPrompt;
  j["carryContext"] = c.carryContext;
  j["contextualCorrector"] = c.contextualCorrector;
  putString(j, "scriptSource", c.scriptSource);
  if (c.model) putString(j, "model", *c.model);
  if (c.accurateModel) putString(j, "accurateModel", *c.accurateModel);
  if (c.beamSize) j["beamSize"] = *c.beamSize;
  if (c.productionReview) j["productionReview"] = *c.productionReview;
  if (c.dialectMode) putString(j, "dialectMode", *c.dialectMode);
}

void from_json(const nlohmann::json& j, Config& c) {
  using namespace json_coding;
  requireObject(j);
  c.label = requireString(j, "label");
  const std::optional<ScriptMode> mode = scriptModeFromString(requireString(j, "mode"));
  // An unknown mode name is reported as a type mismatch on "mode". By then c.label is already
  // overwritten, so a caller that catches this must not go on using c.
  if (!mode) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "mode");
  c.mode = *mode;
  c.lexiconPrompt = requireBool(j, "lexiconPrompt");
  c.carryContext = requireBool(j, "carryContext");
  c.contextualCorrector = requireBool(j, "contextualCorrector");
  c.scriptSource = requireString(j, "scriptSource");
  c.model = optionalString(j, "model");
  c.accurateModel = optionalString(j, "accurateModel");
  c.beamSize = optionalInt64(j, "beamSize");
  c.productionReview = optionalBool(j, "productionReview");
  c.dialectMode = optionalString(j, "dialectMode");
}

Toolchain::Toolchain(const QString& directory, const QString& model, const std::optional<QString>& accurateModel,
                     const std::optional<QString>& semanticRescueModel, const QString& vadModel) {
  const QDir dir(directory);
  whisperCLI = dir.filePath(QStringLiteral("whisper-cli"));
  vadCLI = dir.filePath(QStringLiteral("whisper-vad-speech-segments"));
  this->model = dir.filePath(model + QStringLiteral(".bin"));
  this->vadModel = dir.filePath(vadModel + QStringLiteral(".bin"));
  // Yields a path only for a name that was given and whose file exists, so a set optional model
  // means the file was there at construction.
  auto existing = [&](const std::optional<QString>& name) -> std::optional<QString> {
    if (!name) return std::nullopt;
    const QString candidate = dir.filePath(*name + QStringLiteral(".bin"));
    if (!QFileInfo::exists(candidate)) return std::nullopt;
    return candidate;
  };
  this->accurateModel = existing(accurateModel);
  this->semanticRescueModel = existing(semanticRescueModel);
  // The bare name is the parameter, not the member, which may just have been left empty. The path
  // is therefore kept even when the file is missing.
  if (semanticRescueModel) semanticRescueModelRequested = dir.filePath(*semanticRescueModel + QStringLiteral(".bin"));
}

}  // namespace vorlane::EvalRunner
