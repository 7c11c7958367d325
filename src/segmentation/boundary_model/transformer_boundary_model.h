#pragma once

// The optional character-level boundary classifier: an ONNX model with one token per
// character between [CLS] and [SEP] whose two logits per character give the
// probability that a line break belongs right after it. The model folder holds
// "boundary.onnx", "vocab.txt" and an optional "boundary.manifest.json"; the runtime is
// opened through our C interface (ort_boundary_session.h). Anything missing leaves the
// model absent and every caller on its rules; nothing here reports or logs an error.
//
// Environment: VORL_ENABLE_BOUNDARY_MODEL (on exactly when "1"; unset, the manifest
// decides), VORL_BOUNDARY_MODEL_PATH (folder, or the model file when it ends in
// ".onnx"), VORL_ONNX_RUNTIME_PATH (runtime library), VORL_BOUNDARY_THRESHOLD.

#include "segmentation/boundary_model/ort_boundary_session.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorlane::TransformerBoundaryModel {

class Engine {
 public:
  // "boundary.manifest.json"; every key optional, unknown keys ignored.
  struct Manifest {
    std::optional<double> threshold;             // "threshold"
    std::optional<bool> productionEnabled;       // "production_enabled"
    std::optional<int> featureDimension;         // "feature_dimension"
    std::optional<int> featureProtocolVersion;   // "feature_protocol_version"
  };

  // n + 1 break probabilities for a text of n characters (entry k: after character k;
  // entry 0 is always 0) and the decision threshold.
  struct Probabilities {
    std::vector<double> probabilities;
    double threshold = 0;
  };

  // Texts longer than this many non-whitespace characters are not scored.
  static constexpr int maxCharacters = 510;
  static constexpr int cacheCapacity = 256;

  // An engine from the process environment and the model files, or null when anything
  // is missing or does not fit. The shared engine is made by this once per process.
  static std::unique_ptr<Engine> create();

  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Nothing when the text is too long, the feature rows do not fit (one row of
  // featureDimension floats per character, needed when featureDimension ≥ 1) or the
  // runtime fails. Results are cached per text and feature content (first in, first out).
  std::optional<Probabilities> probabilities(const QString& text,
                                             const std::vector<std::vector<float>>* features = nullptr);

  double threshold() const { return threshold_; }
  bool productionEnabled() const { return productionEnabled_; }
  int featureDimension() const { return featureDimension_; }
  // How many times the model has been run (cache hits and refusals do not count).
  int64_t runCount() const;

 private:
  Engine() = default;

  double threshold_ = 0.715;
  bool productionEnabled_ = false;
  int featureDimension_ = 0;
  QHash<QString, int64_t> vocabulary_;
  int64_t unknownID_ = 0, clsID_ = 0, sepID_ = 0;
  vl_ort_boundary_session* session_ = nullptr;
  mutable std::mutex lock_;
  QHash<QString, std::vector<double>> cache_;
  std::deque<QString> cacheOrder_;
  int64_t runs_ = 0;
};

// The process-wide engine, created on first use and kept until the process ends; null
// for the whole process when creation failed.
Engine* shared();

// VORL_ENABLE_BOUNDARY_MODEL when set (on exactly for "1", without creating the
// engine); otherwise the shared engine's productionEnabled, false without an engine.
bool isEnabled();

// True unless the model is on, present, answers, and sees a break probability at the
// offset (0...n) that reaches its threshold. A model taking features gets zero rows.
bool confirmsNonBoundary(const QString& text, int offset);

// The probabilities (zero feature rows when the model takes features), or nothing
// when the model is off, absent or does not answer.
std::optional<std::vector<double>> probabilitiesForDiagnostics(const QString& text);

}  // namespace vorlane::TransformerBoundaryModel
