#pragma once

// One notification toast on screen: its texts and its two actions, and the
// close after six seconds, which starts when the card appears and is keyed
// to the toast's id (a late timer never clears a newer toast). The host
// makes one card per toast id; a card that leaves the screen stops its
// timer. Main thread only.

#include "core/scheduler.h"
#include "service/reward_notification_toast.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace vorlane {

class AnnouncementController;
class UserNotificationController;

class RewardNotificationToastView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the toast host")
  Q_PROPERTY(QString toastId READ toastId CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString content READ content CONSTANT)

 public:
  static constexpr std::chrono::milliseconds lifetime{6000};
  static constexpr int width = 370;

  RewardNotificationToastView(UserNotificationController* notifications, AnnouncementController* announcements,
                              RewardNotificationToast toast, Scheduler& scheduler, QObject* parent = nullptr);
  ~RewardNotificationToastView() override;

  const RewardNotificationToast& toast() const { return toast_; }
  QString toastId() const { return toast_.id.toString(QUuid::WithoutBraces); }
  QString title() const { return toast_.title; }
  QString content() const { return toast_.content; }

  // The card left the screen: its timer never fires.
  void stopExpiry() { expiry_.cancel(); }

  // The close button.
  Q_INVOKABLE void close();
  // "查看消息": the toast goes first, then the account notifications open.
  Q_INVOKABLE void viewMessages();

 private:
  void expire();

  QPointer<UserNotificationController> notifications_;
  QPointer<AnnouncementController> announcements_;
  RewardNotificationToast toast_;
  ScheduledTask expiry_;
};

}  // namespace vorlane
