/*
 * Derives the resources folder from the running program's location and resolves relative paths
 * against it; building the path does not require the folder to exist.
 */
#include "core/application_resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vorlane::ApplicationResources {

QString applicationDirectory() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  // The link is followed to the real executable, so the folder is the program's own and not
  // /proc/self.
  const QFileInfo self(QStringLiteral("/proc/self/exe"));
  return QFileInfo(self.canonicalFilePath()).absolutePath();
}

QString resourceDirectoryPath() {
  // A program in /opt/app/bin gives /opt/app/share/vorlane.
  return QDir::cleanPath(applicationDirectory() + QStringLiteral("/../share/vorlane"));
}

std::optional<QString> resourceDirectory() {
  const QString path = resourceDirectoryPath();
  if (QFileInfo(path).isDir()) return path;
  return std::nullopt;
}

QString resolve(const QString& path) {
  if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
  return QDir::cleanPath(resourceDirectoryPath() + QLatin1Char('/') + path);
}

QStringList fontFolders(const std::optional<QString>& resources) {
  // A folder passed in is used without checking that it exists; only its "fonts" subfolder is
  // tested.
  const std::optional<QString> base = resources ? resources : resourceDirectory();
  QStringList folders;
  if (!base) return folders;
  folders << *base;
  const QString fonts = QDir::cleanPath(*base + QStringLiteral("/fonts"));
  if (QFileInfo(fonts).isDir()) folders << fonts;
  return folders;
}

}  // namespace vorlane::ApplicationResources
