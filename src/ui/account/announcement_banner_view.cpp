/*
 * Holds no banner state of its own: every text and flag is read from the controller when asked,
 * and one shared signal tells bindings to ask again. The getters go through shown(), so without a
 * controller or a banner they give empty texts and false.
 */
#include "ui/account/announcement_banner_view.h"

#include "appearance/skin_controller.h"
#include "service/announcement_controller.h"

namespace vorlane {

AnnouncementBannerView::AnnouncementBannerView(AnnouncementController* controller, QObject* parent)
    : QObject(parent), controller_(controller) {
  if (controller_) connect(controller_, &AnnouncementController::bannerChanged, this, &AnnouncementBannerView::changed);
  // ruleOpacity depends on the skin, so a new skin must also make the bindings read again.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &AnnouncementBannerView::changed);
}

// The other getters dereference banner() only after this test has passed; keep it first in each of
// them.
bool AnnouncementBannerView::shown() const { return controller_ && controller_->hasBanner(); }
QString AnnouncementBannerView::title() const { return shown() ? controller_->banner()->title : QString(); }
QString AnnouncementBannerView::content() const { return shown() ? controller_->banner()->content : QString(); }
QString AnnouncementBannerView::actionLabel() const { return shown() ? controller_->banner()->actionLabel : QString(); }
bool AnnouncementBannerView::hasAction() const { return shown() && controller_->banner()->actionURL.has_value(); }
double AnnouncementBannerView::ruleOpacity() const { return AppSkin::current() == AppSkin::forest ? 0.18 : 0.12; }

void AnnouncementBannerView::openAction() {
  if (!hasAction()) return;
  // A copy, so what is handed to open() does not refer into the controller's current banner while
  // that call runs.
  const AppAnnouncement banner = *controller_->banner();
  if (banner.actionURL->scheme() == QLatin1String("https")) controller_->open(banner);
}

void AnnouncementBannerView::viewMessages() {
  if (controller_) controller_->openMessageCenter(MessageCenterSection::announcements);
}

void AnnouncementBannerView::dismiss() {
  if (controller_) controller_->dismissBanner();
}

}  // namespace vorlane
