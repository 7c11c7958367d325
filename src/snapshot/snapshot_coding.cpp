/*
 * Turns dates, UUIDs and plain arrays into JSON values and back for the snapshot records. The
 * require and optional readers look a key up and pass its value to a decoder, which throws an
 * error carrying the field's path. Array readers share elements(), which adds the index to that
 * path.
 */
#include "snapshot/snapshot_coding.h"

#include "core/iso8601.h"


namespace vorlane::snapshot_coding {

namespace jc = json_coding;

namespace {

// Spelled out as ASCII ranges, since QChar::isDigit() would also accept digits of other scripts.
bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

QString formatDate(const QDateTime& date) { return iso8601::format(date); }

std::optional<QDateTime> parseDate(const QString& text) { return iso8601::parse(text); }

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

// Only a missing or null key gives none; a date that is present but malformed still throws.
std::optional<QDateTime> optionalDate(const json& object, const char* key) {
  const json* value = jc::field(object, key);
  if (value == nullptr) return std::nullopt;
  return decodeDate(*value, key);
}

// QUuid writes lower case, so the text is raised to keep the stored form.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The shape is checked first because QUuid::fromString() answers unusable text with a null id
// instead of an error. The hyphens follow from the groups 8-4-4-4-12: 8, then 8+1+4 = 13, 18 and
// 23, and 23+1+12 gives the length of 36.
QUuid decodeUUID(const json& value, const std::string& path) {
  const QString text = jc::stringValue(value, path);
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

// Stops at the first bad element and throws its problem and detail again under key[i]: a failure
// in the second number of zhColor is reported as zhColor[1]. The inner path is replaced, which
// loses nothing because read was given an empty one.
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
  // Move iterators hand the strings over instead of copying them.
  return QStringList(std::make_move_iterator(strings.begin()), std::make_move_iterator(strings.end()));
}

json stringsJSON(const QStringList& strings) {
  json out = json::array();
  for (const QString& s : strings) out.push_back(s.toStdString());
  return out;
}

// The path string is a temporary that lives until the full expression ends, so its c_str() stays
// valid during the finite() call.
json numbersJSON(const std::vector<double>& numbers, const char* key) {
  json out = json::array();
  for (size_t i = 0; i < numbers.size(); ++i)
    out.push_back(jc::finite(numbers[i], (std::string(key) + "[" + std::to_string(i) + "]").c_str()));
  return out;
}

}  // namespace vorlane::snapshot_coding
