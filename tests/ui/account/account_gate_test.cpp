/*
 * Exercises AccountGateView, which shows either the sign-in screen or the signed-in branch, with
 * support sheets laid over both. AccountController's state picks the branch; changing it destroys
 * the old screen or account centre and builds a new one, so the tests watch those objects through
 * QPointers. Sheets are asked for by name through the shared NotificationCenter, and an open
 * feedback sheet survives a change of branch. The feedback form reads the stored session itself
 * and sends through the fake service, which lets several tests use it without a gate.
 */
#include "account_support.h"

#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "ui/account/account_gate_view.h"
#include "ui/account/feedback_view.h"
#include "ui/account/legal_documents.h"
#include "ui/account/support_sheet.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;
using Reply = FakeService::Reply;

namespace {

class AccountGateTest : public test::AccountScreenTest {
 protected:
  // The gate holds a plain pointer to the controller, so it goes first. Both go before the base
  // class turns the event loop, resets the session and later drops the defaults they point to.
  void TearDown() override {
    gate_.reset();
    controller_.reset();
    AccountScreenTest::TearDown();
  }
  // Each call builds a controller afresh, which is how a changed default or session takes effect
  // in these tests. It destroys the previous gate, so a reference from an earlier call dangles
  // from then on.
  AccountGateView& makeGate() {
    gate_.reset();
    controller_ = std::make_unique<AccountController>(AccountClient::logout, EnvironmentSnapshot{}, defaults_.get());
    gate_ = std::make_unique<AccountGateView>(controller_.get(), AccountAccessView::Dependencies{nullptr, defaults_.get()});
    return *gate_;
  }
  static void post(const QVariant& object) { NotificationCenter::shared().post(SupportSheet::requested, object); }

