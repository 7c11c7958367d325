/*
 * Derives at most one toast card from two inputs: whether the owning window has the focus, and
 * which toast the controller holds. Focus changes, probe reports and toastChanged all end in
 * updateCard, which compares the wanted toast with the present card.
 */
#include "ui/account/reward_notification_toast_host.h"

#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "ui/account/reward_notification_toast_view.h"

#include <QGuiApplication>

namespace vorlane {

RewardNotificationToastHost::RewardNotificationToastHost(UserNotificationController* notifications,
                                                         AnnouncementController* announcements, Scheduler& scheduler,
                                                         QObject* parent)
    : QObject(parent), notifications_(notifications), announcements_(announcements), scheduler_(scheduler) {
  // A plain QCoreApplication has no focus window, and qGuiApp is an unchecked cast, so the type is
  // tested first.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &RewardNotificationToastHost::focusWindowChanged);
  }
  if (notifications_) {
    connect(notifications_, &UserNotificationController::toastChanged, this, &RewardNotificationToastHost::updateCard);
  }
}

RewardNotificationToastHost::~RewardNotificationToastHost() = default;

void RewardNotificationToastHost::setOwningWindow(QWindow* window) {
  owningWindow_ = window;
  setIsMainWindow(window != nullptr && QGuiApplication::focusWindow() == window);
}

void RewardNotificationToastHost::focusWindowChanged(QWindow* focused) {
  // When the application loses the focus, `focused` is null; without the null test it would match
  // an absent owning window.
  setIsMainWindow(owningWindow_ != nullptr && focused == owningWindow_);
}

void RewardNotificationToastHost::setIsMainWindow(bool isMainWindow) {
  if (isMainWindow != isMainWindow_) {
    isMainWindow_ = isMainWindow;
    Q_EMIT isMainWindowChanged();
  }
  updateCard();
}

void RewardNotificationToastHost::updateCard() {
  const std::optional<RewardNotificationToast> toast =
      notifications_ && isMainWindow_ ? notifications_->toast() : std::nullopt;
  // Losing the focus leaves no wanted toast, so the card goes while the controller keeps its
  // toast. Regaining it builds a new card for the same id, with a full lifetime.
  if (card_ && toast && card_->toast().id == toast->id) return;
  if (!card_ && !toast) return;
  // The old card (and its timer) goes before the new one comes.
  std::unique_ptr<RewardNotificationToastView> old = std::move(card_);
  if (toast) card_ = std::make_unique<RewardNotificationToastView>(notifications_, announcements_, *toast, scheduler_);
  Q_EMIT cardChanged();
  if (old) {
    old->stopExpiry();
    old.release()->deleteLater();  // QML may still hold it this turn
  }
}

}  // namespace vorlane
