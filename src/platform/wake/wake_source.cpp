/*
 * Subscribes one process-wide object to logind's sleep signal over D-Bus and passes on only the
 * half that reports a resume.
 */
#include "platform/wake/wake_source.h"

#include <QDBusConnection>

namespace vorlane {

SystemWakeSource& SystemWakeSource::shared() {
  static SystemWakeSource* source = new SystemWakeSource;  // lives as long as the process
  return *source;
}

SystemWakeSource::SystemWakeSource() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
              SLOT(prepareForSleep(bool)));
}

void SystemWakeSource::prepareForSleep(bool starting) {
  // The signal comes twice per sleep: true before suspending, false after resuming.
  if (!starting) Q_EMIT didWake();
}

}  // namespace vorlane
