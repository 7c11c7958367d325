#pragma once

// What one evaluated configuration of the recognition chain is, and where
// the recogniser tools and model files are.

#include "core/pipeline_types.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>

namespace vorlane::EvalRunner {

enum class ScriptMode {
  hybrid,      // the reference is the script; the lines follow the spoken words
  strict,      // the reference is the script, followed strictly
  transcribe,  // no script
};

QString toString(ScriptMode mode);
// Exact case names only.
std::optional<ScriptMode> scriptModeFromString(const QString& raw);

struct Config {
  QString label;
  ScriptMode mode = ScriptMode::transcribe;
  bool lexiconPrompt = true;
  bool carryContext = true;
  bool contextualCorrector = true;
  QString scriptSource = QStringLiteral("reference");
  std::optional<QString> model;           // descriptive
  std::optional<QString> accurateModel;   // descriptive
  std::optional<std::int64_t> beamSize;   // overrides the accurate pass's beam
  std::optional<bool> productionReview;   // true runs the review stages
  std::optional<QString> dialectMode;

  Config() = default;
  Config(QString label, ScriptMode mode) : label(std::move(label)), mode(mode) {}

  // The three switches as the pipeline's ablation.
  PipelineAblation ablation() const { return {lexiconPrompt, carryContext, contextualCorrector}; }

  bool operator==(const Config&) const = default;
};

// The six required keys always, the optional ones when present, in
// declaration order.
void to_json(nlohmann::ordered_json& j, const Config& c);
void from_json(const nlohmann::json& j, Config& c);

// The whisper tools and model files of a run (not stored).
struct Toolchain {
  QString whisperCLI;
  QString vadCLI;
  QString model;
  std::optional<QString> accurateModel;
  std::optional<QString> semanticRescueModel;
  QString vadModel;
  // The semantic-rescue model file that was asked for, found or not: what a
  // review names when the file is missing.
  std::optional<QString> semanticRescueModelRequested;

  Toolchain() = default;
  // From one folder, used as given: "whisper-cli", "whisper-vad-speech-segments"
  // and the models as name + ".bin"; an optional model only when its file exists.
  Toolchain(const QString& directory, const QString& model, const std::optional<QString>& accurateModel,
            const std::optional<QString>& semanticRescueModel, const QString& vadModel);

  bool operator==(const Toolchain&) const = default;
};

}  // namespace vorlane::EvalRunner
