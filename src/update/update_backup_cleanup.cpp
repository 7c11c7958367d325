/*
 * Removes what an update left beside the application: the backup folder whose path is stored in
 * the user defaults, and unpacked staging copies. The stored path is the trigger, so without it
 * nothing is scanned or removed. The background variant runs this at most once per process and
 * shares one future, which waitForBackgroundCleanup waits on.
 */
#include "update/updater.h"

#include "core/application_resources.h"
#include "core/user_defaults.h"
#include "core/when_finished.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <filesystem>
#include <optional>
#include <system_error>

namespace vorlane::Updater {

namespace {

// Removes a folder that is no symlink; remove_all never follows links inside it.
void removeFolderQuietly(const QString& path) {
  const std::filesystem::path at(QFile::encodeName(path).toStdString());
  std::error_code error;
  // symlink_status looks at the link itself, so a link to a folder is left alone, as is a missing
  // path. Errors go into the code instead of being thrown.
  if (std::filesystem::symlink_status(at, error).type() != std::filesystem::file_type::directory) return;
  std::filesystem::remove_all(at, error);
}

}  // namespace

QString runningApplicationBundle() {
  return QDir::cleanPath(ApplicationResources::applicationDirectory() + QStringLiteral("/.."));
}

void cleanupPreviousBackup(UserDefaults& defaults, const QString& runningBundle) {
  const QString key = QString::fromLatin1(kPendingUpdateBackupPathKey);
  const std::optional<QString> stored = defaults.string(key);
  if (!stored) return;
  const QString applicationFolder = QFileInfo(QDir::cleanPath(runningBundle)).absolutePath();
  const QFileInfo backup(QDir::cleanPath(*stored));
  // Both paths are cleaned first, so ".." parts cannot hide another parent. With the application
  // in /opt/app, /opt/.vorlane-old-1 is removed, but /home/.vorlane-old-1 is not.
  if (backup.isAbsolute() && backup.absolutePath() == applicationFolder &&
      backup.fileName().startsWith(QLatin1String(".vorlane-old-"))) {
    removeFolderQuietly(backup.absoluteFilePath());
  }
  // An install that was cut short leaves its unpacked copy beside the application.
  const QStringList staging = QDir(applicationFolder)
                                  .entryList({QStringLiteral(".vorlane-staging-*")},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : staging) removeFolderQuietly(applicationFolder + u'/' + name);
  // The key goes last, so a cleanup cut short is tried again, and it goes even when the path was
  // refused.
  defaults.remove(key, SaveFailures::Changes::programs);
}

void cleanupPreviousBackup() { cleanupPreviousBackup(UserDefaults::standard(), runningApplicationBundle()); }

namespace {

QMutex backgroundCleanupMutex;
std::optional<QFuture<void>> backgroundCleanup;

}  // namespace

QFuture<void> cleanupPreviousBackupInBackground() {
  const QMutexLocker lock(&backgroundCleanupMutex);
  if (!backgroundCleanup) {
    backgroundCleanup = runOnPool([] {
      QThread::currentThread()->setPriority(QThread::LowPriority);
      cleanupPreviousBackup();
      // The thread outlives this task in its pool, so later tasks must not inherit the low
      // priority.
      QThread::currentThread()->setPriority(QThread::NormalPriority);
    });
  }
  return *backgroundCleanup;
}

void waitForBackgroundCleanup() {
  QFuture<void> running;
  {
    const QMutexLocker lock(&backgroundCleanupMutex);
    if (!backgroundCleanup) return;
    // The future is copied under the lock and waited on outside it, so other callers are not
    // blocked meanwhile.
    running = *backgroundCleanup;
  }
  running.waitForFinished();
  takeOver(running);
}

}  // namespace vorlane::Updater