  std::unique_ptr<AccountController> controller_;
  std::unique_ptr<AccountGateView> gate_;
};

// Two things are needed to start signed in: a stored session and the auto-login default set to
// true. With the session alone, or with the default set to false, the sign-in screen remains.
TEST_F(AccountGateTest, AStoredSessionAloneShowsTheSignInScreen) {
  signIn(u"someone@example.com"_s);
  EXPECT_FALSE(makeGate().loggedIn());
  ASSERT_NE(gate_->accessView(), nullptr);
  defaults_->set(u"vorlane.v2.auto-login"_s, false);
  EXPECT_FALSE(makeGate().loggedIn());
  defaults_->set(u"vorlane.v2.auto-login"_s, true);
  EXPECT_TRUE(makeGate().loggedIn());
  EXPECT_EQ(gate_->accessView(), nullptr);
}

TEST_F(AccountGateTest, TheSignInScreenStartsFromTheRememberedChoices) {
  defaults_->set(u"vorlane.v2.remembered-email"_s, u"kept@example.com"_s);
  defaults_->set(u"vorlane.v2.remember-account"_s, true);
  AccountGateView& gate = makeGate();
  EXPECT_EQ(gate.accessView()->email(), u"kept@example.com"_s);
  EXPECT_TRUE(gate.accessView()->rememberAccount());
  defaults_->set(u"vorlane.v2.remember-account"_s, false);
  EXPECT_TRUE(makeGate().accessView()->email().isEmpty());
}

TEST_F(AccountGateTest, EachSignInAndOutBuildsTheBranchAnew) {
  service_->script(u"/v1/auth/login"_s, Reply::json(200, sessionReply()));
  service_->script(u"/v1/auth/logout"_s, Reply::json(200, nlohmann::json::object()));
  AccountGateView& gate = makeGate();
  QSignalSpy branches(&gate, &AccountGateView::branchChanged);
  for (int round = 0; round < 2; ++round) {
    // A QPointer turns null when its object is deleted, so the later isNull check proves that the
    // old screen was destroyed and not just hidden.
    QPointer<AccountAccessView> screen = gate.accessView();
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(screen->password().isEmpty());  // a reset form every time
    screen->setEmail(u"a@b.c"_s);
    screen->setPassword(u"12345678"_s);
    screen->submit();
    ASSERT_TRUE(settle([&] { return gate.loggedIn(); }));
    const int signedInGeneration = gate.branchGeneration();
    EXPECT_EQ(gate.accessView(), nullptr);
    EXPECT_TRUE(settle([&] { return screen.isNull(); }));  // the old screen is gone
    // The workspace's account centre: a new one, closed, at every sign-in.
    QPointer<AccountCentre> centre = gate.accountCentre();
    ASSERT_FALSE(centre.isNull());
    EXPECT_FALSE(centre->presented());
    // Leaving it open makes the next round's check for a closed centre fail if the same one came
    // back.
    centre->openFromButton();
    controller_->logout();
    ASSERT_TRUE(settle([&] { return !gate.loggedIn(); }));
    EXPECT_EQ(gate.branchGeneration(), signedInGeneration + 1);
    ASSERT_NE(gate.accessView(), nullptr);
    // Signed out by the user: nothing to explain.
    EXPECT_TRUE(gate.accessView()->message().isEmpty()) << gate.accessView()->message().toStdString();
    EXPECT_EQ(gate.accountCentre(), nullptr);
    EXPECT_TRUE(settle([&] { return centre.isNull(); }));
  }
  EXPECT_EQ(branches.count(), 4);
}

TEST_F(AccountGateTest, SheetRequests) {
  AccountGateView& gate = makeGate();
  QSignalSpy changes(&gate, &AccountGateView::supportSheetChanged);
  post(u"privacy"_s);
  EXPECT_EQ(gate.supportSheet(), SupportSheet(SupportSheet::privacy));
  EXPECT_FALSE(gate.loggedIn());  // over the sign-in screen
  // None of the three names a sheet: no object, a number, and a name in the wrong case. Such a
  // request closes the open sheet instead of being ignored, which is why help is posted again in
  // each round.
  for (const QVariant& closing : {QVariant(), QVariant(7), QVariant(u"Privacy"_s)}) {
    post(u"help"_s);
    ASSERT_EQ(gate.supportSheetName(), u"help"_s);
    post(closing);
    EXPECT_FALSE(gate.supportSheet().has_value());
  }
  post(u"help"_s);
  post(u"feedback"_s);
  EXPECT_EQ(gate.supportSheetName(), u"feedback"_s);
  QPointer<FeedbackView> form = gate.feedback();
  ASSERT_FALSE(form.isNull());
  const int before = changes.count();
  post(u"feedback"_s);  // the same again: nothing changes
  EXPECT_EQ(changes.count(), before);
  EXPECT_EQ(gate.feedback(), form.data());
  gate.dismissSheet();
  EXPECT_FALSE(gate.supportSheet().has_value());
  EXPECT_EQ(gate.feedback(), nullptr);

  // Help's "提交反馈": help goes, the form comes.
  post(u"help"_s);
  gate.requestFeedbackFromHelp();
  EXPECT_EQ(gate.supportSheetName(), u"feedback"_s);
}

TEST_F(AccountGateTest, LegalDocumentsAndPages) {
  const QString terms = legalDocumentText(SupportSheet::terms);
  const QString privacy = legalDocumentText(SupportSheet::privacy);
  EXPECT_TRUE(terms.startsWith(u"Vorlane 用户协议\n版本：2026-08-13\n\n"_s));
  EXPECT_TRUE(privacy.startsWith(u"Vorlane 隐私政策\n版本：2026-10-25\n\n"_s));
  EXPECT_TRUE(terms.contains(u"版本："_s + QString::fromLatin1(AccountClient::termsVersion)));
  EXPECT_TRUE(privacy.contains(u"版本："_s + QString::fromLatin1(AccountClient::privacyVersion)));
  const QStringList termHeadings = {u"一、服务内容"_s, u"二、账号安全"_s, u"三、内容责任"_s,
                                    u"四、可用性与更新"_s, u"五、责任限制"_s, u"六、联系我们"_s};
  const QStringList privacyHeadings = {u"一、我们处理的信息"_s, u"二、设备处理与外部服务"_s,
                                       u"三、系统权限"_s, u"四、信息的委托处理、共享与披露"_s,
                                       u"五、信息保存与安全"_s, u"六、您的权利"_s, u"七、未成年人保护"_s,
                                       u"八、政策更新"_s, u"九、联系我们"_s};
  for (const auto& [text, headings] : {std::pair{terms, termHeadings}, std::pair{privacy, privacyHeadings}}) {
    qsizetype at = 0;
    for (const QString& heading : headings) {
      // Searching from the previous hit makes the order count: a heading that comes too early is
      // not found, and the resulting -1 fails the comparison. The line breaks around it rule out a
      // mention within a sentence.
      const qsizetype found = text.indexOf(u"\n\n"_s + heading + u"\n"_s, at);
      EXPECT_GT(found, at) << heading.toStdString();
      at = found;
    }
  }
  EXPECT_FALSE(terms.contains(u"Mac"_s));
  EXPECT_FALSE(privacy.contains(u"Mac"_s));

  AccountGateView& gate = makeGate();
  QList<QUrl> opened;
  gate.setURLOpener([&](const QUrl& url) { opened.append(url); });
  gate.setWebHost(QString());
  EXPECT_FALSE(gate.publicPageAvailable(u"privacy"_s));
  gate.openPublicPage(u"privacy"_s);
  EXPECT_TRUE(opened.isEmpty());
  gate.setWebHost(u"https://vorlane.example"_s);
  post(u"privacy"_s);
  gate.openPublicPage(u"privacy"_s);
  gate.openPublicPage(u"terms"_s);
  gate.openPublicPage(u"help"_s);
  gate.openPublicPage(u"feedback"_s);
  // Four calls give three addresses: help maps to /support, and feedback has no public page.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(u"https://vorlane.example/privacy"_s), QUrl(u"https://vorlane.example/terms"_s),
                                 QUrl(u"https://vorlane.example/support"_s)}));
  EXPECT_EQ(gate.supportSheetName(), u"privacy"_s);  // the sheet stays
  gate.setWebHost(u"http://vorlane.example"_s);
  EXPECT_FALSE(gate.publicPageAvailable(u"terms"_s));
}

