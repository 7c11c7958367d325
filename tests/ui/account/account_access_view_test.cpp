/*
 * Drives the account access view without any QML, through its setters and actions, and checks its
 * state, its messages and the JSON it sends to a fake service. A test scripts replies, builds a
 * view, acts on it and settles until the reply has been taken in; a held reply keeps a request
 * open while the test does something else. The manual scheduler supplies both the drag times and
 * the countdown's seconds, so neither depends on real time. Helpers build on one another: a shown
 * puzzle, then a solved one, then the code request and the submit. The service's request log
 * outlives a view, so tests with several views compare counts or look at the last entry.
 */
#include "account_support.h"

#include "core/manual_scheduler.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "service/http_client_session.h"
#include "ui/account/account_access_view.h"
#include "ui/account/support_sheet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;
using Mode = AccountAccessView::Mode;
using Field = AccountAccessView::Field;
using Reply = FakeService::Reply;

namespace {

// Keeps one view at a time on a controller and a scheduler that successive views share. The view
// borrows all its dependencies by raw pointer, so they must outlive it.
class AccountAccessViewTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    controller_ = std::make_unique<AccountController>(AccountClient::logout, EnvironmentSnapshot{}, defaults_.get());
  }
  void TearDown() override {
    // The view is destroyed before the controller it points to, and both before the base class
    // takes down what they borrow from it.
    view_.reset();
    controller_.reset();
    AccountScreenTest::TearDown();
  }
  AccountAccessView& makeView() {
    // Assigning here destroys the previous view, so a reference from an earlier makeView,
    // puzzleShown or solved call is dead afterwards. That is why tests with several views keep
    // each reference in a block of its own.
    view_ = std::make_unique<AccountAccessView>(
        AccountAccessView::Dependencies{controller_.get(), defaults_.get(), &scheduler_});
    return *view_;
  }
  // A register or reset screen with its first puzzle shown.
  AccountAccessView& puzzleShown(Mode mode, const QStringList& domains = {}) {
    // Scripted before the switch, because entering the mode is what sends the request. The script
    // stays in force: a later reload in the same test gets c1 again unless the test scripts
    // something else.
    service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"c1"_s, domains)));
    AccountAccessView& view = makeView();
    view.switchMode(mode);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_TRUE(settle([&] { return !view.captchaID().isEmpty(); }));
    return view;
  }
  // Drags from 0 to `to` in steps of 4 pixels, 30 ms apart, and lets go.
  void drag(AccountAccessView& view, int to = 120) {
    // With the default of 120 this records 30 moves over 900 ms. Steps of 4 pixels and 30 ms both
    // clear the track's thinning limits of 2 pixels and 25 ms, so a short drag loses no sample.
    for (int x = 4; x <= to; x += 4) {
      scheduler_.clock().advance(std::chrono::milliseconds(30));
      view.recordCaptchaDrag(x);
    }
    view.finishCaptchaDrag();
  }
  // Through the captcha: a register or reset screen holding a ticket.
  AccountAccessView& solved(Mode mode) {
    // Replaces whatever verify reply the test had scripted, so a test of a refused drag has to use
    // puzzleShown and drag instead.
    service_->script(u"/v1/auth/captcha/verify"_s, Reply::json(200, {{"captchaTicket", "ticket-1"}}));
    AccountAccessView& view = puzzleShown(mode);
    drag(view);
    EXPECT_TRUE(settle([&] { return view.captchaSolved(); }));
    return view;
  }
  void fillRegistration(AccountAccessView& view) {
    view.setRegistrationEmailLocalPart(u" newcomer "_s);
  }

  ManualScheduler scheduler_;
  std::unique_ptr<AccountController> controller_;
  std::unique_ptr<AccountAccessView> view_;
};

TEST_F(AccountAccessViewTest, StartingStateComesFromTheDefaults) {
  defaults_->set(u"vorlane.v2.remembered-email"_s, u"kept@example.com"_s);
  EXPECT_EQ(makeView().email(), QString());  // remembering off: the address stays out
  defaults_->set(u"vorlane.v2.remember-account"_s, true);
  defaults_->set(u"vorlane.v2.auto-login"_s, true);
  // A new view is needed, as the defaults are read when a view is built; the one above saw
  // remembering switched off.
  AccountAccessView& view = makeView();
  EXPECT_EQ(view.email(), u"kept@example.com"_s);
  EXPECT_TRUE(view.rememberAccount());
  EXPECT_TRUE(view.autoLogin());
  EXPECT_EQ(view.mode(), Mode::login);
  // The built-in list, of which the first entry is preselected.
  EXPECT_EQ(view.registrationEmailDomains().size(), 30);
  EXPECT_EQ(view.registrationEmailDomain(), u"qq.com"_s);
  EXPECT_EQ(view.registrationEmailDomains().mid(0, 5),
            (QStringList{u"qq.com"_s, u"163.com"_s, u"126.com"_s, u"gmail.com"_s, u"outlook.com"_s}));
  EXPECT_TRUE(view.message().isEmpty());
}

