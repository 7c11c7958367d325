/*
 * Runs MessageCenterView and the announcement banner against real announcement and notification
 * controllers, with the fake service answering. The fixture builds the controllers, then a view
 * that points to both; a test scripts replies, triggers a refresh or a row action, waits with
 * settle and reads the view's texts and badges. The banner and the centre draw on the same
 * announcement controller, so opening messages from the banner also clears the unread count.
 * Checks that something is not sent first give the event loop time to deliver it.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "ui/account/announcement_banner_view.h"
#include "ui/account/message_center_view.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;
using Reply = FakeService::Reply;

namespace {

// The feed carries a label exactly with an https link (the controller refuses
// one without the other).
nlohmann::json announcement(const char* id, const char* updatedAt, const char* url = nullptr) {
  return {{"id", id},
          {"title", std::string("标题") + id},
          {"content", "内容"},
          {"startsAt", "2026-03-01T08:30:00Z"},
          {"endsAt", "2026-12-31T00:00:00Z"},
          {"updatedAt", updatedAt},
          {"actionLabel", url ? "查看" : ""},
          {"actionURL", url ? url : ""}};
}

nlohmann::json notification(int i, bool read) {
  nlohmann::json n = {{"id", "n" + std::to_string(i)}, {"kind", "system"}, {"title", "通知"},
                      {"content", "内容"}, {"createdAt", "2026-02-01T10:00:00.250Z"}, {"silent", false}};
  // An unread entry has no readAt field at all, rather than an empty one.
  if (read) n["readAt"] = "2026-02-02T00:00:00Z";
  return n;
}

class MessageCenterTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    makeMessageControllers();
    view_ = std::make_unique<MessageCenterView>(announcements_.get(), notifications_.get());
  }
  void TearDown() override {
    // The view holds plain pointers to both controllers, which the base class destroys, so it has
    // to go first.
    view_.reset();
    AccountScreenTest::TearDown();
  }
  void feed(const nlohmann::json& list, const std::optional<nlohmann::json>& banner = std::nullopt) {
    nlohmann::json body = {{"announcements", list}};
    if (banner) body["banner"] = *banner;
    service_->script(u"/v1/app/announcements"_s, Reply::json(200, body));
  }
  // The first entries, as many as unread says, are unread and the rest read: page(3, 2) gives n0
  // and n1 unread and n2 read. With more set, the reply carries a cursor, which is what makes the
  // view offer older entries.
  void page(int count, int unread, bool more = false) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i) items.push_back(notification(i, i >= unread));
    service_->script(u"/v1/notifications"_s,
                     Reply::json(200, {{"items", items}, {"unreadCount", unread}, {"nextCursor", more ? "c2" : ""}}));
  }
  // A wait as much as a query: it turns the loop until the refresh ends, and callers that ignore
  // the result rely on that.
  bool refreshed() { return settle([&] { return !announcements_->isRefreshing(); }); }

  std::unique_ptr<MessageCenterView> view_;
};

TEST_F(MessageCenterTest, BadgesAndDates) {
  EXPECT_EQ(MessageCenterView::badgeText(100), u"99+"_s);
  EXPECT_EQ(MessageCenterView::badgeText(99), u"99"_s);
  EXPECT_EQ(MessageCenterView::badgeText(0), QString());
  // Text that does not parse as a date is shown as it came, so a malformed value from the service
  // stays visible instead of becoming blank.
  for (const QString& raw : {u"soon"_s, QString(), u"2026-02-01 10:00"_s})
    EXPECT_EQ(MessageCenterView::notificationDateText(raw), raw);
  const QDateTime utc(QDate(2026, 2, 1), QTime(10, 0), QTimeZone::utc());
  // The expected text is worked out in the machine's own time zone, so the test holds wherever it
  // runs.
  const QString expected = utc.toLocalTime().toString(u"yyyy-MM-dd HH:mm "_s) + utc.toLocalTime().timeZoneAbbreviation();
  EXPECT_EQ(MessageCenterView::notificationDateText(u"2026-02-01T10:00:00Z"_s), expected);
  EXPECT_EQ(MessageCenterView::notificationDateText(u"2026-02-01T10:00:00.250Z"_s), expected);
  // The two formatters differ: the announcement one does not accept fractions of a second and
  // returns the raw text, whereas the notification one above reads them.
  EXPECT_EQ(MessageCenterView::announcementDateText(u"2026-02-01T10:00:00.250Z"_s), u"2026-02-01T10:00:00.250Z"_s);
  EXPECT_EQ(MessageCenterView::announcementDateText(u"2026-02-01T10:00:00Z"_s),
            utc.toLocalTime().toString(u"yyyy年M月d日 HH:mm"_s));
}

TEST_F(MessageCenterTest, TheAnnouncementsTabZeroesItsCountAtOnceAndRefreshes) {
  feed({announcement("a1", "2026-01-01T00:00:00Z", "https://vorlane.example/x"),
        announcement("a2", "2026-01-01T00:00:00Z"),
        announcement("a3", "2026-01-01T00:00:00Z", "https://vorlane.example/y")});
  announcements_->refresh();
  ASSERT_TRUE(settle([&] { return announcements_->announcements().size() == 3; }));
  EXPECT_EQ(view_->announcementsBadge(), u"3"_s);
  // The centre opens on the other section first, so choosing the announcements tab below is a real
  // change of section.
  announcements_->openMessageCenter(MessageCenterSection::account);
  refreshed();
  // Taken once the refresh above has ended; otherwise its request could be counted as the tab's.
  const size_t fetches = service_->requests(u"/v1/app/announcements"_s).size();
  view_->selectSection(u"公告活动"_s);
  EXPECT_EQ(view_->announcementsBadge(), QString());  // before any reply
  EXPECT_EQ(announcements_->unreadCount(), 0);
  refreshed();
  EXPECT_GT(service_->requests(u"/v1/app/announcements"_s).size(), fetches);

  const QVariantList rows = view_->announcements();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].toMap()[u"hasAction"_s].toBool());
  EXPECT_FALSE(rows[1].toMap()[u"hasAction"_s].toBool());
  view_->openAnnouncement(u"a1"_s);
  // This one has no link, so the list below still holds a single address.
  view_->openAnnouncement(u"a2"_s);
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(u"https://vorlane.example/x"_s)});
  view_->close();
  EXPECT_FALSE(announcements_->showMessageCenter());
}

TEST_F(MessageCenterTest, TheAccountSection) {
  // Signed out: its own empty text, nothing to count.
  EXPECT_EQ(view_->accountState(), u"empty"_s);
  EXPECT_EQ(view_->emptyText(), u"登录后查看账户通知"_s);

  signIn(u"someone@example.com"_s);
  notifications_->setLoggedIn(true);
  page(0, 0);
  service_->script(u"/v1/notifications"_s,
                   Reply::json(200, {{"items", nlohmann::json::array()}, {"unreadCount", 0}, {"nextCursor", ""}}).held());
  announcements_->openMessageCenter(MessageCenterSection::account);
  // Waiting for the request to reach the service makes sure that the held reply is what keeps the
  // state at loading.
  ASSERT_TRUE(settle([&] { return !service_->requests(u"/v1/notifications"_s).empty(); }));
  EXPECT_EQ(view_->accountState(), u"loading"_s);
  service_->releaseHeld();
  ASSERT_TRUE(settle([&] { return !view_->isLoading(); }));
  EXPECT_EQ(view_->accountState(), u"empty"_s);
  EXPECT_EQ(view_->emptyText(), u"暂无账户通知"_s);

  // A page of three, two unread, more to come.
  page(3, 2, true);
  service_->script(u"/v1/notifications/read"_s, Reply::json(200, {{"ok", true}}));
  view_->refreshSelected();
  ASSERT_TRUE(settle([&] { return view_->notifications().size() == 3 && !view_->isLoading(); }));
  EXPECT_EQ(view_->accountState(), u"list"_s);
  EXPECT_EQ(view_->unreadLine(), u"2 条未读"_s);
  EXPECT_EQ(view_->accountBadge(), u"2"_s);
  EXPECT_TRUE(view_->hasMore());
  EXPECT_EQ(view_->loadMoreTitle(), u"加载更早通知"_s);

  // Expanding a read row still marks it; collapsing marks nothing.
  const size_t marks = service_->requests(u"/v1/notifications/read"_s).size();
  // With page(3, 2) the third entry, n2, is the read one.
  view_->toggleRow(u"n2"_s);
  EXPECT_TRUE(view_->expandedIDs().contains(u"n2"_s));
  ASSERT_TRUE(settle([&] { return service_->requests(u"/v1/notifications/read"_s).size() > marks; }));
  EXPECT_EQ(service_->requests(u"/v1/notifications/read"_s).back().json()["ids"], nlohmann::json({"n2"}));
  // The mark starts a synchronisation (unread pages 0.1 s apart); it ends
  // before the count is taken, however slow the machine.
  ASSERT_TRUE(settle([&] { return !view_->isLoading(); }));
  // Counts requests on every path, so collapsing a row may cause neither a mark nor a new
  // synchronisation.
  const size_t afterExpand = service_->requests().size();
  view_->toggleRow(u"n2"_s);
  EXPECT_FALSE(view_->expandedIDs().contains(u"n2"_s));
  drain();
  EXPECT_EQ(service_->requests().size(), afterExpand);

  // The error line stands above the list.
  service_->script(u"/v1/notifications"_s, Reply::json(500, {{"error", "boom"}}));
  view_->retry();
  ASSERT_TRUE(settle([&] { return !view_->errorMessage().isEmpty() && !view_->isLoading(); }));
  // The message shown is the controller's own fixed text, not the error string of the reply.
  EXPECT_EQ(view_->errorMessage(), QString::fromUtf8(UserNotificationController::historyFailedMessage));
}

TEST_F(MessageCenterTest, TheBanner) {
  AnnouncementBannerView banner(announcements_.get());
  // updatedAt serves as the banner's version: dismissing b1 at v1 keeps that pair hidden through a
  // later refresh, and the same id at v2 appears again.
  feed(nlohmann::json::array({announcement("b1", "v1")}), announcement("b1", "v1"));
  announcements_->refresh();
  ASSERT_TRUE(settle([&] { return banner.shown(); }));
  EXPECT_FALSE(banner.hasAction());  // no link, no button
  EXPECT_EQ(banner.title(), u"标题b1"_s);
  EXPECT_EQ(announcements_->unreadCount(), 1);
  banner.viewMessages();
  EXPECT_TRUE(announcements_->showMessageCenter());
  EXPECT_EQ(announcements_->unreadCount(), 0);
  EXPECT_TRUE(banner.shown());  // the strip stays
  refreshed();
  announcements_->setShowMessageCenter(false);

  banner.dismiss();
  EXPECT_FALSE(banner.shown());
  announcements_->refresh();
  // The refresh must have ended before the check; until then the banner would be hidden anyway.
  refreshed();
  EXPECT_FALSE(banner.shown());  // the same version stays dismissed
  feed(nlohmann::json::array({announcement("b1", "v2", "https://vorlane.example/b")}),
       announcement("b1", "v2", "https://vorlane.example/b"));
  announcements_->refresh();
  ASSERT_TRUE(settle([&] { return banner.shown(); }));
  EXPECT_TRUE(banner.hasAction());
  EXPECT_EQ(banner.actionLabel(), u"查看"_s);
  banner.openAction();
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(u"https://vorlane.example/b"_s)});

  SkinController::shared().setSkin(AppSkin::forest);
  EXPECT_DOUBLE_EQ(banner.ruleOpacity(), 0.18);
  SkinController::shared().setSkin(AppSkin::business);
  EXPECT_DOUBLE_EQ(banner.ruleOpacity(), 0.12);
}

TEST_F(MessageCenterTest, LoadingMoreAndMarkingAReadPageThroughTheCentre) {
  signIn(u"someone@example.com"_s);
  notifications_->setLoggedIn(true);
  // Unread walks see nothing; history pages: 100 read ones, then one more, held.
  const auto history = [](const FakeService::Recorded& request) {
    const nlohmann::json body = request.json();
    if (body.value("unreadOnly", false))
      return Reply::json(200, {{"items", nlohmann::json::array()}, {"unreadCount", 0}, {"nextCursor", ""}});
    nlohmann::json items = nlohmann::json::array();
    const bool first = body.value("cursor", std::string()).empty();
    for (int i = first ? 0 : 100; i < (first ? 100 : 101); ++i) items.push_back(notification(i, true));
    Reply reply = Reply::json(200, {{"items", items}, {"unreadCount", 0}, {"nextCursor", first ? "c2" : ""}});
    return first ? reply : reply.held();
  };
  service_->scriptHandler(u"/v1/notifications"_s, history);
  announcements_->openMessageCenter(MessageCenterSection::account);
  ASSERT_TRUE(settle([&] { return view_->notifications().size() == 100 && !view_->isLoading(); }));
  EXPECT_TRUE(view_->hasMore());

  // Filters by cursor because unread walks and first pages land on the same path and would swell a
  // plain count.
  const auto olderPages = [&] {
    size_t count = 0;
    for (const FakeService::Recorded& r : service_->requests(u"/v1/notifications"_s))
      if (r.json().value("cursor", std::string()) == "c2") ++count;
    return count;
  };
  view_->loadMore();
  view_->loadMore();  // a second quick click starts nothing
  ASSERT_TRUE(settle([&] { return olderPages() > 0; }));
  // A second request would need time to arrive, so the count is taken after the loop has run for a
  // while.
  drain();
  EXPECT_EQ(olderPages(), 1u);
  EXPECT_TRUE(view_->isLoading());
  EXPECT_EQ(view_->loadMoreTitle(), u"读取中…"_s);
  service_->releaseHeld();
  ASSERT_TRUE(settle([&] { return view_->notifications().size() == 101 && !view_->isLoading(); }));
  EXPECT_FALSE(view_->hasMore());  // the button goes

  // Everything read: the page's mark sends nothing to confirm.
  view_->markPageRead();
  drain();
  // The result is ignored: this waits for loading to end, so that a mark sent late would still be
  // counted below.
  settle([&] { return !view_->isLoading(); });
  EXPECT_TRUE(service_->requests(u"/v1/notifications/read"_s).empty());
  EXPECT_TRUE(notifications_->pendingReadIds().isEmpty());
}

}  // namespace
