/*
 * Computes SHA-256 through OpenSSL's EVP interface, in one call or piece by piece over a context
 * the hasher owns. The one-call form falls back to Qt's implementation when OpenSSL does not
 * report success.
 */
#include "platform/digest/sha256.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace vorlane {

QByteArray sha256(QByteArrayView data) {
  // Sized for the largest digest EVP can produce; length tells how much was written, 32 bytes
  // here.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), static_cast<size_t>(data.size()), digest, &length, EVP_sha256(), nullptr) == 1) {
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
  }
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

Sha256Hasher::Sha256Hasher() : context_(EVP_MD_CTX_new()) {
  EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_), EVP_sha256(), nullptr);
}

Sha256Hasher::~Sha256Hasher() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

void Sha256Hasher::addData(QByteArrayView data) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), data.data(), static_cast<size_t>(data.size()));
}

// Finalising ends the context and nothing here starts it again, so neither addData nor a second
// result may follow.
QByteArray Sha256Hasher::result() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest, &length);
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

}  // namespace vorlane
