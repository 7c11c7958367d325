#include "platform/digest/sha256.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace vorlane {

QByteArray sha256(QByteArrayView data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), static_cast<size_t>(data.size()), digest, &length, EVP_sha256(), nullptr) == 1) {
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
  }
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

}  // namespace vorlane
