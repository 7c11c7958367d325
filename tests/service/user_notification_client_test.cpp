/*
 * Checks how notification records are read from JSON and how the client fetches and confirms them
 * against a scripted service. item() and page() build well-formed replies that the cases then
 * damage, and failureOf() turns the outcome of a call into a case name that tables can compare.
 * Each client call is given a session, which is compared with the stored one before anything is
 * sent and again when the reply is in. Tests of the checks made before sending therefore also
 * assert that no request was recorded.
 */
#include <gtest/gtest.h>

#include "service/account_client.h"
#include "service/user_notification_client.h"
#include "service_test_support.h"
#include "support/fake_service.h"

#include <QtConcurrent/QtConcurrentRun>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;
using namespace std::chrono_literals;

// readAt is a json value, not a string, so that a case can pass a wrong type such as 5. Null
// leaves the field out of the item.
json item(const char* id, json readAt = nullptr) {
  json j = {{"id", id}, {"kind", "system"}, {"title", "标题"}, {"content", "内容"},
            {"createdAt", "2026-01-02T03:04:05Z"}, {"silent", false}};
  if (!readAt.is_null()) j["readAt"] = readAt;
  return j;
}

// The count and the cursor are json values for the same reason: the cases pass -1, 3.0 and null
// through them.
json page(json items, json unreadCount = 0, json nextCursor = "") {
  return {{"items", std::move(items)}, {"unreadCount", std::move(unreadCount)}, {"nextCursor", std::move(nextCursor)}};
}

// "none" means the call returned. Exceptions that are not an Error pass through and fail the test.
std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.caseName();
  }
  return "none";
}

TEST(UserNotificationRecords, PagesReadStrictlyAndWhole) {
  json noSilent = item("b");
  noSilent.erase("silent");
  json numericSilent = item("b");
  numericSilent["silent"] = 1;
  json noCursor = page(json::array());
  noCursor.erase("nextCursor");
  // A page is accepted whole or refused whole: one empty id between two valid items fails it and
  // is not skipped. 3.0 is a whole number, but nlohmann::json stores it as floating point, and the
  // reader takes integers only.
  const struct {
    const char* name;
    json reply;
    bool valid;
  } cases[] = {
      {"empty page", page(json::array()), true},
      {"null cursor", page(json::array(), 0, nullptr), false},
      {"missing cursor", noCursor, false},
      {"negative count", page(json::array(), -1), false},
      {"fractional count", page(json::array(), 3.0), false},
      {"string count", page(json::array(), "3"), false},
      {"empty id among valid items", page({item("a"), item(""), item("c")}), false},
      {"item without silent", page({item("a"), noSilent}), false},
      {"numeric silent", page({numericSilent}), false},
      {"item not an object", page({item("a"), "b"}), false},
      {"empty item object", page({json::object()}), false},
      {"items missing", json{{"unreadCount", 0}, {"nextCursor", ""}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string outcome = failureOf([&] { UserNotificationPage::fromJSON(c.reply); });
    EXPECT_EQ(outcome, c.valid ? "none" : "badResponse");
  }

  // readAt is read leniently, unlike silent: a value of the wrong type leaves the item unread and
  // does not fail the page.
  const UserNotificationPage read =
      UserNotificationPage::fromJSON(page({item("a"), item("b", "2026-01-03T00:00:00Z"), item("c", 5)}, 7, "n1"));
  ASSERT_EQ(read.items.size(), 3u);
  EXPECT_EQ(read.items[0].id, "a");
  EXPECT_EQ(read.items[0].readAt, std::nullopt);
  EXPECT_EQ(read.items[1].readAt, QStringLiteral("2026-01-03T00:00:00Z"));
  EXPECT_EQ(read.items[2].readAt, std::nullopt);  // not a string: unread
  EXPECT_EQ(read.unreadCount, 7);
  EXPECT_EQ(read.nextCursor, "n1");
  // Item c had readAt 5 above and has none here. The two pages are equal, so nothing of the bad
  // value is kept.
  EXPECT_EQ(read, UserNotificationPage::fromJSON(page({item("a"), item("b", "2026-01-03T00:00:00Z"), item("c")}, 7, "n1")));
}

TEST(UserNotificationRecords, MarkingReadNeverMovesAReadTime) {
  const AppUserNotification unread = AppUserNotification::fromJSON(item("a"));
  const AppUserNotification read = unread.markingRead(QStringLiteral("2026-02-01T00:00:00Z"));
  EXPECT_EQ(read.readAt, QStringLiteral("2026-02-01T00:00:00Z"));
  // The second call carries a later time and the first one stays, so marking again is harmless.
  EXPECT_EQ(read.markingRead(QStringLiteral("2027-01-01T00:00:00Z")).readAt, QStringLiteral("2026-02-01T00:00:00Z"));
  // The expected record is the unread one with just the time filled in, which shows that marking
  // alters no other field.
  AppUserNotification expected = unread;
  expected.readAt = read.readAt;
  EXPECT_EQ(read, expected);
}

class UserNotificationClientTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AccountSession::save(session("token-1"));
  }

  // Passes the session stored at the time of the call, so given and stored agree. Tests of a
  // mismatch call the client directly.
  UserNotificationPage fetch(int limit = 20, const char* cursor = "", bool unreadOnly = false) {
    return UserNotificationClient::fetch(limit, QString::fromUtf8(cursor), unreadOnly, AccountSession::current(), client_);
  }
};

