#pragma once

// Reading and writing helpers shared by the records of "workspace.json":
// dates, identifiers and arrays, on top of core/json_coding.h. Failures are
// JSONCodingErrors naming the field.

#include "core/json_coding.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace vorlane::snapshot_coding {

using nlohmann::json;

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, whole seconds.
QString formatDate(const QDateTime& date);
// An internet date-time with a time-zone designator ("Z" or "+hh:mm"), with
// or without fractional seconds; none for any other text.
std::optional<QDateTime> parseDate(const QString& text);
// A date value: a string that parseDate reads. Otherwise dataCorrupted with
// the detail "Expected an ISO8601 date: " + the text.
QDateTime decodeDate(const json& value, const std::string& path);

QDateTime requireDate(const json& object, const char* key);
std::optional<QDateTime> optionalDate(const json& object, const char* key);

// 8-4-4-4-12 hexadecimal digits, written upper case, read in either case.
QString uuidText(const QUuid& id);
QUuid decodeUUID(const json& value, const std::string& path);
QUuid requireUUID(const json& object, const char* key);

std::vector<int> intArray(const json& array, const char* key);
QStringList stringArray(const json& array, const char* key);
std::vector<double> numberArray(const json& array, const char* key);

// The array at key; a missing or null key is keyNotFound (require) or none
// (optional). `read` turns the array value into the result.
template <class F>
auto requireArray(const json& object, const char* key, F read) {
  const json* value = json_coding::field(object, key);
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  return read(*value, key);
}

template <class F>
auto optionalArray(const json& object, const char* key, F read) -> std::optional<decltype(read(object, key))> {
  const json* value = json_coding::field(object, key);
  if (value == nullptr) return std::nullopt;
  return read(*value, key);
}

// An array of records, each failure naming key[i].
template <class T>
std::vector<T> recordArray(const json& array, const char* key) {
  if (!array.is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  std::vector<T> out;
  out.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i) {
    try {
      out.push_back(array[i].get<T>());
    } catch (const JSONCodingError& e) {
      throw e.inside(std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return out;
}

template <class T>
std::vector<T> requireRecords(const json& object, const char* key) {
  return requireArray(object, key, recordArray<T>);
}

template <class T>
std::optional<std::vector<T>> optionalRecords(const json& object, const char* key) {
  return optionalArray(object, key, recordArray<T>);
}

template <class T>
json recordsJSON(const std::vector<T>& records, const char* key) {
  json out = json::array();
  out.get_ref<json::array_t&>().reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    try {
      out.push_back(json_coding::tree(records[i]));
    } catch (const JSONCodingError& e) {
      throw e.inside(std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return out;
}

json stringsJSON(const QStringList& strings);
json numbersJSON(const std::vector<double>& numbers, const char* key);

}  // namespace vorlane::snapshot_coding
