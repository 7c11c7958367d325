#pragma once

// The 44-point strip in the window's titlebar band: the task tabs on the
// left (only while an open task holds content) and the tools on the right:
// task centre, the update badge, the message centre with its unread dot,
// the skin switcher, the account button and the floating ball. Main thread.

#include "ui/main_window/skin_switcher.h"
#include "ui/main_window/task_workspace_bar.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vorlane {

class AnnouncementController;
class Scheduler;
class SkinController;
class TaskWorkspace;
class UpdateController;
class UserDefaults;
class UserNotificationController;

class WorkspaceTopBar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the main window")
  Q_PROPERTY(bool showsTabs READ showsTabs NOTIFY tabsShownChanged)
  Q_PROPERTY(vorlane::TaskWorkspaceBar* tabBar READ tabBar CONSTANT)
  Q_PROPERTY(vorlane::SkinSwitcher* skinSwitcher READ skinSwitcher CONSTANT)
  Q_PROPERTY(int unreadTotal READ unreadTotal NOTIFY unreadChanged)
  Q_PROPERTY(bool showsUnreadDot READ showsUnreadDot NOTIFY unreadChanged)
  Q_PROPERTY(QString messageCenterLabel READ messageCenterLabel NOTIFY unreadChanged)
  Q_PROPERTY(bool showsUpdateBadge READ showsUpdateBadge NOTIFY updateChanged)
  Q_PROPERTY(bool showsTaskCenter READ showsTaskCenter WRITE setShowsTaskCenter NOTIFY showsTaskCenterChanged)

 public:
  struct Services {
    UpdateController* updates = nullptr;
    AnnouncementController* announcements = nullptr;
    UserNotificationController* notifications = nullptr;
    SkinController* skins = nullptr;  // SkinController::shared()
    Scheduler* scheduler = nullptr;   // the main loop
    UserDefaults* defaults = nullptr;  // the standard user defaults
    std::function<void()> enterFloatingMode;
  };

  WorkspaceTopBar(TaskWorkspace& workspace, Services services, QObject* parent = nullptr);
  ~WorkspaceTopBar() override;

  bool showsTabs() const;
  TaskWorkspaceBar* tabBar() const { return tabBar_.get(); }
  SkinSwitcher* skinSwitcher() const { return skinSwitcher_.get(); }
  int unreadTotal() const;
  bool showsUnreadDot() const { return unreadTotal() > 0; }
  QString messageCenterLabel() const;
  bool showsUpdateBadge() const;
  bool showsTaskCenter() const { return showsTaskCenter_; }
  void setShowsTaskCenter(bool on);

  // The bell: the account section when a notification is unread, else the
  // announcements when one is, else the account section.
  Q_INVOKABLE void openMessageCenter();
  // The badge: the update sheet, only for an optional update on offer.
  Q_INVOKABLE void openAvailableUpdate();
  Q_INVOKABLE void openTaskCenter() { setShowsTaskCenter(true); }
  Q_INVOKABLE void enterFloatingMode();

 Q_SIGNALS:
  void tabsShownChanged();
  void unreadChanged();
  void updateChanged();
  void showsTaskCenterChanged();

 private:
  QPointer<TaskWorkspace> workspace_;
  Services services_;
  std::unique_ptr<TaskWorkspaceBar> tabBar_;
  std::unique_ptr<SkinSwitcher> skinSwitcher_;
  bool showsTaskCenter_ = false;
};

}  // namespace vorlane
