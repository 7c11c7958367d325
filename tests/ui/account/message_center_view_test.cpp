/*
 * Puts the announcement banner and the message centre on one QML page, feeds them scripted replies
 * and compares half-size grabs with reference pictures in two skins. Both views sit on controllers
 * owned by the fixture, so what the test does through a controller reaches the page, and a click
 * on the page can be checked on the controllers. Replies have to be scripted before the refresh
 * that asks for them. Each grab waits until loading has ended, because a late reply would change
 * the picture.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/view/view_test.h"
#include "ui/account/announcement_banner_view.h"
#include "ui/account/message_center_view.h"

#include <QQuickItem>
#include <QTest>

#include <ctime>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::FakeService;
using Reply = FakeService::Reply;

namespace {

class MessageCenterViewTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    // Dates show in local time: one zone for every machine.
    timeZone_.emplace("TZ", "UTC");
    // The C library may hold on to a zone it read earlier. tzset() makes it read TZ again, so it
    // has to follow the change of the environment.
    tzset();
    start(true);
    // The two views below are built from pointers to these controllers, so the controllers must
    // exist first.
    makeMessageControllers();
    centre_ = std::make_unique<MessageCenterView>(announcements_.get(), notifications_.get());
    banner_ = std::make_unique<AnnouncementBannerView>(announcements_.get());
  }
  void TearDown() override {
    // Take down from the outside in: the QML page uses the two views, and the views use the
    // controllers, which are left until the base class runs.
    fixture_.reset();
    banner_.reset();
    centre_.reset();
    AccountScreenTest::TearDown();
  }
  // Builds a fresh window and page each time, while the two views live on and carry their state
  // into it. The sheet starts where the banner strip ends, so a change in the strip's height moves
  // the whole sheet in the pictures.
  void show() {
    fixture_ = std::make_unique<test::ViewFixture>(QSize(760, 600));
    fixture_->loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Account
Rectangle {
    id: page
    required property AnnouncementBannerView banner
    required property MessageCenterView centre
    color: Skin.pageBackground
    AnnouncementBanner { id: strip; width: parent.width; banner: page.banner }
    MessageCenterSheet { anchors.fill: parent; anchors.topMargin: strip.height; centre: page.centre }
}
)",
                      {{u"banner"_s, QVariant::fromValue(banner_.get())},
                       {u"centre"_s, QVariant::fromValue(centre_.get())}});
    step();
  }
  // Time moves on both sides of drain(): what the drained work changes on the page needs its own
  // 300 ms before a grab or a click.
  void step() {
    fixture_->advance(std::chrono::milliseconds(300));
    drain();
    fixture_->advance(std::chrono::milliseconds(300));
  }
  QQuickItem* named(const QString& name) { return test::findNamed(fixture_->window().contentItem(), name, true); }
  void click(const QString& name) {
    QQuickItem* item = named(name);
    // A fatal assertion leaves this helper alone, and the calling test goes on with its next line.
    ASSERT_NE(item, nullptr) << name.toStdString();
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    step();
  }
  QImage half() {
    const QImage image = fixture_->grab();
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  std::unique_ptr<MessageCenterView> centre_;
  std::unique_ptr<AnnouncementBannerView> banner_;
  std::unique_ptr<test::ViewFixture> fixture_;
  // A member, so that the setting outlives SetUp(), and optional, so that it can be made there.
  std::optional<test::ScopedEnvironment> timeZone_;
};

TEST_F(MessageCenterViewTest, BothSectionsAndTheBannerInEachSkin) {
  // The title is long enough to overflow the banner's single line. The same item serves as list
  // entry and as banner.
  const nlohmann::json longOne = {{"id", "b1"},
                                  {"title", "一个很长很长很长很长很长很长很长很长很长很长很长很长的标题"},
                                  {"content", "内容也很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长"},
                                  {"startsAt", "2026-03-01T08:30:00Z"},
                                  {"endsAt", "2026-12-31T00:00:00Z"},
                                  {"updatedAt", "v1"},
                                  {"actionLabel", "去看看"},
                                  {"actionURL", "https://vorlane.example/a"}};
  service_->script(u"/v1/app/announcements"_s,
                   Reply::json(200, {{"announcements", {longOne}}, {"banner", longOne}}));
  signIn(u"someone@example.com"_s);
  notifications_->setLoggedIn(true);
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 3; ++i)
    items.push_back({{"id", "n" + std::to_string(i)}, {"kind", "system"}, {"title", "账户通知 " + std::to_string(i)},
                     {"content", "这是一条通知的正文，展开后显示全部内容。"}, {"createdAt", "2026-02-01T10:00:00Z"},
                     {"silent", false}});
  service_->script(u"/v1/notifications"_s, Reply::json(200, {{"items", items}, {"unreadCount", 3}, {"nextCursor", ""}}));
  service_->script(u"/v1/notifications/read"_s, Reply::json(200, {{"ok", true}}));
  announcements_->refresh();
  ASSERT_TRUE(settle([&] { return banner_->shown(); }));

  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    const QString name = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    show();
    QQuickItem* title = named(u"vorl.banner.title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->property("truncated").toBool());  // one line, cut
    // Compares the banner strip alone: 380 by 21 in the half-size picture stands for the top 42
    // rows of the 760 wide window.
    EXPECT_TRUE(test::matchesReference(half().copy(0, 0, 380, 21), u"ui/account/references/banner_"_s + name + u".png"_s));

    // Opening reads the section afresh and refreshes the announcements: the
    // picture waits for both replies to have arrived, not for a stale list.
    ASSERT_TRUE(settle([&] { return !announcements_->isRefreshing() && !centre_->isLoading(); }));
    // The loading flags are down before the centre opens too, so they can't prove that a new read
    // took place. The counts can: with two requests listed here, the wait below needs a third.
    const size_t listed = service_->requests(u"/v1/notifications"_s).size();
    const size_t fetched = service_->requests(u"/v1/app/announcements"_s).size();
    announcements_->openMessageCenter(MessageCenterSection::account);
    ASSERT_TRUE(settle([&] {
      return service_->requests(u"/v1/notifications"_s).size() > listed &&
             service_->requests(u"/v1/app/announcements"_s).size() > fetched && !centre_->isLoading() &&
             !announcements_->isRefreshing() && centre_->notifications().size() == 3;
    })) << "notifications " << centre_->notifications().size() << ", loading " << centre_->isLoading()
        << ", refreshing " << announcements_->isRefreshing();
    step();
    EXPECT_NE(named(u"vorl.messages.unreadLine"_s), nullptr);
    EXPECT_TRUE(test::matchesReference(half(), u"ui/account/references/messages_account_"_s + name + u".png"_s));
    click(u"vorl.messages.tab.公告活动"_s);
    EXPECT_EQ(centre_->selectedSection(), u"公告活动"_s);
    // Choosing the tab is enough to mark the announcements as read; nothing has to be opened
    // first.
    EXPECT_EQ(announcements_->unreadCount(), 0);
    settle([&] { return !announcements_->isRefreshing(); });
    step();
    EXPECT_TRUE(test::matchesReference(half(), u"ui/account/references/messages_announcements_"_s + name + u".png"_s));
    click(u"vorl.messages.announcementAction"_s);
    EXPECT_EQ(opened_.last(), QUrl(u"https://vorlane.example/a"_s));
    click(u"vorl.messages.tab.账户通知"_s);
    click(u"vorl.messages.close"_s);
    EXPECT_FALSE(announcements_->showMessageCenter());
    // Drop the old window before the next pass. Otherwise show() would build the new one while the
    // old one still exists, since the assignment releases it last.
    fixture_.reset();
  }
}

}  // namespace
