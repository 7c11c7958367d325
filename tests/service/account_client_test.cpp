#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "core/json_coding.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/announcement_controller.h"
#include "service_test_support.h"
#include "support/fake_service.h"
#include "support/log_capture.h"
#include "support/resource_use.h"

#include <QFutureWatcher>
#include <QThread>

#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using test::ScopedEnvironment;
using Reply = FakeService::Reply;
using Case = AccountClient::ClientError::Case;
using namespace std::chrono_literals;

// One notification as it arrived, with the thread it arrived on, since listeners rely on being
// called on the main thread.
struct Posted {
  QString name;
  QVariant object;
  bool onMainThread = false;
};

// Adds a recorder for notifications to the service fixture, along with two short ways to send a
// request.
class AccountClientTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    // Connected without a receiver object, the lambda runs directly on the thread that emits the
    // signal. That is why the current thread tells where the notification was delivered.
    connection_ = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                   [this](const QString& name, const QVariant& object) {
                                     posted_.push_back({name, object, QThread::currentThread() == qApp->thread()});
                                   });
  }
  void TearDown() override {
    // The lambda holds this, so it is disconnected before the fixture goes; a later notification
    // would otherwise write into a destroyed object.
    QObject::disconnect(connection_);
    FakeServiceTest::TearDown();
  }

  // Sends through the fixture's own client_. Tests that need another timeout, certificate or
  // cancellation call postJSON directly with their own session.
  json post(const QString& path, const json& body = json::object(), std::optional<QString> token = std::nullopt,
            std::optional<QString> requestID = std::nullopt) {
    return AccountClient::postJSON(path, body, token, requestID, client_);
  }

  // The error of a call that must fail with a ClientError.
  AccountClient::ClientError clientError(const QString& path, std::optional<QString> token = std::nullopt) {
    try {
      post(path, json::object(), token);
    } catch (const AccountClient::ClientError& e) {
      return e;
    }
    ADD_FAILURE() << "no ClientError for " << path.toStdString();
    // Just satisfies the return type; the failure has already been reported on the line before.
    return AccountClient::ClientError::badResponse();
  }

  QMetaObject::Connection connection_;
  std::vector<Posted> posted_;
};

TEST_F(AccountClientTest, SendsTheFixedHeadersInOrderWithTokenAndRequestIDOnlyWhenGiven) {
  service_.script("/v1/x", Reply::json(200, {{"ok", true}}));
  // The build is given as "+42" and must arrive as "42": the header carries the parsed number, not
  // the raw text.
  InfoDictionary::ScopedOverride info(InfoDictionary::Values{{"CFBundleVersion", "+42"}, {"CFBundleShortVersionString", "2.3.1"}});
  struct Row {
    std::optional<QString> token;
    std::optional<QString> requestID;
  };
  // Token and request id are tried separately so that neither can bring the other along. The last
  // row has an empty token, which still counts as given.
  for (const Row& row : {Row{std::nullopt, std::nullopt}, Row{QStringLiteral("abc"), std::nullopt},
                         Row{std::nullopt, QStringLiteral("req-1")}, Row{QStringLiteral(""), QStringLiteral("req-2")}}) {
    EXPECT_EQ(post("/v1/x", {{"b", "中文/路径"}, {"a", 1}}, row.token, row.requestID), json({{"ok", true}}));
    const FakeService::Recorded request = service_.requests().back();
    EXPECT_EQ(request.method, "POST");
    // The keys come out sorted, without blanks, and the Chinese text and the slash are not
    // escaped. The body was passed with b before a, so the order is the writer's.
    EXPECT_EQ(request.body, R"({"a":1,"b":"中文/路径"})");
    std::vector<QByteArray> expected = {"Content-Type",  "Accept",        "Cache-Control", "X-App-Build",
                                        "X-App-Version", "X-App-Channel", "X-App-Platform"};
    if (row.token) expected.push_back("Authorization");
    if (row.requestID) expected.push_back("X-Request-ID");
    std::vector<QByteArray> ours;
    // The HTTP layer adds headers of its own, such as Host. Filtering to the expected names keeps
    // the received order of the client's headers, so the comparison checks order and absence
    // together.
    for (const QByteArray& name : request.headerNames()) {
      if (std::find(expected.begin(), expected.end(), name) != expected.end()) ours.push_back(name);
    }
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Cache-Control"), "no-store");
    EXPECT_EQ(request.header("X-App-Build"), "42");
    EXPECT_EQ(request.header("X-App-Version"), "2.3.1");
    EXPECT_EQ(request.header("X-App-Channel"), "stable");
    EXPECT_EQ(request.header("X-App-Platform"), "macos");
    EXPECT_EQ(request.header("Authorization"),
              // The server drops trailing blanks: an empty token arrives as "Bearer".
              row.token ? std::optional<QByteArray>(("Bearer " + row.token->toUtf8()).trimmed()) : std::nullopt);
    EXPECT_EQ(request.header("X-Request-ID"),
              row.requestID ? std::optional<QByteArray>(row.requestID->toUtf8()) : std::nullopt);
  }
}

