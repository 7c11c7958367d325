/*
 * Checks the account centre as a plain object first, then inside a loaded QML scene with synthetic
 * mouse and key input. The fixture puts a fake service behind VORL_API, keeps sessions in volatile
 * storage and fixes the session clock, so a test signs in by writing a session rather than by a
 * login request. Session, clock and skin are shared by the whole process, which is why TearDown
 * puts them back. Scene tests open the panel, let the view advance, then look items up by object
 * name or compare a grab with a reference picture.
 */
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "snapshot/workspace_notifications.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"
#include "support/view/view_test.h"
#include "ui/account/account_center_surface.h"
#include "ui/account/account_centre.h"
#include "ui/account/support_sheet.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;

namespace {

// Doubles as the present for AccountSession and the base for expiry: a session saved with kNow +
// 3600 stays 3600 ahead of the clock however long the run takes.
constexpr double kNow = 1'800'000'000;

class AccountCentreTest : public ::testing::Test {
 protected:
  // The order matters: the service has to exist before VORL_API can take its address, and both
  // variables are set before AccountSession is reset, so that the session starts over under the
  // test's settings.
  void SetUp() override {
    test::ensureViewApplication();
    service_.emplace();
    storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
    api_.emplace("VORL_API", service_->baseURL().toUtf8());
    AccountSession::resetForTesting();
    AccountSession::setClockForTesting([] { return kNow; });
    defaults_ = std::make_unique<UserDefaults>(folder_.filePath(u"defaults.json"_s));
  }
  void TearDown() override {
    AccountSession::resetForTesting();
    AccountSession::setClockForTesting(nullptr);
    SkinController::shared().setSkin(AppSkin::business);
  }
  // Gives up silently after ten seconds and returns nothing, so the caller has to assert its
  // condition again afterwards. The five extra turns deliver events queued by the change that
  // ended the wait.
  static void settle(const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!until() && std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Stores the session directly, without a request to the service. Whether an AccountController
  // built afterwards starts signed in also depends on the auto-login default.
  static void signIn(const QString& email, const QString& token) {
    AccountSession::save({email, token, kNow + 3600, u"user-1"_s});
  }

  QTemporaryDir folder_;
  // Optionals put off construction until SetUp has made the application. Members go in reverse
  // order, so the variable holding the service's address is released before the service itself.
  std::optional<FakeService> service_;
  std::optional<test::ScopedEnvironment> storage_;
  std::optional<test::ScopedEnvironment> api_;
  std::unique_ptr<UserDefaults> defaults_;
};

TEST_F(AccountCentreTest, OpeningClosingAndPages) {
  AccountCentre centre(nullptr);
  EXPECT_FALSE(centre.presented());
  EXPECT_EQ(centre.pageTitles(), QStringList{u"账号概览"_s});
  QSignalSpy opened(&centre, &AccountCentre::presentedChanged);
  centre.openFromButton();
  EXPECT_TRUE(centre.presented());
  centre.openFromButton();  // no toggle
  EXPECT_TRUE(centre.presented());
  EXPECT_EQ(opened.count(), 1);
  centre.close();
  EXPECT_FALSE(centre.presented());

  // The notification: no object or another type gives the overview; a
  // page's raw value that page; posting while open keeps it open.
  for (const QVariant& object : {QVariant(), QVariant(42), QVariant(u"账号概览"_s), QVariant(u"nope"_s)}) {
    // Closing first makes the next check mean something: without it the panel would still be open
    // from the round before, and a post that did nothing would pass.
    centre.close();
    NotificationCenter::shared().post(WorkspaceNotifications::accountCenterRequested, object);
    EXPECT_TRUE(centre.presented());
    EXPECT_EQ(centre.page(), UserCenterPage::overview);
  }
  NotificationCenter::shared().post(WorkspaceNotifications::accountCenterRequested);
  EXPECT_TRUE(centre.presented());
}

TEST_F(AccountCentreTest, IdentityFollowsTheStoredSession) {
  AccountCentre centre(nullptr);
  EXPECT_EQ(centre.displayName(), u"Vorlane 用户"_s);
  // No event loop turn lies between saving and reading, so the centre has to take the name from
  // the current session at once, not from a queued update.
  signIn(u"someone@example.com"_s, u"token-1"_s);
  EXPECT_EQ(centre.displayName(), u"someone@example.com"_s);
  AccountSession::clear();
  EXPECT_EQ(centre.displayName(), u"Vorlane 用户"_s);
}

TEST_F(AccountCentreTest, LogoutSendsTheTokenAndSignsOutEvenWhenTheServiceIsAway) {
  // Holding the reply keeps the first logout in flight while the second is made, so both requests
  // must still carry the token.
  service_->script(u"/v1/auth/logout"_s, FakeService::Reply::json(200, {{"ok", true}}).held());
  signIn(u"someone@example.com"_s, u"token-1"_s);
  defaults_->set(AccountController::autoLoginKey, true);
  AccountController controller(AccountClient::logout, {}, defaults_.get());
  ASSERT_TRUE(controller.loggedIn());
  AccountCentre centre(&controller);
  QSignalSpy signedOut(&controller, &AccountController::loggedInChanged);
  centre.logout();
  ASSERT_TRUE(service_->waitForRequests(1));
  centre.logout();  // again before the first returns
  ASSERT_TRUE(service_->waitForRequests(2));
  const auto sent = service_->requests(u"/v1/auth/logout"_s);
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& request : sent) EXPECT_EQ(request.header("authorization"), QByteArray("Bearer token-1"));
  service_->releaseHeld();
  settle([&] { return !controller.loggedIn(); });
  EXPECT_FALSE(controller.loggedIn());
  EXPECT_EQ(signedOut.count(), 1);
  EXPECT_FALSE(AccountSession::current().has_value());
}

TEST_F(AccountCentreTest, SupportSheetsAndTheirPages) {
  EXPECT_EQ(SupportSheet::fromString(u"help"_s), SupportSheet(SupportSheet::help));
  EXPECT_FALSE(SupportSheet::fromString(u"Help"_s).has_value());
  EXPECT_FALSE(SupportSheet::fromString(QString()).has_value());
  EXPECT_EQ(SupportSheet(SupportSheet::privacy).id(), u"privacy"_s);
  EXPECT_EQ(SupportSheet(SupportSheet::terms).id(), u"terms"_s);
  EXPECT_EQ(SupportSheet(SupportSheet::feedback).id(), u"feedback"_s);
  EXPECT_FALSE(SupportSheet::fromObject(QVariant(3)).has_value());
  EXPECT_EQ(webPageURL(u"https://vorlane.example"_s, u"/privacy"_s), QUrl(u"https://vorlane.example/privacy"_s));
  EXPECT_FALSE(webPageURL(u"http://vorlane.example"_s, u"/terms"_s).has_value());
  EXPECT_FALSE(webPageURL(QString(), u"/support"_s).has_value());
}

TEST_F(AccountCentreTest, SurfaceAndCardColours) {
  EXPECT_EQ(accountCenterSurfaceLook(AppSkin::forest).wash.size(), 2);
  EXPECT_EQ(accountCenterSurfaceLook(AppSkin::business).wash.size(), 3);
  // A zero size draws nothing; the rim lies inside the bounds.
  QImage empty(10, 10, QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::transparent);
  {
    QPainter painter(&empty);
    paintAccountCenterSurface(painter, QSizeF(0, 10), AppSkin::business);
  }
  EXPECT_EQ(qAlpha(empty.pixel(5, 5)), 0);
  QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paintAccountCenterSurface(painter, image.size(), AppSkin::business);
  }
  // Column 0 halfway down a 40-pixel height is the left edge: colour there shows that the rim is
  // drawn within the image and not cut off outside it.
  EXPECT_GT(qAlpha(image.pixel(0, 20)), 0);

