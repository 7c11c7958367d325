#include "core/e2e_environment.h"

#include <QProcessEnvironment>

namespace vorlane {

const EnvironmentSnapshot& e2eEnvironment() {
  static const EnvironmentSnapshot snapshot = [] {
    EnvironmentSnapshot values;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) values.insert(name, environment.value(name));
    return values;
  }();
  return snapshot;
}

bool isLocalE2ETestEnvironment(const EnvironmentSnapshot& environment) {
  const auto e2e = environment.constFind(QStringLiteral("VORL_E2E"));
  const auto api = environment.constFind(QStringLiteral("VORL_API"));
  if (e2e == environment.constEnd() || api == environment.constEnd()) return false;
  return *e2e == QLatin1String("1") &&
         (api->startsWith(QLatin1String("http://127.0.0.1:")) || api->startsWith(QLatin1String("http://localhost:")));
}

bool isLocalE2ETestEnvironment() { return isLocalE2ETestEnvironment(e2eEnvironment()); }

}  // namespace vorlane
