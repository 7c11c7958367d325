// The menu's commands: the requests they post for the workspace and the
// support sheets, and the theme choice through the skin controller.

#include "app/entry/menu_commands.h"

#include "app/appearance/skin_controller.h"
#include "core/notification_center.h"
#include "support/gui_application.h"
#include "support/private_test_home.h"
#include "ui/account/support_sheet.h"
#include "workspace/base/workspace_notifications.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

class HomeEnvironment : public test::PrivateTestHomeEnvironment {
 public:
  HomeEnvironment() : PrivateTestHomeEnvironment("vorlane-menu-test") {}
  void SetUp() override {
    test::ensureGuiApplication();
    PrivateTestHomeEnvironment::SetUp();
  }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

TEST(MenuCommands, EachItemPostsItsRequestOrChangesTheSkin) {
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
  EXPECT_EQ(names, (QStringList{WorkspaceNotifications::newParallelTaskRequested,
                                WorkspaceNotifications::workspaceBrowseRequested,
                                WorkspaceNotifications::workspaceExportRequested,
                                WorkspaceNotifications::workspaceRevealExportsRequested,
                                WorkspaceNotifications::accountCenterRequested,
                                WorkspaceNotifications::workspaceEnterFloatingRequested, SupportSheet::requested}));
  EXPECT_EQ(SupportSheet::fromObject(posted.back()[1]), SupportSheet(SupportSheet::help));

  const QString before = menu.skin();
  QSignalSpy changed(&menu, &MenuCommands::skinChanged);
  for (const char* raw : {"forest", "mint", "business"}) {
    menu.chooseSkin(QString::fromLatin1(raw));
    EXPECT_EQ(menu.skin(), QString::fromLatin1(raw));
  }
  EXPECT_GE(changed.count(), 2);
  menu.chooseSkin(before);
}

}  // namespace
}  // namespace vorlane
