/*
 * Paints a card in layers: shadow, frosted material, glass fill, hairline. The setters and a skin
 * change only schedule a repaint; paint() then computes the look afresh from the current skin,
 * opacity and frosted flag. Only the blurred shadow is kept from one paint to the next.
 */
#include "appearance/card_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/frosted_material.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

CardSurface::CardSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
  FrostedMaterial::follow(*this);
}

void CardSurface::setSurfaceOpacity(double opacity) {
  if (opacity == surfaceOpacity_) return;
  surfaceOpacity_ = opacity;
  Q_EMIT surfaceOpacityChanged();
  update();
}

void CardSurface::setFrosted(bool frosted) {
  if (frosted == frosted_) return;
  frosted_ = frosted;
  Q_EMIT frostedChanged();
  update();
}

void CardSurface::paint(QPainter* painter) {
  // The item reaches shadowMargin beyond the card on every side.
  const QRectF card = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  // A 300 by 200 item gives a 220 by 120 card; at 80 or less in either direction the margins leave
  // nothing to draw.
  if (card.isEmpty()) return;
  const CardLook look = cardLook(AppSkin::current(), surfaceOpacity_, frosted_);
  const QPainterPath shape = continuousRoundedRect(card, look.radius);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);

  // The clip has to be undone before the material and glass, which fill the very area it excludes.
  painter->save();
  // The shadow shows only outside the card, so a see-through card stays clear.
  QPainterPath outside;
  outside.addRect(QRectF(0, 0, width(), height()));
  painter->setClipPath(outside.subtracted(shape));
  shadow_.draw(*painter, QSizeF(width(), height()), shape, look.shadow, ratio);
  painter->restore();

  painter->setPen(Qt::NoPen);
  FrostedMaterial::paint(*painter, *this, shape, look.materialOpacity);
  painter->setBrush(look.glass);
  painter->drawPath(shape);
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(look.hairline, 1));
  // A pen of width 1 straddles its path, so the 0.5 inset keeps the whole hairline inside the
  // card.
  painter->drawPath(continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), look.radius - 0.5));
}

}  // namespace vorlane
