// The whole window over the fake service: it opens on the sign-in screen,
// a sign-in typed into the form reaches the workspace, and the window's
// reactions then synchronise the models and the account's notifications.

#include "app/entry/pellacor_subtitles_app.h"

#include "service/account_controller.h"
#include "service/account_session.h"
#include "ui/account/account_gate_view.h"
#include "support/view/item_lookup.h"
#include "support/view/stepped_animation_driver.h"
#include "support/view/view_test.h"
#include "window_test_support.h"

#include <QDateTime>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {
namespace {

using test::FakeService;
using Reply = FakeService::Reply;
using namespace Qt::StringLiterals;

// Uses the default limit of 20 s and leaves the animation clock alone, so animations move only
// where the test steps them itself.
bool settle(const std::function<bool()>& until) { return test::settleWindow(until); }

// Compares the whole Authorization header, so a request sent without a token, or with another one,
// is not counted.
size_t requestsWithToken(const FakeService& service, const QString& path, const QByteArray& token) {
  size_t count = 0;
  for (const FakeService::Recorded& request : service.requests(path)) {
    if (request.header("Authorization") == QByteArray("Bearer ") + token) ++count;
  }
  return count;
}

TEST(WindowSignIn, OpensOnTheSignInScreenAndASignInByTheFormReachesTheWorkspace) {
  test::ensureViewApplication();
  test::WindowService environment;
  FakeService& service = environment.service;
  // The session is shared by the whole process. It is cleared before the app is made, so that the
  // window opens signed out whatever ran earlier.
  AccountSession::clear();
  // An hour ahead in epoch seconds, so the session cannot run out during the test.
  const double expiresAt = double(QDateTime::currentSecsSinceEpoch()) + 3600;
  // The replies are scripted before the window opens, because the window sends requests of its own
  // at start-up.
  service.script(u"/v1/auth/login"_s, Reply::json(200, {{"accessToken", "token-typed"},
                                                         {"expiresAt", expiresAt},
                                                         {"user", {{"id", "user-7"}}}}));
  service.script(u"/v1/app/announcements"_s, Reply::json(200, {{"announcements", nlohmann::json::array()}}));

  PellacorSubtitlesApp app;
  // Connected before openWindow, so a first frame shown during that call is counted too.
  QSignalSpy shown(&app, &PellacorSubtitlesApp::firstFrameShown);
  ASSERT_TRUE(app.openWindow());
  ASSERT_TRUE(settle([&] { return shown.count() == 1; }));
  QQuickWindow* window = app.window();
  QQuickItem* root = window->contentItem();
  ASSERT_FALSE(app.accountController().loggedIn());

  // Start-up: the automatic update check and the announcements at once; no
  // model synchronisation for nobody.
  EXPECT_TRUE(settle([&] {
    // Both requests are awaited in one condition, since neither has to come first.
    return !service.requests(u"/v1/app/update-check"_s).empty() && !service.requests(u"/v1/app/announcements"_s).empty();
  }));
  // Nothing can be waited for when a request must not come. The check stands after the wait above,
  // when the other start-up requests have already arrived.
  EXPECT_TRUE(service.requests(u"/v1/app/models"_s).empty());

  QQuickItem* email = test::findItem(root, u"vorl.account.email"_s, true);
  QQuickItem* password = test::findItem(root, u"vorl.account.password"_s, true);
  QQuickItem* submit = test::findItem(root, u"vorl.account.submit"_s, true);
  ASSERT_NE(email, nullptr);
  ASSERT_NE(password, nullptr);
  ASSERT_NE(submit, nullptr);
  EXPECT_EQ(test::findItem(root, u"vorl.main.topBar"_s, true), nullptr);
  // The waits so far did not move the animation clock. This step carries running animations 400 ms
  // on, to the same point in every run, before the picture is taken.
  test::SteppedAnimationDriver::instance().step(std::chrono::milliseconds(400));
  const QImage screen = window->grabWindow();
  EXPECT_TRUE(test::matchesReference(
      screen.scaled(screen.width() / 2, screen.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
      u"app/entry/references/window_sign_in.png"_s));

  // F1 opens help over the sign-in screen.
  auto* gate = qobject_cast<AccountGateView*>(app.property("accountGate").value<QObject*>());
  ASSERT_NE(gate, nullptr);
  QTest::keyClick(window, Qt::Key_F1);
  EXPECT_TRUE(settle([&] { return gate->supportSheetName() == u"help"_s; }));
  EXPECT_FALSE(app.accountController().loggedIn());
  // The sheet is dismissed first, because the clicks below go to positions in the window and not
  // to the fields directly.
  gate->dismissSheet();

  // The click gives the field the focus, and the keys then go to the window, which passes them to
  // the focused item. toLatin1 yields 0 for a character outside Latin-1, so this suits plain text
  // only.
  const auto type = [&](QQuickItem* field, const QString& text) {
    QTest::mouseClick(window, Qt::LeftButton, {}, test::sceneCentre(field));
    for (QChar c : text) QTest::keyClick(window, c.toLatin1());
  };
  type(email, u"someone@example.com"_s);
  type(password, u"secret-pass"_s);
  QTest::mouseClick(window, Qt::LeftButton, {}, test::sceneCentre(submit));

  ASSERT_TRUE(settle([&] { return app.accountController().loggedIn(); }));
  // One click must send exactly one sign-in. As an assertion it also guarantees the element read
  // next.
  ASSERT_EQ(service.requests(u"/v1/auth/login"_s).size(), 1u);
  EXPECT_EQ(service.requests(u"/v1/auth/login"_s)[0].json(),
            nlohmann::json({{"email", "someone@example.com"}, {"password", "secret-pass"}}));
  EXPECT_EQ(app.accountController().userId(), u"user-7"_s);
  ASSERT_TRUE(AccountSession::current().has_value());
  EXPECT_EQ(AccountSession::current()->accessToken, u"token-typed"_s);

  // The workspace replaces the form; the models are synchronised and the
  // account's notifications fetched with the new session.
  EXPECT_TRUE(settle([&] { return test::findItem(root, u"vorl.main.topBar"_s, true) != nullptr; }));
  // Checked once without waiting: by the time the top bar is found, the form must already be gone.
  EXPECT_EQ(test::findItem(root, u"vorl.account.submit"_s, true), nullptr);
  EXPECT_TRUE(settle([&] { return !service.requests(u"/v1/app/models"_s).empty(); }));
  // Looking for the typed token shows that the fetch used the new session, not merely that some
  // request reached this path.
  EXPECT_TRUE(settle([&] { return requestsWithToken(service, u"/v1/notifications"_s, "token-typed") > 0; }));
  // The stored session would outlive the app and leave a later test signed in.
  AccountSession::clear();
}

}  // namespace
}  // namespace vorlane
