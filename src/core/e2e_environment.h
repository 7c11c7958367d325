#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vorlane {

// The process environment, name to value, as it is now.
using EnvironmentSnapshot = QHash<QString, QString>;
EnvironmentSnapshot processEnvironment();

// The process environment as it was the first time any code asked for it,
// kept unchanged for the life of the process, so that every test-mode switch
// reads the same values. Taken once, thread-safely.
const EnvironmentSnapshot& e2eEnvironment();

// A local service address: begins with "http://127.0.0.1:" or
// "http://localhost:", and, read as a URL, has scheme http, that very host, an
// explicit port and no user information (so "http://127.0.0.1:@elsewhere/"
// is not one).
bool isLoopbackServiceURL(const QString& address);

// VORL_E2E is exactly "1" and VORL_API is a local service address; read from
// e2eEnvironment().
bool isLocalE2ETestEnvironment();
// The same rule over a given snapshot.
bool isLocalE2ETestEnvironment(const EnvironmentSnapshot& environment);

// The variable's value as an absolute, cleaned file path (a relative one taken
// from the current folder); none when it is missing or empty. Whether the file
// exists is not checked.
std::optional<QString> e2eFileURL(const QString& variable);
std::optional<QString> e2eFileURL(const QString& variable, const EnvironmentSnapshot& environment);

}  // namespace vorlane