TEST_F(AccountAccessViewTest, LoginValidation) {
  AccountAccessView& view = makeView();
  struct Case {
    QString email;
    QString password;
    bool canSubmit;
  };
  const QString eight = u"12345678"_s;
  // A password needs 8 to 128 characters, both ends included, so 7 and 129 fail. An address needs
  // an @ and a dot after it: a@b lacks the dot and ab.c the @. Blanks around the address do not
  // count against it.
  const Case cases[] = {
      {u"a@b.c"_s, u"1234567"_s, false},
      {u"a@b.c"_s, eight, true},
      {u"a@b.c"_s, QString(129, u'x'), false},
      {u"a@b.c"_s, QString(128, u'x'), true},
      {u"a@b.c"_s, u"密码密码密码密码"_s, true},          // eight characters, not bytes
      {u"a@b.c"_s, u"e\u0301e\u0301e\u0301e\u0301"_s, false},  // four characters of two units each
      {u"a@b"_s, eight, false},
      {u" a@b.c "_s, eight, true},
      {u"ab.c"_s, eight, false},
  };
  for (const Case& c : cases) {
    view.setEmail(c.email);
    view.setPassword(c.password);
    EXPECT_EQ(view.canSubmit(), c.canSubmit) << c.email.toStdString() << " / " << c.password.toStdString();
  }
  // Trimming covers line breaks and tabs as well as spaces, and the resolved address is the
  // trimmed one.
  view.setEmail(u"\n a@b.c \t"_s);
  EXPECT_EQ(view.resolvedEmail(), u"a@b.c"_s);
}

TEST_F(AccountAccessViewTest, RegistrationAddressAndCodeRules) {
  // Entering registration asks for a captcha at once, so a reply must be ready even though this
  // test is about other fields.
  service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"c1"_s)));
  AccountAccessView& view = makeView();
  view.switchMode(Mode::registration);
  view.setRegistrationEmailLocalPart(u"  someone "_s);
  EXPECT_TRUE(view.isEmailValid());
  EXPECT_EQ(view.resolvedEmail(), u"someone@qq.com"_s);
  // The local part may not bring its own @, since the domain is added after it.
  view.setRegistrationEmailLocalPart(u"some@one"_s);
  EXPECT_FALSE(view.isEmailValid());
  view.setRegistrationEmailLocalPart(u"someone"_s);
  // The local part is good again here, so the empty domain alone makes the address invalid.
  view.setRegistrationEmailDomain(QString());
  EXPECT_FALSE(view.isEmailValid());

  // The code keeps its digits, in order, the first six.
  view.setCode(u"1a2b345678"_s);
  // Eight digits remain without the letters, 12345678, and the last two are cut off.
  EXPECT_EQ(view.code(), u"123456"_s);
  view.setCode(u"١٢٣"_s);  // Arabic-Indic digits are numbers too
  EXPECT_EQ(view.code(), u"١٢٣"_s);
  // Input without digits empties the code; the earlier value is not kept.
  view.setCode(u"x"_s);
  EXPECT_EQ(view.code(), QString());
  drain();
}

TEST_F(AccountAccessViewTest, ReturnSubmitsOnlyACompleteForm) {
  // Holding the reply keeps the login under way, so that the second Return below meets a busy
  // view.
  service_->script(u"/v1/auth/login"_s, Reply::json(200, sessionReply()).held());
  AccountAccessView& view = makeView();
  view.setEmail(u"a@b.c"_s);
  // Return in the address field moves on to the password and sends nothing.
  view.returnPressed(u"email"_s);
  EXPECT_EQ(view.focusedField(), Field::password);
  // Seven characters, one short of the minimum, so Return leaves the view idle.
  view.setPassword(u"1234567"_s);
  view.returnPressed(u"password"_s);
  EXPECT_FALSE(view.busy());
  view.setPassword(u"12345678"_s);
  view.returnPressed(u"password"_s);
  view.returnPressed(u"password"_s);  // busy now: nothing more
  ASSERT_TRUE(service_->waitForRequests(1));
  // Gives a second login request, had one been started, the chance to show up before the count is
  // checked.
  drain();
  EXPECT_EQ(service_->requests(u"/v1/auth/login"_s).size(), 1u);
  EXPECT_EQ(service_->requests(u"/v1/auth/login"_s)[0].json(),
            nlohmann::json({{"email", "a@b.c"}, {"password", "12345678"}}));
  // The login is allowed to finish, so the test does not end with its request still open.
  service_->releaseHeld();
  EXPECT_TRUE(settle([&] { return controller_->loggedIn(); }));
}

