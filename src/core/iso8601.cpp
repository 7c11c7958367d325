/*
 * Converts between QDateTime and internet date-time text by fixed character positions. parse
 * checks the separators, reads the numbers through digits, then moves a cursor over the optional
 * fraction and the zone. Text that breaks the form gives none, and a successful result is in UTC
 * whatever zone was written.
 */
#include "core/iso8601.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace vorlane::iso8601 {
namespace {

// Digits at text[from, from + count) as a number, or -1.
int digits(const QString& text, qsizetype from, qsizetype count) {
  // The length is tested here, so parse may ask for digits past the end of the text and get -1.
  if (from + count > text.size()) return -1;
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const QChar c = text[i];
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

}  // namespace

QString format(const QDateTime& date) {
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parse(const QString& text) {
  // yyyy-MM-ddTHH:mm:ss[.fraction](Z|±hh:mm)
  if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
      text[16] != u':')
    return std::nullopt;
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  qsizetype at = 19;
  int millis = 0;
  if (text[at] == u'.') {
    const qsizetype first = ++at;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') ++at;
    if (at == first) return std::nullopt;
    // Three digits are kept, padded with zeros or cut: ".5" gives 500 and ".123987" gives 123.
    for (qsizetype i = first; i < first + 3; ++i) millis = millis * 10 + (i < at ? text[i].unicode() - u'0' : 0);
  }
  if (at >= text.size()) return std::nullopt;
  int offsetSeconds = 0;
  if (text[at] == u'Z') {
    ++at;
  } else if (text[at] == u'+' || text[at] == u'-') {
    const int sign = text[at] == u'+' ? 1 : -1;
    const int oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    if (oh < 0 || om < 0 || at + 3 >= text.size() || text[at + 3] != u':' || oh > 23 || om > 59)
      return std::nullopt;
    offsetSeconds = sign * (oh * 3600 + om * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  const QDate date(year, month, day);
  if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // The offset is subtracted to reach UTC: 10:00:00+08:00 has an offset of 28800 seconds and
  // becomes 02:00:00.
  return QDateTime(date, QTime(hour, minute, second, millis), QTimeZone::utc()).addSecs(-offsetSeconds);
}

}  // namespace vorlane::iso8601
