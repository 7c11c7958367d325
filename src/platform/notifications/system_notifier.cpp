#include "platform/notifications/system_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace vorlane {

SystemNotifier& SystemNotifier::shared() {
  static SystemNotifier* notifier = new SystemNotifier;
  return *notifier;
}

void SystemNotifier::post(const QString& identifier, const QString& title, const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  std::lock_guard lock(mutex_);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  call << QStringLiteral("Vorlane") << serverIds_.value(identifier, 0u) << QString() << title << body
       << QStringList() << hints << int(-1);
  // A bounded wait: a notification server that does not answer costs at
  // most this, and a missing one answers at once with an error.
  const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 5000);
  if (reply.isValid()) serverIds_.insert(identifier, reply.value());
}

}  // namespace vorlane
