#pragma once

// An invisible item that tells its toast host which window it lives in: one
// main-loop turn after it enters a window or leaves one (then with none).
// A report still queued when the probe goes is dropped, so the host keeps
// the window it knew.

#include "ui/account/reward_notification_toast_host.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class NotificationWindowProbe : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::RewardNotificationToastHost* host READ host WRITE setHost NOTIFY hostChanged)

 public:
  explicit NotificationWindowProbe(QQuickItem* parent = nullptr);

  RewardNotificationToastHost* host() const { return host_; }
  void setHost(RewardNotificationToastHost* host);

 Q_SIGNALS:
  void hostChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void scheduleReport();

  QPointer<RewardNotificationToastHost> host_;
};

}  // namespace vorlane
