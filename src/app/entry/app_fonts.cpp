#include "app/entry/app_fonts.h"

#include "core/application_resources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace vorlane {

QStringList registerAppFonts(const std::optional<QString>& folder) {
  QStringList registered;
  for (const QString& path : ApplicationResources::fontFolders(folder)) {
    const QDir dir(path);
    // Sorted by name so the order of registration is the same on every run.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
      const QString suffix = entry.suffix().toLower();
      if (suffix != QLatin1String("otf") && suffix != QLatin1String("ttf")) continue;
      if (QFontDatabase::addApplicationFont(entry.absoluteFilePath()) >= 0) registered << entry.absoluteFilePath();
    }
  }
  return registered;
}

}  // namespace vorlane
