#pragma once

// Writing and reading helpers shared by the evaluation records. Records are
// written as ordered_json, keys in declaration order, absent optionals left
// out; they are read from plain json (key order does not matter on reading)
// with the project's json_coding rules: a missing or null optional is
// absent, a missing required key or a wrong type fails the record.

#include "core/json_coding.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::EvalMetrics::record_json {

using nlohmann::json;
using nlohmann::ordered_json;

inline void putNumber(ordered_json& j, const char* key, double value) { j[key] = json_coding::finite(value, key); }

inline void putOptionalNumber(ordered_json& j, const char* key, const std::optional<double>& value) {
  if (value) putNumber(j, key, *value);
}

inline void putString(ordered_json& j, const char* key, const QString& value) { j[key] = value.toStdString(); }

inline ordered_json stringArray(const QStringList& values) {
  ordered_json a = ordered_json::array();
  for (const QString& v : values) a.push_back(v.toStdString());
  return a;
}

// One record written with its own to_json; a failure names the key it sits under.
template <class T>
ordered_json nested(const T& record, const char* key) {
  try {
    return ordered_json(record);
  } catch (const JSONCodingError& e) {
    throw e.inside(key);
  }
}

// An array of records, each written with its own to_json.
template <class T>
ordered_json recordArray(const std::vector<T>& values, const char* key) {
  ordered_json a = ordered_json::array();
  for (std::size_t i = 0; i < values.size(); ++i) {
    try {
      a.push_back(ordered_json(values[i]));
    } catch (const JSONCodingError& e) {
      throw e.inside(std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return a;
}

inline const json& requireArray(const json& object, const char* key) {
  const json* value = json_coding::field(object, key);
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  if (!value->is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  return *value;
}

inline QStringList requireStringArray(const json& object, const char* key) {
  QStringList out;
  const json& a = requireArray(object, key);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_string()) {
      throw JSONCodingError(JSONCodingError::Problem::typeMismatch, std::string(key) + "[" + std::to_string(i) + "]");
    }
    out.append(QString::fromStdString(a[i].get<std::string>()));
  }
  return out;
}

template <class T>
std::vector<T> requireRecordArray(const json& object, const char* key) {
  requireArray(object, key);
  return json_coding::optionalRecordArray<T>(object, key);
}

// An array of records that may be missing or null (absent), unlike
// json_coding::optionalRecordArray, which reads a missing array as empty.
template <class T>
std::optional<std::vector<T>> absentOrRecordArray(const json& object, const char* key) {
  if (json_coding::field(object, key) == nullptr) return std::nullopt;
  return requireRecordArray<T>(object, key);
}

inline std::optional<QStringList> optionalStringArray(const json& object, const char* key) {
  if (json_coding::field(object, key) == nullptr) return std::nullopt;
  return requireStringArray(object, key);
}

inline std::vector<std::int64_t> requireInt64Array(const json& object, const char* key) {
  const json& a = requireArray(object, key);
  std::vector<std::int64_t> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Read through a one-member object so the element gets the usual checks.
    const json wrapper = {{"v", a[i]}};
    try {
      out.push_back(json_coding::requireInt64(wrapper, "v"));
    } catch (const JSONCodingError&) {
      throw JSONCodingError(JSONCodingError::Problem::typeMismatch, std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return out;
}

inline std::optional<std::vector<std::int64_t>> optionalInt64Array(const json& object, const char* key) {
  if (json_coding::field(object, key) == nullptr) return std::nullopt;
  return requireInt64Array(object, key);
}

inline ordered_json int64Array(const std::vector<std::int64_t>& values) {
  ordered_json a = ordered_json::array();
  for (std::int64_t v : values) a.push_back(v);
  return a;
}

}  // namespace vorlane::EvalMetrics::record_json
