#include "app/entry/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace vorlane {

namespace {

constexpr const char* raiseMessage = "raise\n";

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

QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/vorlane.socket"); }

SingleInstance::Role SingleInstance::start() {
  if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
    error_ = QStringLiteral("no runtime folder for the instance lock");
    return Role::failed;
  }
  lock_ = std::make_unique<QLockFile>(lockPath());
  if (lock_->tryLock(0)) {
    // The socket of a crashed run may still be there.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath())) {
      error_ = QStringLiteral("cannot listen on %1: %2").arg(socketPath(), server_.errorString());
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
