/*
 * Tests the announcement feed parser, the message centre section names and AnnouncementController
 * against a scripted fake service. A test scripts a reply, calls refresh(), which runs the main
 * thread's events until the fetch is done, and then looks at the published list, banner and unread
 * count. Read and dismissed marks go to a defaults file private to the test, where they are keyed
 * by id and updatedAt, so a changed announcement counts as new. The controller is built on first
 * use with injected fetch, link opening and mode check.
 */
#include <gtest/gtest.h>

#include "core/updater_version.h"
#include "platform/process/private_temporary_folder.h"
#include "service/account_client.h"
#include "service/announcement_controller.h"
#include "service_test_support.h"
#include "support/fake_service.h"
#include "support/test_paths.h"

#include <QThreadPool>

#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using Reply = FakeService::Reply;

// The fake service scripts and records requests by path, so this must be the path the client asks
// for.
constexpr const char* kPath = "/v1/app/announcements";

// Builds an entry that parses as it stands, so a test spoils just the key it is about. An empty
// label and link together mean an announcement without an action.
json entry(const char* id, const char* updatedAt = "2026-01-01T00:00:00Z", const char* label = "",
           const char* link = "") {
  return {{"id", id},        {"title", "标题"},  {"content", "内容"},    {"actionLabel", label},
          {"actionURL", link}, {"startsAt", ""}, {"endsAt", "2026-12-31"}, {"updatedAt", updatedAt}};
}

// A null banner leaves the key out altogether. The case of a key present with a null value is
// therefore built by hand in the parser test.
json feed(json announcements, json banner = nullptr) {
  json j = {{"announcements", std::move(announcements)}};
  if (!banner.is_null()) j["banner"] = std::move(banner);
  return j;
}

