// The menu's commands: the requests they post for the workspace and the
// support sheets, and the theme choice through the skin controller.

#include "app/entry/menu_commands.h"

#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "platform/wake/wake_source.h"
#include "service/announcement_controller.h"
#include "snapshot/workspace_notifications.h"
#include "support/gui_application.h"
#include "support/private_test_home.h"
#include "ui/account/support_sheet.h"
#include "update/update_controller.h"

#include <QTemporaryDir>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Gives this test program a private home folder, and makes sure the GUI application exists before
// any test runs.
class HomeEnvironment : public test::PrivateTestHomeEnvironment {
 public:
  HomeEnvironment() : PrivateTestHomeEnvironment("vorlane-menu-test") {}
  void SetUp() override {
    test::ensureGuiApplication();
    PrivateTestHomeEnvironment::SetUp();
  }
};
// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the environment and deletes it, so nothing here may.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

TEST(MenuCommands, EachItemPostsItsRequestOrChangesTheSkin) {
  // Both controllers are null, so the update and message centre commands have nothing to act on
  // and must simply return.
  MenuCommands menu(SkinController::shared(), nullptr, nullptr);
  QSignalSpy posted(&NotificationCenter::shared(), &NotificationCenter::posted);
  menu.newParallelTask();
  menu.browse();
  menu.exportCurrentTask();
  menu.revealExports();
  menu.accountCenter();
  menu.enterFloatingMode();
  menu.supportSheet(QStringLiteral("help"));
  menu.supportSheet(QStringLiteral("Help"));  // not a sheet: nothing
  menu.checkForUpdates();                      // no controller: nothing
  menu.messageCenter();
  QStringList names;
  for (const QList<QVariant>& post : posted) names << post[0].toString();
  // Ten calls leave seven posts, in the order of the calls. The missing three are "Help", since
  // sheet names are case-sensitive, and the two commands whose controller is null.
  EXPECT_EQ(names, (QStringList{WorkspaceNotifications::newParallelTaskRequested,
                                WorkspaceNotifications::workspaceBrowseRequested,
                                WorkspaceNotifications::workspaceExportRequested,
                                WorkspaceNotifications::workspaceRevealExportsRequested,
                                WorkspaceNotifications::accountCenterRequested,
                                WorkspaceNotifications::workspaceEnterFloatingRequested, SupportSheet::requested}));
  // The second argument of the signal is the object posted with the name; here it carries which
  // sheet to show.
  EXPECT_EQ(SupportSheet::fromObject(posted.back()[1]), SupportSheet(SupportSheet::help));

  const QString before = menu.skin();
  QSignalSpy changed(&menu, &MenuCommands::skinChanged);
  for (const char* raw : {"forest", "mint", "business"}) {
    menu.chooseSkin(QString::fromLatin1(raw));
    EXPECT_EQ(menu.skin(), QString::fromLatin1(raw));
  }
  // At least two and not three, because the first choice may already be the skin in force.
  // Starting from forest, only mint and business are changes.
  EXPECT_GE(changed.count(), 2);
  // The shared controller outlives this test, so the skin found at the start is chosen again.
  menu.chooseSkin(before);
}

TEST(MenuCommands, TheThemePickersMintLastsUntilTheNextStart) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  ManualScheduler scheduler;
  SkinController skins(defaults, scheduler);
  MenuCommands menu(skins, nullptr, nullptr);
  menu.chooseSkin(QStringLiteral("mint"));
  // Advancing by zero runs what is already due without letting time pass.
  scheduler.advance(std::chrono::milliseconds(0));
  EXPECT_EQ(menu.skin(), QStringLiteral("mint")) << "the picker marks the skin in force";
  EXPECT_EQ(AppSkin::current(), AppSkin(AppSkin::mint));
  // A second controller over the same defaults stands for the next start of the program. It comes
  // up in business, so the mint chosen above did not carry over through the defaults.
  SkinController nextStart(defaults, scheduler);
  EXPECT_EQ(nextStart.skinRawValue(), QStringLiteral("business"));
}

TEST(MenuCommands, CheckingDuringADownloadOnlyShowsTheSheetAndTheMessageCentreOpensOnTheAccount) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  ManualScheduler scheduler;
  WakeSource wake;
  // The counters are captured by reference in the callbacks below, so they are declared before the
  // controller that holds those callbacks and outlive it.
  int fetches = 0;
  int downloads = 0;
  UpdateController::Dependencies d;
  d.defaults = &defaults;
  d.scheduler = &scheduler;
  d.wakeSource = &wake;
  d.serviceBaseURL = QStringLiteral("http://127.0.0.1:9");
  d.cleanupAtLaunch = [] {};
  d.fetchUpdate = [&](const std::shared_ptr<CancellationToken>&,
                      const UpdateController::Completion<std::optional<Updater::UpdateInfo>>& done) {
    ++fetches;
    Updater::UpdateInfo offer;
    offer.version = QStringLiteral("9.0.0");
    offer.build = 900'000;
    offer.downloadURL = QUrl(QStringLiteral("https://example.invalid/a.zip"));
    offer.sha256 = QString(64, QLatin1Char('0'));
    offer.sizeBytes = 1000;
    // The offer is handed over inside the fetch call itself, so the test can expect the available
    // stage straight after the check, without advancing the scheduler.
    done(offer, nullptr);
  };
  // Never finishes: the download stays under way.
  d.downloadUpdate = [&](const Updater::UpdateInfo&, const Updater::DownloadProgress&,
                         const std::shared_ptr<CancellationToken>&, const UpdateController::Completion<QString>&) {
    ++downloads;
  };
  UpdateController updates(d);
  AnnouncementController::Dependencies quiet;
  quiet.fetch = [](const std::shared_ptr<CancellationToken>&) { return AnnouncementFeed{}; };
  quiet.openURL = [](const QUrl&) {};
  quiet.isLocalE2ETestEnvironment = [] { return false; };
  quiet.defaults = &defaults;
  AnnouncementController announcements(quiet);
  MenuCommands menu(SkinController::shared(), &updates, &announcements);

  menu.checkForUpdates();
  ASSERT_TRUE(updates.stage().is(UpdateController::Stage::Case::available));
  updates.startDownload();
  ASSERT_TRUE(updates.stage().is(UpdateController::Stage::Case::downloading));
  ASSERT_EQ(downloads, 1);
  // Hidden on purpose, so that the sheet showing again can only come from the second check.
  updates.setShowSheet(false);
  const UpdateController::Stage during = updates.stage();
  menu.checkForUpdates();
  EXPECT_TRUE(updates.showSheet());
  // The stage must equal the one saved before the check, and both counters must still be 1: a
  // check during a download neither asks the service again nor starts a second download.
  EXPECT_EQ(updates.stage(), during);
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(downloads, 1);
  // The download callback never reports an end, so the test ends the download itself.
  updates.cancelDownloadByUser();

  // Another section is selected first and the centre closed again. The account section found at
  // the end is therefore the menu's choice and not one left from before.
  announcements.openMessageCenter(MessageCenterSection::announcements);
  announcements.setShowMessageCenter(false);
  menu.messageCenter();
  EXPECT_TRUE(announcements.showMessageCenter());
  EXPECT_EQ(announcements.selectedSection(), MessageCenterSection::account);
}

}  // namespace
}  // namespace vorlane