// A line break in a header value would let it add headers, so a value with such a character has to
// stop the request altogether. The sender checks this itself and does not rely on login having
// refused the token.
TEST_F(AccountClientTest, HeaderValuesOutsideVisibleASCIIAreNeverSent) {
  service_.script("/v1/x", Reply::json(200, {{"ok", true}}));
  // Covers CR LF, a lone LF, a blank, a tab, DEL, non-ASCII text and a NUL as the first character.
  const QString bad[] = {
      QStringLiteral("tok\r\nX-Injected: 1"), QStringLiteral("tok\nen"), QStringLiteral("tok en"),
      QStringLiteral("tok\ten"), QStringLiteral("tok\x7f"), QStringLiteral("令牌"), QString(QChar(0)) + QStringLiteral("tok")};
  for (const QString& value : bad) {
    SCOPED_TRACE(value.toStdString());
    // Each value is tried once as the token and once as the request id, because both end up in
    // headers.
    for (const bool asToken : {true, false}) {
      try {
        post("/v1/x", json::object(), asToken ? std::optional<QString>(value) : std::nullopt,
             asToken ? std::nullopt : std::optional<QString>(value));
        ADD_FAILURE() << "sent";
      } catch (const AccountClient::ClientError& e) {
        EXPECT_EQ(e.errorCase(), Case::badResponse);
      }
    }
  }
  // A stored session whose token came in some other way is not sent either.
  AccountSession::save(session("tok\r\nX-Injected: 1"));
  // The session was saved directly, past the check a login makes, so the refusal has to come from
  // the sending side.
  EXPECT_THROW(AccountClient::postAuthorized("/v1/x", json::object()), AccountClient::ClientError);
  EXPECT_TRUE(service_.requests().empty());

  // The counterpart: the punctuation found in bearer tokens must still pass, or valid logins would
  // break.
  EXPECT_EQ(post("/v1/x", json::object(), QStringLiteral("tok-1.A_b~+/="), QStringLiteral("req-1")),
            json({{"ok", true}}));
  EXPECT_EQ(service_.requests().size(), 1u);
}

