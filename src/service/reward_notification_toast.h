#pragma once

#include "service/user_notification_client.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace vorlane {

// The card that announces notifications new to the user; the notification
// controller makes one (with a fresh id) each time it has something new.
struct RewardNotificationToast {
  QUuid id;
  QString title;
  QString content;
  std::vector<AppUserNotification> messages;  // at least one, newest first

  bool operator==(const RewardNotificationToast&) const = default;
};

}  // namespace vorlane
