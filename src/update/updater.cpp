/*
 * Asks the update service for a newer build, turns its JSON reply into an UpdateInfo, and compares
 * dotted versions with the system's. check() posts checkRequestBody() and hands a positive reply
 * to parseUpdateInfo(), which reads fields through helpers that give none for a missing or wrongly
 * typed value. A required field that is none becomes badResponse(), while optional ones fall back
 * to defaults. The download address must also pass isAllowedDownloadURL(). The minimum system
 * version is only stored here; isSystemVersionSupported() is the separate test for it.
 */
#include "update/updater.h"

#include "core/info_dictionary.h"
#include "service/account_client.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <gnu/libc-version.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane::Updater {

namespace {

// The value must already be known to hold a string; get() throws the JSON library's own error
// otherwise.
QString text(const nlohmann::json& value) { return QString::fromStdString(value.get<std::string>()); }

// A JSON number as a 64-bit integer, a fraction truncated; none when it is no
// number or lies outside the range.
std::optional<qint64> integerValue(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  // Unsigned first: an unsigned value is also an "integer", and reading one
  // above the signed range as signed would wrap it (2^64 - 1 becoming -1).
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(value);
  }
  if (it->is_number_integer()) return it->get<qint64>();
  const double value = std::trunc(it->get<double>());
  // 2^63 can be held by a double but not by qint64, so the upper bound is excluded, while -2^63
  // fits and is let through. Truncation has already made 3.9 into 3 and -3.9 into -3.
  if (!std::isfinite(value) || value < -9.2233720368547758e18 || value >= 9.2233720368547758e18) return std::nullopt;
  return qint64(value);
}

// Missing, null and wrongly typed values all give none, so the caller decides whether that is an
// error or a default.
std::optional<QString> stringValue(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return text(*it);
}

}  // namespace

UpdateInfo UpdateInfo::requiringUpgrade() const {
  UpdateInfo copy = *this;
  copy.mandatory = true;
  return copy;
}

// Private, so each case is paired with its name and message in the factories below.
UpdaterError::UpdaterError(Case c, const char* name, QString message)
    : Error("Updater.UpdaterError", name, std::move(message)), case_(c) {}

UpdaterError UpdaterError::downloadFailed(const QString& detail) {
  return UpdaterError(Case::downloadFailed, "downloadFailed", QStringLiteral("下载更新失败：") + detail);
}
UpdaterError UpdaterError::installFailed(const QString& detail) {
  return UpdaterError(Case::installFailed, "installFailed", QStringLiteral("安装更新失败：") + detail);
}
UpdaterError UpdaterError::badResponse() {
  return UpdaterError(Case::badResponse, "badResponse", QStringLiteral("更新服务响应格式异常"));
}
UpdaterError UpdaterError::checksumMismatch() {
  return UpdaterError(Case::checksumMismatch, "checksumMismatch", QStringLiteral("安装包校验失败，已放弃本次更新"));
}
UpdaterError UpdaterError::notInApplications() {
  return UpdaterError(Case::notInApplications, "notInApplications",
                      QStringLiteral("请先把 App 移动到「应用程序」文件夹后再更新"));
}

nlohmann::json checkRequestBody(const QString& channel) {
  // Each inner pair starts with a string, so the JSON library builds an object from this list and
  // not an array.
  return {{"platform", "linux"},
          {"channel", channel.toStdString()},
          {"build", currentBuild()},
          {"version", currentVersion().toStdString()},
          {"osVersion", QSysInfo::prettyProductName().toStdString()}};
}

std::optional<UpdateInfo> check(const QString& channel, HTTPClientSession& session,
                                const std::shared_ptr<CancellationToken>& cancellation) {
  const nlohmann::json reply = AccountClient::postJSON(QStringLiteral("/v1/app/update-check"),
                                                       checkRequestBody(channel), std::nullopt, std::nullopt, session,
                                                       cancellation);
  const auto available = reply.is_object() ? reply.find("updateAvailable") : reply.end();
  // A real Boolean is demanded: 1 or "true" is a bad response here, although mandatory accepts the
  // number 1.
  if (!reply.is_object() || available == reply.end() || !available->is_boolean()) throw UpdaterError::badResponse();
  // Without an update the other fields are not read, so the reply may leave them out.
  if (!available->get<bool>()) return std::nullopt;
  return parseUpdateInfo(reply);
}