TEST_F(AccountAccessViewTest, ModesShowTheirRowsAndBackToLoginKeepsOnlyTheAddress) {
  AccountAccessView& view = puzzleShown(Mode::registration);
  EXPECT_EQ(view.modeName(), u"register"_s);
  EXPECT_FALSE(view.captchaBackground().isNull());
  EXPECT_EQ(view.captchaPieceY(), 40);
  // The purpose sent follows the mode: registration sends register, and reset sends
  // password-reset.
  EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s)[0].json(), nlohmann::json({{"purpose", "register"}}));
  // In registration the address is typed as a local part and a domain; this is the separate
  // address used by login and reset, which must survive the switch.
  view.setEmail(u"kept@example.com"_s);
  view.setPassword(u"12345678"_s);
  view.setConfirmPassword(u"12345678"_s);
  view.setLegalAccepted(true);
  view.setCode(u"123456"_s);
  // Passwords, code, consent and puzzle belong to the mode being left, so one mode's secrets or
  // ticket cannot turn up in the next.
  view.switchMode(Mode::login);
  EXPECT_EQ(view.email(), u"kept@example.com"_s);
  EXPECT_TRUE(view.password().isEmpty());
  EXPECT_TRUE(view.confirmPassword().isEmpty());
  EXPECT_TRUE(view.code().isEmpty());
  EXPECT_FALSE(view.legalAccepted());
  EXPECT_TRUE(view.message().isEmpty());
  EXPECT_TRUE(view.captchaID().isEmpty());
  EXPECT_EQ(view.focusedField(), Field::email);

  view.switchMode(Mode::reset);
  ASSERT_TRUE(settle([&] { return !view.captchaID().isEmpty(); }));
  // The last entry, because the registration's captcha request is still first in the log.
  EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).back().json(), nlohmann::json({{"purpose", "password-reset"}}));
}

// A move always updates the offset, but enters the track only if it lies at least 2 pixels or at
// least 25 ms from the last sample kept. The steps below stand on both sides of each limit.
TEST_F(AccountAccessViewTest, SliderRoundingThinningAndTheTrackLimit) {
  AccountAccessView& view = puzzleShown(Mode::registration);
  // Halves round up, so 12.5 becomes 13, and the first move also records where the drag began.
  view.recordCaptchaDrag(12.5);
  EXPECT_EQ(view.captchaOffset(), 13);
  ASSERT_EQ(view.captchaTrack().size(), 2u);  // the start at the old place, then 13
  EXPECT_EQ(view.captchaTrack()[0].x, 0);
  EXPECT_EQ(view.captchaTrack()[0].t, 0);
  // Rounds to 12. The handle follows although the track does not, so the offset can differ from
  // the last sample's place.
  view.recordCaptchaDrag(12.49);
  EXPECT_EQ(view.captchaOffset(), 12);
  EXPECT_EQ(view.captchaTrack().size(), 2u);  // one pixel, no time: thinned out
  // After this the move rounds to 13, the place of the last kept sample, and is 24 ms later: short
  // of both limits.
  scheduler_.clock().advance(std::chrono::milliseconds(24));
  view.recordCaptchaDrag(12.8);
  EXPECT_EQ(view.captchaTrack().size(), 2u);
  scheduler_.clock().advance(std::chrono::milliseconds(1));
  view.recordCaptchaDrag(13);
  EXPECT_EQ(view.captchaTrack().size(), 3u);  // 25 ms
  view.recordCaptchaDrag(15);
  EXPECT_EQ(view.captchaTrack().size(), 4u);  // 2 pixels
  // Each move comes 30 ms after the one before, so thinning drops none of them; the track stops
  // growing at its limit of 159. The one final sample that a release may add brings what is sent
  // to 160 at most.
  for (int i = 0; i < 400; ++i) {
    scheduler_.clock().advance(std::chrono::milliseconds(30));
    view.recordCaptchaDrag(16 + (i % 200));
  }
  EXPECT_EQ(view.captchaTrack().size(), 159u);
}

