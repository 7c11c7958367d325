/*
 * Turns a change of scene or host into a queued setOwningWindow call on the host.
 */
#include "ui/account/notification_window_probe.h"

#include "ui/account/reward_notification_toast_host.h"

#include <QQuickWindow>

namespace vorlane {

NotificationWindowProbe::NotificationWindowProbe(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

void NotificationWindowProbe::setHost(RewardNotificationToastHost* host) {
  if (host == host_) return;
  host_ = host;
  Q_EMIT hostChanged();
  if (window() != nullptr) scheduleReport();
}

void NotificationWindowProbe::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange) scheduleReport();
}

void NotificationWindowProbe::scheduleReport() {
  if (!host_) return;
  QPointer<NotificationWindowProbe> self(this);
  // The window is read when the turn runs, not when the report is queued. Leaving one window and
  // entering another within a turn therefore reports the final window, never the gap between them.
  host_->scheduler().nextTurn(
      [self] {
        if (!self || !self->host_) return;
        self->host_->setOwningWindow(self->window());
      },
      this);
}

}  // namespace vorlane
