/*
 * Loads the account access screen as a live QML scene and works it with synthesized mouse and key
 * events against a scripted fake service. Input goes through the fixture's window to the QML
 * items, from there to the C++ view handed to the scene, and on to the service; the tests read the
 * outcome from the items, the view and the recorded requests. Replies arrive in their own time, so
 * a test settles on a view state before it goes on, while the times of a drag come from the manual
 * scheduler's clock. The column's look is compared with a reference picture for each mode and
 * skin.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "support/view/view_test.h"
#include "ui/account/account_access_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;
using Reply = FakeService::Reply;

namespace {

class AccountAccessScreenTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    start(true);
    controller_ = std::make_unique<AccountController>(AccountClient::logout, EnvironmentSnapshot{}, defaults_.get());
    view_ = std::make_unique<AccountAccessView>(
        AccountAccessView::Dependencies{controller_.get(), defaults_.get(), &scheduler_});
  }
  void TearDown() override {
    // The scene goes first because it was given a raw pointer to the view, and the view in turn
    // has raw pointers to the controller and the base class's defaults. Any other order would
    // leave a live object pointing at a destroyed one.
    fixture_.reset();
    view_.reset();
    controller_.reset();
    AccountScreenTest::TearDown();
  }
  QQuickItem* show() {
    // A second call replaces the fixture, so a root or item found under the earlier one must not
    // be used again. The view is not rebuilt: it carries its mode and fields into the new scene.
    fixture_ = std::make_unique<test::ViewFixture>(QSize(960, 760));
    QQuickItem* root = fixture_->loadQml(R"(
import QtQuick
import Vorlane.Account
AccountAccessScreen {}
)",
                                         {{u"view"_s, QVariant::fromValue(view_.get())}});
    fixture_->advance(std::chrono::milliseconds(50));
    return root;
  }
  QPoint centreOf(QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }
  void click(QQuickItem* item) {
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, centreOf(item));
    fixture_->advance(std::chrono::milliseconds(50));
  }
  void type(QQuickItem* input, const QString& text) {
    // The click gives the input its focus; the key events go to the window, which hands them to
    // whatever item has focus.
    click(input);
    keys(text);
    fixture_->advance(std::chrono::milliseconds(20));
  }
  void keys(const QString& text) {
    // Limited to Latin-1 text: toLatin1 turns any other character into a null.
    for (QChar c : text) QTest::keyClick(&fixture_->window(), c.toLatin1());
  }
  // The column under the header: the card and what follows it.
  QImage column() {
    // The crop is centred in the 960 pixel window, 240 on either side of 480, and takes the full
    // height. It is compared at half size, 240 by 380.
    return fixture_->grab().copy(QRect(240, 0, 480, 760)).scaled(240, 380, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  ManualScheduler scheduler_;
  std::unique_ptr<AccountController> controller_;
  std::unique_ptr<AccountAccessView> view_;
  std::unique_ptr<test::ViewFixture> fixture_;
};

TEST_F(AccountAccessScreenTest, RowsFollowTheModeInEachSkin) {
  // One script answers the four puzzle loads of this test, two modes in two skins.
  service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"c1"_s)));
  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    // The second pass meets the same view, which the first pass left in reset mode.
    view_->switchMode(AccountAccessView::Mode::login);
    view_->setEmail(u"someone@example.com"_s);
    QQuickItem* root = show();
    ASSERT_NE(root, nullptr);
    const QString name = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    EXPECT_TRUE(test::findNamed(root, u"vorl.account.loginOptions"_s)->isVisible());
    EXPECT_FALSE(test::findNamed(root, u"vorl.account.captchaRow"_s)->isVisible());
    EXPECT_FALSE(test::findNamed(root, u"vorl.account.back-to-login"_s)->isVisible());
    EXPECT_TRUE(test::matchesReference(column(), u"ui/account/references/access_login_"_s + name + u".png"_s));

    click(test::findNamed(root, u"vorl.account.register"_s));
    ASSERT_EQ(view_->mode(), AccountAccessView::Mode::registration);
    // The mode changes at once but the puzzle comes with a reply, and the reference picture shows
    // the row with the puzzle loaded. Going back to login empties the id, so the same wait works
    // again for reset.
    ASSERT_TRUE(settle([&] { return !view_->captchaID().isEmpty(); }));
    fixture_->advance(std::chrono::milliseconds(50));
    EXPECT_FALSE(test::findNamed(root, u"vorl.account.loginOptions"_s)->isVisible());
    EXPECT_TRUE(test::findNamed(root, u"vorl.account.captchaRow"_s)->isVisible());
    EXPECT_TRUE(test::findNamed(root, u"vorl.account.consent"_s)->isVisible());
    EXPECT_TRUE(test::findNamed(root, u"vorl.account.confirm"_s)->isVisible());
    EXPECT_TRUE(test::findNamed(root, u"vorl.account.back-to-login"_s)->isVisible());
    EXPECT_TRUE(test::matchesReference(column(), u"ui/account/references/access_register_"_s + name + u".png"_s));

    click(test::findNamed(root, u"vorl.account.back-to-login"_s));
    ASSERT_EQ(view_->mode(), AccountAccessView::Mode::login);
    click(test::findNamed(root, u"vorl.account.forgot"_s));
    ASSERT_EQ(view_->mode(), AccountAccessView::Mode::reset);
    ASSERT_TRUE(settle([&] { return !view_->captchaID().isEmpty(); }));
    fixture_->advance(std::chrono::milliseconds(50));
    EXPECT_FALSE(test::findNamed(root, u"vorl.account.consent"_s)->isVisible());
    EXPECT_TRUE(test::matchesReference(column(), u"ui/account/references/access_reset_"_s + name + u".png"_s));
  }
}

TEST_F(AccountAccessScreenTest, AWholeRegistrationOnTheFakeService) {
  service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"c1"_s)));
  service_->script(u"/v1/auth/captcha/verify"_s, Reply::json(200, {{"captchaTicket", "ticket-1"}}));
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, nlohmann::json::object()));
  service_->script(u"/v1/auth/register"_s, Reply::json(200, sessionReply()));
  QQuickItem* root = show();
  click(test::findNamed(root, u"vorl.account.register"_s));
  ASSERT_TRUE(settle([&] { return !view_->captchaID().isEmpty(); }));
  fixture_->advance(std::chrono::milliseconds(50));

  type(test::findNamed(root, u"vorl.account.localPart"_s), u"newcomer"_s);
  EXPECT_EQ(view_->resolvedEmail(), u"newcomer@qq.com"_s);

  // Drag the slider's handle across in small steps, then let go.
  QQuickItem* slider = test::findNamed(root, u"vorl.account.captchaSlider"_s);
  ASSERT_TRUE(slider->isEnabled());
  const QPoint start = slider->mapToScene(QPointF(8, slider->height() / 2)).toPoint();
  QTest::mousePress(&fixture_->window(), Qt::LeftButton, {}, start);
  // Thirty steps of 4 pixels, 30 ms apart, give 120 pixels in 900 ms. Without the clock's moves
  // all the samples would carry the same time.
  for (int dx = 4; dx <= 120; dx += 4) {
    scheduler_.clock().advance(std::chrono::milliseconds(30));
    QTest::mouseMove(&fixture_->window(), start + QPoint(dx, 0));
  }
  QTest::mouseRelease(&fixture_->window(), Qt::LeftButton, {}, start + QPoint(120, 0));
  ASSERT_TRUE(settle([&] { return view_->captchaSolved(); }));
  // A solved captcha means that the verify request was answered, so there is an entry at index 0.
  const nlohmann::json verified = service_->requests(u"/v1/auth/captcha/verify"_s)[0].json();
  EXPECT_GT(verified["offset"].get<int>(), 100);
  EXPECT_GE(verified["track"].size(), 4u);
  fixture_->advance(std::chrono::milliseconds(50));

  click(test::findNamed(root, u"vorl.account.codeButton"_s));
  ASSERT_TRUE(settle([&] { return view_->codeSent(); }));
  fixture_->advance(std::chrono::milliseconds(50));
  QQuickItem* code = test::findNamed(root, u"vorl.account.code"_s);
  EXPECT_TRUE(code->hasActiveFocus());
  // No click comes before these keys: the code field took the focus by itself once the code was
  // sent. The letter is dropped and the six digits stay.
  keys(u"12a3456"_s);
  fixture_->advance(std::chrono::milliseconds(20));
  EXPECT_EQ(view_->code(), u"123456"_s);
  type(test::findNamed(root, u"vorl.account.password"_s), u"secret-pass"_s);
  type(test::findNamed(root, u"vorl.account.confirm"_s), u"secret-pass"_s);
  // Address, code and matching passwords are all there; the consent box alone still holds the form
  // back.
  EXPECT_FALSE(view_->canSubmit());
  click(test::findNamed(root, u"vorl.account.legalAccepted"_s));
  ASSERT_TRUE(view_->canSubmit());
  click(test::findNamed(root, u"vorl.account.submit"_s));
  ASSERT_TRUE(settle([&] { return controller_->loggedIn(); }));
  EXPECT_EQ(AccountSession::current()->email, u"newcomer@qq.com"_s);
  EXPECT_EQ(service_->requests(u"/v1/auth/register"_s)[0].json()["code"], "123456");
}

}  // namespace