TEST_F(AccountAccessViewTest, ReleasingTheSlider) {
  service_->script(u"/v1/auth/captcha/verify"_s, Reply::json(200, {{"captchaTicket", "ticket-1"}}));
  {
    // Three samples: not a whole drag; a new puzzle comes.
    AccountAccessView& view = puzzleShown(Mode::registration);
    // The start, 10 and 20 make three samples; the blocks below get through with four. The short
    // drag is turned down in the view, so no verify request goes out.
    view.recordCaptchaDrag(10);
    view.recordCaptchaDrag(20);
    view.finishCaptchaDrag();
    EXPECT_EQ(view.message(), u"❌ 请完整拖动滑块后重试"_s);
    // The message about the short drag stays up while the replacement puzzle loads.
    EXPECT_TRUE(view.captchaLoading());
    ASSERT_TRUE(settle([&] { return !view.captchaID().isEmpty(); }));
    EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).size(), 2u);
    EXPECT_TRUE(service_->requests(u"/v1/auth/captcha/verify"_s).empty());
  }
  {
    // Let go where and when the last sample was: the track goes unchanged.
    AccountAccessView& view = puzzleShown(Mode::registration);
    // No time has passed since the start, so both the start and 10 are stamped 0. The next two
    // land at 40 and 80 ms.
    view.recordCaptchaDrag(10);
    for (int x : {20, 30}) {
      scheduler_.clock().advance(std::chrono::milliseconds(40));
      view.recordCaptchaDrag(x);
    }
    // The release is at 30 pixels and 80 ms, the same as the last sample, so nothing is added and
    // elapsedMS is 80.
    view.finishCaptchaDrag();
    EXPECT_TRUE(view.busy());
    ASSERT_TRUE(settle([&] { return view.captchaSolved(); }));
    const nlohmann::json sent = service_->requests(u"/v1/auth/captcha/verify"_s).back().json();
    EXPECT_EQ(sent, nlohmann::json({{"captchaId", "c1"},
                                    {"purpose", "register"},
                                    {"offset", 30},
                                    {"elapsedMS", 80},
                                    {"track", {{{"x", 0}, {"t", 0}}, {{"x", 10}, {"t", 0}},
                                               {{"x", 20}, {"t", 40}}, {{"x", 30}, {"t", 80}}}}}));
    EXPECT_EQ(view.message(), u"✅ 验证通过，请点击获取验证码"_s);
    EXPECT_FALSE(view.busy());
    // A solved puzzle locks its slider, so its ticket cannot be disturbed by another drag.
    EXPECT_FALSE(view.sliderEnabled());
  }
  {
    // Later than the last sample: one final sample; a release at once: 1 ms.
    AccountAccessView& view = puzzleShown(Mode::reset);
    // The clock stands still, so all four samples are stamped 0. The elapsed time is raised from 0
    // to 1 ms, which is later than the last sample, and a fifth one at 30 pixels and 1 ms is sent.
    for (int x : {10, 20, 30}) view.recordCaptchaDrag(x);
    view.finishCaptchaDrag();
    ASSERT_TRUE(settle([&] { return view.captchaSolved(); }));
    const nlohmann::json sent = service_->requests(u"/v1/auth/captcha/verify"_s).back().json();
    EXPECT_EQ(sent["elapsedMS"], 1);
    EXPECT_EQ(sent["purpose"], "password-reset");
    ASSERT_EQ(sent["track"].size(), 5u);
    EXPECT_EQ(sent["track"][4], nlohmann::json({{"x", 30}, {"t", 1}}));
    EXPECT_EQ(view.captchaTrack().size(), 4u);  // the stored track itself stays
  }
}

TEST_F(AccountAccessViewTest, CaptchaFailuresAndStaleReplies) {
  // A refused verification: its text and a new puzzle.
  service_->script(u"/v1/auth/captcha/verify"_s, Reply::json(400, {{"error", "验证失败"}}));
  {
    AccountAccessView& view = puzzleShown(Mode::registration);
    drag(view);
    // Both conditions are needed: the refusal ends the verification, but a new puzzle is still on
    // its way.
    ASSERT_TRUE(settle([&] { return !view.busy() && !view.captchaLoading(); }));
    EXPECT_EQ(view.message(), u"❌ 验证失败"_s);
    EXPECT_FALSE(view.captchaSolved());
    // The puzzle that was refused and its replacement.
    EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).size(), 2u);
  }
  // Pictures that do not decode.
  {
    nlohmann::json broken = captchaReply(u"c2"_s);
    // Valid base64 of bytes that are no image, so the reply passes as JSON and fails only when the
    // picture is decoded.
    broken["pieceImageBase64"] = QByteArray("not a picture").toBase64().toStdString();
    service_->script(u"/v1/auth/captcha"_s, Reply::json(200, broken));
    AccountAccessView& view = makeView();
    view.switchMode(Mode::registration);
    ASSERT_TRUE(settle([&] { return !view.captchaLoading(); }));
    EXPECT_EQ(view.message(), u"❌ 服务响应格式异常"_s);
    // The id is not taken over from a reply whose pictures fail, so no drag can be sent for a
    // puzzle that cannot be seen.
    EXPECT_TRUE(view.captchaID().isEmpty());
  }
  // A reply that arrives after leaving the mode is dropped.
  {
    service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"late"_s)).held());
    // The blocks above have left captcha requests in the log, so the wait below looks for growth
    // and not for a fixed number.
    const size_t before = service_->requests(u"/v1/auth/captcha"_s).size();
    AccountAccessView& view = makeView();
    view.switchMode(Mode::registration);
    // The request must have reached the service before the mode is left; otherwise there would be
    // no late reply to drop.
    settle([&] { return service_->requests(u"/v1/auth/captcha"_s).size() > before; });
    view.switchMode(Mode::login);
    service_->releaseHeld();
    ASSERT_TRUE(settle([&] { return !view.captchaLoading(); }));
    EXPECT_TRUE(view.captchaID().isEmpty());
    EXPECT_TRUE(view.captchaBackground().isNull());
    // A dropped reply is silent too: the login screen shows neither a puzzle nor an error.
    EXPECT_TRUE(view.message().isEmpty());
  }
}

