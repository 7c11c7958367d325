#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace vorlane::reply_reading {

// The value at key when it is a JSON string; anything else (missing, null,
// another type) is AccountClient::ClientError::badResponse.
QString requiredString(const nlohmann::json& object, const char* key);

// Whether every byte is printable ASCII other than the space (0x21 to 0x7E):
// what a value placed in a request header may hold. A line break would end
// the header and begin another of the sender's choosing.
bool isVisibleASCII(QByteArrayView value);

// requiredString, and also badResponse unless the text is visible ASCII: a
// token that later goes into a header.
QString requiredHeaderToken(const nlohmann::json& object, const char* key);

}  // namespace vorlane::reply_reading
