#pragma once

#include <QHash>
#include <QString>

namespace vorlane {

// The process environment as it was the first time any code asked for it,
// kept unchanged for the life of the process, so that every test-mode switch
// reads the same values.
using EnvironmentSnapshot = QHash<QString, QString>;
const EnvironmentSnapshot& e2eEnvironment();

// VORL_E2E is exactly "1" and VORL_API begins with "http://127.0.0.1:" or
// "http://localhost:"; read from e2eEnvironment().
bool isLocalE2ETestEnvironment();
// The same rule over a given snapshot.
bool isLocalE2ETestEnvironment(const EnvironmentSnapshot& environment);

}  // namespace vorlane
