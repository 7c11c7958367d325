#include "service/reply_reading.h"

#include "service/account_client.h"

#include <nlohmann/json.hpp>

namespace vorlane::reply_reading {

QString requiredString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) throw AccountClient::ClientError::badResponse();
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace vorlane::reply_reading
