/*
 * Routes events from the account, the notification center and the application's state to a table
 * of functions, which standardCalls binds to the real controllers. contentShown starts the update
 * check, the model sync, the announcement loop and the notification polling, while the connections
 * made in the constructor react from construction on. The announcement loop keeps itself going:
 * each pass schedules the next through the scheduler, and the destructor cancels the pending one.
 */
#include "app/entry/window_hooks.h"

#include "core/e2e_environment.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "stores/remote/model_controller.h"
#include "update/update_controller.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>

namespace vorlane {

WindowHooks::Calls WindowHooks::standardCalls(AccountController& account, ModelController& models,
                                              UserNotificationController& notifications,
                                              AnnouncementController& announcements, UpdateController& updates) {
  // The functions may outlive the controllers, so they hold guarded pointers: once a controller is
  // destroyed, its calls do nothing, and those with a result return false.
  QPointer<AccountController> a(&account);
  QPointer<ModelController> m(&models);
  QPointer<UserNotificationController> n(&notifications);
  QPointer<AnnouncementController> an(&announcements);
  QPointer<UpdateController> u(&updates);
  Calls calls;
  calls.loggedIn = [a] { return a && a->loggedIn(); };
  calls.startModelSync = [m] {
    if (m) m->startSync();
  };
  calls.refreshNotifications = [n](bool loggedIn) {
    if (!n) return;
    n->setLoggedIn(loggedIn);
    n->syncAccountIdentity();
    n->refresh();
  };
  calls.refreshNotificationsResettingBackoff = [n] {
    if (n) n->refreshResettingBackoff();
  };
  calls.cancelNotificationLoading = [n] {
    if (n) n->cancelLoading();
  };
  calls.startNotificationPolling = [n] {
    if (n) n->startPolling();
  };
  calls.refreshAnnouncements = [an] {
    if (an) an->refresh();
  };
  calls.checkForUpdate = [u](bool automatic, bool endToEnd) { return u && u->check(automatic, endToEnd); };
  calls.startAutomaticUpdateChecks = [u] {
    if (u) u->startAutomaticChecks();
  };
  calls.handleUpgradeRequired = [u](const std::optional<nlohmann::json>& payload) {
    if (u) u->handleUpgradeRequired(payload);
  };
  calls.isEndToEndUpdateMode = [] { return UpdateController::isEndToEndUpdateMode(); };
  calls.isLocalE2ETestEnvironment = [] { return vorlane::isLocalE2ETestEnvironment(); };
  calls.isApplicationActive = [] {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr ||
           QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  // The upper bound of bounded() is exclusive, so the added 1 makes 60 itself possible.
  calls.drawJitterSeconds = [] { return int(QRandomGenerator::system()->bounded(announcementJitterSeconds + 1)); };
  return calls;
}

WindowHooks::WindowHooks(Calls calls, AccountController* account, NotificationCenter& center, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), calls_(std::move(calls)), scheduler_(scheduler) {
  if (account != nullptr) {
    connect(account, &AccountController::loggedInChanged, this,
            [this, account] { loggedInChanged(account->loggedIn()); });
    connect(account, &AccountController::userIdChanged, this, &WindowHooks::userIdChanged);
  }
  connect(&center, &NotificationCenter::posted, this, [this](const QString& name, const QVariant& object) {
    if (name == AccountClient::accountChanged) {
      calls_.refreshNotifications(calls_.loggedIn());
    } else if (name == AccountClient::vorlUpgradeRequired) {
      // Stays empty unless the posted value holds a JSON object; the upgrade demand is passed on
      // either way.
      std::optional<nlohmann::json> payload;
      if (object.canConvert<nlohmann::json>()) {
        nlohmann::json value = object.value<nlohmann::json>();
        if (value.is_object()) payload = std::move(value);
      }
      calls_.handleUpgradeRequired(payload);
    }
  });
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationActiveChanged(state == Qt::ApplicationActive); });
  }
}

WindowHooks::~WindowHooks() { nextPass_.cancel(); }

void WindowHooks::loggedInChanged(bool loggedIn) {
  // Only signing in starts a sync; signing out still refreshes the notifications, with false.
  if (loggedIn) calls_.startModelSync();
  calls_.refreshNotifications(loggedIn);
}

void WindowHooks::userIdChanged() { calls_.refreshNotifications(calls_.loggedIn()); }

void WindowHooks::applicationActiveChanged(bool active) {
  if (active) {
    calls_.refreshAnnouncements();
    calls_.refreshNotificationsResettingBackoff();
  } else {
    calls_.cancelNotificationLoading();
  }
}

void WindowHooks::contentShown() {
  // Set before the calls below, so that a repeated or nested call cannot start a second
  // announcement loop.
  if (shown_) return;
  shown_ = true;
  // A: update and models.
  if (calls_.isEndToEndUpdateMode()) {
    // This mode makes just the one check, with no daily schedule and no model sync; a local test
    // environment outside it skips all three.
    calls_.checkForUpdate(true, true);
  } else if (!calls_.isLocalE2ETestEnvironment()) {
    calls_.checkForUpdate(true, false);
    calls_.startAutomaticUpdateChecks();
    // A user already signed in by now may cause no further loggedInChanged, so the sync is started
    // here too.
    if (calls_.loggedIn()) calls_.startModelSync();
  }
  // B: the announcement loop.
  announcementPass();
  // C: the account notifications.
  calls_.refreshNotifications(calls_.loggedIn());
  calls_.startNotificationPolling();
}

void WindowHooks::announcementPass() {
  // An inactive application skips the refresh but not the scheduling below, so the loop survives;
  // becoming active refreshes at once without moving the next pass.
  if (calls_.isApplicationActive()) calls_.refreshAnnouncements();
  const int wait = announcementBaseSeconds + calls_.drawJitterSeconds();
  // The whole wait as drawn, not the time left: a jitter of 25 gives 325 until the next pass.
  nextWait_ = wait;
  nextPass_ = scheduler_.after(std::chrono::seconds(wait), [this] { announcementPass(); }, this);
}

}  // namespace vorlane
