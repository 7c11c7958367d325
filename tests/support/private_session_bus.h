#pragma once

// A session bus of the test's own: a dbus-daemon started at first use, whose
// address becomes DBUS_SESSION_BUS_ADDRESS before anything in the process
// opens the session bus, and a way to own a well-known name on it with an
// object of the test's (answered on the bus thread).

#include <QDBusVirtualObject>
#include <QString>

namespace vorlane::test {

class PrivateSessionBus {
 public:
  // Starts the daemon once per process; empty when it cannot be started.
  static QString address();
  // Registers `object` at `path` under `service` on a connection of its own
  // named `connectionName`; false when the bus refuses.
  static bool own(const QString& connectionName, const QString& service, const QString& path,
                  QDBusVirtualObject* object);
  // Drops that connection (and with it the name).
  static void release(const QString& connectionName);
};

}  // namespace vorlane::test