  AccountCentre centre(nullptr);
  SkinController::shared().setSkin(AppSkin::forest);
  EXPECT_DOUBLE_EQ(centre.dimOpacity(), 0.42);
  // Colour channels are stored as integers, so 0.18 may come back slightly off: on a 0 to 255
  // scale it is 46/255, about 0.1804, still within the tolerance.
  EXPECT_NEAR(centre.cardBorder().alphaF(), 0.18, 1e-3);
  EXPECT_EQ(centre.cardShadow().rgb(), QColor(Qt::black).rgb());
  SkinController::shared().setSkin(AppSkin::business);
  EXPECT_DOUBLE_EQ(centre.dimOpacity(), 0.22);
  EXPECT_EQ(centre.cardBorder(), QColor(Qt::white));
  EXPECT_NEAR(centre.cardShadow().alphaF(), 0.05, 1e-3);
}

// Walks the visual tree depth first, a parent before its children, and returns the first match or
// null. Two items with the same name therefore resolve to the earlier one in that order. The root
// must not be null.
QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findNamed(child, name)) return found;
  return nullptr;
}

// The click points follow from the layout: a 720 by 800 card centred in 900 by 860 spans x 90 to
// 810 and y 30 to 830. So (450, 600) falls on the card, while (30, 430) is on the dim layer to its
// left.
TEST_F(AccountCentreTest, OverlayClosesOnEscapeTheButtonAndTheDimLayerOnly) {
  signIn(u"a-very-long-address-that-will-not-fit-on-one-line-of-the-card@example.com"_s, u"t"_s);
  AccountCentre centre(nullptr);
  test::ViewFixture view(QSize(900, 860));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Account
Rectangle {
    id: page
    required property AccountCentre centre
    color: Skin.pageBackground
    AccountCenterButton { x: 8; y: 8; centre: page.centre }
    UserCenterOverlay { anchors.fill: parent; centre: page.centre }
}
)",
                                  {{u"centre"_s, QVariant::fromValue(&centre)}});
  ASSERT_NE(root, nullptr);
  auto click = [&](QPoint at) {
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, at);
    view.advance(std::chrono::milliseconds(250));
  };
  click(QPoint(20, 20));  // the account button, beside its symbol
  EXPECT_TRUE(centre.presented());
  // Off the button, so its tooltip (on a wall-clock delay) is not in the picture.
  QTest::mouseMove(&view.window(), QPoint(450, 600));
  view.advance(std::chrono::milliseconds(250));
  QQuickItem* card = findNamed(root, u"vorl.account.card"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->size(), QSizeF(720, 800));
  QQuickItem* name = findNamed(root, u"vorl.account.name"_s);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->property("truncated").toBool());
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/account/references/centre_business.png"_s));

  click(QPoint(450, 600));  // inside the card, beside its controls
  EXPECT_TRUE(centre.presented());
  // Escape is a window shortcut: it needs the window active, which a loaded
  // X server may grant late.
  view.window().requestActivate();
  if (QTest::qWaitForWindowActive(&view.window(), 15000)) {
    QTest::keyClick(&view.window(), Qt::Key_Escape);
    view.advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(centre.presented());
  } else {
    // Records a failure without leaving the test, so the close button and the dim layer are still
    // tried.
    ADD_FAILURE() << "the window never became active, so Escape could not be tried";
  }
  // Starts the next part from a closed panel even if Escape did not work; otherwise openFromButton
  // would have nothing to open.
  centre.close();
  centre.openFromButton();
  view.advance(std::chrono::milliseconds(250));
  QQuickItem* close = findNamed(root, u"vorl.account.close"_s);
  ASSERT_NE(close, nullptr);
  click(close->mapToScene(QPointF(15, 15)).toPoint());
  EXPECT_FALSE(centre.presented());
  centre.openFromButton();
  view.advance(std::chrono::milliseconds(250));
  click(QPoint(30, 430));  // the dim layer beside the card
  EXPECT_FALSE(centre.presented());
  EXPECT_EQ(centre.page(), UserCenterPage::overview);
}

