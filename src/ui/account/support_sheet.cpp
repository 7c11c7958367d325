/*
 * Converts support sheets to and from strings, posts requests for them and builds their page
 * addresses. A request travels as a plain string, which fromObject turns back into a sheet.
 */
#include "ui/account/support_sheet.h"

#include "core/notification_center.h"

namespace vorlane {

const QString SupportSheet::requested = QStringLiteral("supportSheetRequested");

QString SupportSheet::rawValue() const {
  switch (value_) {
    case privacy: return QStringLiteral("privacy");
    case terms: return QStringLiteral("terms");
    case help: return QStringLiteral("help");
    case feedback: return QStringLiteral("feedback");
  }
  return {};
}

std::optional<SupportSheet> SupportSheet::fromString(const QString& raw) {
  // Parsing goes through rawValue, so the names are spelled in one place. A new sheet must also
  // join this list, or its name is never recognised.
  for (Value v : {privacy, terms, help, feedback})
    if (SupportSheet(v).rawValue() == raw) return SupportSheet(v);
  return std::nullopt;
}

std::optional<SupportSheet> SupportSheet::fromObject(const QVariant& object) {
  // The type is checked first because toString would also convert numbers and other values to
  // text.
  if (object.metaType().id() != QMetaType::QString) return std::nullopt;
  return fromString(object.toString());
}

void SupportSheet::request(SupportSheet sheet) { NotificationCenter::shared().post(requested, sheet.rawValue()); }

std::optional<QUrl> webPageURL(const QString& host, const QString& path) {
  if (host.isEmpty()) return std::nullopt;
  // The host must carry its own scheme: a bare host name parses with an empty scheme and gives
  // none, as does http.
  QUrl url(host + path);
  if (!url.isValid() || url.scheme() != QLatin1String("https")) return std::nullopt;
  return url;
}

namespace {
const QString& configuredHost() {
  static const QString host = QStringLiteral(VORLANE_WEB_BASE_URL);
  return host;
}
}  // namespace

std::optional<QUrl> privacyPageURL() {
  // Worked out on the first call and kept for the process, a result of none included.
  static const std::optional<QUrl> url = webPageURL(configuredHost(), QStringLiteral("/privacy"));
  return url;
}

std::optional<QUrl> termsPageURL() {
  static const std::optional<QUrl> url = webPageURL(configuredHost(), QStringLiteral("/terms"));
  return url;
}

std::optional<QUrl> supportPageURL() {
  static const std::optional<QUrl> url = webPageURL(configuredHost(), QStringLiteral("/support"));
  return url;
}

}  // namespace vorlane
