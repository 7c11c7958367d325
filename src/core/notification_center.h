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

  // Emits posted on the centre's thread. From another thread it waits until
  // the observers have run, so a caller's later error never overtakes the
  // announcement. Without a running application object it delivers at once.
  void post(const QString& name, const QVariant& object = {});

 Q_SIGNALS:
  void posted(const QString& name, const QVariant& object);

 private:
  NotificationCenter() = default;
};

}  // namespace vorlane
