/*
 * Ties one toast card to the controller's current toast. The timer starts on construction, and
 * closing, viewing messages and expiry all work by setting the controller's toast to none. The
 * card never removes itself from the screen: that is left to whoever owns it and follows the
 * controller.
 */
#include "ui/account/reward_notification_toast_view.h"

#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"

namespace vorlane {

RewardNotificationToastView::RewardNotificationToastView(UserNotificationController* notifications,
                                                         AnnouncementController* announcements,
                                                         RewardNotificationToast toast, Scheduler& scheduler,
                                                         QObject* parent)
    : QObject(parent), notifications_(notifications), announcements_(announcements), toast_(std::move(toast)) {
  expiry_ = scheduler.after(lifetime, [this] { expire(); }, this);
}

RewardNotificationToastView::~RewardNotificationToastView() { expiry_.cancel(); }

void RewardNotificationToastView::close() {
  if (notifications_) notifications_->setToast(std::nullopt);
}

void RewardNotificationToastView::viewMessages() {
  // The card may go with the toast: keep what the second step needs.
  QPointer<AnnouncementController> announcements = announcements_;
  close();
  if (announcements) announcements->openMessageCenter(MessageCenterSection::account);
}

// If this card shows A and the controller now holds B, B stays. If it holds A or nothing, the
// toast is set to none.
void RewardNotificationToastView::expire() {
  if (!notifications_) return;
  const std::optional<RewardNotificationToast>& current = notifications_->toast();
  if (!current || current->id == toast_.id) notifications_->setToast(std::nullopt);
}

}  // namespace vorlane
