#pragma once

// Shared reading and writing helpers for the JSON forms of the records, and
// the one error they throw. Include <nlohmann/json.hpp> where records are
// converted; the record headers only forward-declare it.

#include "core/error.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// A record could not be read from or written to JSON. path names the field,
// e.g. "charStyles[1].color.alpha".
class JSONCodingError : public Error {
 public:
  // dataCorrupted: the value has the right JSON type but not a readable
  // form (a date text, Base64); detail says what was expected.
  enum class Problem { keyNotFound, typeMismatch, nonFiniteNumber, dataCorrupted };

  JSONCodingError(Problem problem, std::string path, QString detail = {});

  Problem problem() const noexcept { return problem_; }
  const std::string& path() const noexcept { return path_; }
  const QString& detail() const noexcept { return detail_; }

  // The same error seen from the enclosing record: parent + "." + path.
  JSONCodingError inside(const std::string& parent) const;

 private:
  Problem problem_;
  std::string path_;
  QString detail_;
};

namespace json_coding {

using nlohmann::json;

// Throws typeMismatch when j is not an object.
void requireObject(const json& j);

// The value at key, or nullptr when the key is missing or null.
const json* field(const json& object, const char* key);

double requireNumber(const json& object, const char* key);
std::optional<double> optionalNumber(const json& object, const char* key);
// Whole numbers only; 3.0 reads as 3, 3.5 and values beyond int fail.
int requireInt(const json& object, const char* key);
std::optional<int> optionalInt(const json& object, const char* key);
// The same for signed 64-bit counts.
std::int64_t requireInt64(const json& object, const char* key);
std::optional<std::int64_t> optionalInt64(const json& object, const char* key);
bool requireBool(const json& object, const char* key);
std::optional<bool> optionalBool(const json& object, const char* key);
QString requireString(const json& object, const char* key);
std::optional<QString> optionalString(const json& object, const char* key);

// One value already taken from its object or array; path names it in a
// failure. The same rules as the keyed readers above.
double numberValue(const json& value, const std::string& path);
int intValue(const json& value, const std::string& path);
QString stringValue(const json& value, const std::string& path);

// A finite number for writing; throws nonFiniteNumber naming key otherwise,
// because the JSON writer would silently turn it into null.
double finite(double value, const char* key);

inline json toJSON(const QString& s) { return s.toStdString(); }

// A record through its from_json. Not json::get<T>(), which asks whether T
// is default-constructible: for a type nested in a class with member
// initialisers, clang may have settled that as false while the enclosing
// class was still being defined.
template <class T>
T read(const json& value) {
  T out;
  value.get_to(out);
  return out;
}

// A nested record; a failure inside it is reported with key in its path.
template <class T>
std::optional<T> optionalRecord(const json& object, const char* key) {
  const json* value = field(object, key);
  if (value == nullptr) return std::nullopt;
  try {
    return read<T>(*value);
  } catch (const JSONCodingError& e) {
    throw e.inside(key);
  }
}

template <class T>
T requireRecord(const json& object, const char* key) {
  std::optional<T> value = optionalRecord<T>(object, key);
  if (!value) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  return *std::move(value);
}

// An array of records; missing or null gives an empty array.
template <class T>
std::vector<T> optionalRecordArray(const json& object, const char* key) {
  std::vector<T> out;
  const json* value = field(object, key);
  if (value == nullptr) return out;
  if (!value->is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  out.reserve(value->size());
  for (size_t i = 0; i < value->size(); ++i) {
    try {
      out.push_back(read<T>((*value)[i]));
    } catch (const JSONCodingError& e) {
      throw e.inside(std::string(key) + "[" + std::to_string(i) + "]");
    }
  }
  return out;
}

// The record's JSON tree, as json(record) makes it. A record whose to_json
// throws part-way (a number that is not finite) leaves nothing behind:
// json's converting constructor would keep what it had built, as an
// object whose construction failed is never destroyed.
template <class T>
json tree(const T& record) {
  json out;
  nlohmann::adl_serializer<T>::to_json(out, record);
  return out;
}

// Writes a nested record, naming key in the path of a failure inside it.
template <class T>
json recordJSON(const T& record, const char* key) {
  try {
    return tree(record);
  } catch (const JSONCodingError& e) {
    throw e.inside(key);
  }
}

}  // namespace json_coding
}  // namespace vorlane