TEST_F(AccountCentreTest, ForestCardInASmallWindowAndTheButtonsHover) {
  signIn(u"someone@example.com"_s, u"t"_s);
  SkinController::shared().setSkin(AppSkin::forest);
  AccountCentre centre(nullptr);
  test::ViewFixture view(QSize(640, 620));  // smaller than the card
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Account
Rectangle {
    id: page
    required property AccountCentre centre
    color: Skin.pageBackground
    AccountCenterButton { x: 8; y: 8; centre: page.centre }
    UserCenterOverlay { anchors.fill: parent; centre: page.centre }
}
)",
                                  {{u"centre"_s, QVariant::fromValue(&centre)}});
  ASSERT_NE(root, nullptr);
  QQuickItem* button = findNamed(root, u"vorl.account.centerButton"_s);
  ASSERT_NE(button, nullptr);
  QQuickItem* symbol = button->property("contentItem").value<QQuickItem*>()->childItems().value(0);
  ASSERT_NE(symbol, nullptr);
  const QColor body = skinBodyInk(AppSkin::forest);
  // The pointer is parked away from the button so that the resting look is grabbed; (26, 26)
  // further down is the middle of the same 52 by 52 crop.
  QTest::mouseMove(&view.window(), QPoint(300, 400));
  view.advance(std::chrono::milliseconds(250));
  EXPECT_TRUE(test::matchesReference(view.grab().copy(0, 0, 52, 52), u"ui/account/references/button_rest_forest.png"_s));
  EXPECT_NEAR(symbol->property("color").value<QColor>().alphaF(), 0.96 * body.alphaF(), 0.01);
  QTest::mouseMove(&view.window(), QPoint(26, 26));
  view.advance(std::chrono::milliseconds(250));
  EXPECT_EQ(symbol->property("color").value<QColor>(), skinAccent(AppSkin::forest));
  QTest::mouseMove(&view.window(), QPoint(300, 400));

  centre.openFromButton();
  view.advance(std::chrono::milliseconds(250));
  QQuickItem* card = findNamed(root, u"vorl.account.card"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->size(), QSizeF(720, 800));
  // The card's middle (360, 400) lands on the window's middle (320, 310), which puts its corner at
  // (-40, -90): it overflows by 40 on the left and right and by 90 above and below.
  EXPECT_EQ(card->mapToScene(QPointF(360, 400)), QPointF(320, 310));  // centred, overflowing
  const QImage image = view.grab();
  EXPECT_TRUE(test::matchesReference(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                     u"ui/account/references/centre_forest.png"_s));
}

}  // namespace
