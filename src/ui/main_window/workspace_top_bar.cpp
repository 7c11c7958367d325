/*
 * Gathers the state of the tab bar and several optional services into properties for QML and
 * passes clicks back to those services. Almost nothing is stored here: counts and the badge are
 * read from the services on demand, and the services' own signals are forwarded so that bindings
 * read again.
 */
#include "ui/main_window/workspace_top_bar.h"

#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "update/update_controller.h"
#include "workspace/task_workspace.h"

namespace vorlane {

// The two child objects read `services_`, not the moved-from parameter, so `services_` must stay
// declared before them in the class.
WorkspaceTopBar::WorkspaceTopBar(TaskWorkspace& workspace, Services services, QObject* parent)
    : QObject(parent), workspace_(&workspace), services_(std::move(services)),
      tabBar_(std::make_unique<TaskWorkspaceBar>(workspace, services_.defaults)),
      skinSwitcher_(std::make_unique<SkinSwitcher>(services_.skins, services_.scheduler)) {
  connect(tabBar_.get(), &TaskWorkspaceBar::tabsChanged, this, &WorkspaceTopBar::tabsShownChanged);
  // A service may be null; it is then not connected and counts as nothing in the getters.
  if (services_.announcements != nullptr)
    connect(services_.announcements, &AnnouncementController::unreadCountChanged, this, &WorkspaceTopBar::unreadChanged);
  if (services_.notifications != nullptr)
    connect(services_.notifications, &UserNotificationController::unreadCountChanged, this,
            &WorkspaceTopBar::unreadChanged);
  if (services_.updates != nullptr)
    connect(services_.updates, &UpdateController::stageChanged, this, &WorkspaceTopBar::updateChanged);
}

WorkspaceTopBar::~WorkspaceTopBar() = default;

bool WorkspaceTopBar::showsTabs() const { return tabBar_->tabCount() > 0; }

int WorkspaceTopBar::unreadTotal() const {
  const int announcements = services_.announcements != nullptr ? services_.announcements->unreadCount() : 0;
  const int notifications = services_.notifications != nullptr ? services_.notifications->unreadCount() : 0;
  return announcements + notifications;
}

QString WorkspaceTopBar::messageCenterLabel() const {
  // Two unread announcements and three unread notifications read as "消息中心，5 条未读".
  return QStringLiteral("消息中心，") + QString::number(unreadTotal()) + QStringLiteral(" 条未读");
}

bool WorkspaceTopBar::showsUpdateBadge() const {
  if (services_.updates == nullptr) return false;
  const UpdateController::Stage& stage = services_.updates->stage();
  // A mandatory update shows no badge, nor does an available stage without an offer.
  return stage.is(UpdateController::Stage::Case::available) && stage.offer && !stage.offer->mandatory;
}

void WorkspaceTopBar::setShowsTaskCenter(bool on) {
  if (on == showsTaskCenter_) return;
  showsTaskCenter_ = on;
  Q_EMIT showsTaskCenterChanged();
}

void WorkspaceTopBar::openMessageCenter() {
  // The announcements service opens the centre for both sections, so without it the bell does
  // nothing, even with unread notifications.
  if (services_.announcements == nullptr) return;
  MessageCenterSection section = MessageCenterSection::account;
  const int notifications = services_.notifications != nullptr ? services_.notifications->unreadCount() : 0;
  if (notifications <= 0 && services_.announcements->unreadCount() != 0) section = MessageCenterSection::announcements;
  services_.announcements->openMessageCenter(section);
}

void WorkspaceTopBar::openAvailableUpdate() {
  // The condition is checked again at the click because the stage may have moved on; it also
  // guarantees that `updates` is not null.
  if (showsUpdateBadge()) services_.updates->setShowSheet(true);
}

void WorkspaceTopBar::enterFloatingMode() {
  if (services_.enterFloatingMode) services_.enterFloatingMode();
}

}  // namespace vorlane