TEST_F(AccountAccessViewTest, TheServiceMayReplaceTheDomainList) {
  {
    // The preselected qq.com is not in this list, so the selection moves to the first entry.
    AccountAccessView& view = puzzleShown(Mode::registration, {u"a.example"_s, u"b.example"_s});
    EXPECT_EQ(view.registrationEmailDomains(), (QStringList{u"a.example"_s, u"b.example"_s}));
    EXPECT_EQ(view.registrationEmailDomain(), u"a.example"_s);
    // A list holding the selection keeps it.
    view.setRegistrationEmailDomain(u"b.example"_s);
    // The selected b.example now stands second, which tells keeping the selection apart from
    // taking the first entry.
    service_->script(u"/v1/auth/captcha"_s, Reply::json(200, captchaReply(u"c2"_s, {u"c.example"_s, u"b.example"_s})));
    view.loadCaptcha();
    // Waits for c2 by name, so the first puzzle's id cannot satisfy it.
    ASSERT_TRUE(settle([&] { return view.captchaID() == u"c2"_s; }));
    EXPECT_EQ(view.registrationEmailDomain(), u"b.example"_s);
  }
  {
    // An empty list leaves both.
    AccountAccessView& view = puzzleShown(Mode::registration, {});
    EXPECT_EQ(view.registrationEmailDomains(), AccountAccessView::builtInEmailDomains());
    EXPECT_EQ(view.registrationEmailDomain(), u"qq.com"_s);
  }
  {
    // The reset captcha's list is not the registration's.
    AccountAccessView& view = puzzleShown(Mode::reset, {u"a.example"_s});
    // The reply did carry a list, but in reset mode the registration's selection stays as it was.
    EXPECT_EQ(view.registrationEmailDomain(), u"qq.com"_s);
  }
}

TEST_F(AccountAccessViewTest, CodeRequestsCountdownAndResend) {
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, {{"devCode", "654321"}}));
  AccountAccessView& view = solved(Mode::registration);
  fillRegistration(view);
  // Takes a valid address and a solved captcha together; a ticket without an address would not do.
  EXPECT_TRUE(view.canRequestCode());
  view.requestCode();
  EXPECT_TRUE(view.busy());
  ASSERT_TRUE(settle([&] { return view.codeSent(); }));
  // The ticket stands in for the whole drag here: neither the captcha id nor the track is sent
  // again.
  EXPECT_EQ(service_->requests(u"/v1/auth/register/request-code"_s)[0].json(),
            nlohmann::json({{"email", "newcomer@qq.com"}, {"captchaTicket", "ticket-1"}}));
  // A devCode in the reply goes straight into the code field, and the message says so.
  EXPECT_EQ(view.code(), u"654321"_s);
  EXPECT_EQ(view.message(), u"✅ 开发环境已自动填入验证码"_s);
  EXPECT_EQ(view.focusedField(), Field::code);
  // The ticket is good for one request, so it is dropped along with the puzzle's id.
  EXPECT_TRUE(view.captchaTicket().isEmpty());
  EXPECT_TRUE(view.captchaID().isEmpty());
  EXPECT_FALSE(view.captchaBackground().isNull());  // the spent puzzle stays on screen
  EXPECT_EQ(view.codeButtonTitle(), u"60s"_s);
  EXPECT_FALSE(view.canRequestCode());
  EXPECT_FALSE(view.refreshEnabled());
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(view.codeButtonTitle(), u"59s"_s);
  // 59 less 58 leaves 1, the last second before the resend title.
  scheduler_.advance(std::chrono::seconds(58));
  EXPECT_EQ(view.codeButtonTitle(), u"1s"_s);
  const size_t puzzles = service_->requests(u"/v1/auth/captcha"_s).size();
  // The end of the countdown loads a new puzzle without being asked, since the old ticket is spent
  // and a resend needs another.
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(view.codeButtonTitle(), u"重新发送"_s);
  ASSERT_TRUE(settle([&] { return !view.captchaID().isEmpty(); }));
  EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).size(), puzzles + 1);
  EXPECT_FALSE(view.canRequestCode());  // until the new puzzle is solved
  drag(view);
  ASSERT_TRUE(settle([&] { return view.captchaSolved(); }));
  // Without a devCode the reply leads to the ordinary message that the code was sent.
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, nlohmann::json::object()));
  view.requestCode();
  ASSERT_TRUE(settle([&] { return view.resendSeconds() == 60; }));
  EXPECT_EQ(view.message(), u"✅ 验证码已发送，请检查邮箱"_s);
  // A countdown left over from the first request would tick as well and bring this to 58.
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(view.resendSeconds(), 59);  // one countdown, not two
}

