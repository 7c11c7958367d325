/*
 * Reads the build and version from the info dictionary; a build of 0 can mean a real zero or text
 * that did not parse.
 */
#include "core/updater_version.h"

#include "core/info_dictionary.h"

#include <charconv>

namespace vorlane::Updater {

qint64 parseBuildNumber(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  if (begin == end) return 0;
  // Stops a second sign, which from_chars would accept: "+-5" would otherwise give -5.
  for (const char* p = begin; p != end; ++p) {
    if (*p < '0' || *p > '9') return 0;
  }
  // Parsed with the sign so that the most negative value still fits.
  std::string digits = (negative ? "-" : "") + std::string(begin, end);
  qint64 value = 0;
  const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // 9223372036854775808 is one past the range, so it gives 0, not a clamped value.
  if (error != std::errc() || ptr != digits.data() + digits.size()) return 0;
  return value;
}

qint64 currentBuild() {
  // A missing key becomes empty text, which parses to 0.
  return parseBuildNumber(InfoDictionary::value(QStringLiteral("CFBundleVersion")).value_or(QString()));
}

QString currentVersion() {
  return InfoDictionary::value(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
}

}  // namespace vorlane::Updater