// Parsing is all or nothing: one bad entry or banner rejects the feed, good entries included.
// Label and link must come together, and the link needs a host and https, in either case of
// letters.
TEST(AnnouncementFeedTest, ReadsWholeFeedsOrFails) {
  json numericTitle = entry("a");
  numericTitle["title"] = 5;
  json missingEndsAt = entry("a");
  missingEndsAt.erase("endsAt");
  json withNullBanner = feed({entry("a")});
  withNullBanner["banner"] = nullptr;
  const struct {
    const char* name;
    json reply;
    bool valid;
  } cases[] = {
      {"plain entries", feed({entry("a"), entry("b")}), true},
      {"empty id", feed({entry("a"), entry("")}), false},
      {"a number for a key", feed({entry("a"), numericTitle}), false},
      {"a key missing", feed({missingEndsAt}), false},
      {"empty updatedAt", feed({entry("a", "")}), false},
      {"label without link", feed({entry("a", "u", "查看", "")}), false},
      {"link without label", feed({entry("a", "u", "", "https://example.com/x")}), false},
      {"http link", feed({entry("a", "u", "查看", "http://example.com/x")}), false},
      {"link without host", feed({entry("a", "u", "查看", "https:///x")}), false},
      {"unparsable link", feed({entry("a", "u", "查看", "https://exa mple.com/%zz")}), false},
      {"capital scheme", feed({entry("a", "u", "查看", "HTTPS://example.com/x")}), true},
      {"null banner", withNullBanner, true},
      {"string banner", feed({entry("a")}, "a"), false},
      {"bad banner", feed({entry("a")}, entry("")), false},
      {"entry not an object", feed({entry("a"), "b"}), false},
      {"no list", json{{"banner", entry("a")}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool parsed = false;
    // A rejected feed must throw ClientError with badResponse. Another exception type is not
    // caught here and fails the test.
    try {
      AnnouncementFeed::fromJSON(c.reply);
      parsed = true;
    } catch (const AccountClient::ClientError& e) {
      EXPECT_EQ(e.errorCase(), AccountClient::ClientError::Case::badResponse);
    }
    EXPECT_EQ(parsed, c.valid);
  }

  // The table shows only whether a feed parses; this feed checks the values. An empty link becomes
  // nullopt, QUrl lowers the scheme, and the version key joins id and updatedAt as "b|v2".
  const AnnouncementFeed read =
      AnnouncementFeed::fromJSON(feed({entry("a"), entry("b", "v2", "查看", "HTTPS://example.com/x")}, entry("b", "v2")));
  ASSERT_EQ(read.announcements.size(), 2u);
  EXPECT_EQ(read.announcements[0].actionURL, std::nullopt);
  EXPECT_EQ(read.announcements[1].actionURL, QUrl("https://example.com/x"));
  EXPECT_EQ(read.announcements[1].versionKey(), "b|v2");
  ASSERT_TRUE(read.banner.has_value());
  EXPECT_EQ(read.banner->id, "b");
  EXPECT_FALSE(AnnouncementFeed::fromJSON(feed(json::array())).banner.has_value());
}

TEST(MessageCenterSectionTest, RawValues) {
  EXPECT_EQ(toString(MessageCenterSection::account), "账户通知");
  EXPECT_EQ(toString(MessageCenterSection::announcements), "公告活动");
  // Goes over the full list of sections, so a new one whose text is not read back fails here.
  for (MessageCenterSection s : allMessageCenterSections()) EXPECT_EQ(messageCenterSectionFromString(toString(s)), s);
  // The beginning of a section's text is not enough; the whole text must match.
  EXPECT_EQ(messageCenterSectionFromString("公告"), std::nullopt);
}

// Members are destroyed in reverse order, so the controller goes before the defaults it points to,
// and those go before the folder holding their file. Keep that order when adding members.
class AnnouncementControllerTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    folder_.emplace(PrivateTemporaryFolder::create(test::uniqueName("vorlane-announcements")));
    defaults_.emplace(folder_->filePath(QStringLiteral("defaults.json")));
  }

  // Built on first use, so a test can set defaults or the mode beforehand. After
  // controller_.reset() the next call makes a new controller over the same defaults and client.
  AnnouncementController& controller() {
    if (!controller_) {
      AnnouncementController::Dependencies d;
      // The fetch holds only the client, which belongs to the base fixture and so is still there
      // when a fetch outlives the controller.
      HTTPClientSession* client = &client_;
      d.fetch = [client](const std::shared_ptr<CancellationToken>& token) {
        return AnnouncementClient::fetch(*client, token);
      };
      d.openURL = [this](const QUrl& url) { opened_.push_back(url); };
      // Reads e2e_ at the time of the call, so the flag also takes effect when changed after the
      // controller was built.
      d.isLocalE2ETestEnvironment = [this] { return e2e_; };
      d.defaults = &*defaults_;
      controller_ = std::make_unique<AnnouncementController>(std::move(d));
    }
    return *controller_;
  }

  // Events have to run while waiting, because a worker may need the main thread to deliver its
  // result.
  void refresh() { test::waitProcessingEvents(controller().refresh()); }

  // Runs the main thread's events until done() holds.
  static void settle(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Fails the test on a time-out instead of letting later checks run on a state that never came.
    // The condition is evaluated once more, so it must not have side effects.
    ASSERT_TRUE(done());
  }

  // The marker tells a key that is missing or not a list from a stored list that is empty.
  QStringList stored(const char* key) const { return defaults_->stringArray(key).value_or(QStringList{"<none>"}); }

  std::optional<PrivateTemporaryFolder> folder_;
  std::optional<UserDefaults> defaults_;
  std::unique_ptr<AnnouncementController> controller_;
  std::vector<QUrl> opened_;
  bool e2e_ = false;
};

TEST_F(AnnouncementControllerTest, RefreshPublishesAndAFailureKeepsTheLastGoodState) {
  // One good feed, then two kinds of failure: a feed spoilt by an empty id and a 503. Neither may
  // replace what the first one published.
  service_.scriptSequence(kPath, {Reply::json(200, feed({entry("a"), entry("b")}, entry("b"))),
                                  Reply::json(200, feed({entry("c"), entry("")})), Reply::json(503, {{"error", "x"}})});
  int unreadChanges = 0;
  // Connecting builds the controller, so the listener is in place before the first refresh can
  // change the count.
  QObject::connect(&controller(), &AnnouncementController::unreadCountChanged, [&] { ++unreadChanges; });
  refresh();
  ASSERT_EQ(controller().announcements().size(), 2u);
  ASSERT_TRUE(controller().hasBanner());
  EXPECT_EQ(controller().banner()->id, "b");
  // Entry b is both in the list and the banner but counts once.
  EXPECT_EQ(controller().unreadCount(), 2);
  EXPECT_GE(unreadChanges, 1);

  const auto request = service_.requests(kPath).at(0);
  EXPECT_EQ(request.json(), (json{{"platform", "macos"}, {"build", Updater::currentBuild()}}));
  // The feed is asked for without credentials.
  EXPECT_EQ(request.header("Authorization"), std::nullopt);

  for (int failing = 0; failing < 2; ++failing) {
    refresh();
    EXPECT_EQ(controller().announcements().size(), 2u);
    EXPECT_EQ(controller().banner()->id, "b");
    EXPECT_FALSE(controller().isRefreshing());
  }
  // One request for each refresh: a failure is not retried behind the test's back.
  EXPECT_EQ(service_.requests(kPath).size(), 3u);
}

