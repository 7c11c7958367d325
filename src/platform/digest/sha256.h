#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace vorlane {

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where
// it has them: request identifiers hash the whole transcript once per batch,
// several megabytes per call, where Qt's portable code is many times slower.
QByteArray sha256(QByteArrayView data);

}  // namespace vorlane
