#pragma once

// Whether this window shows the notification toast: only while the window
// the host lives in (reported by its NotificationWindowProbe) has the focus,
// the application's main window here, and the controller holds a toast.
// The card is a new RewardNotificationToastView for every toast id. Main
// thread only.

#include "core/scheduler.h"
#include "ui/account/reward_notification_toast_view.h"

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vorlane {

class AnnouncementController;
class UserNotificationController;

class RewardNotificationToastHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the window content")
  Q_PROPERTY(bool isMainWindow READ isMainWindow NOTIFY isMainWindowChanged)
  Q_PROPERTY(vorlane::RewardNotificationToastView* card READ card NOTIFY cardChanged)

 public:
  // The card's place from the window's top-trailing corner.
  static constexpr int trailingPadding = 20;
  static constexpr int topPadding = 14;

  RewardNotificationToastHost(UserNotificationController* notifications, AnnouncementController* announcements,
                              Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
  ~RewardNotificationToastHost() override;

  bool isMainWindow() const { return isMainWindow_; }
  RewardNotificationToastView* card() const { return card_.get(); }
  QWindow* owningWindow() const { return owningWindow_; }
  Scheduler& scheduler() const { return scheduler_; }

  // From the probe: the window the host now lives in, or none.
  void setOwningWindow(QWindow* window);
  // Another window took the focus (or none has it).
  void focusWindowChanged(QWindow* focused);

 Q_SIGNALS:
  void isMainWindowChanged();
  void cardChanged();

 private:
  void setIsMainWindow(bool isMainWindow);
  void updateCard();

  QPointer<UserNotificationController> notifications_;
  QPointer<AnnouncementController> announcements_;
  Scheduler& scheduler_;
  QPointer<QWindow> owningWindow_;
  bool isMainWindow_ = false;
  std::unique_ptr<RewardNotificationToastView> card_;
};

}  // namespace vorlane