// Only status 200 with a JSON object is a success. A 200 with anything else is a badResponse with
// status 0, and other statuses are http errors that keep their number; even 201 with a good object
// counts as one.
TEST_F(AccountClientTest, MapsRepliesToResultsAndErrors) {
  // A proxy's error page of about 4 MB.
  QByteArray htmlPage = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1>\r\n";
  while (htmlPage.size() < 4 * 1024 * 1024) htmlPage += "<p>upstream \x1b[31mtimed out\x1b[0m</p>\r\n";
  htmlPage += "</body></html>";
  struct Row {
    const char* path;
    Reply reply;
    std::optional<Case> error;  // none: success
    int status;
    QString message;
  };
  const std::vector<Row> rows = {
      {"/ok", Reply::json(200, {{"v", 1}}), std::nullopt, 0, {}},
      {"/array", Reply::json(200, json::array({1, 2})), Case::badResponse, 0, "服务响应格式异常"},
      {"/text", Reply::raw(200, "hello"), Case::badResponse, 0, "服务响应格式异常"},
      {"/empty", Reply::raw(200, ""), Case::badResponse, 0, "服务响应格式异常"},
      {"/created", Reply::json(201, {{"v", 1}}), Case::http, 201, "请求失败（HTTP 201）"},
      {"/moved", Reply::raw(302, ""), Case::http, 302, "请求失败（HTTP 302）"},
      {"/error", Reply::json(500, {{"error", "服务繁忙"}}), Case::http, 500, "服务繁忙"},
      {"/empty-error", Reply::json(500, {{"error", ""}}), Case::http, 500, ""},
      // Only the service's own "error" text reaches the user; any other body
      // gives the generic message with the status.
      {"/number-error", Reply::json(500, {{"error", 7}}), Case::http, 500, "请求失败（HTTP 500）"},
      {"/empty-500", Reply::raw(500, ""), Case::http, 500, "请求失败（HTTP 500）"},
      {"/bad-utf8", Reply::raw(500, "\xff\xfe oops"), Case::http, 500, "请求失败（HTTP 500）"},
      {"/upgrade-text", Reply::raw(426, "please upgrade"), Case::http, 426, "请求失败（HTTP 426）"},
      {"/proxy-page", Reply::raw(502, htmlPage, "text/html"), Case::http, 502, "请求失败（HTTP 502）"},
  };
  // Every path is scripted before the first call and used once, so the request count at the end
  // can be compared with the number of rows.
  for (const Row& row : rows) service_.script(row.path, row.reply);
  const test::LogCapture log;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    if (!row.error) {
      EXPECT_EQ(post(row.path), json({{"v", 1}}));
      continue;
    }
    // An "error" text is shown as it stands, even when empty. A number under that key, broken
    // UTF-8 or a page falls back to the message with the status.
    const AccountClient::ClientError error = clientError(row.path);
    EXPECT_EQ(error.errorCase(), *row.error);
    EXPECT_EQ(error.status(), row.status);
    EXPECT_EQ(error.errorDescription(), row.message);
  }
  // The log has a short, clean excerpt of the page.
  EXPECT_TRUE(log.contains(QStringLiteral("502 Bad Gateway"))) << log.text().toStdString();
  // The page is about 4 MB with colour codes and carriage returns; the log lines must stay below
  // 400 characters and hold neither.
  for (const QString& line : log.lines()) {
    EXPECT_LT(line.size(), 400) << line.toStdString();
    EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(u'\r')) << line.toStdString();
  }
  // The redirect was not followed.
  EXPECT_EQ(service_.requests().size(), rows.size());
  // Just the 426 row announces anything. Its body is plain text, so the notification carries no
  // object.
  ASSERT_EQ(posted_.size(), 1u);
  EXPECT_EQ(posted_[0].name, AccountClient::vorlUpgradeRequired);
  EXPECT_FALSE(posted_[0].object.isValid());
}

