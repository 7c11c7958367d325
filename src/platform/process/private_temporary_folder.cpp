/*
 * Creates a folder that belongs to one object and deletes it when that object goes. The path held
 * by the object doubles as the ownership mark: while it is non-empty the destructor removes the
 * folder, and moving, releasing or removing empties it so that nothing is deleted twice.
 */
#include "platform/process/private_temporary_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vorlane {

PrivateTemporaryFolder PrivateTemporaryFolder::create(const QString& name) {
  return PrivateTemporaryFolder(QDir(systemTemporaryFolder()).filePath(name));
}

QString PrivateTemporaryFolder::systemTemporaryFolder() {
  const QString path = QDir::tempPath();
  return path.isEmpty() ? QStringLiteral("/tmp") : path;
}

PrivateTemporaryFolder::PrivateTemporaryFolder(QString path) : path_(QDir::cleanPath(std::move(path))) {
  const QString parent = QFileInfo(path_).absolutePath();
  if (!QFileInfo(parent).isDir()) {
    QDir().mkpath(parent);
    ::chmod(QFile::encodeName(parent).constData(), 0700);
  }
  // mkdir() fails when the path already exists, even as a folder or a link, so a folder prepared
  // by somebody else is never adopted.
  if (::mkdir(QFile::encodeName(path_).constData(), 0700) != 0) {
    const QString reason = path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    path_.clear();
    throw TemporaryFolderError(reason);
  }
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() { remove(); }

PrivateTemporaryFolder::PrivateTemporaryFolder(PrivateTemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)) {
  other.path_.clear();
}

QString PrivateTemporaryFolder::filePath(const QString& name) const { return QDir(path_).filePath(name); }

QString PrivateTemporaryFolder::release() { return std::exchange(path_, QString()); }

void PrivateTemporaryFolder::remove() {
  // An empty QDir path means the current folder, so without this check an object that gave up its
  // folder would delete the working directory's contents.
  if (path_.isEmpty()) return;
  QDir(path_).removeRecursively();
  path_.clear();
}

}  // namespace vorlane