UpdateInfo parseUpdateInfo(const nlohmann::json& object) {
  if (!object.is_object()) throw UpdaterError::badResponse();
  UpdateInfo info;
  const std::optional<QString> version = stringValue(object, "version");
  if (!version) throw UpdaterError::badResponse();
  info.version = *version;
  const std::optional<qint64> build = integerValue(object, "build");
  if (!build) throw UpdaterError::badResponse();
  info.build = *build;
  const std::optional<QString> address = stringValue(object, "downloadURL");
  if (!address) throw UpdaterError::badResponse();
  // StrictMode makes malformed text an invalid URL, where the default mode would try to repair it.
  const QUrl url(*address, QUrl::StrictMode);
  if (address->isEmpty() || !url.isValid() || !isAllowedDownloadURL(url)) throw UpdaterError::badResponse();
  info.downloadURL = url;
  const std::optional<QString> sha256 = stringValue(object, "sha256");
  if (!sha256) throw UpdaterError::badResponse();
  info.sha256 = sha256->toLower();
  // download() takes this as the progress total when the reply announces no length.
  const std::optional<qint64> size = integerValue(object, "sizeBytes");
  if (!size) throw UpdaterError::badResponse();
  info.sizeBytes = *size;

  // true or 1 sets the flag. With 0, 2, 1.0, a text or no field at all it ends up false, and the
  // offer still stands.
  if (const auto it = object.find("mandatory"); it != object.end()) {
    if (it->is_boolean()) {
      info.mandatory = it->get<bool>();
    } else if (it->is_number_integer() || it->is_number_unsigned()) {
      // A number reads as a Boolean only as 0 or 1.
      info.mandatory = *it == 1;
    }
  }
  info.minimumSystemVersion =
      stringValue(object, "minimumSystemVersion").value_or(QString::fromLatin1(kDefaultMinimumSystemVersion));
  info.releaseNotes = stringValue(object, "releaseNotes").value_or(QString());
  return info;
}

bool isAllowedDownloadURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  // Plain http needs all the conditions from here on: the variable, a dev or test environment, the
  // http scheme and a loopback host. A variable set to "true" fails, and so does a missing
  // environment value.
  if (qgetenv("VORL_UPDATE_E2E") != "1") return false;
  const std::optional<QString> environment = InfoDictionary::value(QStringLiteral("VorlaneEnvironment"));
  if (!environment || (*environment != QLatin1String("dev") && *environment != QLatin1String("test"))) return false;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host().toLower();
  // The whole host is compared, so a name that merely begins with localhost is refused.
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

std::vector<long long> versionComponents(const QString& version) {
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  std::vector<long long> pieces;
  for (const QString& piece : version.split(u'.', Qt::SkipEmptyParts)) {
    bool ok = false;
    // The pattern turns away pieces such as "39rc1", and ok stays false when a number overflows.
    // Either way 0 is stored, which keeps later pieces in their places: "2.x.7" gives 2, 0, 7.
    const long long value = whole.match(piece).hasMatch() ? piece.toLongLong(&ok) : 0;
    pieces.push_back(ok ? value : 0);
  }
  return pieces;
}

bool isSystemVersionSupported(const QString& minimum, const std::vector<long long>& current) {
  const std::vector<long long> required = versionComponents(minimum);
  // The shorter list is padded with zeros, so 2.35 equals 2.35.0. Pieces compare as numbers, so
  // 2.9 is older than 2.35, and the first difference decides.
  const std::size_t length = std::max(required.size(), current.size());
  for (std::size_t i = 0; i < length; ++i) {
    const long long have = i < current.size() ? current[i] : 0;
    const long long need = i < required.size() ? required[i] : 0;
    if (have != need) return have > need;
  }
  return true;
}

std::vector<long long> currentSystemVersion() {
  std::vector<long long> version = versionComponents(QString::fromLatin1(gnu_get_libc_version()));
  // Gives exactly three parts: "2.39" becomes 2, 39, 0, and a fourth part would be cut off.
  version.resize(3, 0);
  return version;
}

bool isSystemVersionSupported(const QString& minimum) {
  return isSystemVersionSupported(minimum, currentSystemVersion());
}

}  // namespace vorlane::Updater
