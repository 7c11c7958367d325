#include "support/boundary_model_fixtures.h"

#include <QFileInfo>

namespace vorlane::test {

QString onnxRuntimeLibrary() { return QStringLiteral(VORLANE_ONNX_RUNTIME_LIBRARY); }

QString missingOnnxRuntime() {
  if (QFileInfo(onnxRuntimeLibrary()).isFile()) return {};
  return QStringLiteral("ONNX Runtime is not installed at %1: run scripts/install-deps.sh").arg(onnxRuntimeLibrary());
}

QString boundaryModel(const QString& name) { return QStringLiteral(VORLANE_BOUNDARY_MODEL_DIR "/") + name; }

QString runtimeWithoutApi17() { return QStringLiteral(VORLANE_RUNTIME_WITHOUT_API17); }

QString runtimeWithoutEntry() { return QStringLiteral(VORLANE_RUNTIME_WITHOUT_ENTRY); }

QString sessionCyclesProgram() { return QStringLiteral(VORLANE_SESSION_CYCLES); }

float tinyModelLogit(int64_t id, int64_t mask, int64_t type, float featureSum) {
  float value = static_cast<float>(id) * static_cast<float>(mask);
  value = value * 0.5f;
  value = value + static_cast<float>(type);
  value = value + -2.0f;
  return value + featureSum;
}

}  // namespace vorlane::test
