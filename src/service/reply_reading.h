#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace vorlane::reply_reading {

// The value at key when it is a JSON string; anything else (missing, null,
// another type) is AccountClient::ClientError::badResponse.
QString requiredString(const nlohmann::json& object, const char* key);

}  // namespace vorlane::reply_reading
