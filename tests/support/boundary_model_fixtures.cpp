/*
 * Gives tests the paths of runtimes, models and helper programs fixed at build time, computes the
 * answers the tiny models should give, and prepares what a run needs: a model folder, changed
 * environment variables, or a separate probe process. The expected probability is built on the
 * expected logit, so both follow the same single-precision steps. The probe takes its requests as
 * one command line argument and answers with a JSON array on standard output.
 */
#include "support/boundary_model_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>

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
  // Each step is stored as a float so that rounding happens at the same points as in the model.
  // For id 5, mask 1 and type 0 the values run 5, 2.5, 2.5, 0.5, and the feature sum is added
  // last.
  float value = static_cast<float>(id) * static_cast<float>(mask);
  value = value * 0.5f;
  value = value + static_cast<float>(type);
  value = value + -2.0f;
  return value + featureSum;
}

}  // namespace vorlane::test

namespace vorlane::test {

QString runtimeThatRecordsLoading() { return QStringLiteral(VORLANE_RUNTIME_THAT_RECORDS_LOADING); }

double tinyModelProbability(int64_t id, float featureSum) {
  const float logit = tinyModelLogit(id, 1, 0, featureSum);
  // The sigmoid equals the second output of a softmax over the pair (0, logit). Id 4 without
  // features has logit 0 and so gives 0.5; id 5 gives about 0.62.
  return 1.0 / (1.0 + std::exp(0.0 - static_cast<double>(logit)));
}

QStringList tinyVocabulary() {
  return {QStringLiteral("[PAD]"), QStringLiteral("[UNK]"), QStringLiteral("[CLS]"), QStringLiteral("[SEP]"),
          QStringLiteral("中"),    QStringLiteral("你"),    QStringLiteral("好"),    QStringLiteral("我"),
          QStringLiteral("们"),    QStringLiteral("走"),    QStringLiteral("吧"),    QStringLiteral("了")};
}

bool BoundaryModelFolder::write(const QString& model, const QStringList& vocabulary,
                                const std::optional<QByteArray>& manifest, bool crlf) {
  if (!dir_.isValid()) return false;
  const QString target = dir_.filePath(QStringLiteral("boundary.onnx"));
  // QFile::copy refuses to overwrite, so the old model has to go first for a second write into the
  // same folder to work.
  QFile::remove(target);
  if (!QFile::copy(boundaryModel(model), target)) return false;
  QFile vocab(dir_.filePath(QStringLiteral("vocab.txt")));
  if (!vocab.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  vocab.write(vocabulary.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")).toUtf8());
  vocab.close();
  const QString manifestPath = dir_.filePath(QStringLiteral("boundary.manifest.json"));
  // Removed even when no manifest is given, so that one from an earlier write does not stay
  // behind.
  QFile::remove(manifestPath);
  if (manifest) {
    QFile m(manifestPath);
    if (!m.open(QIODevice::WriteOnly)) return false;
    m.write(*manifest);
  }
  return true;
}

ScopedEnvironment::ScopedEnvironment(const QMap<QByteArray, std::optional<QByteArray>>& values) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    const char* name = it.key().constData();
    // qgetenv returns an empty array both for an unset variable and for an empty one, so
    // qEnvironmentVariableIsSet tells them apart and the destructor can restore either state.
    saved_.insert(it.key(), qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    if (it.value()) {
      qputenv(name, *it.value());
    } else {
      qunsetenv(name);
    }
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (auto it = saved_.begin(); it != saved_.end(); ++it) {
    if (it.value()) {
      qputenv(it.key().constData(), *it.value());
    } else {
      qunsetenv(it.key().constData());
    }
  }
}

QJsonArray runBoundaryModelProbe(const QByteArray& requests, const QMap<QString, QString>& environment,
                                 const QString& workingDirectory, QString* error) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : env.keys()) {
    // keys() returns a separate list, so removing entries during the loop is fine. The caller's
    // variables are inserted afterwards, which lets them include VORL_ names of their own.
    if (key.startsWith(QLatin1String("VORL_"))) env.remove(key);
  }
  for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.setWorkingDirectory(workingDirectory);
  probe.start(QStringLiteral(VORLANE_BOUNDARY_MODEL_PROBE), {QString::fromUtf8(requests)});
  // A program that cannot start, runs longer than 60 seconds, crashes or exits with a non-zero
  // code ends here. The error pointer must not be null; it is left untouched on success.
  if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
    *error = QStringLiteral("probe failed (exit %1): %2").arg(probe.exitCode()).arg(QString::fromUtf8(probe.readAllStandardError()));
    return {};
  }
  QJsonParseError parseError;
  const QJsonDocument answers = QJsonDocument::fromJson(probe.readAllStandardOutput(), &parseError);
  if (!answers.isArray()) {
    *error = QStringLiteral("probe answered no JSON array: ") + parseError.errorString();
    return {};
  }
  return answers.array();
}

}  // namespace vorlane::test
