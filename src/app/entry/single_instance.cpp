#include "app/entry/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {

namespace {

constexpr const char* raiseMessage = "raise\n";

// The longest path a local socket takes (sockaddr_un's sun_path, ending NUL
// included).
constexpr qsizetype kSocketPathBytes = sizeof(sockaddr_un::sun_path);
constexpr QLatin1StringView kSocketName("/vorlane.socket");
// With access options Qt binds the socket in a temporary folder beside it
// ("/qt_temp-XXXXXX/s") and then renames it into place.
constexpr qsizetype kBindingRoom = 17;

// Whether the socket fits in `folder`, bound with access options or without.
bool socketFits(const QString& folder, bool withOptions) {
  const qsizetype room = withOptions ? std::max(kBindingRoom, kSocketName.size()) : kSocketName.size();
  return QFile::encodeName(folder).size() + room < kSocketPathBytes;
}

// A folder of this user's alone, made if missing: a directory (not a link)
// owned by the user and closed to everyone else. Anything else there is
// refused, since another user could listen in it in our place.
bool privateFolder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  return ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Only the one known request; anything else from the socket is dropped.
        while (socket->canReadLine()) {
          if (socket->readLine() == raiseMessage) Q_EMIT raiseRequested();
        }
      });
    }
  });
}

SingleInstance::~SingleInstance() {
  server_.close();
  if (lock_) lock_->unlock();
}

QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/vorlane.lock"); }

QString SingleInstance::socketPath() const {
  if (socketFits(folder_, true)) return folder_ + kSocketName;
  // A runtime folder too deep for a socket: a folder named after it (every
  // start finds the same one) in the temporary folder, else in /tmp.
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(folder_)), QCryptographicHash::Sha256).toHex().left(16));
  const QString folderName = QStringLiteral("vorlane-%1-%2").arg(::getuid()).arg(key);
  for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp")}) {
    const QString candidate = base + QLatin1Char('/') + folderName;
    if (socketFits(candidate, false)) return candidate + kSocketName;
  }
  return folder_ + kSocketName;  // listen() says why it cannot be used
}

SingleInstance::Role SingleInstance::start() {
  if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
    error_ = QStringLiteral("no runtime folder for the instance lock");
    return Role::failed;
  }
  lock_ = std::make_unique<QLockFile>(lockPath());
  if (lock_->tryLock(0)) {
    const QString socket = socketPath();
    const QString socketFolder = QFileInfo(socket).absolutePath();
    const bool inRuntimeFolder = socketFolder == QDir(folder_).absolutePath();
    if (!inRuntimeFolder && !privateFolder(socketFolder)) {
      error_ = QStringLiteral("cannot use %1 for the instance socket: it is not a private folder of this user")
                   .arg(socketFolder);
      return Role::failed;
    }
    // The socket of a crashed run may still be there.
    QLocalServer::removeServer(socket);
    // Elsewhere the private folder keeps others out, and the socket is bound where it lies.
    server_.setSocketOptions(inRuntimeFolder ? QLocalServer::UserAccessOption : QLocalServer::NoOptions);
    if (!server_.listen(socket)) {
      error_ = QStringLiteral("cannot listen on %1: %2").arg(socket, server_.errorString());
      return Role::failed;
    }
    return Role::primary;
  }
  if (lock_->error() != QLockFile::LockFailedError) {
    error_ = QStringLiteral("cannot create %1").arg(lockPath());
    return Role::failed;
  }
  // The holder may still be starting and not listening yet: a few tries.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (askHolderToRaise()) return Role::raisedOther;
    QThread::msleep(100);
  }
  error_ = QStringLiteral("another Vorlane holds %1 but does not answer").arg(lockPath());
  return Role::failed;
}

bool SingleInstance::askHolderToRaise() {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(500)) return false;
  socket.write(raiseMessage);
  if (!socket.waitForBytesWritten(500)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
  return true;
}

}  // namespace vorlane
