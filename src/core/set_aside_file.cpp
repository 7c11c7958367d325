#include "core/set_aside_file.h"

#include "core/replace_file_atomically.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace vorlane {

std::optional<QString> setAsideUnreadableFile(const QString& given) {
  // A link stays where the user put it: what it leads to is set aside, and
  // the next save writes a new file there.
  QString path = given;
  try {
    path = saveTarget(given);
  } catch (const FileWriteError&) {
  }
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  QString aside = path + QStringLiteral(".unreadable-") + stamp;
  for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
  if (!QFile::rename(path, aside)) return std::nullopt;
  return aside;
}

std::optional<QString> keepUnusableRecord(SaveFailures::Kind kind, const QString& path, const RecordFile& found) {
  if (found.status == RecordFile::Status::unreadable) {
    SaveFailures::shared().recordNotUsed(kind, path, found.reason(), std::nullopt, found.whatToDo());
    return std::nullopt;
  }
  const std::optional<QString> aside = setAsideUnreadableFile(path);
  SaveFailures::shared().recordNotUsed(
      kind, path, aside ? QString() : QStringLiteral("内容无法识别，也无法另存"), aside);
  return aside;
}

QString whatToDoWithAnUnmovableRecord() { return QStringLiteral("请把它移走或改名"); }

}  // namespace vorlane
