#include "support/private_test_home.h"

#include "support/project_fonts.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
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

void prepareProgramHome(const PrivateTemporaryFolder& home, QProcessEnvironment& environment) {
  environment.insert(QStringLiteral("HOME"), home.path());
  const std::pair<const char*, const char*> folders[] = {{"XDG_CONFIG_HOME", "config"},
                                                          {"XDG_DATA_HOME", "data"},
                                                          {"XDG_CACHE_HOME", "cache"},
                                                          {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [variable, folder] : folders) {
    const QString path = home.filePath(QString::fromLatin1(folder));
    QDir().mkpath(path);
    environment.insert(QString::fromLatin1(variable), path);
  }
  // The project's fonts alone, so what the program draws is the same on every machine.
  const QString fonts = home.filePath(QStringLiteral("fonts.conf"));
  if (writeProjectFontConfig(fonts)) environment.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
  // The runtime folder must be the user's alone, or Qt refuses it.
  QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace vorlane::test
