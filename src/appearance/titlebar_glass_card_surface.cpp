/*
 * Paints a glass panel from back to front: frosted material, flat tint, diagonal gradient, two
 * corner glows and a border. The item only passes its bounds to the free function, which other
 * painters can call with a rectangle of their own. The look is read for the skin in force at each
 * paint, so a skin change needs no more than a repaint.
 */
#include "appearance/titlebar_glass_card_surface.h"

#include "appearance/button_styles.h"
#include "appearance/frosted_material.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace vorlane {

TitlebarGlassCardSurface::TitlebarGlassCardSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // Passing `this` as context drops the connection when the item is destroyed.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
  FrostedMaterial::follow(*this);
}

void TitlebarGlassCardSurface::paint(QPainter* painter) {
  paintTitlebarGlassCard(*painter, QRectF(0, 0, width(), height()), *this);
}

void paintTitlebarGlassCard(QPainter& p, const QRectF& rect, const QQuickItem& item) {
  if (rect.isEmpty()) return;
  QPainter* painter = &p;
  const GlassCardSurfaceLook look = glassCardSurfaceLook(AppSkin::current());
  painter->setRenderHint(QPainter::Antialiasing);

  QPainterPath whole;
  whole.addRect(rect);
  FrostedMaterial::paint(*painter, item, whole, 1);
  painter->fillRect(rect, look.tint);
  QLinearGradient glass(rect.topLeft(), rect.bottomRight());
  glass.setColorAt(0, look.gradient[0]);
  glass.setColorAt(0.5, look.gradient[1]);
  glass.setColorAt(1, look.gradient[2]);
  painter->fillRect(rect, glass);

  // A radial glow from `start` to `end` radius; inside `start` the full colour.
  auto glow = [&](QPointF centre, const QColor& color, double start, double end) {
    QRadialGradient gradient(centre, end);
    QColor clear = color;
    clear.setAlpha(0);
    gradient.setColorAt(0, color);
    // Stops are fractions of the outer radius: 20 of 520 holds the full colour to about 0.04, then
    // it fades to clear at 1.
    gradient.setColorAt(start / end, color);
    gradient.setColorAt(1, clear);
    painter->fillRect(rect, gradient);
  };
  glow(rect.topLeft(), look.leadingGlow, 20, 520);
  glow(rect.bottomRight(), look.trailingGlow, 18, 460);

  painter->setPen(QPen(look.border, 0.8));
  painter->setBrush(Qt::NoBrush);
  // Insetting by half the 0.8 pen width keeps the border inside the rectangle.
  painter->drawRect(rect.adjusted(0.4, 0.4, -0.4, -0.4));
}

}  // namespace vorlane
