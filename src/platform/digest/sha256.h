#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vorlane {

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where
// it has them: request identifiers hash the whole transcript once per batch,
// several megabytes per call, where Qt's portable code is many times slower.
QByteArray sha256(QByteArrayView data);

// The same over data that arrives in pieces (a large file read in blocks).
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;
  void addData(QByteArrayView data);
  // The 32-byte digest; the hasher is finished afterwards.
  QByteArray result();

 private:
  void* context_;
};

}  // namespace vorlane
