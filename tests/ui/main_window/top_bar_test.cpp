/*
 * These tests drive the main window's top bar through its models, then through real QML views
 * compared with reference images. The fixture owns the controllers, and WorkspaceTopBar is built
 * over them with raw pointers, so it has to go before they do. Tests act on the workspace, a
 * controller or the bar, and read the result from another of them. Timing comes from a scheduler
 * stepped by hand, and preferences live in the one store that the controllers and the bar share.
 * The skin and the animation clock are process-wide, so whatever a test changes there is put back
 * in TearDown.
 */
#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "main_window_test_support.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/view/view_test.h"
#include "ui/main_window/skin_switcher.h"
#include "ui/main_window/task_workspace_bar.h"
#include "ui/main_window/workspace_top_bar.h"
#include "update/update_controller.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

using namespace vorlane;
using test::centreOf;
using test::CountingBeeper;
using test::findNamed;
using namespace Qt::StringLiterals;

namespace {

// The id carries the index, so a feed built from 0 to n - 1 holds distinct items ("a0", "a1", ...)
// that are counted separately as unread. Everything else is identical.
AppAnnouncement announcement(int i) {
  AppAnnouncement a;
  a.id = u"a"_s + QString::number(i);
  a.title = u"公告"_s;
  a.content = u"内容"_s;
  a.updatedAt = u"2026-01-01T00:00:00Z"_s;
  return a;
}

// Only the mandatory flag differs between offers; the other fields keep their defaults, because
// the badge rule under test turns on that flag.
Updater::UpdateInfo offer(bool mandatory) {
  Updater::UpdateInfo info;
  info.mandatory = mandatory;
  return info;
}

// Controllers are built in SetUp, but the bar is built by the first call to bar(). A test can
// therefore arrange the workspace first, and both kinds of object use the same workspace and
// defaults.
class TopBarTest : public test::WorkspaceViewTest {
 protected:
  void SetUp() override {
    WorkspaceViewTest::SetUp();
    AnnouncementController::Dependencies a;
    // The controller fetches on a worker, maybe while a test changes the feed.
    a.fetch = [this](const std::shared_ptr<CancellationToken>&) {
      // The returned feed is copied while the lock is held, so the worker has its own snapshot and
      // a later change to feed_ can't reach it.
      std::lock_guard lock(feedMutex_);
      return feed_;
    };
    a.openURL = [](const QUrl&) {};
    a.isLocalE2ETestEnvironment = [] { return false; };
    a.defaults = defaults_.get();
    announcements_ = std::make_unique<AnnouncementController>(a);
    UserNotificationController::Dependencies n;
    n.defaults = defaults_.get();
    notifications_ = std::make_unique<UserNotificationController>(n);
    updates_ = std::make_unique<UpdateController>();
  }
  void TearDown() override {
    // No fetch may outlive the feed it reads.
    QThreadPool::globalInstance()->waitForDone();
    // The bar holds raw pointers to the three controllers, so it is destroyed before them.
    bar_.reset();
    updates_.reset();
    notifications_.reset();
    announcements_.reset();
    // The skin controller outlives the test. Without this, a test that picked forest would leave
    // it in force for the next one, and SkinSwitcherOpensClosesAndPicks expects to start from
    // business.
    SkinController::shared().setSkin(AppSkin::business);
    WorkspaceViewTest::TearDown();
  }

  // Builds the bar once and returns the same one afterwards, so a reference to its tab bar or skin
  // switcher stays valid for the rest of the test.
  WorkspaceTopBar& bar() {
    if (!bar_) {
      WorkspaceTopBar::Services s;
      s.updates = updates_.get();
      s.announcements = announcements_.get();
      s.notifications = notifications_.get();
      s.scheduler = &scheduler_;
      s.defaults = defaults_.get();
      // Floating mode is only a callback to the owner; counting the calls shows that the bar
      // forwards the request once.
      s.enterFloatingMode = [this] { ++floatingRequests_; };
      bar_ = std::make_unique<WorkspaceTopBar>(workspace(), s);
    }
    return *bar_;
  }

