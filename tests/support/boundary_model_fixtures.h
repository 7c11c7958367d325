#pragma once

// The boundary model fixtures of tests/fixtures/boundary_model: the installed ONNX
// Runtime, the tiny generated models and the stand-in runtimes.

#include <QString>

#include <cstdint>
#include <vector>

namespace vorlane::test {

// The runtime installed by scripts/install-deps.sh. Tests call requireOnnxRuntime()
// first, so a missing runtime fails with a clear message instead of being skipped.
QString onnxRuntimeLibrary();
// Empty when the runtime is installed, else the reason to report.
QString missingOnnxRuntime();

// A generated model: "boundary_plain.onnx", "boundary_features.onnx",
// "boundary_three.onnx" or "boundary_double.onnx".
QString boundaryModel(const QString& name);

QString runtimeWithoutApi17();
QString runtimeWithoutEntry();
QString sessionCyclesProgram();

// The tiny models' second logit, computed as the model does in single precision:
// 0.5 · id · mask + type − 2, plus the token's feature sum when features are given.
float tinyModelLogit(int64_t id, int64_t mask, int64_t type, float featureSum = 0.0f);

}  // namespace vorlane::test
