/*
 * Checks how a controller decides at launch whether someone is signed in, and how logins,
 * sign-outs and 401 replies change that state. Tests write a setting to a temporary defaults file
 * and save a session through the static AccountSession, then build the controller, which reads
 * both as it is constructed. Requests go to a scripted fake service. Results come back through the
 * shared NotificationCenter and the Qt event loop, so a test has to pump events before it checks
 * anything that finishes in the background.
 */
#include <gtest/gtest.h>

#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service_test_support.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;
using namespace std::chrono_literals;

// Expected after a 401 and after the user's own logout alike, so the text alone can't tell the two
// apart; sessionLost() does.
const QString kExpired = QStringLiteral("登录已失效，请重新登录");

class AccountControllerTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a folder
    // for its defaults file.
    ASSERT_TRUE(folder_.isValid());
    defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.json")));
    // The lambda captures this while the notification centre outlives the fixture, so TearDown
    // must disconnect it. Otherwise a later test's post would write to a destroyed counter.
    connection_ = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                   [this](const QString& name, const QVariant&) {
                                     if (name == AccountClient::accountChanged) ++notifications_;
                                   });
  }
  void TearDown() override {
    QObject::disconnect(connection_);
    FakeServiceTest::TearDown();
  }

  // Set the defaults and save the session before calling this, because the launch decision is
  // already made when it returns. The controller gets a bare pointer to the defaults, which the
  // fixture owns, so it must not outlive the test. The empty default environment keeps scenario
  // mode out of tests that don't ask for it.
  std::unique_ptr<AccountController> make(AccountController::PerformLogout logout = AccountClient::logout,
                                          const EnvironmentSnapshot& environment = {}) {
    return std::make_unique<AccountController>(std::move(logout), environment, defaults_.get());
  }

  // Lets queued work (notifications, the end of a logout) run.
  // Lets queued work run: a few turns, or until the condition holds.
  static void settle(const std::function<bool()>& until = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // An empty function converts to false, so without a condition this loop is skipped. Running
    // out of the five seconds is not reported here; the caller's next expectation has to catch it.
    while (until && !until() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Handling one event may queue another, so a few extra turns run even once the condition
    // holds.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Declared before defaults_ and so destroyed after it: the folder still exists while the
  // defaults object goes away.
  QTemporaryDir folder_;
  std::unique_ptr<UserDefaults> defaults_;
  QMetaObject::Connection connection_;
  int notifications_ = 0;
};

TEST_F(AccountControllerTest, LaunchDecision) {
  const QString token64(64, QLatin1Char('a'));
  const auto e2e = [](const QString& token) {
    return EnvironmentSnapshot{{"VORL_E2E", "1"},
                               {"VORL_API", "http://127.0.0.1:9/"},
                               {"VORL_E2E_EMAIL", "E2E@Example.com"},
                               {"VORL_E2E_ACCESS_TOKEN", token}};
  };
  struct Row {
    const char* name;
    // No value removes the key, which is a different case from a stored false.
    std::optional<bool> autoLogin;
    std::optional<AccountSession::Stored> stored;
    EnvironmentSnapshot environment;
    bool loggedIn;
    std::optional<QString> sessionToken;  // what is stored afterwards
  };
  // The scenario token counts only at exactly 64 characters. With 63 the ordinary rule decides, so
  // auto-login and the stored "t" still sign in; with 65 and auto-login off, nobody is signed in
  // and nothing is stored.
  const std::vector<Row> rows = {
      {"auto-login on, valid session", true, session("t"), {}, true, QStringLiteral("t")},
      {"auto-login off keeps the session", false, session("t"), {}, false, QStringLiteral("t")},
      {"auto-login never set", std::nullopt, session("t"), {}, false, QStringLiteral("t")},
      {"expired session", true, session("t", kNow - 1), {}, false, std::nullopt},
      {"auto-login on, no session", true, std::nullopt, {}, false, std::nullopt},
      {"scenario token of 64", false, std::nullopt, e2e(token64), true, token64},
      {"scenario token of 63, auto-login on", true, session("t"), e2e(token64.left(63)), true, QStringLiteral("t")},
      {"scenario token of 65, auto-login off", false, std::nullopt, e2e(token64 + "a"), false, std::nullopt},
      {"scenario mode off", false, std::nullopt,
       EnvironmentSnapshot{{"VORL_E2E", "0"}, {"VORL_API", "http://127.0.0.1:9/"}, {"VORL_E2E_EMAIL", "e@x"},
                           {"VORL_E2E_ACCESS_TOKEN", token64}},
       false, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Sessions outlast a controller. Without this, the "t" saved for the 63-character row would
    // still be there in the 65-character row, which expects none.
    AccountSession::clear();
    if (row.autoLogin) defaults_->set(AccountController::autoLoginKey, *row.autoLogin);
    else defaults_->remove(AccountController::autoLoginKey);
    if (row.stored) AccountSession::save(*row.stored);
    const auto controller = make(AccountClient::logout, row.environment);
    EXPECT_EQ(controller->loggedIn(), row.loggedIn);
    EXPECT_FALSE(controller->busy());
    EXPECT_TRUE(controller->message().isNull());
    const auto current = AccountSession::current();
    EXPECT_EQ(current ? std::optional<QString>(current->accessToken) : std::nullopt, row.sessionToken);
  }
  // The scenario session: the address as given, a day from now, no user id.
  AccountSession::clear();
  EXPECT_TRUE(AccountController::storeLocalE2ETestSession(e2e(token64)));
  // 86,400 is 24 × 60 × 60 seconds. The comparison is exact, so the expiry has to be counted from
  // kNow, and the capitals in the address have to survive.
  EXPECT_EQ(AccountSession::current(),
            (AccountSession::Stored{QStringLiteral("E2E@Example.com"), token64, kNow + 86'400, std::nullopt}));
  EXPECT_EQ(notifications_, 0);
}

TEST_F(AccountControllerTest, AnUnauthorisedReplyAnywhereSignsOutWithAMessage) {
  defaults_->set(AccountController::autoLoginKey, true);
  AccountSession::save(session("token-1"));
  const auto controller = make();
  ASSERT_TRUE(controller->loggedIn());
  // Set by hand so that the later check proves the sign-out clears it, not that it was never set.
  controller->setBusy(true);

  service_.script("/v1/feedback", Reply::json(401, {{"error", "expired"}}));
  // The caller gets the exception at once, while the controller's sign-out is checked only after
  // events have run.
  EXPECT_THROW(AccountClient::submitFeedback("a", "b", "c", "d", "e", "f"), AccountClient::ClientError);
  settle();
  EXPECT_FALSE(controller->loggedIn());
  EXPECT_FALSE(controller->busy());
  EXPECT_EQ(controller->message(), kExpired);
  // The sign-in screen is told why it is back.
  EXPECT_TRUE(controller->sessionLost());

  // A notification that finds a session signs in and leaves the message.
  AccountSession::save(session("token-2"));
  NotificationCenter::shared().post(AccountClient::accountChanged);
  settle();
  EXPECT_TRUE(controller->loggedIn());
  EXPECT_EQ(controller->message(), kExpired);
  controller->applyLogin(QStringLiteral("a@example.com"), false, false);
  EXPECT_FALSE(controller->sessionLost());
}

TEST_F(AccountControllerTest, LogoutSignsOutThroughTheServiceAndLeavesTheMessage) {
  service_.script("/v1/auth/logout", Reply::json(200, json::object()));
  defaults_->set(AccountController::autoLoginKey, true);
  AccountSession::save(session("token-1"));
  const auto controller = make();
  // The generation must change as soon as logout() is called, before any reply, so that work begun
  // under the old one can be recognised.
  const QUuid before = controller->accountGeneration();

  controller->logout();
  EXPECT_TRUE(controller->busy());
  EXPECT_NE(controller->accountGeneration(), before);
  settle([&] { return !controller->loggedIn(); });
  EXPECT_FALSE(controller->loggedIn());
  EXPECT_FALSE(controller->busy());
  EXPECT_EQ(controller->message(), kExpired);
  // The user's own sign-out: no session was lost.
  settle();
  EXPECT_FALSE(controller->sessionLost());
  EXPECT_EQ(AccountSession::current(), std::nullopt);
  EXPECT_EQ(notifications_, 1);
  ASSERT_EQ(service_.requests("/v1/auth/logout").size(), 1u);
  // The request carries the token held when logout began, though no session is stored any more.
  EXPECT_EQ(service_.requests("/v1/auth/logout")[0].header("Authorization"), QByteArray("Bearer token-1"));
}

TEST_F(AccountControllerTest, ALoginDuringLogoutDropsTheLateResult) {
  std::promise<void> release;
  // A shared future can be copied into the lambda below; a plain one can only be moved.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> started{false};
  std::optional<AccountSession::Stored> given;
  defaults_->set(AccountController::autoLoginKey, true);
  AccountSession::save(session("token-old"));
  const auto controller = make([&, released](const std::optional<AccountSession::Stored>& s,
                                             const std::shared_ptr<CancellationToken>&) {
    // Written on the worker thread and read by the test only after waitForDone(), so it needs no
    // lock. The flag below is polled while the worker runs, hence the atomic.
    given = s;
    started = true;
    released.wait();
    AccountClient::logout(s);  // the service is not scripted: the request fails, ignored
  });

  controller->logout();
  // The new session is saved only once the old logout is under way; otherwise there would be no
  // late result to drop.
  settle([&] { return started.load(); });
  AccountSession::save(session("token-new"));
  controller->applyLogin(QStringLiteral("user@example.com"), true, true);
  EXPECT_EQ(notifications_, 1);
  release.set_value();
  settle([&] { return service_.requests("/v1/auth/logout").size() == 1; });
  // The service sees the request before the worker has finished. Waiting for the pool and then
  // settling gives the late result every chance to arrive before the checks.
  QThreadPool::globalInstance()->waitForDone();
  settle();

  EXPECT_EQ(given, session("token-old"));
  EXPECT_TRUE(controller->loggedIn());
  EXPECT_FALSE(controller->busy());
  EXPECT_TRUE(controller->message().isNull());
  EXPECT_EQ(AccountSession::current(), session("token-new"));
  // Still one, the login's own: the dropped logout announces nothing.
  EXPECT_EQ(notifications_, 1);
}

// The application quits while a sign-out is still on its way: whatever the
// service does with it, the controller goes at once, and the sign-out holds
// on this machine.
TEST_F(AccountControllerTest, GoesAtOnceWithALogoutStillSending) {
  const struct {
    const char* name;
    Reply reply;
  } rows[] = {
      {"a late success", Reply::json(200, json::object()).delayed(3s)},
      {"an expired token", Reply::json(401, {{"error", "登录已过期"}})},
      {"upgrade required", Reply::json(426, {{"error", "请升级"}})},
      {"no answer", Reply::json(200, json::object()).held()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    service_.script("/v1/auth/logout", row.reply);
    defaults_->set(AccountController::autoLoginKey, true);
    AccountSession::save(session("token-1"));
    auto controller = make();
    // The service keeps its request list from row to row, so each row waits for one more than it
    // found.
    const size_t sent = service_.requests("/v1/auth/logout").size();
    controller->logout();
    ASSERT_TRUE(test::waitProcessingEventsUntil([&] { return service_.requests("/v1/auth/logout").size() > sent; }));
    // An answer given at once has reached the sender by now.
    std::this_thread::sleep_for(200ms);
    // A destructor that waited for the reply would exceed this limit with the three-second delay
    // or the held answer.
    EXPECT_LT(test::timed([&] { controller.reset(); }), 1s);
    // Let the held answer go before waiting for the pool, so that no worker is left waiting for
    // it.
    service_.releaseHeld();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_FALSE(AccountSession::current());
  }
}

TEST_F(AccountControllerTest, ApplyLoginRecordsTheChoices) {
  const auto controller = make();
  // Gives applyLogin a message to clear, so the null check below means something.
  controller->setMessage(kExpired);
  controller->applyLogin(QStringLiteral("Me@Example.com"), true, false);
  EXPECT_EQ(defaults_->boolValue(AccountController::rememberAccountKey), true);
  EXPECT_EQ(defaults_->boolValue(AccountController::autoLoginKey), false);
  EXPECT_EQ(defaults_->string(AccountController::rememberedEmailKey), QStringLiteral("Me@Example.com"));
  EXPECT_TRUE(controller->loggedIn());
  EXPECT_TRUE(controller->message().isNull());
  EXPECT_EQ(notifications_, 1);

  controller->applyLogin(QStringLiteral("Me@Example.com"), false, true);
  EXPECT_EQ(defaults_->boolValue(AccountController::rememberAccountKey), false);
  EXPECT_EQ(defaults_->boolValue(AccountController::autoLoginKey), true);
  // Declining to be remembered removes the address saved by the first login rather than blanking
  // it: a missing key reads as an invalid QVariant.
  EXPECT_FALSE(defaults_->object(AccountController::rememberedEmailKey).isValid());
}

TEST_F(AccountControllerTest, PublishesTheSignedInAccountsIdentifier) {
  const auto withId = [](const char* token, std::optional<QString> id) {
    AccountSession::Stored s = session(token);
    s.userId = std::move(id);
    return s;
  };
  service_.script("/v1/auth/logout", Reply::json(200, json::object()));
  defaults_->set(AccountController::autoLoginKey, true);
  AccountSession::save(withId("token-1", QStringLiteral("u-1")));
  const auto controller = make();
  EXPECT_EQ(controller->userId(), QStringLiteral("u-1"));
  int changes = 0;
  // Connected after construction, so the initial "u-1" is not counted. The four changes are u-1 to
  // u-2, to none, to u-4, and to none again at logout.
  QObject::connect(controller.get(), &AccountController::userIdChanged, [&] { ++changes; });

  // Another account while signed in: the state stays, the identifier follows.
  AccountSession::save(withId("token-2", QStringLiteral("u-2")));
  // The identifier comes from the stored session, not from the arguments, so the session has to be
  // saved first.
  controller->applyLogin(QStringLiteral("two@example.com"), false, true);
  EXPECT_EQ(controller->userId(), QStringLiteral("u-2"));
  EXPECT_EQ(changes, 1);
  settle();  // the login's own notification finds the same account
  EXPECT_EQ(changes, 1);

  // A session the service gave no identifier.
  AccountSession::save(withId("token-3", std::nullopt));
  NotificationCenter::shared().post(AccountClient::accountChanged);
  settle([&] { return changes == 2; });
  // A null identifier does not mean signed out; the two are checked separately.
  EXPECT_TRUE(controller->loggedIn());
  EXPECT_TRUE(controller->userId().isNull());

  AccountSession::save(withId("token-4", QStringLiteral("u-4")));
  NotificationCenter::shared().post(AccountClient::accountChanged);
  settle([&] { return changes == 3; });
  EXPECT_EQ(controller->userId(), QStringLiteral("u-4"));

  // Signed out: none, though the logout's transport left nothing to read.
  controller->logout();
  settle([&] { return !controller->loggedIn(); });
  EXPECT_TRUE(controller->userId().isNull());
  EXPECT_EQ(changes, 4);
}

}  // namespace
}  // namespace vorlane