// Dismissal is remembered by version key. "b|v1" stays hidden when the same feed comes again,
// while "b|v2" matches neither the dismissed nor the read mark and so is shown and unread again.
TEST_F(AnnouncementControllerTest, ADismissedBannerReturnsOnlyAsANewVersion) {
  service_.script(kPath, Reply::json(200, feed({entry("a"), entry("b", "v1")}, entry("b", "v1"))));
  refresh();
  controller().dismissBanner();
  EXPECT_FALSE(controller().hasBanner());
  EXPECT_EQ(stored(AnnouncementController::dismissedKey), QStringList{"b|v1"});
  EXPECT_EQ(controller().unreadCount(), 1);  // the banner was read too

  refresh();
  EXPECT_FALSE(controller().hasBanner());

  service_.script(kPath, Reply::json(200, feed({entry("a"), entry("b", "v2")}, entry("b", "v2"))));
  refresh();
  ASSERT_TRUE(controller().hasBanner());
  EXPECT_EQ(controller().banner()->updatedAt, "v2");
  // Both count: a was never read, and b is unread again under its new key.
  EXPECT_EQ(controller().unreadCount(), 2);

  // The banner counts only when it is in the list as well.
  service_.script(kPath, Reply::json(200, feed({entry("a")}, entry("z"))));
  refresh();
  // Only a counts; z is shown as the banner but is missing from the list.
  EXPECT_EQ(controller().unreadCount(), 1);
}

TEST_F(AnnouncementControllerTest, AnOpenAnnouncementSectionReadsEverythingFetched) {
  service_.script(kPath, Reply::json(200, feed({entry("a")})));
  controller().openMessageCenter(MessageCenterSection::announcements);
  // The refresh was only started.
  EXPECT_TRUE(service_.requests(kPath).empty());
  EXPECT_TRUE(controller().showMessageCenter());
  EXPECT_EQ(controller().selectedSection(), MessageCenterSection::announcements);
  settle([&] { return !controller().announcements().empty(); });

  service_.script(kPath, Reply::json(200, feed({entry("a"), entry("b"), entry("c")})));
  // The announcement section is still selected, so b and c are marked read as they arrive and the
  // count stays 0.
  refresh();
  EXPECT_EQ(controller().announcements().size(), 3u);
  EXPECT_EQ(controller().unreadCount(), 0);

  // On the account section nothing is marked.
  controller().openMessageCenter(MessageCenterSection::account);
  service_.script(kPath, Reply::json(200, feed({entry("d")})));
  // The third request comes from opening the account section, after those of the first opening and
  // of refresh(). Its arrival alone is not enough, as the reply is published later, so the end of
  // the refresh is awaited too.
  settle([&] { return service_.requests(kPath).size() == 3 && !controller().isRefreshing(); });
  EXPECT_EQ(controller().selectedSection(), MessageCenterSection::account);
  EXPECT_EQ(controller().unreadCount(), 1);
}

TEST_F(AnnouncementControllerTest, MarkListsKeepAtMost500AndIgnoreOtherKinds) {
  // A value of the wrong kind reads as no marks: both entries are unread, and the first mark then
  // replaces it with a proper list.
  defaults_->set(AnnouncementController::readKey, QStringLiteral("not a list"));
  service_.script(kPath, Reply::json(200, feed({entry("a"), entry("b")})));
  refresh();
  EXPECT_EQ(controller().unreadCount(), 2);
  controller().markRead(controller().announcements()[0]);
  EXPECT_EQ(stored(AnnouncementController::readKey), QStringList{"a|2026-01-01T00:00:00Z"});
  EXPECT_EQ(controller().unreadCount(), 1);

  // 499 stored plus "a" make 500; one more key makes 501 distinct.
  QStringList many = stored(AnnouncementController::readKey);
  for (int i = 0; i < 499; ++i) many.push_back(QStringLiteral("x%1|v").arg(i));
  defaults_->set(AnnouncementController::readKey, many);
  // Entry a is already marked, so marking it again adds no duplicate and the list stays at 500.
  controller().markRead(controller().announcements()[0]);
  EXPECT_EQ(stored(AnnouncementController::readKey).size(), 500);
  // Entry b would be the 501st key, so one has to go. Only the size is checked, not which key was
  // dropped.
  controller().markRead(controller().announcements()[1]);
  EXPECT_EQ(stored(AnnouncementController::readKey).size(), 500);
}

