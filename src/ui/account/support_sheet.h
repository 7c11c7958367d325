#pragma once

// The support sheets any part of the application may ask for (privacy
// policy, user agreement, help, feedback) and the public pages behind them.
// Asking is the notification "supportSheetRequested" with the sheet's raw
// value; only the account gate presents them.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace vorlane {

class SupportSheet {
 public:
  enum Value { privacy, terms, help, feedback };
  constexpr SupportSheet(Value value) : value_(value) {}  // NOLINT: a sheet is its case
  constexpr operator Value() const { return value_; }     // NOLINT

  // "privacy", "terms", "help", "feedback".
  QString rawValue() const;
  QString id() const { return rawValue(); }
  // Exactly one of the raw values (case-sensitive).
  static std::optional<SupportSheet> fromString(const QString& raw);
  // A notification's object: a sheet's raw value, else nothing.
  static std::optional<SupportSheet> fromObject(const QVariant& object);

  static const QString requested;  // "supportSheetRequested"
  // Posts the request.
  static void request(SupportSheet sheet);

 private:
  Value value_;
};

// The public pages under the configured web host ("/privacy", "/terms",
// "/support"); none when no host is configured.
std::optional<QUrl> privacyPageURL();
std::optional<QUrl> termsPageURL();
std::optional<QUrl> supportPageURL();
// The pages for a given host (what the three use; tests pass their own).
std::optional<QUrl> webPageURL(const QString& host, const QString& path);

}  // namespace vorlane
