/*
 * Replaces the running application with the one in an archive, then starts the new one and ends
 * this process. installAndRelaunch() unpacks into a staging folder beside the application, so that
 * the later steps are renames within one folder tree. It swaps the two applications in one step,
 * or uses two moves where the file system has no exchange, and records the old one's backup path
 * in the user defaults. A detached shell waits for this process to go before it starts the new
 * program, so it must be launched before the exit.
 */
#include "update/updater.h"

#include "core/updater_version.h"
#include "core/user_defaults.h"
#include "platform/process/child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vorlane::Updater {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void removeQuietly(const QString& path) {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(native(path).toStdString()), error);  // never follows links
}

// Both paths must exist, on one file system. errno is read while the encoded names are still
// alive, before freeing them could change it.
int exchangePaths(const QString& a, const QString& b) {
  return ::renameat2(AT_FDCWD, native(a).constData(), AT_FDCWD, native(b).constData(), RENAME_EXCHANGE) == 0 ? 0
                                                                                                              : errno;
}

int movePath(const QString& from, const QString& to) {
  return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

// The first top-level folder by name that is an application: "*.app" holding an executable bin/vorlane.
std::optional<QString> newBundleIn(const QString& staging) {
  const QStringList names =
      QDir(staging).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    if (!name.endsWith(QLatin1String(".app"))) continue;
    // isFile() follows a symlink, so a linked program has to be refused by its own test.
    const QFileInfo program(staging + u'/' + name + QStringLiteral("/bin/vorlane"));
    if (program.isFile() && !program.isSymLink() && program.isExecutable()) return staging + u'/' + name;
  }
  return std::nullopt;
}

// Flushes the unpacked files before they become the application.
void flushFileSystem(const QString& path) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

}  // namespace

void installAndRelaunch(const QString& zipPath, const std::function<void()>& prepareForExit,
                        const InstallEnvironment& environment) {
  if (prepareForExit) prepareForExit();
  // A trailing slash has to go: "/opt/V.app/" would fail the suffix test below and make the bundle
  // its own parent folder.
  const QString bundle = QDir::cleanPath(environment.runningBundle.isEmpty() ? runningApplicationBundle()
                                                                             : environment.runningBundle);
  if (!bundle.endsWith(QLatin1String(".app"))) throw UpdaterError::installFailed(QStringLiteral("当前不是 .app 运行环境"));
  const QString applicationFolder = QFileInfo(bundle).absolutePath();
  // Renaming changes entries in the parent folder, so that folder's permission is the one tested.
  const bool writable = environment.isWritable ? environment.isWritable(applicationFolder)
                                               : ::access(native(applicationFolder).constData(), W_OK) == 0;
  if (!writable) throw UpdaterError::notInApplications();
  UserDefaults& defaults = environment.defaults != nullptr ? *environment.defaults : UserDefaults::standard();
  const auto exchange = environment.exchange ? environment.exchange : exchangePaths;
  const auto move = environment.move ? environment.move : movePath;

  // Beside the application, on its file system, which the swap needs.
  const QString staging = applicationFolder + QStringLiteral("/.vorlane-staging-") + QString::number(currentBuild()) +
                          u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (::mkdir(native(staging).constData(), 0700) != 0) throw UpdaterError::installFailed(systemReason(errno));
  // Set up after mkdir() succeeds, so it does not delete a folder this call did not make. It runs
  // on return or throw; _exit() skips it, and the leftovers wait for cleanupPreviousBackup().
  struct StagingGuard {
    QString path;
    ~StagingGuard() { removeQuietly(path); }
  } guard{staging};

  unpackArchive(zipPath, staging);
  const std::optional<QString> incoming = newBundleIn(staging);
  if (!incoming) throw UpdaterError::installFailed(QStringLiteral("安装包内没有 .app"));

  const QString backup = applicationFolder + QStringLiteral("/.vorlane-old-") + QString::number(currentBuild()) +
                         QStringLiteral(".app");
  // rename() cannot replace a folder that has contents, so an old backup under this name would
  // make the move fail.
  removeQuietly(backup);
  flushFileSystem(staging);
  const QString key = QString::fromLatin1(kPendingUpdateBackupPathKey);
  if (const int swapped = exchange(*incoming, bundle); swapped == 0) {
    // The new application is in place at once; the old one now sits in staging.
    if (const int moved = move(*incoming, backup); moved != 0) {
      // Repeating the exchange reverses it. The key has not been set yet, so it needs no undoing.
      exchange(*incoming, bundle);
      throw UpdaterError::installFailed(systemReason(moved));
    }
    defaults.set(key, backup);
  } else if (swapped == EINVAL) {
    // No exchange on this file system: two moves, the first undone when the second fails.
    if (const int moved = move(bundle, backup); moved != 0) throw UpdaterError::installFailed(systemReason(moved));
    defaults.set(key, backup);
    // The key is already set at this point, so a failure here must remove it as well as move the
    // backup back.
    if (const int moved = move(*incoming, bundle); moved != 0) {
      move(backup, bundle);
      defaults.remove(key);
      throw UpdaterError::installFailed(systemReason(moved));
    }
  } else {
    throw UpdaterError::installFailed(systemReason(swapped));
  }

  // Deletes the whole folder around the archive, so the archive must lie in a folder of its own,
  // as download() arranges.
  removeQuietly(QFileInfo(zipPath).absolutePath());
  // The path reaches the shell as "$1", never as part of the script.
  const qint64 waited = environment.waitedProcess != 0 ? environment.waitedProcess : qint64(::getpid());
  // kill -0 sends no signal and only tests that the process exists. For process 4321 the shell
  // looks every 0.2 seconds, then exec turns the shell into the application.
  const QString script = QStringLiteral("while /bin/kill -0 %1 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"")
                             .arg(waited);
  QProcess relaunch;
  relaunch.setProgram(QStringLiteral("/bin/sh"));
  // The word after the script becomes $0, which makes the program path $1.
  relaunch.setArguments({QStringLiteral("-c"), script, QStringLiteral("sh"), bundle + QStringLiteral("/bin/vorlane")});
  relaunch.setStandardInputFile(QProcess::nullDevice());
  relaunch.setStandardOutputFile(QProcess::nullDevice());
  relaunch.setStandardErrorFile(QProcess::nullDevice());
  if (!relaunch.startDetached()) throw UpdaterError::installFailed(relaunch.errorString());
  // Recognisers of abandoned work lead process groups of their own and would run on
  // after this process ends.
  ChildProcess::stopAllRunning();
  if (environment.exitProcess) {
    environment.exitProcess();
    return;
  }
  // _exit() does not flush stdio buffers, so they are written out first.
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace vorlane::Updater