TEST_F(AccountAccessViewTest, ResetCodeTextAndFailures) {
  service_->script(u"/v1/auth/password/request-code"_s, Reply::json(200, nlohmann::json::object()));
  {
    AccountAccessView& view = solved(Mode::reset);
    view.setEmail(u"who@example.com"_s);
    view.requestCode();
    ASSERT_TRUE(settle([&] { return view.codeSent(); }));
    // The wording says the code is sent if the address is registered, so the screen does not tell
    // whether an account exists.
    EXPECT_EQ(view.message(), u"✅ 若该邮箱已注册，验证码将发送；请检查收件箱和垃圾邮件"_s);
    EXPECT_TRUE(view.code().isEmpty());
  }
  {
    // Any failure but a registration conflict: its text and a new puzzle.
    service_->script(u"/v1/auth/password/request-code"_s, Reply::json(409, {{"error", "太频繁"}}));
    AccountAccessView& view = solved(Mode::reset);
    view.setEmail(u"who@example.com"_s);
    // Counted after the solved puzzle was loaded, so the one extra request is the reload that the
    // failure causes.
    const size_t puzzles = service_->requests(u"/v1/auth/captcha"_s).size();
    view.requestCode();
    ASSERT_TRUE(settle([&] { return !view.busy() && !view.captchaID().isEmpty(); }));
    EXPECT_EQ(view.message(), u"❌ 太频繁"_s);
    // The same 409 sends a registration to login, but in reset it is an ordinary failure and the
    // mode stays.
    EXPECT_EQ(view.mode(), Mode::reset);
    EXPECT_FALSE(view.codeSent());
    EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).size(), puzzles + 1);
  }
}

TEST_F(AccountAccessViewTest, AnAddressAlreadyRegisteredGoesToLogin) {
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(409, {{"error", "该邮箱已注册"}}));
  AccountAccessView& view = solved(Mode::registration);
  // Sets the login address, apart from the local part filled in next, so the last check can tell
  // which of the two login shows.
  view.setEmail(u"typed-before@example.com"_s);
  fillRegistration(view);
  view.requestCode();
  ASSERT_TRUE(settle([&] { return !view.busy(); }));
  EXPECT_EQ(view.mode(), Mode::login);
  // A switch to login by itself clears the message, so this one has to be set after the switch.
  EXPECT_EQ(view.message(), u"❌ 该邮箱已注册，请直接登录"_s);
  EXPECT_EQ(view.focusedField(), Field::password);
  EXPECT_EQ(view.email(), u"typed-before@example.com"_s);
}

TEST_F(AccountAccessViewTest, ChangingTheAddressStartsOver) {
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, nlohmann::json::object()));
  AccountAccessView& view = solved(Mode::registration);
  fillRegistration(view);
  view.requestCode();
  ASSERT_TRUE(settle([&] { return view.codeSent(); }));
  // Drops the address, the sent code and the countdown together and loads a new puzzle, because
  // all of them were tied to the old address.
  view.changeEmail();
  EXPECT_TRUE(view.registrationEmailLocalPart().isEmpty());
  EXPECT_FALSE(view.codeSent());
  EXPECT_EQ(view.resendSeconds(), 0);
  EXPECT_TRUE(view.captchaLoading());
  ASSERT_TRUE(settle([&] { return !view.captchaID().isEmpty(); }));
  // The countdown that was sleeping ends without loading another puzzle.
  const size_t puzzles = service_->requests(u"/v1/auth/captcha"_s).size();
  // Longer than the full 60 seconds, so a countdown still alive would reach its end here and load
  // a puzzle.
  scheduler_.advance(std::chrono::seconds(61));
  drain();
  EXPECT_EQ(service_->requests(u"/v1/auth/captcha"_s).size(), puzzles);
}

