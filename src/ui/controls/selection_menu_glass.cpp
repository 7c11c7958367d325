/*
 * Paints a glass panel from a set of colours, opacities and shadows chosen by skin and hover
 * state. setHovering starts a timed transition from the old look, then flips the flag and asks for
 * a repaint; paint gives the transition a painter for the new look. Both ends go through
 * paintLook, which works out the look afresh and stacks shadows, material, fills and borders from
 * back to front.
 */
#include "ui/controls/selection_menu_glass.h"

#include "appearance/continuous_corners.h"
#include "appearance/frosted_material.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

namespace {

QColor white(double opacity) { return at(Qt::white, opacity); }

}  // namespace

SelectionMenuGlassLook selectionMenuGlassLook(AppSkin skin, bool hovering) {
  const bool forest = skin == AppSkin::forest;
  SelectionMenuGlassLook look;
  look.materialOpacity = forest ? 0.58 : 0.68;
  look.fill = hovering ? skinGlassHoverFill(skin) : skinGlassFill(skin, 0.72, 0.56);
  const QColor tint = skinTranslucentTint(skin);
  look.border = tint;
  // Hovering multiplies the tint's alpha by 1.6, capped at full opacity: 0.5 becomes 0.8, while
  // 0.7 would give 1.12 and stays at 1.
  look.border.setAlphaF(std::min(1.0f, tint.alphaF() * (hovering ? 1.6f : 1.0f)));
  if (forest) {
    look.gradientTop = white(hovering ? 0.12 : 0.06);
    look.gradientBottom = white(0.018);
    look.innerBorder = white(0.14);
    // Zero alpha makes paintLook skip the stroke, so forest draws neither of these two rims.
    look.topHighlight = QColor(0, 0, 0, 0);
    look.bottomEdge = QColor(0, 0, 0, 0);
    look.shadows[0].color = hovering ? at(skinAccentAlt(skin), 0.3) : at(skinShadow(skin), 0.16);
    look.shadows[1].color = QColor(0, 0, 0, 0);
  } else {
    look.gradientTop = white(hovering ? 0.38 : 0.34);
    look.gradientBottom = white(0.06);
    look.innerBorder = white(0.34);
    look.topHighlight = white(hovering ? 0.92 : 0.64);
    look.bottomEdge = QColor::fromRgbF(0.42f, 0.42f, 0.44f, hovering ? 0.3f : 0.18f);
    look.shadows[0].color = white(hovering ? 0.52 : 0.24);
    look.shadows[1].color = QColor::fromRgbF(0.34f, 0.34f, 0.36f, hovering ? 0.28f : 0.16f);
  }
  look.shadows[0].radius = hovering ? 9 : 5;
  look.shadows[0].offset = QPointF(0, hovering ? -1 : 1);
  look.shadows[1].radius = hovering ? 13 : 8;
  look.shadows[1].offset = QPointF(0, hovering ? 7 : 4);
  return look;
}

SelectionMenuGlass::SelectionMenuGlass(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { transition_.cancel(); });
  FrostedMaterial::follow(*this);
}

void SelectionMenuGlass::setHovering(bool hovering) {
  if (hovering_ == hovering) return;
  // The old state is captured by value because hovering_ changes below; reading the member inside
  // the painter could draw the new look at both ends.
  const bool shown = hovering_;
  transition_.begin(kSelectionMenuHoverAnimationMs, [this, shown](QPainter& painter) { paintLook(painter, shown); });
  hovering_ = hovering;
  update();
  Q_EMIT hoveringChanged();
}

void SelectionMenuGlass::paint(QPainter* painter) {
  const bool target = hovering_;
  transition_.paint(*painter, [this, target](QPainter& p) { paintLook(p, target); });
}

void SelectionMenuGlass::paintLook(QPainter& p, bool hovering) {
  QPainter* painter = &p;
  // The margin leaves room for the shadows on each side: a 148 by 76 item has a 100 by 28 body. An
  // item 48 or less in either direction has no body and draws nothing.
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  const SelectionMenuGlassLook look = selectionMenuGlassLook(AppSkin::current(), hovering);
  const QPainterPath shape = continuousRoundedRect(body, 9);
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < shadows_.size(); ++i) shadows_[i].draw(*painter, size(), shape, look.shadows[i], ratio);

  FrostedMaterial::paint(*painter, *this, shape, look.materialOpacity);
  painter->fillPath(shape, look.fill);
  QLinearGradient gradient(body.topLeft(), body.bottomLeft());
  gradient.setColorAt(0, look.gradientTop);
  gradient.setColorAt(1, look.gradientBottom);
  painter->fillPath(shape, gradient);

  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(look.border, 1));
  // A pen straddles its path, so the path is inset by half the pen width and its radius shrinks
  // equally: 0.5 and 8.5 keep this 1-wide line inside the radius-9 edge.
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 8.5));
  const QRectF inner = body.adjusted(1, 1, -1, -1);
  painter->setPen(QPen(look.innerBorder, 0.6));
  painter->drawPath(continuousRoundedRect(inner.adjusted(0.3, 0.3, -0.3, -0.3), 7.7));

  // The soft rims inside the edge, kept within the glass.
  painter->save();
  painter->setClipPath(shape);
  if (look.topHighlight.alpha() > 0) {
    painter->setPen(QPen(look.topHighlight, 1.2));
    painter->drawPath(continuousRoundedRect(inner.adjusted(0.6, 0.6, -0.6, -0.6).translated(0, -1), 7.4));
  }
  if (look.bottomEdge.alpha() > 0) {
    painter->setPen(QPen(look.bottomEdge, 1.4));
    // Moved down by 2, the lower stroke runs from 0.4 above the body's bottom to 1 below it; the
    // clip keeps the inner 0.4.
    painter->drawPath(continuousRoundedRect(inner.adjusted(0.7, 0.7, -0.7, -0.7).translated(0, 2), 7.3));
  }
  painter->restore();
}

}  // namespace vorlane
