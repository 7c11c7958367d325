/*
 * Converts dates, UUIDs and arrays of simple values between JSON and Qt or standard types, and
 * throws JSONCodingError with the path of the bad value when the input is malformed. A keyed
 * reader looks the field up, hands it to a decoder that takes the string out, and the text is
 * checked character by character before Qt builds the value. The array readers share one template
 * that adds the index to the path of a failure. The code keeps no state between calls.
 */
#include "workspace/base/snapshot_coding.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace vorlane::snapshot_coding {

namespace jc = json_coding;

namespace {

// Digits at text[from, from + count) as a number, or -1.
int digits(const QString& text, qsizetype from, qsizetype count) {
  // Checked before any character is read, so parseDate may ask for positions past the end and gets
  // -1 instead of an out-of-range access.
  if (from + count > text.size()) return -1;
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const QChar c = text[i];
    // Only the ASCII digits pass; a sign, a space or a digit of another script gives -1.
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

QString formatDate(const QDateTime& date) {
  // The Z is a literal in the pattern, so the conversion to UTC has to come first. Fractions of a
  // second are dropped: 08:30:00.750 at +08:00 is written as 00:30:00Z.
  return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// The shortest valid text has 20 characters, 19 up to the seconds and a Z. Testing the length
// first keeps the separator reads and text[19] in range.
std::optional<QDateTime> parseDate(const QString& text) {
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
    // Three digits are used and missing ones count as zero: .5 gives 500 and .1239 gives 123, cut
    // off rather than rounded.
    for (qsizetype i = first; i < first + 3; ++i) millis = millis * 10 + (i < at ? text[i].unicode() - u'0' : 0);
  }
  if (at >= text.size()) return std::nullopt;
  int offsetSeconds = 0;
  if (text[at] == u'Z') {
    ++at;
  } else if (text[at] == u'+' || text[at] == u'-') {
    const int sign = text[at] == u'+' ? 1 : -1;
    const int oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    // The length test stands before text[at + 3] because the conditions run left to right and stop
    // at the first that holds.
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
  // QDate refuses days the calendar lacks, such as 30 February; a leap second written as 60 is
  // refused too.
  if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // The offset is subtracted to reach UTC: 08:00:00+08:00 gives 28800 seconds and ends as 00:00:00
  // UTC.
  return QDateTime(date, QTime(hour, minute, second, millis), QTimeZone::utc()).addSecs(-offsetSeconds);
}

QDateTime decodeDate(const json& value, const std::string& path) {
  const QString text = jc::stringValue(value, path);
  std::optional<QDateTime> date = parseDate(text);
  if (!date)
    throw JSONCodingError(JSONCodingError::Problem::dataCorrupted, path,
                          QStringLiteral("Expected an ISO8601 date: ") + text);
  return *date;
}

QDateTime requireDate(const json& object, const char* key) {
  const json* value = jc::field(object, key);
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  return decodeDate(*value, key);
}

// Only a field that is not found gives nullopt; a value that is found but malformed still throws.
std::optional<QDateTime> optionalDate(const json& object, const char* key) {
  const json* value = jc::field(object, key);
  if (value == nullptr) return std::nullopt;
  return decodeDate(*value, key);
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QUuid decodeUUID(const json& value, const std::string& path) {
  const QString text = jc::stringValue(value, path);
  // The shape is checked here because QUuid::fromString also takes braces and answers bad text
  // with a null UUID instead of an error.
  bool wellFormed = text.size() == 36;
  for (qsizetype i = 0; wellFormed && i < text.size(); ++i)
    wellFormed = (i == 8 || i == 13 || i == 18 || i == 23) ? text[i] == u'-' : isHex(text[i]);
  if (!wellFormed)
    throw JSONCodingError(JSONCodingError::Problem::dataCorrupted, path, QStringLiteral("Expected a UUID: ") + text);
  return QUuid::fromString(text);
}

QUuid requireUUID(const json& object, const char* key) {
  const json* value = jc::field(object, key);
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  return decodeUUID(*value, key);
}

namespace {

template <class T, class Read>
std::vector<T> elements(const json& array, const char* key, Read read) {
  if (!array.is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  std::vector<T> out;
  out.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) {
    const json& element = array[i];
    // The element path is built only for a failure.
    try {
      out.push_back(read(element, std::string()));
    } catch (const JSONCodingError& e) {
      // Problem and detail of the reader's error are kept, while its empty path is replaced: a bad
      // third entry under "tags" is reported as tags[2].
      throw JSONCodingError(e.problem(), std::string(key) + "[" + std::to_string(i) + "]", e.detail());
    }
  }
  return out;
}

}  // namespace

std::vector<int> intArray(const json& array, const char* key) { return elements<int>(array, key, jc::intValue); }

std::vector<double> numberArray(const json& array, const char* key) {
  return elements<double>(array, key, jc::numberValue);
}

QStringList stringArray(const json& array, const char* key) {
  std::vector<QString> strings = elements<QString>(array, key, jc::stringValue);
  return QStringList(std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end()));
}

json stringsJSON(const QStringList& strings) {
  json out = json::array();
  for (const QString& s : strings) out.push_back(s.toStdString());
  return out;
}

json numbersJSON(const std::vector<double>& numbers, const char* key) {
  json out = json::array();
  for (size_t i = 0; i < numbers.size(); ++i)
    out.push_back(jc::finite(numbers[i], (std::string(key) + "[" + std::to_string(i) + "]").c_str()));
  return out;
}

}  // namespace vorlane::snapshot_coding