TEST_F(AccountAccessViewTest, SubmittingInEachMode) {
  // Login: the controller signs in with the toggles; busy stays.
  service_->script(u"/v1/auth/login"_s, Reply::json(200, sessionReply()));
  {
    AccountAccessView& view = makeView();
    view.setEmail(u" Some@Example.com "_s);
    view.setPassword(u"12345678"_s);
    view.setRememberAccount(true);
    view.submit();
    ASSERT_TRUE(settle([&] { return controller_->loggedIn(); }));
    // A login that worked does not hand the form back, while a failed one does, as the closed port
    // test shows.
    EXPECT_TRUE(view.busy());
    EXPECT_EQ(defaults_->boolValue(u"vorlane.v2.remember-account"_s), true);
    EXPECT_EQ(defaults_->boolValue(u"vorlane.v2.auto-login"_s), false);
    // The address is kept trimmed and in lower case, not as it was typed.
    EXPECT_EQ(defaults_->string(u"vorlane.v2.remembered-email"_s), u"some@example.com"_s);
    EXPECT_EQ(AccountSession::current()->accessToken, u"token-1"_s);
  }
  // A failed registration keeps the code for another try.
  AccountSession::clear();
  // A new controller on a cleared session, so the login above cannot satisfy the wait for
  // loggedIn() at the end of the next block.
  controller_ = std::make_unique<AccountController>(AccountClient::logout, EnvironmentSnapshot{}, defaults_.get());
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, nlohmann::json::object()));
  // The first submit is refused and the second accepted, both on one view with one code.
  service_->scriptSequence(u"/v1/auth/register"_s,
                           {Reply::json(400, {{"error", "验证码错误"}}), Reply::json(200, sessionReply(u"token-2"_s))});
  {
    AccountAccessView& view = solved(Mode::registration);
    fillRegistration(view);
    view.requestCode();
    ASSERT_TRUE(settle([&] { return view.codeSent(); }));
    view.setCode(u"111111"_s);
    view.setPassword(u"12345678"_s);
    view.setConfirmPassword(u"12345678 "_s);
    view.setLegalAccepted(true);
    EXPECT_FALSE(view.canSubmit());  // a trailing space differs
    view.setConfirmPassword(u"12345678"_s);
    ASSERT_TRUE(view.canSubmit());
    view.submit();
    ASSERT_TRUE(settle([&] { return !view.busy(); }));
    EXPECT_EQ(view.message(), u"❌ 验证码错误"_s);
    EXPECT_EQ(view.code(), u"111111"_s);
    EXPECT_TRUE(view.codeSent());
    // Index 0 is the refused attempt. Consent goes out with the versions of both legal texts, so
    // raising a version in the view means changing it here too.
    const nlohmann::json sent = service_->requests(u"/v1/auth/register"_s)[0].json();
    EXPECT_EQ(sent, nlohmann::json({{"email", "newcomer@qq.com"},
                                    {"code", "111111"},
                                    {"password", "12345678"},
                                    {"termsAccepted", true},
                                    {"termsVersion", "2026-08-13"},
                                    {"privacyVersion", "2026-10-25"}}));
    // Nothing is entered again: code, passwords and consent are still there after the refusal.
    view.submit();
    ASSERT_TRUE(settle([&] { return controller_->loggedIn(); }));
  }
  // Reset: back to login with its message and empty passwords.
  service_->script(u"/v1/auth/password/request-code"_s, Reply::json(200, nlohmann::json::object()));
  service_->script(u"/v1/auth/password/reset"_s, Reply::json(200, nlohmann::json::object()));
  {
    AccountAccessView& view = solved(Mode::reset);
    view.setEmail(u"who@example.com"_s);
    view.requestCode();
    ASSERT_TRUE(settle([&] { return view.codeSent(); }));
    view.setCode(u"222222"_s);
    view.setPassword(u"abcdefgh"_s);
    view.setConfirmPassword(u"abcdefgh"_s);
    view.submit();
    // The return to login is the sign of success; a failure would only end the busy state.
    ASSERT_TRUE(settle([&] { return view.mode() == Mode::login; }));
    EXPECT_EQ(view.message(), u"✅ 密码已重置，请登录"_s);
    EXPECT_TRUE(view.password().isEmpty());
    // The address stays so that the user can sign in with the new password; the password itself
    // must be typed again.
    EXPECT_EQ(view.email(), u"who@example.com"_s);
    EXPECT_FALSE(view.busy());
    // The field is newPassword here, where login and registration send password.
    EXPECT_EQ(service_->requests(u"/v1/auth/password/reset"_s)[0].json(),
              nlohmann::json({{"email", "who@example.com"}, {"code", "222222"}, {"newPassword", "abcdefgh"}}));
  }
}

