#include "support/test_paths.h"

namespace vorlane::test {

QString sourceDir() { return QStringLiteral(VORLANE_TEST_SOURCE_DIR); }

QString binaryDir() { return QStringLiteral(VORLANE_TEST_BINARY_DIR); }

QString fixturePath(const QString& relative) {
  return sourceDir() + QStringLiteral("/fixtures/") + relative;
}

}  // namespace vorlane::test
