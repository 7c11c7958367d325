/*
 * Turns each menu pick into a post on the shared notification centre, a call on a controller or a
 * signal to the application object. A post carries a name and no data, so its effect rests with
 * whoever listens for that name. No command hands a result back to the menu.
 */
#include "app/entry/menu_commands.h"

#include "appearance/skin_controller.h"
#include "core/notification_center.h"
#include "service/announcement_controller.h"
#include "snapshot/workspace_notifications.h"
#include "ui/account/support_sheet.h"
#include "update/update_controller.h"

namespace vorlane {
namespace {

void postWorkspaceRequest(const QString& name) { NotificationCenter::shared().post(name); }

}  // namespace

MenuCommands::MenuCommands(SkinController& skins, UpdateController* updates, AnnouncementController* announcements,
                           QObject* parent)
    : QObject(parent), skins_(skins), updates_(updates), announcements_(announcements) {
  // The skin property reads through to the controller, so its change signal is passed on here;
  // without it a QML binding would keep showing the old skin after a change made outside this
  // menu.
  connect(&skins_, &SkinController::skinChanged, this, &MenuCommands::skinChanged);
}

QString MenuCommands::skin() const { return skins_.skinRawValue(); }

void MenuCommands::newParallelTask() { postWorkspaceRequest(WorkspaceNotifications::newParallelTaskRequested); }
void MenuCommands::browse() { postWorkspaceRequest(WorkspaceNotifications::workspaceBrowseRequested); }
void MenuCommands::exportCurrentTask() { postWorkspaceRequest(WorkspaceNotifications::workspaceExportRequested); }
void MenuCommands::revealExports() { postWorkspaceRequest(WorkspaceNotifications::workspaceRevealExportsRequested); }
void MenuCommands::accountCenter() { postWorkspaceRequest(WorkspaceNotifications::accountCenterRequested); }
void MenuCommands::enterFloatingMode() {
  postWorkspaceRequest(WorkspaceNotifications::workspaceEnterFloatingRequested);
}

void MenuCommands::checkForUpdates() {
  // A QPointer reads null when no controller was given or once it is destroyed; the command then
  // does nothing.
  if (updates_) updates_->check(false, false);
}

void MenuCommands::chooseSkin(const QString& raw) { skins_.setSkinRawValue(raw); }

void MenuCommands::messageCenter() {
  if (announcements_) announcements_->openMessageCenter(MessageCenterSection::account);
}

void MenuCommands::supportSheet(const QString& raw) {
  // Text that names no sheet gives an empty optional and the request is dropped.
  if (const std::optional<SupportSheet> sheet = SupportSheet::fromString(raw)) SupportSheet::request(*sheet);
}

void MenuCommands::openSettings() { Q_EMIT settingsRequested(); }

}  // namespace vorlane