TEST_F(AccountAccessViewTest, AClosedPortIsANetworkFailure) {
  // Read before the service is destroyed; VORL_API then points to an address where nothing listens
  // any more.
  const QString closed = service_->baseURL();
  service_.reset();
  api_.emplace("VORL_API", closed.toUtf8());
  AccountAccessView& view = makeView();
  view.setEmail(u"a@b.c"_s);
  view.setPassword(u"12345678"_s);
  view.submit();
  ASSERT_TRUE(settle([&] { return !view.busy(); }));
  EXPECT_EQ(view.message(), u"❌ 网络连接失败，请检查网络后重试"_s);
  // A failed login leaves the form filled in, ready for another try.
  EXPECT_EQ(view.email(), u"a@b.c"_s);
  EXPECT_EQ(view.password(), u"12345678"_s);
}

TEST_F(AccountAccessViewTest, DescribingNestedErrors) {
  // Returns inner wrapped in depth layers of outer. The depth must be at least 1: with 0 the
  // recursion would start below level 0 and never end.
  const auto nested = [](auto inner, auto outer, int depth) {
    std::exception_ptr error;
    try {
      try {
        throw inner;
      } catch (...) {
        // A std::function, because the lambda calls itself by name.
        std::function<void(int)> wrap = [&](int level) {
          // The handler for inner is still active at this point, so inner is what gets nested in
          // the first layer. Each level above adds one more around it: for depth 3, levels 0, 1
          // and 2 make three layers.
          if (level == 0) std::throw_with_nested(outer);
          try {
            wrap(level - 1);
          } catch (...) {
            std::throw_with_nested(outer);
          }
        };
        wrap(depth - 1);
      }
    } catch (...) {
      error = std::current_exception();
    }
    return error;
  };
  const TransportError transport(1, u"Connection refused"_s);
  const AccountClient::ClientError outer = AccountClient::ClientError::badResponse();
  EXPECT_EQ(AccountAccessView::describeError(std::make_exception_ptr(transport)), u"网络连接失败，请检查网络后重试"_s);
  // The search covers four errors, the outermost included. Under three layers the transport error
  // is the fourth and is found; under four it is the fifth, and the outermost error's own text is
  // used.
  EXPECT_EQ(AccountAccessView::describeError(nested(transport, outer, 3)), u"网络连接失败，请检查网络后重试"_s);
  EXPECT_EQ(AccountAccessView::describeError(nested(transport, outer, 4)), u"服务响应格式异常"_s);
  EXPECT_EQ(AccountAccessView::describeError(std::make_exception_ptr(AccountClient::ClientError::notLoggedIn())),
            u"请先登录Vorlane 账号"_s);
}

TEST_F(AccountAccessViewTest, AHeldCodeReplyAfterSwitchingChangesNothing) {
  service_->script(u"/v1/auth/register/request-code"_s, Reply::json(200, {{"devCode", "123456"}}).held());
  AccountAccessView& view = solved(Mode::registration);
  fillRegistration(view);
  // Loading and solving the captcha are already in the log, and waitForRequests is given a total,
  // so the code request is the next one after these.
  const size_t before = service_->requests().size();
  view.requestCode();
  ASSERT_TRUE(service_->waitForRequests(before + 1));
  // The mode is left while the reply is still held, so the reply reaches a view that no longer
  // wants it. Its devCode must not fill the code field of the login screen.
  view.switchMode(Mode::login);
  service_->releaseHeld();
  ASSERT_TRUE(settle([&] { return !view.busy(); }));
  EXPECT_FALSE(view.codeSent());
  EXPECT_TRUE(view.code().isEmpty());
  EXPECT_EQ(view.resendSeconds(), 0);
  EXPECT_TRUE(view.message().isEmpty());
  // No countdown was started either: the scheduler has nothing waiting.
  EXPECT_EQ(scheduler_.pendingCount(), 0);
}

TEST_F(AccountAccessViewTest, LegalLinksAskForTheirSheets) {
  AccountAccessView& view = makeView();
  QStringList asked;
  QObject receiver;
  // The centre is shared by the whole process, so the connection is tied to receiver. Being
  // declared after asked, receiver is destroyed first, and the lambda cannot run with a dead list.
  QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                   [&](const QString& name, const QVariant& object) {
                     // Other notifications pass through the same signal, so the name decides; the
                     // object says which sheet is wanted.
                     if (name == SupportSheet::requested) asked.append(object.toString());
                   });
  view.requestTermsSheet();
  view.requestPrivacySheet();
  EXPECT_EQ(asked, (QStringList{u"terms"_s, u"privacy"_s}));
}

}  // namespace
