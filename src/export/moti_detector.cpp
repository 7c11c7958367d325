/*
 * Supplies the template identifier that titles refer to. A readable cache file answers first;
 * otherwise the application folder is searched, and the result is stored for the next call.
 * Without a folder or a match the built-in identifier is used, and it is cached just like a found
 * one.
 */
#include "export/moti_detector.h"

#include "core/replace_file_atomically.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace vorlane {

const QString& MotiDetector::fallbackUID() {
  static const QString uid =
      QStringLiteral(".../Titles.localized/Bumper:Opener.localized/Basic Title.localized/Basic Title.moti");
  return uid;
}

std::optional<QString> MotiDetector::fcpURL() { return std::nullopt; }

QString MotiDetector::detectUID(const std::optional<QString>& application) {
  if (!application) return fallbackUID();
  // Hidden entries are skipped (the filter has no QDir::Hidden); links are
  // not followed, so a link loop cannot trap the walk.
  QDirIterator it(*application, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // The walk returns at the first suitable match, in whatever order the directory is listed. A
    // file of this name outside a PETemplates.localized folder is passed over.
    if (it.fileName() != u"Basic Title.moti") continue;
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    const qsizetype templates = components.indexOf(QStringLiteral("PETemplates.localized"));
    if (templates < 0 || templates + 1 >= components.size()) continue;
    // ".../PETemplates.localized/A/Basic Title.moti" on disk becomes ".../A/Basic Title.moti".
    return QStringLiteral(".../") + components.mid(templates + 1).join(u'/');
  }
  return fallbackUID();
}

QString MotiDetector::cacheFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/PellacorSubtitles/moti_uid.txt");
}

QString MotiDetector::cachedUID() { return cachedUID(cacheFilePath(), fcpURL()); }

QString MotiDetector::cachedUID(const QString& cacheFile, const std::optional<QString>& application) {
  QFile file(cacheFile);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoder runs when its result is converted to QString, so hasError() means something only
    // after this line.
    const QString text = decode(bytes);
    if (!decode.hasError() && !text.isEmpty()) return text;
  }
  const QString uid = detectUID(application);
  // The folder may not exist on a first run. The result is ignored because the write below reports
  // the failure that matters.
  QDir().mkpath(QFileInfo(cacheFile).absolutePath());
  // Only a cache: a failed write keeps what was there and is detected again next time.
  try {
    writeFileAtomically(cacheFile, uid.toUtf8(), kStoreTemporaryPrefix);
  } catch (const FileWriteError&) {
  }
  return uid;
}

}  // namespace vorlane
