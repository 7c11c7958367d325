/*
 * Starts one dbus-daemon for the test process, on a socket in a temporary folder, and lets tests
 * claim service names on it. The first address() call launches the daemon, waits for its printed
 * address and exports that to the environment; own() calls address() itself, so it needs no
 * earlier step. A claimed name lasts until release() closes its connection.
 */
#include "support/private_session_bus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

namespace vorlane::test {

QString PrivateSessionBus::address() {
  // A failed start is remembered too: later calls return the same empty string without another
  // try.
  static const QString started = [] {
    auto* folder = new QTemporaryDir;  // kept for the life of the process, as the daemon
    auto* daemon = new QProcess;
    daemon->setProgram(QStringLiteral("dbus-daemon"));
    daemon->setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--address=unix:path=") + folder->filePath(QStringLiteral("bus")),
                          QStringLiteral("--print-address=1")});
    daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon->start();
    // The address may arrive in pieces, so reading goes on to the newline or until 10 seconds pass
    // without output.
    QByteArray printed;
    while (!printed.contains('\n') && daemon->waitForReadyRead(10000)) printed += daemon->readAllStandardOutput();
    const QString address = QString::fromUtf8(printed.trimmed());
    if (!address.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    return address;
  }();
  return started;
}

bool PrivateSessionBus::own(const QString& connectionName, const QString& service, const QString& path,
                            QDBusVirtualObject* object) {
  if (address().isEmpty()) return false;
  QDBusConnection connection = QDBusConnection::connectToBus(address(), connectionName);
  return connection.isConnected() && connection.registerVirtualObject(path, object) &&
         connection.registerService(service);
}

void PrivateSessionBus::release(const QString& connectionName) { QDBusConnection::disconnectFromBus(connectionName); }

}  // namespace vorlane::test
