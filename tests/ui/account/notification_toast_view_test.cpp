/*
 * Checks when a reward toast appears, how long it stays and which clicks it takes. A toast enters
 * through the notification controller, by a scripted refresh or directly by publish(), and the
 * host gives it a card that the QML overlay draws. Two clocks run apart: scheduler_ drives the
 * host's timers, while the view fixture moves the page along. A card needs its window to have
 * focus, so the tests call show(), then focus(), and then publish.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/view/view_test.h"
#include "ui/account/reward_notification_toast_host.h"
#include "ui/account/reward_notification_toast_view.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeService;
using Reply = FakeService::Reply;

namespace {

// Just the id and the content can vary; the other fields are the same for each note.
AppUserNotification note(const QString& id, const QString& content = u"奖励已到账，请查收。"_s) {
  return AppUserNotification{id, u"reward"_s, u"奖励到账"_s, content, u"2026-02-01T10:00:00Z"_s, std::nullopt, false};
}

class NotificationToastViewTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    start(true);
    makeMessageControllers();
    // The host gets the scheduler that the tests advance, so a toast's six seconds pass when a
    // test says so and not in real time.
    host_ = std::make_unique<RewardNotificationToastHost>(notifications_.get(), announcements_.get(), scheduler_);
  }
  void TearDown() override {
    // The page uses the host, and the host uses the controllers, so they go in that order, before
    // the base class cleans up.
    fixture_.reset();
    other_.reset();
    host_.reset();
    AccountScreenTest::TearDown();
  }
  // The overlay over a page whose own mouse area counts the clicks that reach it.
  void show() {
    fixture_ = std::make_unique<test::ViewFixture>(QSize(760, 420));
    fixture_->loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Account
Rectangle {
    id: page
    required property RewardNotificationToastHost host
    property int pageClicks: 0
    color: Skin.pageBackground
    MouseArea { anchors.fill: parent; onClicked: page.pageClicks += 1 }
    RewardNotificationToastOverlay { anchors.fill: parent; host: page.host }
}
)",
                      {{u"host"_s, QVariant::fromValue(host_.get())}});
    // Without this run owningWindow() would still be null after loading, as the last test checks.
    scheduler_.runUntilIdle();  // the probe's report
    step();
  }
  // Moves the page and leaves scheduler_ alone, so any number of steps takes nothing from a
  // toast's six seconds.
  void step() {
    fixture_->advance(300ms);
    drain();
  }
  // Activation is a request that the window system answers later, so wait until the application
  // really reports this window as focused.
  static bool focus(QWindow& window) {
    window.requestActivate();
    return settle([&] { return QGuiApplication::focusWindow() == &window; });
  }
  void focusOther() {
    // One second window serves the whole test, made on the first call and activated again on later
    // ones.
    if (!other_) {
      other_ = std::make_unique<QWindow>();
      other_->setGeometry(800, 0, 200, 200);
      other_->show();
    }
    ASSERT_TRUE(focus(*other_));
  }
  QQuickItem* named(const QString& name) { return test::findNamed(fixture_->window().contentItem(), name, true); }
  void click(QPoint at) {
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {}, at);
    step();
  }
  void click(const QString& name) {
    QQuickItem* item = named(name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    click(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }
  // Sets the toast directly, without the service or a sign-in, and returns it so that a test can
  // later ask toastIs() whether this same toast is still up.
  RewardNotificationToast publish(std::vector<AppUserNotification> messages = {note(u"n1"_s)}) {
    RewardNotificationToast toast = UserNotificationController::makeToast(std::move(messages));
    notifications_->setToast(toast);
    step();
    return toast;
  }
  bool toastIs(const RewardNotificationToast& toast) const {
    // The toast is empty once it has closed or timed out, so its presence is checked before its id
    // is read.
    return notifications_->toast() && notifications_->toast()->id == toast.id;
  }

  ManualScheduler scheduler_;
  std::unique_ptr<RewardNotificationToastHost> host_;
  std::unique_ptr<test::ViewFixture> fixture_;
  std::unique_ptr<QWindow> other_;
};

TEST_F(NotificationToastViewTest, ASyncedToastWaitsForItsWindowThenClosesSixSecondsAfterShowing) {
  show();
  EXPECT_EQ(host_->owningWindow(), &fixture_->window());
  // The toast has to arrive while another window holds the focus, so the focus moves away before
  // the refresh.
  focusOther();
  signIn(u"someone@example.com"_s);
  notifications_->setLoggedIn(true);
  service_->script(u"/v1/notifications"_s,
                   Reply::json(200, {{"items", {{{"id", "n1"}, {"kind", "reward"}, {"title", "奖励到账"},
                                                 {"content", "你获得了 30 分钟识别时长。"},
                                                 {"createdAt", "2026-02-01T10:00:00Z"}, {"silent", false}}}},
                                     {"unreadCount", 1},
                                     {"nextCursor", ""}}));
  notifications_->refresh();
  ASSERT_TRUE(settle([&] { return notifications_->toast().has_value(); }));
  step();
  EXPECT_FALSE(host_->isMainWindow());
  EXPECT_EQ(named(u"vorl.toast.card"_s), nullptr);
  scheduler_.advance(20s);  // unseen, it does not time out
  EXPECT_TRUE(notifications_->toast());

  // Showing the card starts the six seconds. The 20 seconds spent unseen don't count.
  ASSERT_TRUE(focus(fixture_->window()));
  step();
  EXPECT_TRUE(host_->isMainWindow());
  ASSERT_NE(named(u"vorl.toast.card"_s), nullptr);
  EXPECT_EQ(named(u"vorl.toast.content"_s)->property("text").toString(), u"你获得了 30 分钟识别时长。"_s);
  // 5.9 s and then 0.2 s more put the two checks on either side of the six second mark.
  scheduler_.advance(5900ms);
  EXPECT_TRUE(notifications_->toast());
  scheduler_.advance(200ms);
  EXPECT_FALSE(notifications_->toast());
  step();
  EXPECT_EQ(named(u"vorl.toast.card"_s), nullptr);
}

TEST_F(NotificationToastViewTest, EveryToastGetsItsOwnSixSecondsAndALateTimerClearsNoNewerOne) {
  show();
  ASSERT_TRUE(focus(fixture_->window()));
  step();
  const RewardNotificationToast first = publish();
  // Kept for comparing addresses and not to be used after the next publish(), which puts another
  // card in its place.
  RewardNotificationToastView* firstCard = host_->card();
  scheduler_.advance(4s);
  // Two notes in one toast, so the title gives their number.
  const RewardNotificationToast second = publish({note(u"n2"_s), note(u"n1"_s)});
  EXPECT_NE(host_->card(), firstCard);  // a new card
  EXPECT_EQ(named(u"vorl.toast.title"_s)->property("text").toString(), u"你有 2 条新通知"_s);
  // 4 s and 5 s make 9 s since the first toast, whose time ran out at 6 s, but just 5 s for the
  // second. Another 1.1 s takes the second to 6.1 s.
  scheduler_.advance(5s);  // past the first one's moment
  EXPECT_TRUE(toastIs(second));
  scheduler_.advance(1100ms);
  EXPECT_FALSE(notifications_->toast());

  // Closed by hand, then a newer one: the old moment leaves it.
  publish();
  scheduler_.advance(1s);
  click(u"vorl.toast.close"_s);
  EXPECT_FALSE(notifications_->toast());
  scheduler_.advance(2s);
  const RewardNotificationToast newer = publish();
  // The closed toast was published 1 + 2 + 3.5 = 6.5 s ago, so its moment has passed, while the
  // newer one has had 3.5 s of its six.
  scheduler_.advance(3500ms);
  EXPECT_TRUE(toastIs(newer));
  (void)first;
}

TEST_F(NotificationToastViewTest, ViewMessagesClearsTheToastBeforeTheAccountSectionOpens) {
  show();
  ASSERT_TRUE(focus(fixture_->window()));
  // Opening and closing the centre once leaves the announcements section selected, so the check
  // for the account section at the end needs the click to have changed it.
  announcements_->openMessageCenter(MessageCenterSection::announcements);
  announcements_->setShowMessageCenter(false);
  publish();
  // Stays empty if the centre never opens, and an empty optional does not equal true, so a missing
  // signal fails the test as well.
  std::optional<bool> toastGoneWhenOpened;
  QObject::connect(announcements_.get(), &AnnouncementController::showMessageCenterChanged, announcements_.get(),
                   [&] {
                     // Reads the toast at the very moment the centre opens. A check after the
                     // click would see the same end state whichever came first. The signal also
                     // comes on closing, which is skipped.
                     if (announcements_->showMessageCenter()) toastGoneWhenOpened = !notifications_->toast();
                   });
  click(u"vorl.toast.viewMessages"_s);
  EXPECT_EQ(toastGoneWhenOpened, true);
  EXPECT_EQ(announcements_->selectedSection(), MessageCenterSection::account);
  EXPECT_EQ(named(u"vorl.toast.card"_s), nullptr);
}

TEST_F(NotificationToastViewTest, TheCardKeepsItsWidthAndPlaceAndTheCornerStaysClickable) {
  show();
  ASSERT_TRUE(focus(fixture_->window()));
  auto pageClicks = [&] { return fixture_->root()->property("pageClicks").toInt(); };
  // In a 760 wide window this is (754, 6). The card ends at x 740 and begins at y 14, so the point
  // lies outside it but still within the overlay.
  const QPoint corner(fixture_->window().width() - 6, 6);
  // A click with no toast up gives the count to start from: 1 here, then 2 and 3 after the corner
  // clicks of the two passes.
  click(corner);
  EXPECT_EQ(pageClicks(), 1);

  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    // Repeated twelve times to need more than the three lines the card allows, so that the text is
    // cut.
    publish({note(u"n1"_s, u"这是一条很长的通知内容，"_s.repeated(12))});
    QQuickItem* card = named(u"vorl.toast.card"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 370);
    const QRectF frame = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    EXPECT_EQ(frame.right(), fixture_->window().width() - 20);
    EXPECT_EQ(frame.top(), 14);
    QQuickItem* content = named(u"vorl.toast.content"_s);
    EXPECT_EQ(content->property("lineCount").toInt(), 3);
    EXPECT_TRUE(content->property("truncated").toBool());
    click(corner);
    EXPECT_EQ(pageClicks(), skin == AppSkin::business ? 2 : 3);  // beside the card
    click(frame.center().toPoint() + QPoint(-60, 0));
    EXPECT_EQ(pageClicks(), skin == AppSkin::business ? 2 : 3);  // the card keeps its own
    // The margins take in what is drawn around the card. At the top and right, 14 and 20 are the
    // card's distances from the window's edges, so the crop ends exactly there.
    const QImage image = fixture_->grab().copy(frame.toAlignedRect().adjusted(-24, -14, 20, 24));
    const QString name = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    EXPECT_TRUE(test::matchesReference(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                       u"ui/account/references/toast_"_s + name + u".png"_s));
  }
}

TEST_F(NotificationToastViewTest, TheProbeReportsEachNewWindowOneTurnLater) {
  show();
  QQuickWindow* firstWindow = &fixture_->window();
  EXPECT_EQ(host_->owningWindow(), firstWindow);
  // Losing the window clears the host at once, with no scheduler turn in between.
  fixture_.reset();
  EXPECT_EQ(host_->owningWindow(), nullptr);
  EXPECT_FALSE(host_->isMainWindow());

  // Loads the page by hand because show() runs the scheduler, which would hide the moment before
  // the report. The same host serves the new window.
  fixture_ = std::make_unique<test::ViewFixture>(QSize(500, 300));
  fixture_->loadQml("import QtQuick\nimport Vorlane.Account\nItem { id: page; required property RewardNotificationToastHost host\n"
                    "RewardNotificationToastOverlay { anchors.fill: parent; host: page.host } }",
                    {{u"host"_s, QVariant::fromValue(host_.get())}});
  EXPECT_EQ(host_->owningWindow(), nullptr);  // not before the next turn
  scheduler_.runUntilIdle();
  EXPECT_EQ(host_->owningWindow(), &fixture_->window());
  ASSERT_TRUE(focus(fixture_->window()));
  EXPECT_TRUE(host_->isMainWindow());
  // Focus moving to another window is enough to change the answer; the host still belongs to this
  // window.
  focusOther();
  EXPECT_FALSE(host_->isMainWindow());
}

}  // namespace
