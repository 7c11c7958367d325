// The whole window, signed in at launch: the top bar's account button and the
// menu open the account centre over the workspace, and its logout returns to
// the sign-in screen; the next sign-in starts with the centre closed.

#include "app/entry/pellacor_subtitles_app.h"

#include "app/entry/menu_commands.h"
#include "core/user_defaults.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "ui/account/account_gate_view.h"
#include "support/view/item_lookup.h"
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

// The centre fades in and out on the animation clock.
bool settle(const std::function<bool()>& until) { return test::settleWindow(until, true); }

void storeSession(const QString& email, const QString& token) {
  AccountSession::save({email, token, double(QDateTime::currentSecsSinceEpoch()) + 3600, u"user-1"_s});
}

TEST(WindowAccountCentre, OpensFromTheTopBarAndTheMenuAndItsLogoutReturnsToTheSignInScreen) {
  test::ensureViewApplication();
  test::WindowService environment;
  FakeService& service = environment.service;
  service.script(u"/v1/app/announcements"_s, Reply::json(200, {{"announcements", nlohmann::json::array()}}));
  UserDefaults::standard().set(QString::fromLatin1(AccountController::autoLoginKey), true);
  storeSession(u"reviewer@example.com"_s, u"token-1"_s);

  PellacorSubtitlesApp app;
  QSignalSpy shown(&app, &PellacorSubtitlesApp::firstFrameShown);
  ASSERT_TRUE(app.openWindow());
  ASSERT_TRUE(settle([&] { return shown.count() == 1; }));
  ASSERT_TRUE(app.accountController().loggedIn());
  QQuickWindow* window = app.window();
  QQuickItem* root = window->contentItem();
  auto* gate = qobject_cast<AccountGateView*>(app.property("accountGate").value<QObject*>());
  ASSERT_NE(gate, nullptr);
  const auto cardShown = [&] { return test::findItem(root, u"vorl.account.card"_s, true) != nullptr; };
  const auto clickOn = [&](const QString& name) {
    QQuickItem* item = test::findItem(root, name, true);
    if (item == nullptr) return false;
    QTest::mouseClick(window, Qt::LeftButton, {}, test::sceneCentre(item));
    return true;
  };

  // The button at the end of the top bar opens the centre on who is signed in.
  ASSERT_TRUE(settle([&] { return test::findItem(root, u"vorl.account.centerButton"_s, true) != nullptr; }));
  EXPECT_FALSE(cardShown());
  ASSERT_TRUE(clickOn(u"vorl.account.centerButton"_s));
  ASSERT_TRUE(settle(cardShown));
  QQuickItem* name = test::findItem(root, u"vorl.account.name"_s, true);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->property("text").toString(), u"reviewer@example.com"_s);

  // A click on the dimmed window beside the card closes it.
  QQuickItem* dim = test::findItem(root, u"vorl.account.dim"_s, true);
  ASSERT_NE(dim, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, dim->mapToScene(QPointF(12, dim->height() / 2)).toPoint());
  EXPECT_TRUE(settle([&] { return !cardShown(); }));

  // The menu's "个人中心…" opens it as well.
  app.menuCommands().accountCenter();
  ASSERT_TRUE(settle(cardShown));

  // Signing out: the service hears of it and the sign-in screen replaces the workspace.
  ASSERT_TRUE(clickOn(u"vorl.account.logout"_s));
  ASSERT_TRUE(settle([&] { return !app.accountController().loggedIn(); }));
  EXPECT_TRUE(settle([&] { return test::findItem(root, u"vorl.account.submit"_s, true) != nullptr; }));
  EXPECT_EQ(test::findItem(root, u"vorl.main.topBar"_s, true), nullptr);
  EXPECT_FALSE(cardShown());
  EXPECT_EQ(gate->accountCentre(), nullptr);
  ASSERT_EQ(service.requests(u"/v1/auth/logout"_s).size(), 1u);
  EXPECT_EQ(service.requests(u"/v1/auth/logout"_s)[0].header("Authorization"), QByteArray("Bearer token-1"));
  EXPECT_FALSE(AccountSession::current().has_value());

  // While signed out the menu's request opens nothing.
  app.menuCommands().accountCenter();
  QCoreApplication::processEvents();
  EXPECT_FALSE(cardShown());

  // The next sign-in brings a workspace whose centre starts closed.
  storeSession(u"second@example.com"_s, u"token-2"_s);
  app.accountController().applyLogin(u"second@example.com"_s, true, true);
  ASSERT_TRUE(settle([&] { return test::findItem(root, u"vorl.account.centerButton"_s, true) != nullptr; }));
  ASSERT_NE(gate->accountCentre(), nullptr);
  EXPECT_FALSE(gate->accountCentre()->presented());
  EXPECT_FALSE(cardShown());
  ASSERT_TRUE(clickOn(u"vorl.account.centerButton"_s));
  ASSERT_TRUE(settle(cardShown));
  EXPECT_EQ(test::findItem(root, u"vorl.account.name"_s, true)->property("text").toString(), u"second@example.com"_s);
  AccountSession::clear();
}

}  // namespace
}  // namespace vorlane