TEST_F(UserNotificationClientTest, FetchClampsTheLimitAndSendsTheSessionToken) {
  service_.script("/v1/notifications", Reply::json(200, page({item("a")}, 1, "next")));
  // The limit is forced into 1 to 100: 0 and -5 become 1, 250 becomes 100, and 40 goes out
  // unchanged.
  for (const auto& [limit, sent] : std::vector<std::pair<int, int>>{{0, 1}, {-5, 1}, {250, 100}, {40, 40}}) {
    SCOPED_TRACE(limit);
    const UserNotificationPage result = fetch(limit, "c1", true);
    EXPECT_EQ(result.items.size(), 1u);
    // The one script answers all four calls and the requests accumulate, so the last one belongs
    // to this row.
    const auto request = service_.requests("/v1/notifications").back();
    EXPECT_EQ(request.json(), (json{{"limit", sent}, {"cursor", "c1"}, {"unreadOnly", true}}));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer token-1"));
    EXPECT_EQ(request.header("X-Request-ID"), std::nullopt);
  }
}

TEST_F(UserNotificationClientTest, MarkReadSendsOneBatchOfAtMostAHundred) {
  service_.script("/v1/notifications/read", Reply::json(200, {{"ok", true}}));
  QStringList hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(QStringLiteral("n%1").arg(i));

  // 101 ids are refused before sending, with the case that a bad reply would also give. The client
  // does not split the list; a caller with more has to send batches of its own.
  EXPECT_EQ(failureOf([&] { UserNotificationClient::markRead(hundred + QStringList{"x"}, AccountSession::current(), client_); }),
            "badResponse");
  EXPECT_TRUE(service_.requests().empty());

  UserNotificationClient::markRead(hundred, AccountSession::current(), client_);
  const auto requests = service_.requests("/v1/notifications/read");
  ASSERT_EQ(requests.size(), 1u);
  json expected = json::array();
  for (const QString& id : hundred) expected.push_back(id.toStdString());
  // JSON arrays compare in order, so this also checks that the ids go out in the order given.
  EXPECT_EQ(requests[0].json(), (json{{"ids", expected}}));

  // Nothing to confirm needs no session and sends nothing.
  AccountSession::clear();
  // The empty list is looked at before the session: with an id in it, std::nullopt would end as
  // notLoggedIn. The one request counted below is the earlier one.
  UserNotificationClient::markRead({}, std::nullopt, client_);
  EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(UserNotificationClientTest, MarkReadAcceptsOnlyABooleanTrue) {
  // The value has to be the JSON boolean true. The string "true", the number 1 and a reply without
  // the field are refused like false, although the status is 200.
  const struct {
    json reply;
    const char* outcome;
  } cases[] = {
      {{{"ok", true}}, "none"}, {{{"ok", false}}, "badResponse"}, {{{"ok", "true"}}, "badResponse"},
      {{{"ok", 1}}, "badResponse"}, {json::object(), "badResponse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    service_.script("/v1/notifications/read", Reply::json(200, c.reply));
    EXPECT_EQ(failureOf([&] { UserNotificationClient::markRead({"a"}, AccountSession::current(), client_); }), c.outcome);
  }
}

TEST_F(UserNotificationClientTest, CallsAreBoundToTheStoredSession) {
  // Both paths are scripted to succeed, so a call that got past the session check would show up as
  // "none" and as a recorded request.
  service_.script("/v1/notifications", Reply::json(200, page(json::array())));
  service_.script("/v1/notifications/read", Reply::json(200, {{"ok", true}}));
  AccountSession::Stored withUser = session("token-1");
  withUser.userId = QStringLiteral("u1");

  // No session at all is a sign-in problem, whatever is stored.
  EXPECT_EQ(failureOf([&] { UserNotificationClient::fetch(20, "", false, std::nullopt, client_); }), "notLoggedIn");
  EXPECT_EQ(failureOf([&] { UserNotificationClient::markRead({"a"}, std::nullopt, client_); }), "notLoggedIn");
  // A user id on one side only is another account.
  EXPECT_EQ(failureOf([&] { UserNotificationClient::fetch(20, "", false, withUser, client_); }), "cancelled");
  AccountSession::save(withUser);
  // The reverse of the case above: the stored session has the user id and the given one lacks it.
  // The token is the same in both.
  EXPECT_EQ(failureOf([&] { UserNotificationClient::markRead({"a"}, session("token-1"), client_); }), "cancelled");
  // Another token, or none stored.
  EXPECT_EQ(failureOf([&] { UserNotificationClient::fetch(20, "", false, session("token-2"), client_); }), "cancelled");
  AccountSession::clear();
  EXPECT_EQ(failureOf([&] { UserNotificationClient::fetch(20, "", false, withUser, client_); }), "cancelled");
  EXPECT_TRUE(service_.requests().empty());

  // The given session comes back as given, not as stored.
  AccountSession::save(withUser);
  // The two differ in the email alone and still count as the same session; what has to agree is
  // the token and the user id.
  AccountSession::Stored given = withUser;
  given.email = QStringLiteral("other@example.com");
  EXPECT_EQ(UserNotificationClient::requireCurrentSession(given), given);
}

TEST_F(UserNotificationClientTest, AReplyForAReplacedSessionIsDropped) {
  service_.script("/v1/notifications", Reply::json(200, page({item("a")}, 1)).held());
  const std::optional<AccountSession::Stored> started = AccountSession::current();
  HTTPClientSession* client = &client_;
  // fetch() blocks until the reply is in, so it runs on a pool thread while this one replaces the
  // session.
  QFuture<std::string> call = QtConcurrent::run([started, client] {
    return failureOf([&] { UserNotificationClient::fetch(20, "", false, started, *client); });
  });
  // The session may be replaced only once the request has arrived. Replaced earlier, the check
  // before sending would give "cancelled" too, and the check on the reply would go untested.
  ASSERT_TRUE(service_.waitForRequests(1));
  AccountSession::save(session("token-2"));
  service_.releaseHeld();
  test::waitProcessingEvents(call);
  EXPECT_EQ(call.result(), "cancelled");
}

TEST_F(UserNotificationClientTest, ServiceErrorsPassThroughAndCancellationIsHonoured) {
  service_.script("/v1/notifications", Reply::json(500, {{"error", "维护中"}}));
  try {
    fetch();
    // Reached if fetch() returns normally, so a swallowed error cannot pass the test.
    FAIL() << "no error";
  } catch (const AccountClient::ClientError& e) {
    EXPECT_EQ(e.errorCase(), AccountClient::ClientError::Case::http);
    EXPECT_EQ(e.errorDescription(), "维护中");
  }
  service_.script("/v1/notifications", Reply::json(200, page(json::array())));
  const auto token = CancellationToken::create();
  // The service would answer with a valid page, so the case comes from the token and not from the
  // reply.
  token->cancel();
  EXPECT_EQ(failureOf([&] { UserNotificationClient::fetch(20, "", false, AccountSession::current(), client_, token); }),
            "cancelled");
}

}  // namespace
}  // namespace vorlane
