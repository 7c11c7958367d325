/*
 * Creates the centre on first use and emits each post on the centre's thread, directly or through
 * that thread's event queue.
 */
#include "core/notification_center.h"

#include "platform/threads/thread_hand_off.h"

#include <QCoreApplication>
#include <QThread>

namespace vorlane {

NotificationCenter& NotificationCenter::shared() {
  static NotificationCenter* center = [] {
    auto* created = new NotificationCenter();
    // The first caller may be a worker; without the move, post would take that worker's thread for
    // the delivery thread.
    if (QCoreApplication* app = QCoreApplication::instance()) created->moveToThread(app->thread());
    return created;
  }();
  return *center;
}

void NotificationCenter::post(const QString& name, const QVariant& object) {
  if (QThread::currentThread() == thread() || QCoreApplication::instance() == nullptr) {
    Q_EMIT posted(name, object);
    return;
  }
  // Dropped unheard once the application is going: its observers are too.
  QMetaObject::invokeMethod(
      this, handOff::marked([this, name, object] { Q_EMIT posted(name, object); }), Qt::QueuedConnection);
}

}  // namespace vorlane
