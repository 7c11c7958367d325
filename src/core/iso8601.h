#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Internet date-times as the service and the stored files write them.
namespace vorlane::iso8601 {

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds.
QString format(const QDateTime& date);
// An internet date-time with a time-zone designator ("Z" or "+hh:mm"), with
// or without fractional seconds; none for any other text.
std::optional<QDateTime> parse(const QString& text);

}  // namespace vorlane::iso8601
