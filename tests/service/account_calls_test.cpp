/*
 * Drives the account calls of AccountClient against a scripted HTTP service and checks both ends:
 * the JSON and headers the service recorded, and the value, error or stored session that comes
 * back. A test scripts a reply for a path, makes the call, then reads the recorded request.
 * AccountSession is the state these calls share: login writes it, signed calls take their token
 * from it, and logout removes it if it still holds the session being logged out. Recorded requests
 * pile up within a test, so helpers that expect a single request per path have to run before a
 * second one is sent.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service_test_support.h"
#include "support/fake_service.h"

#include <QSysInfo>
#include <QTcpServer>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using test::ScopedEnvironment;
using Reply = FakeService::Reply;
using Case = AccountClient::ClientError::Case;

// A complete 1×1 PNG, as a captcha's pictures would be.
const QByteArray kPNG = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360f8cfc0f01f0005000201f57e6bd70000000049454e44ae426082");

// A reply the client accepts in full, used as the base that other tests damage one key at a time.
// The piece picture is just the first 40 bytes of the PNG, so the test also shows that the client
// hands on decoded bytes without needing a whole image. pieceHeight is written as 44.0 because a
// float with a whole value has to pass as an integer.
json captchaReply() {
  return {{"captchaId", "cap-1"},
          {"backgroundImageBase64", kPNG.toBase64().toStdString()},
          {"pieceImageBase64", kPNG.left(40).toBase64().toStdString()},
          {"imageWidth", 320},
          {"imageHeight", 160},
          {"pieceWidth", 44},
          {"pieceHeight", 44.0},
          {"pieceY", 57},
          {"expiresIn", 120},
          {"emailDomains", {"qq.com", "163.com"}}};
}

// The parameters are json values so that a test can put a wrong type in either place. The default
// expiry ends in .5 to show that fractions of a second survive storage.
json authReply(json userId = 42, json expiresAt = 1'800'003'600.5) {
  return {{"accessToken", "tok-new"}, {"expiresAt", expiresAt}, {"user", {{"id", userId}}}};
}

class AccountCallsTest : public test::FakeServiceTest {
 protected:
  // Runs a call that must fail and returns the case of its ClientError. An exception of another
  // type is not caught and fails the test by itself.
  template <class F>
  Case failure(F&& call) {
    try {
      call();
    } catch (const AccountClient::ClientError& e) {
      return e.errorCase();
    }
    ADD_FAILURE() << "the call did not fail with a ClientError";
    // Reached just after the failure has been reported. The callers here expect badResponse or
    // notLoggedIn, so this value cannot pass for the result they want.
    return Case::http;
  }

  // Returns the one request recorded for a path and reports any other count. With none recorded it
  // hands back an empty Recorded, because back() on an empty list is undefined.
  FakeService::Recorded only(const char* path) {
    const auto requests = service_.requests(QString::fromLatin1(path));
    EXPECT_EQ(requests.size(), 1u) << path;
    return requests.empty() ? FakeService::Recorded{} : requests.back();
  }
};

// Makes the calls first and compares the recorded bodies afterwards, which works because each path
// is called exactly once.
TEST_F(AccountCallsTest, EveryUnsignedCallSendsItsPathAndBodyWithoutAuthorization) {
  service_.script("/v1/auth/captcha", Reply::json(200, captchaReply()));
  service_.script("/v1/auth/captcha/verify", Reply::json(200, {{"captchaTicket", "ticket-9"}}));
  service_.script("/v1/auth/register/request-code", Reply::json(200, {{"devCode", "123456"}}));
  service_.script("/v1/auth/password/request-code", Reply::json(200, {{"sent", true}}));
  service_.script("/v1/auth/password/reset", Reply::json(200, json::object()));
  service_.script("/v1/auth/login", Reply::json(200, authReply()));
  // Registration gets a text user id and login a numeric one, so both forms pass through the calls
  // here.
  service_.script("/v1/auth/register", Reply::json(200, authReply("u-7")));

  const AccountCaptcha captcha = AccountClient::requestCaptcha(QStringLiteral("register"));
  EXPECT_EQ(captcha, (AccountCaptcha{QStringLiteral("cap-1"), kPNG, kPNG.left(40), 320, 160, 44, 44, 57, 120,
                                     QStringList{QStringLiteral("qq.com"), QStringLiteral("163.com")}}));
  // The track is a list of position and time pairs; in the body each pair becomes an object with x
  // and t. Its last point, 131 at 820, repeats the offset and the elapsed time passed separately.
  EXPECT_EQ(AccountClient::verifyCaptcha(QStringLiteral("cap-1"), QStringLiteral("register"), 131, 820,
                                         {{0, 0}, {64, 300}, {131, 820}}),
            QStringLiteral("ticket-9"));
  EXPECT_EQ(AccountClient::requestRegistrationCode(QStringLiteral("A@b.com"), QStringLiteral("ticket-9")),
            std::optional<QString>(QStringLiteral("123456")));
  // The scripted reply has no devCode, which means no code to show, not an error. The empty ticket
  // is still sent as an empty string.
  EXPECT_EQ(AccountClient::requestPasswordResetCode(QStringLiteral("a@b.com"), QStringLiteral("")), std::nullopt);
  // The blanks around the new password must reach the service unchanged: trimming them would set a
  // password other than the one typed.
  AccountClient::resetPassword(QStringLiteral("a@b.com"), QStringLiteral("654321"), QStringLiteral(" new pw "));
  // The address is sent as typed. Lower-casing applies to the stored session, not to this body.
  AccountClient::login(QStringLiteral("Mixed@Example.COM"), QStringLiteral("pw"));
  AccountClient::registerAccount(QStringLiteral("New@Example.com"), QStringLiteral("111222"), QStringLiteral("pw2"),
                                 true);

  EXPECT_EQ(only("/v1/auth/captcha").json(), json({{"purpose", "register"}}));
  EXPECT_EQ(only("/v1/auth/captcha/verify").json(),
            json({{"captchaId", "cap-1"},
                  {"purpose", "register"},
                  {"offset", 131},
                  {"elapsedMS", 820},
                  {"track", {{{"x", 0}, {"t", 0}}, {{"x", 64}, {"t", 300}}, {{"x", 131}, {"t", 820}}}}}));
  EXPECT_EQ(only("/v1/auth/register/request-code").json(), json({{"email", "A@b.com"}, {"captchaTicket", "ticket-9"}}));
  EXPECT_EQ(only("/v1/auth/password/request-code").json(), json({{"email", "a@b.com"}, {"captchaTicket", ""}}));
  EXPECT_EQ(only("/v1/auth/password/reset").json(),
            json({{"email", "a@b.com"}, {"code", "654321"}, {"newPassword", " new pw "}}));
  EXPECT_EQ(only("/v1/auth/login").json(), json({{"email", "Mixed@Example.COM"}, {"password", "pw"}}));
  // The caller passes the consent as a flag, and the client adds the two document versions itself.
  // A change of either version in the client has to be made here too.
  EXPECT_EQ(only("/v1/auth/register").json(), json({{"email", "New@Example.com"},
                                                    {"code", "111222"},
                                                    {"password", "pw2"},
                                                    {"termsAccepted", true},
                                                    {"termsVersion", "2026-08-13"},
                                                    {"privacyVersion", "2026-10-25"}}));
  // Registration ran after a successful login, so a session was already stored, and its token
  // still must not appear on these calls.
  for (const FakeService::Recorded& request : service_.requests()) {
    EXPECT_FALSE(request.header("Authorization")) << request.path.toStdString();
    EXPECT_FALSE(request.header("X-Request-ID")) << request.path.toStdString();
  }
}

// Each row changes one key of a good reply. The list of mail domains is optional and falls back to
// empty; the other damaged keys make the whole reply a badResponse.
TEST_F(AccountCallsTest, CaptchaRepliesAreCheckedKeyByKey) {
  struct Row {
    const char* name;
    std::function<void(json&)> change;
    bool fails;
  };
  const std::vector<Row> rows = {
      {"no emailDomains", [](json& j) { j.erase("emailDomains"); }, false},
      {"emailDomains not a list", [](json& j) { j["emailDomains"] = "qq.com"; }, false},
      {"fractional pieceY", [](json& j) { j["pieceY"] = 57.5; }, true},
      {"pieceY as text", [](json& j) { j["pieceY"] = "57"; }, true},
      {"no expiresIn", [](json& j) { j.erase("expiresIn"); }, true},
      {"no captchaId", [](json& j) { j.erase("captchaId"); }, true},
      {"line break in Base64",
       [](json& j) {
         // The break goes in after 8 characters, a multiple of four, so a decoder that skips
         // foreign characters would return the right picture. The row passes only if the client
         // refuses such text outright.
         std::string text = j["backgroundImageBase64"];
         j["backgroundImageBase64"] = text.substr(0, 8) + "\n" + text.substr(8);
       },
       true},
      {"data-URL prefix",
       [](json& j) { j["pieceImageBase64"] = "data:image/png;base64," + j["pieceImageBase64"].get<std::string>(); },
       true},
      {"space in Base64", [](json& j) { j["pieceImageBase64"] = "iVBO Rw0K"; }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built anew for each row, so one row's damage does not carry over into the next.
    json reply = captchaReply();
    row.change(reply);
    // Scripting a path again replaces its earlier reply.
    service_.script("/v1/auth/captcha", Reply::json(200, reply));
    if (row.fails) {
      EXPECT_EQ(failure([] { AccountClient::requestCaptcha(QStringLiteral("register")); }), Case::badResponse);
    } else {
      EXPECT_TRUE(AccountClient::requestCaptcha(QStringLiteral("register")).emailDomains.isEmpty());
    }
  }
}

// The two strings are treated differently: a missing captcha ticket fails the call, while a
// devCode of the wrong type counts as no code.
TEST_F(AccountCallsTest, TicketsAndCodesTakeOnlyStrings) {
  service_.script("/v1/auth/captcha/verify", Reply::json(200, {{"captchaTicket", ""}}));
  // A ticket that is present but empty is still a string and is passed on. QString() compares
  // equal to an empty text.
  EXPECT_EQ(AccountClient::verifyCaptcha("c", "register", 1, 2, {}), QString());
  service_.script("/v1/auth/captcha/verify", Reply::json(200, {{"ticket", "x"}}));
  EXPECT_EQ(failure([] { AccountClient::verifyCaptcha("c", "register", 1, 2, {}); }), Case::badResponse);
  service_.script("/v1/auth/register/request-code", Reply::json(200, {{"devCode", 123456}}));
  EXPECT_EQ(AccountClient::requestRegistrationCode("a@b.com", "t"), std::nullopt);
}

// The service's own error text has to arrive unchanged beside the status, since it says more than
// a generic message could.
TEST_F(AccountCallsTest, RefusalsArriveAsHTTPErrorsWithTheServiceText) {
  service_.script("/v1/auth/login", Reply::json(403, {{"error", "邮箱或密码错误"}}));
  try {
    AccountClient::login("a@b.com", "wrong");
    // FAIL ends the test at once, so a login that wrongly succeeds is reported here.
    FAIL() << "login succeeded";
  } catch (const AccountClient::ClientError& e) {
    EXPECT_EQ(e.errorCase(), Case::http);
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.errorDescription(), QStringLiteral("邮箱或密码错误"));
  }
  // A refused login leaves no session behind.
  EXPECT_EQ(AccountSession::current(), std::nullopt);
}

// The rows separate replies that still log the user in, though perhaps without an id, from replies
// whose token or expiry makes the login fail.
TEST_F(AccountCallsTest, LoginStoresTheSessionUnderTheLowerCasedAddress) {
  struct Row {
    const char* name;
    json reply;
    // Two levels tell three outcomes apart: an outer none is a failed login, an inner none a login
    // without a usable user id, and a text the id as stored.
    std::optional<std::optional<QString>> userId;  // none: the login fails
  };
  // std::optional<QString>() fills the outer level with an empty inner one, whereas std::nullopt
  // leaves the outer level empty. Swapping the two would turn a login without an id into an
  // expected failure.
  const std::vector<Row> rows = {
      {"numeric id", authReply(42), std::optional<QString>(QStringLiteral("42"))},
      {"numeric id written as a float", authReply(42.0), std::optional<QString>(QStringLiteral("42"))},
      {"text id", authReply("u-1"), std::optional<QString>(QStringLiteral("u-1"))},
      {"empty text id", authReply(""), std::optional<QString>()},
      {"no user", json{{"accessToken", "tok-new"}, {"expiresAt", 1'800'003'600.5}}, std::optional<QString>()},
      {"id of another kind", authReply(json::array()), std::optional<QString>()},
      {"expiresAt quoted", authReply(42, "1800003600"), std::nullopt},
      {"token not text", json{{"accessToken", 7}, {"expiresAt", 1'800'003'600}}, std::nullopt},
      // A token ends up in a header: a line break in it would add headers of the service's choosing.
      {"token with CR LF", json{{"accessToken", "tok\r\nX-Injected: 1"}, {"expiresAt", 1'800'003'600}}, std::nullopt},
      {"token with a space", json{{"accessToken", "tok new"}, {"expiresAt", 1'800'003'600}}, std::nullopt},
      {"token with a control character", json{{"accessToken", "tok\u0001"}, {"expiresAt", 1'800'003'600}},
       std::nullopt},
      {"token not ASCII", json{{"accessToken", "令牌"}, {"expiresAt", 1'800'003'600}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, the session stored by the row before would still be there when a failing row
    // checks that none exists.
    AccountSession::clear();
    service_.script("/v1/auth/login", Reply::json(200, row.reply));
    if (!row.userId) {
      EXPECT_EQ(failure([] { AccountClient::login("Mixed@Example.COM", "pw"); }), Case::badResponse);
      EXPECT_EQ(AccountSession::current(), std::nullopt);
      continue;
    }
    AccountClient::login(QStringLiteral("Mixed@Example.COM"), QStringLiteral("pw"));
    // The expiry is read back from the row as a double, so 1800003600.5 must come through without
    // rounding to whole seconds.
    EXPECT_EQ(AccountSession::current(),
              (AccountSession::Stored{QStringLiteral("mixed@example.com"), QStringLiteral("tok-new"),
                                      row.reply["expiresAt"].get<double>(), *row.userId}));
  }
}

// Logout sends the token it was given but removes the stored session only if the two match, so a
// late logout of an old login cannot end a newer one.
TEST_F(AccountCallsTest, LogoutClearsOnlyTheSessionItWasGiven) {
  // Counts the account change announcements up to the disconnect near the end.
  int notifications = 0;
  const auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                           [&](const QString& name, const QVariant&) {
                                             if (name == AccountClient::accountChanged) ++notifications;
                                           });

  // Nothing given: nothing sent.
  AccountClient::logout(std::nullopt);
  EXPECT_TRUE(service_.requests().empty());

  // A session that is no longer the stored one.
  service_.script("/v1/auth/logout", Reply::json(200, json::object()));
  AccountSession::save(session("token-new"));
  // The given token goes into the header although another one is stored, and the stored session
  // stays.
  AccountClient::logout(session("token-old"));
  EXPECT_EQ(AccountSession::current(), session("token-new"));
  EXPECT_EQ(only("/v1/auth/logout").header("Authorization"), QByteArray("Bearer token-old"));
  EXPECT_EQ(only("/v1/auth/logout").body, "{}");

  // The service refuses with 401: the sender clears and announces once.
  service_.script("/v1/auth/logout", Reply::json(401, {{"error", "expired"}}));
  // A 401 already makes the sender clear the session and announce it. Logout then finds nothing
  // left to clear and must not announce a second time.
  AccountClient::logout(session("token-new"));
  EXPECT_EQ(AccountSession::current(), std::nullopt);
  // The count covers everything since the connection was made, so saving a session and logging out
  // the old one added nothing to it.
  EXPECT_EQ(notifications, 1);
  QObject::disconnect(connection);

  // The service unreachable: the stored session still goes.
  QTcpServer closed;
  // Listening for a moment yields a port number from the system; once closed, nothing answers
  // there and the connection is refused.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QByteArray unreachable = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
  closed.close();
  ScopedEnvironment api("VORL_API", unreachable);
  AccountSession::save(session("token-3"));
  // Logout must not let the transport error out, as an exception here would fail the test. The
  // user is logged out on this machine even when the service cannot be told.
  AccountClient::logout(session("token-3"));
  EXPECT_EQ(AccountSession::current(), std::nullopt);
}

// Calls that need a login fail with notLoggedIn before anything is sent, then carry the stored
// token once a session exists.
TEST_F(AccountCallsTest, SignedCallsCarryTheStoredToken) {
  EXPECT_EQ(failure([] { AccountClient::syncGlossary({{"changes", json::array()}}); }), Case::notLoggedIn);
  EXPECT_EQ(failure([] { AccountClient::submitFeedback("bug", "d", "c", "s", "r", "x"); }), Case::notLoggedIn);
  EXPECT_TRUE(service_.requests().empty());

  AccountSession::save(session("token-1"));
  service_.script("/v1/glossary/sync", Reply::json(200, {{"cursor", "c2"}, {"items", json::array()}}));
  // Both the body and the reply pass through unchanged; the client picks nothing out of the reply.
  EXPECT_EQ(AccountClient::syncGlossary({{"since", "c1"}, {"changes", json::array()}}),
            json({{"cursor", "c2"}, {"items", json::array()}}));
  const FakeService::Recorded sync = only("/v1/glossary/sync");
  EXPECT_EQ(sync.json(), json({{"since", "c1"}, {"changes", json::array()}}));
  EXPECT_EQ(sync.header("Authorization"), QByteArray("Bearer token-1"));
  EXPECT_FALSE(sync.header("X-Request-ID"));
}

// Six of the ten values come from the caller; the version, build, system name and architecture are
// filled in by the client.
TEST_F(AccountCallsTest, FeedbackSendsTheTenKeysAndNeedsATicket) {
  AccountSession::save(session("token-1"));
  InfoDictionary::ScopedOverride info(InfoDictionary::Values{{"CFBundleVersion", "42"}, {"CFBundleShortVersionString", "2.3.1"}});
  service_.script("/v1/feedback", Reply::json(200, {{"ticketNo", "FB-1001"}}));
  // The arguments are category, description, contact, stage, request id and diagnostics, in that
  // order. They are all plain text, so a swapped pair would compile and show up only in the body
  // compared below.
  EXPECT_EQ(AccountClient::submitFeedback("bug", "字幕错位", "qq:1", "done", "req-7", "log"), QStringLiteral("FB-1001"));
  const FakeService::Recorded request = only("/v1/feedback");
  EXPECT_EQ(request.json(), json({{"category", "bug"},
                                  {"description", "字幕错位"},
                                  {"contact", "qq:1"},
                                  {"appVersion", "2.3.1"},
                                  {"build", "42"},
                                  {"osVersion", QSysInfo::prettyProductName().toStdString()},
                                  {"architecture", AccountClient::runtimeArchitecture().toStdString()},
                                  {"stage", "done"},
                                  {"requestId", "req-7"},
                                  {"diagnostics", "log"}}));
  // The id of the earlier request is part of the report's body and must not become this request's
  // own header.
  EXPECT_FALSE(request.header("X-Request-ID"));
  EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer token-1"));
#if defined(__x86_64__)
  EXPECT_EQ(AccountClient::runtimeArchitecture(), QStringLiteral("x86_64"));
#endif

  // An empty ticket number counts as a bad reply here, unlike an empty captcha ticket, which is
  // accepted.
  for (const json& reply : {json{{"ticketNo", ""}}, json{{"ticketNo", 5}}, json::object()}) {
    service_.script("/v1/feedback", Reply::json(200, reply));
    EXPECT_EQ(failure([] { AccountClient::submitFeedback("bug", "d", "c", "s", "r", "x"); }), Case::badResponse);
  }

  // Without build values both fall back to the empty text.
  InfoDictionary::ScopedOverride bare(InfoDictionary::Values{});
  // The empty override lies inside the earlier one and hides its values for the rest of the test.
  service_.script("/v1/feedback", Reply::json(200, {{"ticketNo", "FB-2"}}));
  AccountClient::submitFeedback("bug", "d", "c", "s", "r", "x");
  // Takes the last entry because the path has recorded several requests by now. The keys stay in
  // the body with an empty text instead of being dropped.
  EXPECT_EQ(service_.requests("/v1/feedback").back().json()["build"], "");
  EXPECT_EQ(service_.requests("/v1/feedback").back().json()["appVersion"], "");
}

}  // namespace
}  // namespace vorlane
