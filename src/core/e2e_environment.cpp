/*
 * Decides from environment variables whether the process is a local test run, and resolves file
 * paths given the same way. The overloads without a snapshot argument pass in the one cached by
 * e2eEnvironment(). Test mode needs both the flag and a local service address.
 */
#include "core/e2e_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUrl>

namespace vorlane {

EnvironmentSnapshot processEnvironment() {
  EnvironmentSnapshot values;
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : environment.keys()) values.insert(name, environment.value(name));
  return values;
}

const EnvironmentSnapshot& e2eEnvironment() {
  // Changes made to the environment after the first call are not seen here.
  static const EnvironmentSnapshot snapshot = processEnvironment();
  return snapshot;
}

bool isLoopbackServiceURL(const QString& address) {
  if (!address.startsWith(QLatin1String("http://127.0.0.1:")) && !address.startsWith(QLatin1String("http://localhost:"))) {
    return false;
  }
  // The prefix alone would accept "http://127.0.0.1:@remote.example/", which
  // sends whatever the test signs in with to another host.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("http")) return false;
  if (!url.userInfo().isEmpty()) return false;
  const QString host = url.host();
  return (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")) && url.port() != -1;
}

bool isLocalE2ETestEnvironment(const EnvironmentSnapshot& environment) {
  if (environment.isEmpty()) return false;
  const auto e2e = environment.constFind(QStringLiteral("VORL_E2E"));
  if (e2e == environment.constEnd() || *e2e != QLatin1String("1")) return false;
  // A missing VORL_API reads as an empty string, which fails the prefix test.
  return isLoopbackServiceURL(environment.value(QStringLiteral("VORL_API")));
}

bool isLocalE2ETestEnvironment() { return isLocalE2ETestEnvironment(e2eEnvironment()); }

std::optional<QString> e2eFileURL(const QString& variable, const EnvironmentSnapshot& environment) {
  const QString value = environment.value(variable);
  if (value.isEmpty()) return std::nullopt;
  // With current folder /tmp, "out/../a.txt" becomes "/tmp/a.txt".
  return QDir::cleanPath(QFileInfo(value).absoluteFilePath());
}

std::optional<QString> e2eFileURL(const QString& variable) { return e2eFileURL(variable, e2eEnvironment()); }

}  // namespace vorlane
