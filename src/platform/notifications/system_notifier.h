#pragma once

#include <QHash>
#include <QString>

#include <mutex>

namespace vorlane {

// Shows a desktop notification; a repeat with the same identifier replaces
// the earlier one.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void post(const QString& identifier, const QString& title, const QString& body) = 0;
};

// Freedesktop notifications on the session bus
// (org.freedesktop.Notifications.Notify), app name "Vorlane", with the
// message sound hint. Per identifier it keeps the server's id, so a repeat
// replaces the earlier notification. Without a session bus or a
// notification server it does nothing. Any thread.
class SystemNotifier final : public Notifier {
 public:
  static SystemNotifier& shared();

  void post(const QString& identifier, const QString& title, const QString& body) override;

 private:
  std::mutex mutex_;
  QHash<QString, uint> serverIds_;
};

}  // namespace vorlane
