/*
 * Turns two folders compiled in as macros into paths, and makes names unique with a random UUID.
 */
#include "support/test_paths.h"

#include <QUuid>

namespace vorlane::test {

QString sourceDir() { return QStringLiteral(VORLANE_TEST_SOURCE_DIR); }

QString binaryDir() { return QStringLiteral(VORLANE_TEST_BINARY_DIR); }

QString fixturePath(const QString& relative) {
  return sourceDir() + QStringLiteral("/fixtures/") + relative;
}

QString uniqueName(const char* prefix) {
  return QString::fromLatin1(prefix) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace vorlane::test
