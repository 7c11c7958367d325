#include "update/update_controller.h"

#include "core/info_dictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vorlane {

namespace {

void reportUnwritable(const QString& description) {
  const QByteArray line = (QStringLiteral("VORL update E2E: 无法写入结果: ") + description + u'\n').toUtf8();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

const EnvironmentSnapshot& UpdateController::updateTestEnvironment() {
  static const EnvironmentSnapshot snapshot = processEnvironment();
  return snapshot;
}

bool UpdateController::isEndToEndUpdateMode() { return isEndToEndUpdateMode(updateTestEnvironment()); }

bool UpdateController::isEndToEndUpdateMode(const EnvironmentSnapshot& environment) {
  if (environment.value(QStringLiteral("VORL_UPDATE_E2E")) != QLatin1String("1")) return false;
  const std::optional<QString> build = InfoDictionary::value(QStringLiteral("VorlaneEnvironment"));
  if (!build || (*build != QLatin1String("dev") && *build != QLatin1String("test"))) return false;
  return isLoopbackServiceURL(environment.value(QStringLiteral("VORL_API")));
}

std::optional<QString> UpdateController::updateTestResultURL() { return updateTestResultURL(updateTestEnvironment()); }

std::optional<QString> UpdateController::updateTestResultURL(const EnvironmentSnapshot& environment) {
  return e2eFileURL(QStringLiteral("VORL_UPDATE_E2E_RESULT"), environment);
}

void UpdateController::writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                             const std::optional<QString>& error) {
  writeUpdateTestResult(status, info, error, updateTestEnvironment());
}

void UpdateController::writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                             const std::optional<QString>& error,
                                             const EnvironmentSnapshot& environment) {
  if (!isEndToEndUpdateMode(environment)) return;
  const std::optional<QString> path = updateTestResultURL(environment);
  if (!path) return;

  QByteArray data;
  try {
    nlohmann::json result{{"status", status.toStdString()}};
    if (info) {
      result["version"] = info->version.toStdString();
      result["build"] = info->build;
      result["mandatory"] = info->mandatory;
      result["sha256"] = info->sha256.toStdString();
      result["sizeBytes"] = info->sizeBytes;
    }
    if (error) result["error"] = error->toStdString();
    data = QByteArray::fromStdString(result.dump(2) + "\n");  // keys sorted
  } catch (const std::exception& e) {
    reportUnwritable(QString::fromUtf8(e.what()));
    return;
  }
  const QString folder = QFileInfo(*path).absolutePath();
  if (!QDir().mkpath(folder)) {
    reportUnwritable(folder + QStringLiteral(": 无法创建文件夹"));
    return;
  }
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    reportUnwritable(*path + QStringLiteral(": ") + file.errorString());
  }
}

}  // namespace vorlane