TEST_F(AccountGateTest, FeedbackFormRules) {
  {
    // Signed out: a note, no contact, nothing sent.
    FeedbackView form;
    EXPECT_FALSE(form.signedIn());
    EXPECT_TRUE(form.contact().isEmpty());
    form.setDescription(u"something broke"_s);
    EXPECT_FALSE(form.canSubmit());
    form.submit();
    // Turning the event loop first gives a wrongly sent request time to arrive; checked straight
    // after submit, the empty list would prove nothing.
    drain();
    EXPECT_TRUE(service_->requests().empty());
  }
  signIn(u"someone@example.com"_s);
  FeedbackView form;
  EXPECT_EQ(form.contact(), u"someone@example.com"_s);
  EXPECT_EQ(form.category(), u"recognition"_s);
  EXPECT_TRUE(form.includeDiagnostics());
  EXPECT_EQ(form.categories().size(), 8);
  // The rule counts trimmed characters: this text is four once the blanks and the line break go,
  // one short of the five needed. The Chinese text further down passes with five characters,
  // though it takes fifteen bytes in UTF-8.
  form.setDescription(u"  abcd \n "_s);
  EXPECT_FALSE(form.canSubmit());
  form.setDescription(u"  abcde \n "_s);
  EXPECT_TRUE(form.canSubmit());
  form.setDescription(u"识别不对劲"_s);
  EXPECT_TRUE(form.canSubmit());
}

TEST_F(AccountGateTest, DiagnosticsText) {
  {
    InfoDictionary::ScopedOverride info(
        InfoDictionary::Values{{u"CFBundleShortVersionString"_s, u"2.4.1"_s}, {u"CFBundleVersion"_s, u"318"_s}});
    const QStringList lines = FeedbackView::diagnosticsText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"App 2.4.1 (318)"_s);
    EXPECT_EQ(lines[2], u"Architecture: "_s + AccountClient::runtimeArchitecture());
  }
  // With no build number in the dictionary a dash takes its place in the brackets, so the first
  // line keeps its shape.
  InfoDictionary::ScopedOverride info(InfoDictionary::Values{{u"CFBundleShortVersionString"_s, u"2.4.1"_s}});
  EXPECT_TRUE(FeedbackView::diagnosticsText().startsWith(u"App 2.4.1 (\u2014)\n"_s));
}

