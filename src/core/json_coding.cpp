/*
 * Turns JSON values into C++ values under strict type rules and reports a failure as a
 * JSONCodingError that names the field. The keyed readers look a key up through field or present,
 * then hand the value to one converter per type, so the required and optional readers of a type
 * accept the same values. An optional reader gives none for a missing or null key but still throws
 * for a value of the wrong type. Errors start with the innermost key and gain their outer path
 * through inside.
 */
#include "core/json_coding.h"

#include <cmath>
#include <limits>

namespace vorlane {

namespace {

const char* problemName(JSONCodingError::Problem problem) {
  switch (problem) {
    case JSONCodingError::Problem::keyNotFound: return "keyNotFound";
    case JSONCodingError::Problem::typeMismatch: return "typeMismatch";
    case JSONCodingError::Problem::nonFiniteNumber: return "nonFiniteNumber";
    case JSONCodingError::Problem::dataCorrupted: return "dataCorrupted";
  }
  return "typeMismatch";
}

QString messageFor(JSONCodingError::Problem problem, const std::string& path, const QString& detail) {
  // An empty path means that the top value itself failed, so the message shows a word for the root
  // instead of a blank.
  const QString where = path.empty() ? QStringLiteral("（根）") : QString::fromStdString(path);
  switch (problem) {
    case JSONCodingError::Problem::keyNotFound:
      return QStringLiteral("数据无法读取：缺少必需的字段“%1”。").arg(where);
    case JSONCodingError::Problem::typeMismatch:
      return QStringLiteral("数据无法读取：字段“%1”的类型不正确。").arg(where);
    case JSONCodingError::Problem::nonFiniteNumber:
      return QStringLiteral("数据无法保存：字段“%1”不是有限数值。").arg(where);
    case JSONCodingError::Problem::dataCorrupted:
      // Both markers are filled in one call, so a "%2" inside the path is not mistaken for the
      // place of the detail.
      return QStringLiteral("数据无法读取：字段“%1”的值无效（%2）。").arg(where, detail);
  }
  return {};
}

}  // namespace

// The base is initialised first, so messageFor still sees path and detail before the members move
// them away.
JSONCodingError::JSONCodingError(Problem problem, std::string path, QString detail)
    : Error("JSONCodingError", problemName(problem), messageFor(problem, path, detail)),
      problem_(problem),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

// Builds a new error so that the message is composed again with the longer path. A failure at
// "alpha" passed through "color" and then "charStyles[1]" ends as "charStyles[1].color.alpha".
JSONCodingError JSONCodingError::inside(const std::string& parent) const {
  // requireObject throws with an empty path; the parent alone then names the value, without a
  // trailing dot.
  if (path_.empty()) return JSONCodingError(problem_, parent, detail_);
  // An array element's path "[3]" joins without a dot.
  return JSONCodingError(problem_, parent + (path_.front() == '[' ? "" : ".") + path_, detail_);
}

namespace json_coding {

namespace {

const json& present(const json& object, const char* key) {
  const json* value = field(object, key);
  if (value == nullptr) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, key);
  return *value;
}

[[noreturn]] void mismatch(const char* key) { throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key); }

double number(const json& value, const char* key) {
  if (!value.is_number()) mismatch(key);
  return value.get<double>();
}

int whole(const json& value, const char* key) {
  if (value.is_number_integer()) {
    // is_number_integer also holds for unsigned values, so they are split off first:
    // 18446744073709551615 read as signed would become -1 and pass the range test below.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) mismatch(key);
      return static_cast<int>(u);
    }
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) mismatch(key);
    return static_cast<int>(i);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is tested before the cast, because converting a double outside int is undefined.
    // NaN fails the first comparison, as it does not equal itself, and infinity fails the range.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
      mismatch(key);
    return static_cast<int>(d);
  }
  mismatch(key);
}

std::int64_t whole64(const json& value, const char* key) {
  // Unsigned values must be taken first, since the signed test below would hold for them too and
  // does no range check.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) mismatch(key);
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    // 2^63 is the first double beyond the range; every double below it in
    // magnitude converts exactly once it is whole.
    const double d = value.get<double>();
    if (std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) mismatch(key);
    return static_cast<std::int64_t>(d);
  }
  mismatch(key);
}

bool boolean(const json& value, const char* key) {
  if (!value.is_boolean()) mismatch(key);
  return value.get<bool>();
}

QString text(const json& value, const char* key) {
  if (!value.is_string()) mismatch(key);
  return QString::fromStdString(value.get_ref<const std::string&>());
}

}  // namespace

void requireObject(const json& j) {
  if (!j.is_object()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "");
}

// The pointer refers into object, so it is valid only while object lives and is not changed.
const json* field(const json& object, const char* key) {
  // find gives end() on a value that is not an object, so such a value looks like an object
  // without keys. Call requireObject first where the difference matters.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A null under a required key counts as missing and fails with keyNotFound, not typeMismatch.
double requireNumber(const json& object, const char* key) { return number(present(object, key), key); }
int requireInt(const json& object, const char* key) { return whole(present(object, key), key); }
bool requireBool(const json& object, const char* key) { return boolean(present(object, key), key); }
std::int64_t requireInt64(const json& object, const char* key) { return whole64(present(object, key), key); }
QString requireString(const json& object, const char* key) { return text(present(object, key), key); }

std::optional<double> optionalNumber(const json& object, const char* key) {
  const json* value = field(object, key);
  return value ? std::optional<double>(number(*value, key)) : std::nullopt;
}

std::optional<int> optionalInt(const json& object, const char* key) {
  const json* value = field(object, key);
  return value ? std::optional<int>(whole(*value, key)) : std::nullopt;
}

std::optional<std::int64_t> optionalInt64(const json& object, const char* key) {
  const json* value = field(object, key);
  return value ? std::optional<std::int64_t>(whole64(*value, key)) : std::nullopt;
}

std::optional<bool> optionalBool(const json& object, const char* key) {
  const json* value = field(object, key);
  return value ? std::optional<bool>(boolean(*value, key)) : std::nullopt;
}

std::optional<QString> optionalString(const json& object, const char* key) {
  const json* value = field(object, key);
  return value ? std::optional<QString>(text(*value, key)) : std::nullopt;
}

double numberValue(const json& value, const std::string& path) { return number(value, path.c_str()); }
int intValue(const json& value, const std::string& path) { return whole(value, path.c_str()); }
QString stringValue(const json& value, const std::string& path) { return text(value, path.c_str()); }

double finite(double value, const char* key) {
  if (!std::isfinite(value)) throw JSONCodingError(JSONCodingError::Problem::nonFiniteNumber, key);
  return value;
}

}  // namespace json_coding
}  // namespace vorlane
