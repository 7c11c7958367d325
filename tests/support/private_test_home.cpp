#include "support/private_test_home.h"

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>

namespace vorlane::test {

std::unique_ptr<PrivateTemporaryFolder> makePrivateTestHome(const char* prefix) {
  static int argc = 1;
  static char name[] = "vorlane_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit it would outlive the statics it needs.
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
  auto home = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(uniqueName(prefix)));
  qputenv("HOME", QFile::encodeName(home->filePath(QStringLiteral("home"))));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(QStringLiteral("config"))));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home->filePath(QStringLiteral("data"))));
  for (const char* variable : {"VORL_API", "VORL_ENV", "VORL_E2E", "VORL_LOCAL_TRANSLATION_PREVIEW"})
    qunsetenv(variable);
  return home;
}

}  // namespace vorlane::test