// Bodies may be endless, huge with or without an announced length, or one byte over the limit. The
// client has to stop reading at maxReplyBytes in each case instead of collecting the body and
// judging it afterwards.
TEST_F(AccountClientTest, RepliesBeyondTheSizeLimitAreStoppedThere) {
  constexpr qint64 limit = AccountClient::maxReplyBytes;
  constexpr qint64 oneGB = 1LL << 30;
  struct Row {
    const char* path;
    Reply reply;
    // A success needs its body; an error status is its own error whatever the page.
    int status = 0;
  };
  // A length of -1 streams without end. The variants without a length make sure the limit holds by
  // counting bytes, since there is no announced size to refuse up front.
  const std::vector<Row> rows = {
      {"/endless", Reply::streamed(200, "[0,", -1, "application/json")},
      {"/gigabyte", Reply::streamed(200, "0", oneGB, "application/json")},
      {"/gigabyte-unannounced", Reply::streamed(200, "0", oneGB, "application/json").withoutLength()},
      {"/error-page", Reply::streamed(500, "<p>Service Unavailable</p>", 50LL << 20), 500},
      {"/error-page-unannounced", Reply::streamed(500, "<p>Service Unavailable</p>", 50LL << 20).withoutLength(), 500},
      {"/just-over", Reply::streamed(200, " ", limit + 1, "application/json")},
  };
  // The peak is a high-water mark for the whole process, so the check uses its rise during the
  // rows, not its value.
  const std::int64_t peakBefore = test::peakResidentBytes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    service_.script(row.path, row.reply);
    const qint64 streamedBefore = service_.streamedBodyBytes();
    const auto started = std::chrono::steady_clock::now();
    const AccountClient::ClientError error = clientError(row.path);
    // A status of 0 marks rows answered with 200, where a body cut short is useless. For a 500 the
    // error is known from the status, so the oversized page must not hide it.
    if (row.status == 0) {
      EXPECT_EQ(error.errorCase(), Case::badResponse);
      EXPECT_EQ(error.errorDescription(), "服务响应格式异常");
    } else {
      EXPECT_EQ(error.status(), row.status);
      EXPECT_EQ(error.errorDescription(), QStringLiteral("请求失败（HTTP %1）").arg(row.status));
    }
    // An endless body never finishes by itself, so ending within 4 s shows that the client stopped
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    // The connection was closed, not drained (a gigabyte): what the stand-in
    // had handed to the sockets' buffers by then varies with the load.
    EXPECT_LT(service_.streamedBodyBytes() - streamedBefore, limit + (64 << 20));
  }
  // A rise below 200 MiB rules out that a 1 GiB body was held in memory. The extra term allows for
  // freed memory that a sanitizer build keeps back.
  EXPECT_LT(test::peakResidentBytes() - peakBefore, (200LL << 20) + test::sanitizerQuarantineBytes());

  // The automatic announcement pass is held to the same limit.
  service_.script("/v1/app/announcements", Reply::streamed(200, "{\"a\":", -1, "application/json"));
  // fetch does not go through this fixture's post, so the limit is checked on that path as well,
  // again with a body that does not end.
  try {
    AnnouncementClient::fetch(client_);
    ADD_FAILURE() << "no error";
  } catch (const AccountClient::ClientError& e) {
    EXPECT_EQ(e.errorCase(), Case::badResponse);
  }

  // A reply of exactly the limit is read.
  std::string padded = R"({"v":1,"pad":")";
  // The opening is 14 characters and the closing quote and brace take 2, so the filler is the
  // limit less 16 and the total is exactly the limit.
  padded += std::string(size_t(limit) - padded.size() - 2, 'x');
  padded += "\"}";
  // Guards the arithmetic above: one byte too many or too few would test another case than the one
  // meant.
  ASSERT_EQ(qint64(padded.size()), limit);
  service_.script("/exactly", Reply::raw(200, QByteArray::fromStdString(padded), "application/json"));
  EXPECT_EQ(post("/exactly").value("v", 0), 1);
}

// The reply object travels twice, inside the error for the caller and inside the notification for
// listeners, so either can read fields such as minBuild.
TEST_F(AccountClientTest, UpgradeRequiredCarriesTheReplyObject) {
  service_.script("/v1/x", Reply::json(426, {{"error", "请升级"}, {"minBuild", 9}}));
  const AccountClient::ClientError error = clientError("/v1/x");
  EXPECT_EQ(error.status(), 426);
  EXPECT_EQ(error.errorDescription(), "请升级");
  ASSERT_TRUE(error.reply());
  EXPECT_EQ((*error.reply())["minBuild"], 9);
  ASSERT_EQ(posted_.size(), 1u);
  // Checked first because value() on a QVariant of another type gives a default json, which would
  // hide the real cause.
  ASSERT_TRUE(posted_[0].object.canConvert<json>());
  EXPECT_EQ(posted_[0].object.value<json>()["minBuild"], 9);
}