TEST_F(AnnouncementControllerTest, OverlappingRefreshesCollapse) {
  service_.script(kPath, Reply::json(200, feed({entry("a")})).held());
  QFuture<void> first = controller().refresh();
  // The first refresh must be known to be under way; otherwise the second call might not overlap
  // it.
  ASSERT_TRUE(service_.waitForRequests(1));
  QFuture<void> second = controller().refresh();
  // The second call gets a finished future at once and sends nothing, so its end does not mean
  // that the feed has arrived.
  EXPECT_TRUE(second.isFinished());
  service_.releaseHeld();
  test::waitProcessingEvents(first);
  EXPECT_EQ(controller().announcements().size(), 1u);
  EXPECT_EQ(service_.requests(kPath).size(), 1u);
}

// The application quits while the feed is still on its way: the controller
// goes at once, whatever the service answers, or if it never does.
TEST_F(AnnouncementControllerTest, GoesAtOnceWithAFetchStillRunning) {
  const struct {
    const char* name;
    Reply reply;
  } rows[] = {
      {"a late feed", Reply::json(200, feed({entry("a")})).delayed(std::chrono::seconds(3))},
      {"unauthorised", Reply::json(401, {{"error", "x"}})},
      {"upgrade required", Reply::json(426, {{"error", "请升级"}, {"minBuild", 9}})},
      {"no answer", Reply::json(200, feed({entry("a")})).held()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    service_.script(kPath, row.reply);
    // Requests add up over the rows, so the wait below looks for one more than before and not for
    // a fixed number.
    const size_t sent = service_.requests(kPath).size();
    controller().refresh();
    ASSERT_TRUE(test::waitProcessingEventsUntil([&] { return service_.requests(kPath).size() > sent; }));
    // An answer given at once has reached the sender by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The delayed row answers after 3 seconds and the held one not at all, so staying under 1
    // second shows that destruction does not wait for the reply.
    EXPECT_LT(test::timed([&] { controller_.reset(); }), std::chrono::seconds(1));
    // A held request is let go first, or the pool would stay busy until the client's 5 second
    // time-out.
    service_.releaseHeld();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the worker posted to the main thread. The controller is gone by now, so a
    // result still aimed at it would show up here.
    QCoreApplication::processEvents();
  }
}

TEST_F(AnnouncementControllerTest, TheEndToEndModeSendsNothing) {
  e2e_ = true;
  service_.script(kPath, Reply::json(200, feed({entry("a")})));
  refresh();
  EXPECT_FALSE(controller().isRefreshing());
  EXPECT_TRUE(controller().announcements().empty());
  // Looks at the requests on every path, not just the feed's.
  EXPECT_TRUE(service_.requests().empty());
}

// With no banner, dismissing creates neither the dismissed nor the read key.
TEST_F(AnnouncementControllerTest, DismissingNothingWritesNothingAndOpenFollowsTheLink) {
  controller().dismissBanner();
  EXPECT_FALSE(defaults_->object(AnnouncementController::dismissedKey).isValid());
  EXPECT_FALSE(defaults_->object(AnnouncementController::readKey).isValid());

  service_.script(kPath, Reply::json(200, feed({entry("a", "v", "查看", "https://example.com/a"), entry("b")})));
  refresh();
  controller().open(controller().announcements()[0]);
  // Entry b has no link, so opening it launches nothing but still marks it read, which brings the
  // count to 0.
  controller().open(controller().announcements()[1]);
  EXPECT_EQ(opened_, std::vector<QUrl>{QUrl("https://example.com/a")});
  EXPECT_EQ(controller().unreadCount(), 0);
}

}  // namespace
}  // namespace vorlane
