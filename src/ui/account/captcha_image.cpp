/*
 * Paints one of the two captcha images held by the sign-in view, and repaints whenever that view
 * reports a change. Images are fetched at paint time and not kept here.
 */
#include "ui/account/captcha_image.h"

#include <QPainter>

namespace vorlane {

CaptchaImage::CaptchaImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
}

void CaptchaImage::setView(AccountAccessView* view) {
  if (view_ == view) return;
  // Without this the previous view would go on triggering repaints after being replaced.
  disconnect(changes_);
  view_ = view;
  if (view_) changes_ = connect(view_, &AccountAccessView::changed, this, [this] { update(); });
  update();
  Q_EMIT viewChanged();
}

void CaptchaImage::setPiece(bool piece) {
  if (piece_ == piece) return;
  piece_ = piece;
  update();
  Q_EMIT viewChanged();
}

void CaptchaImage::paint(QPainter* painter) {
  // The QPointer turns null when the view is destroyed, so a late repaint ends here.
  if (!view_) return;
  const QImage image = piece_ ? view_->captchaPiece() : view_->captchaBackground();
  if (image.isNull()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Fills the whole item without keeping the image's proportions; the item's size has to match
  // them.
  painter->drawImage(boundingRect(), image);
}

}  // namespace vorlane
