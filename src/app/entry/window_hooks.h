#pragma once

// The workspace window's application-wide reactions, whichever screen shows:
// the start-up update check and daily schedule, the model synchronisation
// of a signed-in user, the account notifications (identity, refresh,
// polling), the announcement feed every 300–360 s while the application is
// active, and the service's demand for an upgrade. The calls go to the
// shared controllers; each is a function here so tests can record them.
// Main thread only.

#include "core/scheduler.h"

#include <QObject>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace vorlane {

class AccountController;
class AnnouncementController;
class ModelController;
class NotificationCenter;
class UpdateController;
class UserNotificationController;

class WindowHooks : public QObject {
  Q_OBJECT

 public:
  static constexpr int announcementBaseSeconds = 300;
  static constexpr int announcementJitterSeconds = 60;

  struct Calls {
    std::function<bool()> loggedIn;
    std::function<void()> startModelSync;
    // Marks the notification controller signed in or out, syncs its
    // identity, then refreshes (in that order).
    std::function<void(bool loggedIn)> refreshNotifications;
    std::function<void()> refreshNotificationsResettingBackoff;
    std::function<void()> cancelNotificationLoading;
    std::function<void()> startNotificationPolling;
    std::function<void()> refreshAnnouncements;
    std::function<bool(bool automatic, bool endToEnd)> checkForUpdate;
    std::function<void()> startAutomaticUpdateChecks;
    std::function<void(const std::optional<nlohmann::json>&)> handleUpgradeRequired;
    std::function<bool()> isEndToEndUpdateMode;
    std::function<bool()> isLocalE2ETestEnvironment;
    // Whether the application is active (no application object: yes).
    std::function<bool()> isApplicationActive;
    // 0–60, uniformly, drawn for every wait of the announcement loop.
    std::function<int()> drawJitterSeconds;
  };

  // Calls over the application's controllers and the system.
  static Calls standardCalls(AccountController& account, ModelController& models,
                             UserNotificationController& notifications, AnnouncementController& announcements,
                             UpdateController& updates);

  // Installs the reactions: to the account's sign-in state and identifier,
  // to accountChanged and vorlUpgradeRequired on `center`, and to the
  // application becoming active or not.
  WindowHooks(Calls calls, AccountController* account, NotificationCenter& center, Scheduler& scheduler,
              QObject* parent = nullptr);
  ~WindowHooks() override;

  // The window content is shown: the three start-up tasks (update and
  // models, the announcement loop, the account notifications). Once.
  void contentShown();
  // The application became active, or stopped being active.
  void applicationActiveChanged(bool active);
  // The sign-in state changed to `loggedIn`.
  void loggedInChanged(bool loggedIn);
  // The signed-in account's identifier changed.
  void userIdChanged();

  // Seconds until the announcement loop's next pass; none before it started.
  std::optional<int> nextAnnouncementWait() const { return nextWait_; }

 private:
  void announcementPass();

  Calls calls_;
  Scheduler& scheduler_;
  bool shown_ = false;
  std::optional<int> nextWait_;
  ScheduledTask nextPass_;
};

}  // namespace vorlane