  // Replaces the whole feed, so the count is absolute and not added to earlier items. It returns
  // only after the refresh has finished, and callers can read the unread count straight away.
  void unreadAnnouncements(int count) {
    {
      // The lock ends with this block, before the refresh starts. Held any longer, it would block
      // the worker's fetch while the loop below waits for that fetch, and the wait would never
      // end.
      std::lock_guard lock(feedMutex_);
      feed_.announcements.clear();
      for (int i = 0; i < count; ++i) feed_.announcements.push_back(announcement(i));
    }
    // The wait pumps events instead of blocking, so work queued for this thread can still run
    // while the future is pending.
    QFuture<void> done = announcements_->refresh();
    while (!done.isFinished()) QCoreApplication::processEvents();
    settle();
  }

  // Guards feed_, which the test thread writes and the fetch worker reads.
  std::mutex feedMutex_;
  AnnouncementFeed feed_;
  std::unique_ptr<AnnouncementController> announcements_;
  std::unique_ptr<UserNotificationController> notifications_;
  std::unique_ptr<UpdateController> updates_;
  std::unique_ptr<WorkspaceTopBar> bar_;
  int floatingRequests_ = 0;
};

TEST_F(TopBarTest, TabWidthRule) {
  // The rows fit one rule: width less 46, divided by the tabs (zero counts as one), rounded down
  // and held between 0 and 210. So 862 / 5 = 172.4 gives 172, 862 / 4 = 215.5 is capped at 210, 45
  // - 46 is negative and gives 0, and 100 with no tabs gives 54.
  const struct {
    double width;
    int tabs;
    int tabWidth;
  } table[] = {{908, 4, 210}, {908, 5, 172}, {908, 10, 86}, {45, 3, 0}, {0, 0, 0}, {100, 0, 54}, {908, 1, 210}};
  for (const auto& row : table)
    EXPECT_EQ(TaskWorkspaceBar::tabWidthFor(row.width, row.tabs), row.tabWidth) << row.width << " " << row.tabs;
  EXPECT_EQ(TaskWorkspaceBar::closeLabel(3), u"关闭任务 3标签，项目不会删除"_s);
  // Either flag alone is enough to make the close button active. The view test below shows the
  // same rule with a hovered tab and a selected one.
  EXPECT_FALSE(TaskWorkspaceBar::closeButtonActive(false, false));
  EXPECT_TRUE(TaskWorkspaceBar::closeButtonActive(true, false));
  EXPECT_TRUE(TaskWorkspaceBar::closeButtonActive(false, true));
}

// Two counts are kept apart here: tabs shown, which leaves out blank tasks, and open sessions,
// which includes them. The limit of ten applies to the second.
TEST_F(TopBarTest, OnlyTasksWithContentGetTabsAndTheLimitCountsEveryOpenTab) {
  TaskWorkspaceBar& tabs = *bar().tabBar();
  EXPECT_FALSE(bar().showsTabs()) << "the only open task is blank";
  // No view is loaded to measure the strip, so the width is given by hand. The tab width checked
  // near the end depends on it.
  tabs.setMeasuredWidth(908);

  ProjectSession& first = addTaskWithMedia(u"one.mp4"_s);
  EXPECT_TRUE(bar().showsTabs());
  workspace().newTask();
  const QUuid blank = workspace().selectedID();
  EXPECT_EQ(tabs.tabCount(), 1) << "the new blank task has no tab";
  workspace().newTask();
  EXPECT_EQ(workspace().selectedID(), blank) << "\"+\" again only reselects it";
  EXPECT_EQ(workspace().openSessionIDs().size(), 2u);
  // Giving the blank task media turns that same session into a tab; no further session is opened.
  giveMedia(*workspace().currentSession(), u"two.mp4"_s);
  EXPECT_EQ(tabs.tabCount(), 2);

  // Six more make eight tabs, and the blank task after them is the ninth open session, one below
  // the limit.
  for (int i = 3; i <= 8; ++i) addTaskWithMedia(QString::number(i) + u".mp4"_s);
  workspace().newTask();
  EXPECT_EQ(tabs.tabCount(), 8);
  EXPECT_FALSE(tabs.atLimit());
  EXPECT_EQ(tabs.addTooltip(), u"新建任务"_s);
  // Ten open tabs, the last of them blank.
  giveMedia(*workspace().currentSession(), u"9.mp4"_s);
  workspace().newTask();
  EXPECT_EQ(workspace().openSessionIDs().size(), 10u);
  EXPECT_EQ(tabs.tabCount(), 9);
  // Nine tabs are visible, yet the limit is reached, because the blank task is the tenth open
  // session.
  EXPECT_TRUE(tabs.atLimit());
  EXPECT_EQ(tabs.addTooltip(), u"最多同时打开 10 个任务，请先关闭一个标签"_s);
  EXPECT_EQ(tabs.addAccessibleName(), u"已打开 10 个任务"_s);
  // Nine tabs share 908 - 46 = 862, and 862 / 9 = 95.8 is rounded down. At that width the titles
  // are dropped.
  EXPECT_EQ(tabs.tabWidth(), 95);
  EXPECT_FALSE(tabs.showsTitles());

  // Numbers count shown tabs only; titles are the tasks' own.
  const QVariantMap tab1 = tabs.tabs().at(0).toMap();
  // The number is the tab's position and the title is the media file's name without its extension,
  // so one.mp4 reads as "one". The accessible name joins the two.
  EXPECT_EQ(tab1[u"numberText"_s].toString(), u"任务 1"_s);
  EXPECT_EQ(tab1[u"title"_s].toString(), u"one"_s);
  EXPECT_EQ(tab1[u"accessibleName"_s].toString(), u"任务 1，one"_s);
}

// Closing the selected tab selects whichever task takes over its position, or the last tab if
// there is none. Closing removes a task from the open list only.
TEST_F(TopBarTest, ClosingTabsMovesTheSelectionAndNeverDeletesATask) {
  TaskWorkspaceBar& tabs = *bar().tabBar();
  std::vector<QUuid> ids;
  for (int i = 1; i <= 5; ++i) ids.push_back(addTaskWithMedia(QString::number(i) + u".mp4"_s).id());
  // select and close take the id as text without braces, so each call here formats it that way.
  tabs.select(ids[2].toString(QUuid::WithoutBraces));
  EXPECT_EQ(workspace().selectedID(), ids[2]);
  // With the third of five closed, the open list is 1, 2, 4, 5, and index 2 now holds ids[3].
  tabs.close(ids[2].toString(QUuid::WithoutBraces));
  EXPECT_EQ(workspace().selectedID(), ids[3]) << "the task that moved into third place";
  EXPECT_NE(workspace().session(ids[2]), nullptr) << "still in the task centre";

  tabs.select(ids[4].toString(QUuid::WithoutBraces));
  // The closed tab was last, so nothing moves into its position and the selection falls back one
  // place.
  tabs.close(ids[4].toString(QUuid::WithoutBraces));
  EXPECT_EQ(workspace().selectedID(), ids[3]) << "the new last tab";

  // Both tabs lie before the selected one. After them only ids[3] is left, which makes the next
  // close the one that empties the strip.
  for (const QUuid& id : {ids[0], ids[1]}) tabs.close(id.toString(QUuid::WithoutBraces));
  EXPECT_EQ(tabs.tabCount(), 1);
  tabs.close(ids[3].toString(QUuid::WithoutBraces));
  // The workspace keeps at least one open task: closing the last one puts a blank one in its
  // place, and the strip hides because a blank task has no tab.
  EXPECT_EQ(workspace().openSessionIDs().size(), 1u);
  EXPECT_TRUE(TaskWorkspace::isBlank(*workspace().currentSession())) << "a fresh blank task in its place";
  EXPECT_FALSE(bar().showsTabs());
  // All five closed tasks are still saved, and the fresh blank one is not counted among them.
  EXPECT_EQ(workspace().savedSessions().size(), 5u);
}

// Whether the hint is presented depends on a flag in the defaults store, so it holds across bars
// that share the store.
TEST_F(TopBarTest, TheCoachmarkShowsOnceEverAndAnyDismissalStoresIt) {
  EXPECT_TRUE(bar().tabBar()->coachmarkPresented());
  QSignalSpy changed(bar().tabBar(), &TaskWorkspaceBar::coachmarkChanged);
  bar().tabBar()->dismissCoachmark();
  // The second dismissal finds the hint already gone and must stay silent, which is why one signal
  // is expected from two calls.
  bar().tabBar()->dismissCoachmark();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(defaults_->boolValue(u"didShowParallelTaskCoachmarkV2"_s), true);
  // Another account's workspace, another bar: still not shown.
  TaskWorkspaceBar again(workspace(), defaults_.get());
  EXPECT_FALSE(again.coachmarkPresented());
}

// The section is chosen when the centre opens: account notifications come first if any are unread,
// then announcements if any are unread, and account again when nothing is.
TEST_F(TopBarTest, TheMessageCentreOpensOnTheSectionWithUnreadItems) {
  EXPECT_FALSE(bar().showsUnreadDot());
  EXPECT_EQ(bar().messageCenterLabel(), u"消息中心，0 条未读"_s);
  bar().openMessageCenter();
  EXPECT_TRUE(announcements_->showMessageCenter());
  EXPECT_EQ(announcements_->selectedSection(), MessageCenterSection::account);
  announcements_->setShowMessageCenter(false);

  unreadAnnouncements(3);
  QSignalSpy unread(&bar(), &WorkspaceTopBar::unreadChanged);
  // The label adds both sources: 3 announcements + 2 account notifications = 5. The second
  // argument is not part of that sum.
  notifications_->applyUnreadCount(2, 1);
  EXPECT_GE(unread.count(), 1);
  EXPECT_TRUE(bar().showsUnreadDot());
  EXPECT_EQ(bar().messageCenterLabel(), u"消息中心，5 条未读"_s);
  bar().openMessageCenter();
  // The account section wins although it has fewer unread items, 2 against 3. Announcements are
  // marked read only when their own section is the one opened.
  EXPECT_EQ(announcements_->selectedSection(), MessageCenterSection::account);
  EXPECT_EQ(announcements_->unreadCount(), 3) << "announcements stay unread";
  announcements_->setShowMessageCenter(false);

  // With the account count at zero, the three announcements decide the section, and opening it
  // brings their count to zero as well.
  notifications_->applyUnreadCount(0, 2);
  bar().openMessageCenter();
  EXPECT_EQ(announcements_->selectedSection(), MessageCenterSection::announcements);
  EXPECT_EQ(announcements_->unreadCount(), 0) << "marked read";
  settle();
}

// The badge and openAvailableUpdate() must follow the same condition. If they drifted apart, a
// badge could lead nowhere, or a hidden offer could still open the sheet.
TEST_F(TopBarTest, TheUpdateBadgeOnlyForAnOptionalUpdateOnOffer) {
  using Stage = UpdateController::Stage;
  // A mandatory offer has the same stage as an optional one but shows no badge. An optional offer
  // loses its badge as soon as the download starts.
  const std::pair<Stage, bool> table[] = {
      {Stage::available(offer(false)), true},        {Stage::available(offer(true)), false},
      {Stage::downloading(offer(false), 0.4), false}, {Stage::failed(u"失败"_s, false), false},
      {Stage::idle(), false},                         {Stage::checking(), false},
      {Stage::installing(), false},                   {Stage::upToDate(), false},
  };
  for (const auto& [stage, badge] : table) {
    // The first row opens the sheet. Without this reset it would still be open in the second row,
    // where openAvailableUpdate() is expected to do nothing.
    updates_->setShowSheet(false);
    updates_->setStage(stage);
    EXPECT_EQ(bar().showsUpdateBadge(), badge) << int(stage.which);
    bar().openAvailableUpdate();
    EXPECT_EQ(updates_->showSheet(), badge) << int(stage.which);
  }
  bar().enterFloatingMode();
  EXPECT_EQ(floatingRequests_, 1);
}

// The pill closes 220 ms after the pointer has left both the button and the pill. Entering either
// one within that time keeps it open, and the stepped scheduler makes the limit exact.
TEST_F(TopBarTest, SkinSwitcherOpensClosesAndPicks) {
  SkinSwitcher& s = *bar().skinSwitcher();
  // Leaving the button with the pill never opened changes nothing.
  s.setHovering(true);
  s.setHovering(false);
  // Well past the 220 ms, so a close started by leaving the button would have run by now.
  scheduler_.advance(std::chrono::milliseconds(300));
  EXPECT_FALSE(s.showsOptions());

  s.setHovering(true);
  EXPECT_TRUE(s.active());
  s.toggle();
  EXPECT_TRUE(s.showsOptions());
  s.setHovering(false);
  EXPECT_TRUE(s.active()) << "highlighted while open";
  scheduler_.advance(std::chrono::milliseconds(100));
  // The pointer reaches the pill 100 ms after leaving the button, which calls off the pending
  // close. At 300 ms in total the pill is still open.
  s.setHoveringOptions(true);
  scheduler_.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(s.showsOptions()) << "from the button to the pill within 0.22 s";
  // Leaving the pill starts a new full delay; the 100 ms used up earlier don't count. It is still
  // open at 219 ms and closed at 220 ms.
  s.setHoveringOptions(false);
  scheduler_.advance(std::chrono::milliseconds(219));
  EXPECT_TRUE(s.showsOptions());
  scheduler_.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(s.showsOptions());

  // The skin in force picked again: closed, unchanged.
  s.toggle();
  // The spy is shared by both picks below: still 0 after business, which is already in force, then
  // 1 after forest.
  QSignalSpy skins(&SkinController::shared(), &SkinController::skinChanged);
  s.select(AppSkin::business);
  EXPECT_FALSE(s.showsOptions());
  EXPECT_EQ(skins.count(), 0);
  const QVariantList swatches = s.swatches();
  ASSERT_EQ(swatches.size(), 2);
  // The skin in force, business, has the thick opaque ring, and the other swatch the thin faint
  // one. The view needs no selection test of its own for this.
  EXPECT_EQ(swatches[0].toMap()[u"ringWidth"_s].toDouble(), 2.5);
  EXPECT_EQ(swatches[0].toMap()[u"ringOpacity"_s].toDouble(), 1.0);
  EXPECT_EQ(swatches[1].toMap()[u"ringWidth"_s].toDouble(), 1.0);
  EXPECT_EQ(swatches[1].toMap()[u"ringOpacity"_s].toDouble(), 0.22);
  EXPECT_EQ(swatches[1].toMap()[u"accessibleName"_s].toString(), u"墨绿色"_s);
  s.toggle();
  s.select(AppSkin::forest);
  EXPECT_EQ(AppSkin::current(), AppSkin::forest);
  EXPECT_EQ(skins.count(), 1);
  EXPECT_FALSE(s.showsOptions());
}

// Views.

class TopBarViewTest : public TopBarTest {
 protected:
  void SetUp() override {
    TopBarTest::SetUp();
    // Animated parts are painted from this clock. Holding it at one instant lets the grabbed
    // images be compared with stored references.
    AnimationClock::shared().freeze(800000000.3);
  }
  void TearDown() override {
    // The clock is shared by the whole process, so a later test would find it still frozen without
    // this.
    AnimationClock::shared().unfreeze();
    TopBarTest::TearDown();
  }
};

// One bar and one workspace serve both skins, while the view is new for each. The selection and
// the pill must therefore be back in their first state when a round ends.
TEST_F(TopBarViewTest, TheBarWithThreeTabsInEachSkin) {
  for (const QString& name : {u"采访 01"_s, u"发布会"_s, u"Vlog 第三期"_s}) addTaskWithMedia(name + u".mp4"_s);
  // The hint is presented until dismissed and would otherwise hang over the bar in the images.
  bar().tabBar()->dismissCoachmark();
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SCOPED_TRACE(skinName.toStdString());
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(1100, 120));
    QQuickItem* root = view.loadQml(QByteArrayLiteral(
        "import QtQuick\nimport Vorlane.Appearance\nimport Vorlane.MainWindow\n"
        "Rectangle { color: Skin.pageBackground; property alias model: topBar.model\n"
        "  WorkspaceTopBarView { id: topBar; y: 20; width: parent.width } }"),
        {{u"model"_s, QVariant::fromValue(&bar())}});
    ASSERT_NE(root, nullptr);
    QQuickItem* close2 = findNamed(root, u"vorl.tab.close.2"_s);
    QQuickItem* close3 = findNamed(root, u"vorl.tab.close.3"_s);
    ASSERT_NE(close2, nullptr);
    ASSERT_NE(close3, nullptr);
    EXPECT_TRUE(close3->isEnabled()) << "the selected tab";
    EXPECT_FALSE(close2->isEnabled()) << "neither hovered nor selected";
    // Tab 2 is not selected, so hovering alone must enable its close button. The 400 ms let the
    // fade reach full opacity before the image is taken.
    QTest::mouseMove(&view.window(), centreOf(findNamed(root, u"vorl.tab.select.2"_s)));
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(close2->isEnabled()) << "hovered";
    EXPECT_EQ(close2->property("opacity").toDouble(), 1.0);
    EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/top_bar_"_s + skinName + u".png"_s,
                                       {8, 0.01}));
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(findNamed(root, u"vorl.tab.select.1"_s)));
    // Tab numbers follow the open sessions that have content, so the tab named 1 is the front of
    // that list.
    EXPECT_EQ(workspace().selectedID(), workspace().openSessionsWithContent().front()->id());
    // Back as it was for the next skin.
    bar().tabBar()->select(workspace().openSessionsWithContent().back()->id().toString(QUuid::WithoutBraces));

    QTest::mouseMove(&view.window(), centreOf(findNamed(root, u"vorl.skin.palette"_s)));
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(findNamed(root, u"vorl.skin.palette"_s)));
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(bar().skinSwitcher()->showsOptions());
    // Only the right-hand 200 pixels of the 1100 are compared, so the tabs can't affect this
    // image.
    EXPECT_TRUE(test::matchesReference(view.grab().copy(900, 0, 200, 120),
                                       u"ui/main_window/references/skin_pill_"_s + skinName + u".png"_s, {8, 0.01}));
    // The switcher belongs to the shared bar. Left open, the pill would be closed instead of
    // opened by the palette click in the next round.
    bar().skinSwitcher()->toggle();
    view.advance(std::chrono::milliseconds(400));
  }
}

// The hint needs the tab strip, so a task with content is added first; with only a blank task the
// strip isn't shown.
TEST_F(TopBarViewTest, TheCoachmarkHangsBelowPlusAndAClickOutsideDismissesIt) {
  addTaskWithMedia(u"a.mp4"_s);
  test::ViewFixture view(QSize(700, 260));
  QQuickItem* root = view.loadQml(QByteArrayLiteral(
      "import QtQuick\nimport Vorlane.Appearance\nimport Vorlane.MainWindow\n"
      "Rectangle { color: Skin.pageBackground; property alias model: topBar.model\n"
      "  WorkspaceTopBarView { id: topBar; width: parent.width } }"),
      {{u"model"_s, QVariant::fromValue(&bar())}});
  ASSERT_NE(root, nullptr);
  view.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/coachmark.png"_s, {8, 0.01}));
  // A point near the lower right corner of the 700 by 260 window, away from the bar and the hint.
  // The click must store the same flag as dismissCoachmark().
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(650, 240));
  view.advance(std::chrono::milliseconds(400));
  EXPECT_FALSE(bar().tabBar()->coachmarkPresented());
  EXPECT_EQ(defaults_->boolValue(u"didShowParallelTaskCoachmarkV2"_s), true);
}

}  // namespace
