// The window's application-wide reactions: what the start-up tasks call in
// each mode, the announcement loop's rhythm, and the reactions to the
// sign-in state, the application's activity and the service's notices.

#include "app/entry/window_hooks.h"

#include "core/manual_scheduler.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "support/scoped_environment.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QStringList>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// Stands in for everything the hooks call. Each call is written to one list, so the tests check
// the order across all kinds of call, and the plain fields are what the hooks are told when they
// ask.
struct Recorder {
  QStringList calls;
  bool loggedIn = true;
  bool updateMode = false;
  bool scenarioMode = false;
  bool active = true;
  int jitter = 0;
  // Takes the payload of the latest upgrade notice, and becomes empty again when a notice brings
  // none.
  std::optional<nlohmann::json> upgradePayload;

  // The functions hold a pointer to this recorder and read its fields at each call, so a test can
  // change a field while the hooks run. The recorder must outlive the hooks, which is why the
  // tests declare it first.
  WindowHooks::Calls calls_() {
    WindowHooks::Calls c;
    c.loggedIn = [this] { return loggedIn; };
    c.startModelSync = [this] { calls << "models"; };
    // arg() writes a bool as 1 or 0, so a signed-in refresh reads "notifications(1)".
    c.refreshNotifications = [this](bool in) { calls << QStringLiteral("notifications(%1)").arg(in); };
    c.refreshNotificationsResettingBackoff = [this] { calls << "notifications-reset"; };
    c.cancelNotificationLoading = [this] { calls << "notifications-cancel"; };
    c.startNotificationPolling = [this] { calls << "polling"; };
    c.refreshAnnouncements = [this] { calls << "announcements"; };
    c.checkForUpdate = [this](bool automatic, bool endToEnd) {
      calls << QStringLiteral("check(%1,%2)").arg(automatic).arg(endToEnd);
      return true;
    };
    c.startAutomaticUpdateChecks = [this] { calls << "schedule"; };
    c.handleUpgradeRequired = [this](const std::optional<nlohmann::json>& payload) {
      calls << "upgrade";
      upgradePayload = payload;
    };
    c.isEndToEndUpdateMode = [this] { return updateMode; };
    c.isLocalE2ETestEnvironment = [this] { return scenarioMode; };
    c.isApplicationActive = [this] { return active; };
    c.drawJitterSeconds = [this] { return jitter; };
    return c;
  }
};