TEST_F(AccountGateTest, SendingFeedback) {
  signIn(u"someone@example.com"_s, u"token-9"_s);
  // The three replies are used in order: an object without ticketNo, an empty ticketNo, and a real
  // one. The first two have status 200 yet count as failures, so success hinges on a ticket number
  // that is not empty.
  service_->scriptSequence(u"/v1/feedback"_s, {Reply::json(200, nlohmann::json::object()),
                                                Reply::json(200, {{"ticketNo", ""}}),
                                                Reply::json(200, {{"ticketNo", "FB-1024"}})});
  FeedbackView form;
  form.setCategory(u"export"_s);
  form.setDescription(u"  导出的字幕时间错位了  "_s);
  form.setContact(u" me@example.com "_s);
  form.setIncludeDiagnostics(false);
  for (int attempt = 0; attempt < 2; ++attempt) {
    form.submit();
    EXPECT_TRUE(form.busy());
    ASSERT_TRUE(settle([&] { return !form.busy(); }));
    EXPECT_EQ(form.message(), u"服务响应格式异常"_s);
    EXPECT_TRUE(form.ticketNo().isEmpty());
    EXPECT_EQ(form.description(), u"  导出的字幕时间错位了  "_s);  // kept as typed
  }
  form.setIncludeDiagnostics(true);
  form.submit();
  ASSERT_TRUE(settle([&] { return !form.busy(); }));
  EXPECT_EQ(form.ticketNo(), u"FB-1024"_s);
  const auto sent = service_->requests(u"/v1/feedback"_s);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].header("authorization"), QByteArray("Bearer token-9"));
  const nlohmann::json first = sent[0].json();
  EXPECT_EQ(first["category"], "export");
  EXPECT_EQ(first["description"], "导出的字幕时间错位了");
  EXPECT_EQ(first["contact"], "me@example.com");
  EXPECT_EQ(first["diagnostics"], "");
  EXPECT_EQ(first["stage"], "");
  // The third request was the one sent with diagnostics switched on; the first carried an empty
  // string. Trimming is applied to what is sent, while the form keeps the typed text.
  EXPECT_EQ(QString::fromStdString(sent[2].json()["diagnostics"].get<std::string>()), FeedbackView::diagnosticsText());
}

TEST_F(AccountGateTest, AFormClosedMidRequestStillSends) {
  signIn(u"someone@example.com"_s);
  // The held reply keeps the request open while the sheet is dismissed, so it comes back after the
  // gate has let go of the form.
  service_->script(u"/v1/feedback"_s, Reply::json(200, {{"ticketNo", "FB-1"}}).held());
  AccountGateView& gate = makeGate();
  post(u"feedback"_s);
  gate.feedback()->setDescription(u"closing while it goes"_s);
  gate.feedback()->submit();
  ASSERT_TRUE(service_->waitForRequests(1));
  gate.dismissSheet();
  service_->releaseHeld();
  drain();
  EXPECT_EQ(service_->requests(u"/v1/feedback"_s).size(), 1u);
  EXPECT_FALSE(gate.supportSheet().has_value());
}

TEST_F(AccountGateTest, LosingTheSessionKeepsTheFeedbackSheetOverANewSignInScreen) {
  signIn(u"someone@example.com"_s);
  defaults_->set(u"vorlane.v2.auto-login"_s, true);
  // The refusal reaches two places: the gate drops to a new sign-in screen with its own message,
  // while the open form shows the service's text.
  service_->script(u"/v1/feedback"_s, Reply::json(401, {{"error", "登录已过期"}}));
  AccountGateView& gate = makeGate();
  ASSERT_TRUE(gate.loggedIn());
  post(u"feedback"_s);
  FeedbackView* form = gate.feedback();
  form->setDescription(u"session about to go"_s);
  form->submit();
  ASSERT_TRUE(settle([&] { return !gate.loggedIn(); }));
  ASSERT_NE(gate.accessView(), nullptr);
  // The sign-in screen says why it is back.
  EXPECT_EQ(gate.accessView()->message(), u"❌ 登录已失效，请重新登录"_s);
  EXPECT_EQ(gate.supportSheetName(), u"feedback"_s);
  // Comparing the address first matters: the plain pointer is used again below, which is valid
  // just because the gate kept the same form.
  EXPECT_EQ(gate.feedback(), form);
  ASSERT_TRUE(settle([&] { return !form->busy(); }));
  EXPECT_EQ(form->message(), u"登录已过期"_s);
  EXPECT_FALSE(form->signedIn());
  EXPECT_FALSE(form->canSubmit());
}

}  // namespace
