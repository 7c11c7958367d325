/*
 * Paints the toast card's backdrop from back to front: shadow, glass, hairline. A skin change only
 * schedules a repaint, and the card's shape is computed afresh from the item's size in each paint.
 */
#include "ui/account/reward_notification_toast_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "appearance/titlebar_glass_card_surface.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

RewardNotificationToastSurface::RewardNotificationToastSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void RewardNotificationToastSurface::paint(QPainter* painter) {
  // An item of 442 by 172 holds a card of 370 by 100. At 72 or less in either direction no card is
  // left.
  const QRectF card =
      QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (card.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRoundedRect(card, cornerRadius);
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  shadow_.draw(*painter, QSizeF(width(), height()), shape, ButtonShadow{QColor::fromRgbF(0, 0, 0, 0.12), 16, QPointF(0, 6)},
               ratio);
  painter->save();
  painter->setClipPath(shape);
  paintTitlebarGlassCard(*painter, card, *this);
  painter->restore();
  // The stroke lies inside the shape.
  painter->setPen(QPen(skinHairline(), 1));
  painter->setBrush(Qt::NoBrush);
  // A 1-wide pen straddles its path, so the 0.5 inset puts its outer edge on the card's edge; the
  // radius shrinks to 13.5 to keep the corners parallel.
  painter->drawPath(continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

}  // namespace vorlane