// Runs one row per mode. Scenario mode leaves out the update check, its schedule and the model
// sync. With both flags set the update mode adds the check back, as check(1,1), but still no
// schedule and no models.
TEST(WindowHooks, TheStartUpTasksFollowTheMode) {
  struct Case {
    const char* name;
    bool updateMode, scenarioMode, loggedIn;
    QStringList calls;
  };
  const Case cases[] = {
      {"signed in", false, false, true,
       {"check(1,0)", "schedule", "models", "announcements", "notifications(1)", "polling"}},
      {"signed out", false, false, false, {"check(1,0)", "schedule", "announcements", "notifications(0)", "polling"}},
      {"scenario", false, true, true, {"announcements", "notifications(1)", "polling"}},
      {"update test", true, true, true, {"check(1,1)", "announcements", "notifications(1)", "polling"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.updateMode = c.updateMode;
    r.scenarioMode = c.scenarioMode;
    r.loggedIn = c.loggedIn;
    NotificationCenter& center = NotificationCenter::shared();
    ManualScheduler scheduler;
    // New hooks for each row, as one object runs the start-up tasks once. The account is null
    // here, so the signed-in state comes from the recorder.
    WindowHooks hooks(r.calls_(), nullptr, center, scheduler);
    hooks.contentShown();
    // A second run would double the list and fail the comparison.
    hooks.contentShown();  // once per process's window content
    EXPECT_EQ(r.calls, c.calls) << c.name << ": " << r.calls.join(", ").toStdString();
  }
}

TEST(WindowHooks, AnnouncementsAreFetchedEvery300To360SecondsWhileActive) {
  Recorder r;
  NotificationCenter& center = NotificationCenter::shared();
  ManualScheduler scheduler;
  WindowHooks hooks(r.calls_(), nullptr, center, scheduler);
  r.jitter = 60;
  hooks.contentShown();
  // The wait is 300 seconds plus the jitter drawn: 300 + 60 = 360.
  EXPECT_EQ(hooks.nextAnnouncementWait(), 360);
  r.calls.clear();
  scheduler.advance(359s);
  EXPECT_TRUE(r.calls.isEmpty());
  // Changed before the last second because the next wait is drawn when this one ends, at 359 + 1 =
  // 360. The wait under way keeps its 360; the next is 300 + 0.
  r.jitter = 0;
  scheduler.advance(1s);
  EXPECT_EQ(r.calls, QStringList{"announcements"});
  EXPECT_EQ(hooks.nextAnnouncementWait(), 300);
  // Inactive: the pass makes no request but keeps the rhythm.
  r.active = false;
  // At 300 seconds the pass finds the application inactive and skips the fetch, yet sets the next
  // wait, so the loop goes on once the user returns.
  r.calls.clear();
  scheduler.advance(300s);
  EXPECT_TRUE(r.calls.isEmpty());
  EXPECT_EQ(hooks.nextAnnouncementWait(), 300);
}

TEST(WindowHooks, ReactsToTheAccountTheApplicationsActivityAndTheServicesNotices) {
  Recorder r;
  NotificationCenter& center = NotificationCenter::shared();
  ManualScheduler scheduler;
  WindowHooks hooks(r.calls_(), nullptr, center, scheduler);
  hooks.loggedInChanged(true);
  hooks.loggedInChanged(false);
  hooks.applicationActiveChanged(true);
  hooks.applicationActiveChanged(false);
  // The account notice carries no state, so the hooks ask for it: with this false, the last entry
  // is "notifications(0)".
  r.loggedIn = false;
  center.post(AccountClient::accountChanged);
  EXPECT_EQ(r.calls, (QStringList{"models", "notifications(1)", "notifications(0)", "announcements",
                                  "notifications-reset", "notifications-cancel", "notifications(0)"}));

  // The payload travels as a QVariant holding JSON; an object reaches the handler unchanged.
  center.post(AccountClient::vorlUpgradeRequired, QVariant::fromValue(nlohmann::json{{"build", 120}}));
  ASSERT_TRUE(r.upgradePayload.has_value());
  EXPECT_EQ((*r.upgradePayload)["build"], 120);
  // An array is valid JSON but no object. The handler still runs, so the notice is not lost, but
  // it gets nullopt, which replaces the payload recorded before.
  center.post(AccountClient::vorlUpgradeRequired, QVariant::fromValue(nlohmann::json::array({1})));
  EXPECT_FALSE(r.upgradePayload.has_value()) << "not an object: no information";
  EXPECT_EQ(r.calls.count("upgrade"), 2);
}

// Uses a real AccountController, to show that a change of account is noticed even when the
// signed-in state stays true.
TEST(WindowHooks, FollowTheSignedInAccountsIdentifier) {
  // Qt keeps references to argc and argv, so they are declared before the application and outlive
  // it. It is made just when no other test has left one.
  int argc = 1;
  char name[] = "window_hooks_test";
  char* argv[] = {name, nullptr};
  std::optional<QCoreApplication> application;
  if (QCoreApplication::instance() == nullptr) application.emplace(argc, argv);
  // Set before the first save, so the sessions of this test go to the volatile storage.
  test::ScopedEnvironment storage("VORL_ACCOUNT_STORAGE", "volatile");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  defaults.set(QString::fromLatin1(AccountController::autoLoginKey), true);
  const auto stored = [](const char* token, const char* userId) {
    return AccountSession::Stored{QStringLiteral("a@example.com"), QString::fromLatin1(token),
                                  AccountSession::now() + 3600, QString::fromLatin1(userId)};
  };
  // The session and the auto-login key are in place before the controller is built, which is how
  // it comes up signed in.
  AccountSession::save(stored("t-1", "u-1"));
  AccountController account({}, {}, &defaults);
  ASSERT_TRUE(account.loggedIn());

  Recorder r;
  WindowHooks::Calls calls = r.calls_();
  // Replaces the recorder's fixed answer, so the hooks and the controller agree on who is signed
  // in.
  calls.loggedIn = [&account] { return account.loggedIn(); };
  ManualScheduler scheduler;
  NotificationCenter& center = NotificationCenter::shared();
  WindowHooks hooks(std::move(calls), &account, center, scheduler);

  // Another account behind the same signed-in state: only the identifier hook fires.
  AccountSession::save(stored("t-2", "u-2"));
  account.handleAccountChanged();
  // The identifier went from u-1 to u-2 while the state stayed signed in, so there is one refresh
  // and no "models", which a change of that state would bring.
  EXPECT_EQ(r.calls, QStringList{"notifications(1)"});
  r.calls.clear();
  account.handleAccountChanged();  // the same account again: nothing
  EXPECT_TRUE(r.calls.isEmpty());
  // The session is shared by the process, so it is cleared for the tests that follow.
  AccountSession::clear();
}

}  // namespace
}  // namespace vorlane
