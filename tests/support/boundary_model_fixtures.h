#pragma once

// The boundary model fixtures of tests/fixtures/boundary_model: the installed ONNX
// Runtime, the tiny generated models and the stand-in runtimes.

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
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
QString runtimeThatRecordsLoading();
QString sessionCyclesProgram();

// The tiny models' second logit, computed as the model does in single precision:
// 0.5 · id · mask + type − 2, plus the token's feature sum when features are given.
float tinyModelLogit(int64_t id, int64_t mask, int64_t type, float featureSum = 0.0f);
// The break probability the tiny models give a character token of this id.
double tinyModelProbability(int64_t id, float featureSum = 0.0f);

// [PAD] [UNK] [CLS] [SEP] 中 你 好 我 们 走 吧 了: ids 0 to 11.
QStringList tinyVocabulary();

// A model folder (boundary.onnx, vocab.txt, boundary.manifest.json) in a private
// temporary folder.
class BoundaryModelFolder {
 public:
  // Copies a generated model as boundary.onnx and writes the vocabulary (with CRLF
  // line ends when asked) and the manifest (none when absent). False on a write error.
  bool write(const QString& model, const QStringList& vocabulary = tinyVocabulary(),
             const std::optional<QByteArray>& manifest = std::nullopt, bool crlf = false);
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// Sets (or, for a null value, unsets) environment variables until destroyed.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const QMap<QByteArray, std::optional<QByteArray>>& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  QMap<QByteArray, std::optional<QByteArray>> saved_;
};

// Runs tests/fixtures/boundary_model/boundary_model_probe with the requests (a JSON
// array) in `workingDirectory`, with every VORL_ variable of this process removed and
// `environment` added; its answers, or an empty array with `error` set.
QJsonArray runBoundaryModelProbe(const QByteArray& requests, const QMap<QString, QString>& environment,
                                 const QString& workingDirectory, QString* error);

}  // namespace vorlane::test
