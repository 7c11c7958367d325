#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

// Lets a JSON value travel as a notification's object.
Q_DECLARE_METATYPE(nlohmann::json)

namespace vorlane {

// The application's notification centre: named announcements ("accountChanged",
// …) with an optional object, delivered to observers on the main thread.
class NotificationCenter : public QObject {
  Q_OBJECT

 public:
  // The process-wide centre, living on the application's main thread.
  static NotificationCenter& shared();

  // Emits posted on the centre's thread: at once from that thread; from
  // another it queues the delivery and returns without waiting, since the
  // main thread may itself be waiting for the poster (a controller going at
  // the quit). What the poster then hands to the main thread through its
  // queue (a future's continuation, a watcher's signal) still comes after
  // the announcement. Without an application object it delivers at once.
  void post(const QString& name, const QVariant& object = {});

 Q_SIGNALS:
  void posted(const QString& name, const QVariant& object);

 private:
  NotificationCenter() = default;
};

}  // namespace vorlane
