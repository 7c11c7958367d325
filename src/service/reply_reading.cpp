/*
 * Checks strings taken from a service reply before other code relies on them: a missing value, a
 * wrong type or a refused byte ends in the same badResponse.
 */
#include "service/reply_reading.h"

#include "service/account_client.h"

#include <nlohmann/json.hpp>

namespace vorlane::reply_reading {

QString requiredString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) throw AccountClient::ClientError::badResponse();
  return QString::fromStdString(it->get<std::string>());
}

bool isVisibleASCII(QByteArrayView value) {
  for (const char c : value) {
    if (c <= 0x20 || c >= 0x7F) return false;  // a signed char holds the bytes above 0x7F as negatives
  }
  return true;
}

QString requiredHeaderToken(const nlohmann::json& object, const char* key) {
  const QString text = requiredString(object, key);
  // UTF-8 writes each non-ASCII character in bytes of 0x80 and up, so checking bytes refuses those
  // too.
  if (!isVisibleASCII(text.toUtf8())) throw AccountClient::ClientError::badResponse();
  return text;
}

}  // namespace vorlane::reply_reading