// A 401 says something about the token that was sent, not about the one stored now. An answer to
// an old token, or to a request without one, must leave the current login alone.
TEST_F(AccountClientTest, UnauthorizedEndsOnlyTheSessionWhoseTokenWasSent) {
  service_.script("/v1/x", Reply::json(401, {{"error", "登录已过期"}}));
  struct Row {
    const char* name;
    std::optional<QString> sent;
    bool clears;
  };
  for (const Row& row : {Row{"stored token", QStringLiteral("token-1"), true}, Row{"no token", std::nullopt, false},
                         Row{"stale token", QStringLiteral("old"), false}}) {
    SCOPED_TRACE(row.name);
    // Both the recorded notifications and the session are reset, because the first row clears one
    // and adds to the other.
    posted_.clear();
    AccountSession::save(session("token-1"));
    const AccountClient::ClientError error = clientError("/v1/x", row.sent);
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(error.errorDescription(), "登录已过期");
    EXPECT_EQ(AccountSession::current().has_value(), !row.clears);
    // An assertion, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(posted_.size(), row.clears ? 1u : 0u);
    if (row.clears) EXPECT_EQ(posted_[0].name, AccountClient::accountChanged);
  }
}

// A sender on a worker never waits for the main thread, which may be waiting
// for it (a controller going at the quit); what it announces still reaches
// the main thread before the error does.
TEST_F(AccountClientTest, NotificationsFromAWorkerThreadArriveOnTheMainThreadBeforeTheError) {
  // 401 clears the session and 426 does not, but both announce something, so the delivery order is
  // checked for each.
  for (const int status : {401, 426}) {
    SCOPED_TRACE(status);
    posted_.clear();
    service_.script("/v1/x", Reply::json(status, {}));
    AccountSession::save(session("token-1"));
    QFuture<json> future = AccountClient::postJSONAsync("/v1/x", json::object(), QStringLiteral("token-1"),
                                                        std::nullopt, client_);
    std::optional<size_t> announcedBeforeTheError;
    QFutureWatcher<json> watcher;
    // The finished signal reaches the main thread through its event loop. Noting the number of
    // notifications at that moment shows which of the two came first.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&] { announcedBeforeTheError = posted_.size(); });
    watcher.setFuture(future);
    // The main thread is busy here: the worker must end without it.
    EXPECT_LT(test::timed([&] {
                try {
                  future.waitForFinished();
                } catch (...) {
                  // The error is looked at below.
                }
              }),
              5s);
    EXPECT_THROW(future.result(), AccountClient::ClientError);
    // The queued notification and the finished signal are both delivered here, once events are
    // processed.
    ASSERT_TRUE(test::waitProcessingEventsUntil([&] { return announcedBeforeTheError.has_value(); }));
    // A 0 here would mean that the error arrived before its notification.
    EXPECT_EQ(announcedBeforeTheError, 1u);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_TRUE(posted_[0].onMainThread);
    EXPECT_EQ(AccountSession::current().has_value(), status != 401);
  }
}

