#pragma once

#include <QString>

namespace vorlane::test {

// Source folder of the tests (fixtures, small dictionaries).
QString sourceDir();
// Build folder of the tests (fixture programs).
QString binaryDir();
// Path of a file under tests/fixtures/.
QString fixturePath(const QString& relative);
// A temporary-folder name that no other test process uses: prefix, "-", a UUID.
QString uniqueName(const char* prefix);

}  // namespace vorlane::test
