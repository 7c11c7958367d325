/*
 * Makes Simplified Chinese the default locale, then loads Qt's own texts module by module and
 * returns the names of those that were installed.
 */
#include "app/entry/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace vorlane {

namespace {

Q_LOGGING_CATEGORY(lcTranslations, "vorlane.app.translations", QtWarningMsg)

}  // namespace

QStringList installQtChineseTranslations(QCoreApplication& application) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  QStringList installed;
  for (const QString& module : {QStringLiteral("qtbase"), QStringLiteral("qtdeclarative"), QStringLiteral("qtmultimedia")}) {
    // Installing does not take ownership, so the application as parent keeps the translator alive
    // after this returns.
    auto* translator = new QTranslator(&application);
    // Looks for names such as qtbase_zh_CN; a module that fails is logged and skipped, and the
    // others still load.
    if (!translator->load(module + QStringLiteral("_zh_CN"), folder) || !application.installTranslator(translator)) {
      qCWarning(lcTranslations, "Qt's Chinese texts of %s are missing in %s", qPrintable(module), qPrintable(folder));
      delete translator;
      continue;
    }
    installed << module;
  }
  return installed;
}

}  // namespace vorlane