// Failures below HTTP surface as TransportError, not as a ClientError, and the sender does not try
// again on its own.
TEST_F(AccountClientTest, TransportFailuresPassThroughWithoutRetry) {
  // The wait is 300 ms, so the reply delayed by 3 s counts as a timeout without making the test
  // slow.
  HTTPClientSession impatient(HTTPClientSession::Options{300ms, {}});
  service_.script("/drop", Reply::of(Reply::Kind::drop));
  service_.script("/garbage", Reply::of(Reply::Kind::garbage));
  service_.script("/cut", Reply::json(200, {{"long", std::string(200, 'x')}}));
  // Replaces the reply scripted just before for the same path: an ordinary JSON reply whose kind
  // is changed so that the connection ends partway through.
  service_.script("/cut", [] {
    Reply r = Reply::json(200, {{"v", 1}});
    r.kind = Reply::Kind::cutOff;
    return r;
  }());
  service_.script("/slow", Reply::json(200, {{"v", 1}}).delayed(3s));
  for (const char* path : {"/drop", "/garbage", "/cut", "/slow"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(AccountClient::postJSON(path, json::object(), std::nullopt, std::nullopt, impatient), TransportError);
    // Qt's HTTP layer itself sends a request again when the connection closes
    // before any byte of a reply; the sender adds no retry of its own.
    const size_t sent = service_.requests(path).size();
    if (std::string(path) == "/drop") {
      // A range, since the repeats come from Qt and not from the code under test. The other
      // failures allow exactly one request.
      EXPECT_GE(sent, 1u);
      EXPECT_LE(sent, 3u);
    } else {
      EXPECT_EQ(sent, 1u);
    }
  }
  // The service is created for its address alone and is gone before the call, so the port it had
  // used refuses the connection.
  QString closedBase;
  {
    FakeService gone;
    closedBase = gone.baseURL();
  }
  ScopedEnvironment refused("VORL_API", closedBase.toUtf8());
  EXPECT_THROW(post("/v1/x"), TransportError);
}

// The reply is held back, so the call can end early only through the token.
TEST_F(AccountClientTest, CancellingAbortsTheRequestInFlight) {
  service_.script("/v1/x", Reply::json(200, {{"v", 1}}).held());
  auto token = CancellationToken::create();
  std::thread canceller([&] {
    // Waiting until the request has arrived makes the cancel hit a running request; cancelling
    // sooner would test a call that had not started.
    service_.waitForRequests(1);
    token->cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(AccountClient::postJSON("/v1/x", json::object(), std::nullopt, std::nullopt, client_, token),
               CancellationError);
  // Shows that the cancel broke off the wait, as the service does not answer before releaseHeld.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  canceller.join();
  service_.releaseHeld();
  EXPECT_EQ(service_.requests().size(), 1u);
}

// What the application does as its loop ends: nothing waits for the service
// any more, however long that would take.
TEST_F(AccountClientTest, ClosingTheSessionEndsRequestsInFlightAndRefusesLaterOnes) {
  service_.script("/v1/x", Reply::json(200, {{"v", 1}}).held());
  // With a timeout of 60 s, an end within 1 s of closing cannot be a timeout.
  HTTPClientSession closing(HTTPClientSession::Options{60s, {}});
  std::optional<std::chrono::steady_clock::time_point> ended;
  std::thread sender([&] {
    // The sender sees the same CancellationError as with a token, so callers can treat a closing
    // application like any cancelled call.
    EXPECT_THROW(AccountClient::postJSON("/v1/x", json::object(), std::nullopt, std::nullopt, closing),
                 CancellationError);
    ended = std::chrono::steady_clock::now();
  });
  // Closing has to come after the request is in flight; otherwise the test would repeat the
  // refusal of later calls checked below.
  ASSERT_TRUE(service_.waitForRequests(1));
  const auto closed = std::chrono::steady_clock::now();
  closing.close();
  // The other thread writes ended, so it may be read only after the join.
  sender.join();
  ASSERT_TRUE(ended);
  EXPECT_LT(*ended - closed, 1s);
  // A closed session stays closed: a new call fails with the same error and does not reach the
  // service.
  EXPECT_THROW(AccountClient::postJSON("/v1/x", json::object(), std::nullopt, std::nullopt, closing), CancellationError);
  service_.releaseHeld();
  EXPECT_EQ(service_.requests().size(), 1u) << "nothing sent once closed";
}

// The same service is asked twice: the session that was given its certificate succeeds, and
// client_, which was not, fails in transport before a reply is read.
TEST_F(AccountClientTest, HttpsNeedsATrustedCertificate) {
  FakeService secure(FakeService::Options{true});
  secure.script("/v1/x", Reply::json(200, {{"v", 1}}));
  ScopedEnvironment api("VORL_API", secure.baseURL().toUtf8());
  HTTPClientSession trusting(HTTPClientSession::Options{5s, {secure.certificate()}});
  EXPECT_EQ(AccountClient::postJSON("/v1/x", json::object(), std::nullopt, std::nullopt, trusting), json({{"v", 1}}));
  EXPECT_THROW(post("/v1/x"), TransportError);
}

// Covers which setting supplies the address and which addresses are refused before anything is
// sent.
TEST_F(AccountClientTest, BaseURLChoiceAndRefusals) {
  {
    // Sent as built (the server itself folds the double slash).
    ScopedEnvironment api("VORL_API", (service_.baseURL() + "/").toUtf8());
    EXPECT_EQ(AccountClient::baseURL(), service_.baseURL() + "/");
    QUrl sentTo;
    // The observer sees the URL as the client built it, which matters because the service would
    // record the folded path.
    client_.setRequestObserver([&](const HTTPClientSession::Request& r) { sentTo = r.url; });
    try {
      post("/v1/x");
    } catch (const Error&) {
    }
    // The observer refers to the local sentTo, so it is removed before that variable goes out of
    // scope.
    client_.setRequestObserver(nullptr);
    EXPECT_EQ(sentTo.path(), "//v1/x");
  }
  {
    // An empty variable counts as not set, and the address comes from the info values.
    ScopedEnvironment api("VORL_API", "");
    InfoDictionary::ScopedOverride info(InfoDictionary::Values{{"VorlaneAPIBaseURL", "https://api.example.com"}});
    EXPECT_EQ(AccountClient::baseURL(), "https://api.example.com");
  }
  // The count so far, since the call with the doubled slash may already have been recorded.
  const size_t sent = service_.requests().size();
  // Plain http is refused for a public name and for an address in a private network alike, and so
  // are another scheme, a text that is no URL and no address at all. The empty entry works only
  // because the info values are empty too.
  for (const char* base : {"", "http://example.com", "http://10.0.0.8:8080", "ftp://127.0.0.1", "not a url"}) {
    SCOPED_TRACE(base);
    ScopedEnvironment api("VORL_API", base);
    InfoDictionary::ScopedOverride info(InfoDictionary::Values{});
    EXPECT_EQ(clientError("/v1/x").errorCase(), Case::badResponse);
  }
  EXPECT_EQ(service_.requests().size(), sent);
}

// JSON has no NaN and strings must be valid UTF-8. The body is written before the request goes
// out, so a failure there leaves nothing half sent. By default nlohmann's dump writes NaN as null,
// which this test rules out.
TEST_F(AccountClientTest, ABodyThatCannotBeWrittenSendsNothing) {
  EXPECT_THROW(post("/v1/x", {{"v", std::nan("")}}), JSONCodingError);
  EXPECT_THROW(post("/v1/x", {{"v", std::string("\xff")}}), JSONCodingError);
  EXPECT_TRUE(service_.requests().empty());
}

// The paths have to match exactly: with a trailing slash the proofreading path gets the ordinary
// 300 s instead of 180 s.
TEST_F(AccountClientTest, OnlyTheTwoProofreadingPathsGetThreeMinutes) {
  service_.scriptHandler("/v1/proofread", [](const FakeService::Recorded&) { return Reply::json(200, {}); });
  std::vector<std::chrono::milliseconds> seen;
  client_.setRequestObserver([&](const HTTPClientSession::Request& r) { seen.push_back(r.timeout); });
  for (const char* path : {"/v1/proofread", "/v1/evaluation/proofread", "/v1/proofread/", "/v1/translate"}) {
    // Whether the calls succeed does not matter, so errors are swallowed; the observer has noted
    // the timeout by then.
    try {
      post(path);
    } catch (const Error&) {
    }
  }
  client_.setRequestObserver(nullptr);
  // The expected times stand in the order of the path list above.
  EXPECT_EQ(seen, (std::vector<std::chrono::milliseconds>{180s, 180s, 300s, 300s}));
}

TEST_F(AccountClientTest, PostAuthorizedNeedsALiveSession) {
  service_.script("/v1/feedback", Reply::json(200, {{"ticketNo", "T1"}}));
  // The first round has no session at all and the second one that ends exactly at the fixture's
  // current time, which already counts as expired. Both must fail alike.
  for (const bool expiredSession : {false, true}) {
    if (expiredSession) AccountSession::save(session("token-1", kNow));  // expires now
    try {
      AccountClient::postAuthorized("/v1/feedback", json::object());
      ADD_FAILURE();
    } catch (const AccountClient::ClientError& e) {
      EXPECT_EQ(e.errorCase(), Case::notLoggedIn);
      EXPECT_EQ(e.errorDescription(), "请先登录Vorlane 账号");
    }
    EXPECT_FALSE(AccountSession::current());
  }
  // Checked after both rounds: a missing or expired login is noticed before a request is made.
  EXPECT_EQ(service_.requests().size(), 0u);
  AccountSession::save(session("token-2"));
  EXPECT_EQ(AccountClient::postAuthorized("/v1/feedback", json::object(), QStringLiteral("r")).value("ticketNo", ""),
            "T1");
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_EQ(service_.requests()[0].header("Authorization"), "Bearer token-2");
}

// Needs no service, since the answer depends on settings alone. The info value is asked first,
// then VORL_ENV, then the host in VORL_API; the first one present decides, even when it says no.
TEST(AccountClientEnvironment, LocalPreviewEnvironment) {
  struct Row {
    std::optional<QString> info;
    std::optional<QByteArray> env;
    std::optional<QByteArray> api;
    bool expected;
  };
  // With "prod" in the info values, neither the variable "dev" nor a local address counts. "TEST"
  // is present but not recognised, as names are compared by case, so the local address after it is
  // not consulted. The host, by contrast, may be written LOCALHOST.
  const std::vector<Row> rows = {
      {QStringLiteral("dev"), std::nullopt, std::nullopt, true},
      {QStringLiteral("test"), std::nullopt, std::nullopt, true},
      {QStringLiteral("prod"), QByteArray("dev"), QByteArray("http://127.0.0.1:8080"), false},
      {QStringLiteral("Dev"), std::nullopt, std::nullopt, false},
      {std::nullopt, QByteArray("test"), std::nullopt, true},
      {std::nullopt, QByteArray("TEST"), QByteArray("http://localhost:1"), false},
      {std::nullopt, std::nullopt, QByteArray("http://LOCALHOST:8080"), true},
      {std::nullopt, std::nullopt, QByteArray("http://127.0.0.1:9"), true},
      {std::nullopt, std::nullopt, QByteArray("https://api.example.com"), false},
      {std::nullopt, std::nullopt, QByteArray("no host"), false},
      {std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Row& row : rows) {
    InfoDictionary::Values values;
    // The key is left out when the row has no value, because an empty text might not be treated
    // the same as a missing key.
    if (row.info) values["VorlaneEnvironment"] = *row.info;
    InfoDictionary::ScopedOverride info(values);
    // A row without a value passes none here, so a setting from the machine running the tests
    // cannot change the result.
    ScopedEnvironment env("VORL_ENV", row.env);
    ScopedEnvironment api("VORL_API", row.api);
    EXPECT_EQ(AccountClient::isLocalPreviewEnvironment(), row.expected)
        << row.info.value_or("-").toStdString() << " " << row.env.value_or("-").toStdString() << " "
        << row.api.value_or("-").toStdString();
  }
}

}  // namespace
}  // namespace vorlane
