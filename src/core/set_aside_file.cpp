#include "core/set_aside_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace vorlane {

std::optional<QString> setAsideUnreadableFile(const QString& path) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  QString aside = path + QStringLiteral(".unreadable-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
  if (!QFile::rename(path, aside)) return std::nullopt;
  return aside;
}

}  // namespace vorlane
