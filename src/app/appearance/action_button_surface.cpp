/*
 * Paints a button body in one of three looks and tells QML the label colour, scale and offset that
 * go with it. Each setter, a skin change and a change of the enabled state all end in changed(),
 * which asks for a repaint and emits the one signal shared by the bindings. Nothing derived from
 * the look is stored: paint() and the three getters each ask bodyOf() again from the current
 * flags, so they agree with each other. Only the shadows are kept between paints.
 */
#include "app/appearance/action_button_surface.h"

#include "app/appearance/button_styles.h"
#include "app/appearance/continuous_corners.h"
#include "app/appearance/skin_controller.h"
#include "app/appearance/skin_palette.h"

#include <QLinearGradient>

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

namespace {

// The common form the three looks are reduced to. bodyOf() fills it by position, so the field
// order must match its return lists; the primary and secondary lists stop at `offsetY` and leave
// the extra layers off.
struct Body {
  QColor label, fill, border;
  double radius = 13;
  std::array<ButtonShadow, 2> shadows;
  double scale = 1, offsetY = 0;
  // The green action body's extra layers.
  bool frosted = false;
  double frostedOpacity = 0;
  bool gloss = false;
  bool rim = false;
};

// A kind other than "primary" or "secondary" gets the green look. `enabled` matters to the primary
// look alone, `translucent` to the green one alone, and the primary look ignores `prominent`.
Body bodyOf(const QString& kind, bool prominent, bool translucent, bool pressed, bool hovering, bool enabled) {
  const AppSkin skin = AppSkin::current();
  if (kind == QLatin1String("primary")) {
    const PrimaryButtonLook look = primaryButtonLook(skin, {!enabled, false, false}, pressed, hovering);
    // The gradient's second colour stands in when the look has no visible body colour. The
    // opacities multiply: alpha 0.8 at gradient opacity 0.5 paints at 0.4.
    QColor fill = look.gradient[1];
    fill.setAlphaF(float(fill.alphaF() * look.gradientOpacity));
    return {look.label, look.body.alpha() > 0 ? look.body : fill, look.outerStroke, 19, look.shadows, look.scale,
            look.offsetY};
  }
  if (kind == QLatin1String("secondary")) {
    const SecondaryButtonLook look = secondaryButtonLook(skin, prominent, pressed, hovering);
    return {look.label, look.fill, look.stroke, look.radius, {look.shadow, ButtonShadow{}}, look.scale, look.offsetY};
  }
  const GreenActionButtonLook look = greenActionButtonLook(skin, {prominent, translucent}, pressed, hovering);
  return {look.label, look.body,       look.border, look.bodyRadius, look.shadows,        look.scale,
          look.offsetY, look.frostedBody, look.frostedMaterialOpacity, look.gloss, look.rim};
}

}  // namespace

ActionButtonSurface::ActionButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { changed(); });
  connect(this, &QQuickItem::enabledChanged, this, [this] { changed(); });
}

// Both steps are needed: update() redraws the body, while the signal makes QML read the label
// colour, scale and offset again.
void ActionButtonSurface::changed() {
  update();
  Q_EMIT lookChanged();
}

void ActionButtonSurface::setKind(const QString& kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  changed();
}
void ActionButtonSurface::setProminent(bool on) {
  if (prominent_ == on) return;
  prominent_ = on;
  changed();
}
void ActionButtonSurface::setTranslucent(bool on) {
  if (translucent_ == on) return;
  translucent_ = on;
  changed();
}
void ActionButtonSurface::setPressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  changed();
}
void ActionButtonSurface::setHovering(bool on) {
  if (hovering_ == on) return;
  hovering_ = on;
  changed();
}

QColor ActionButtonSurface::labelColor() const { return bodyOf(kind_, prominent_, translucent_, pressed_, hovering_, isEnabled()).label; }
double ActionButtonSurface::buttonScale() const { return bodyOf(kind_, prominent_, translucent_, pressed_, hovering_, isEnabled()).scale; }
double ActionButtonSurface::offsetY() const { return bodyOf(kind_, prominent_, translucent_, pressed_, hovering_, isEnabled()).offsetY; }

void ActionButtonSurface::paint(QPainter* painter) {
  // The margin leaves room for the shadows inside the item, so QML must make the item 48 larger
  // each way than the body: 168 x 92 gives a body of 120 x 44. At 48 or less in either direction
  // nothing is drawn.
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  const Body look = bodyOf(kind_, prominent_, translucent_, pressed_, hovering_, isEnabled());
  const QPainterPath bodyShape = continuousRoundedRect(body, look.radius);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  // Shadow i always goes through cache i, so the two shadows of a look do not displace each
  // other's cached picture.
  for (std::size_t i = 0; i < look.shadows.size(); ++i)
    if (look.shadows[i].color.isValid() && look.shadows[i].color.alpha() > 0)
      shadows_[i].draw(*painter, size(), bodyShape, look.shadows[i], ratio);

  // The layers above the fill keep the action button's 13-point outline.
  const QPainterPath shape = continuousRoundedRect(body, 13);
  painter->setPen(Qt::NoPen);
  if (look.frosted) {
    // No backdrop behind this item: the material falls back to the page colour.
    painter->setBrush(at(skinPageBackground(), look.frostedOpacity));
    painter->drawPath(shape);
  }
  painter->setBrush(look.fill);
  painter->drawPath(bodyShape);
  if (look.gloss) {
    // White fades out from the top edge to the middle, then black fades in towards the bottom.
    QLinearGradient gloss(body.topLeft(), body.bottomLeft());
    gloss.setColorAt(0, at(Qt::white, 0.16));
    gloss.setColorAt(0.5, QColor(0, 0, 0, 0));
    gloss.setColorAt(1, at(Qt::black, 0.1));
    painter->setBrush(gloss);
    painter->drawPath(shape);
  }
  painter->setBrush(Qt::NoBrush);
  if (look.rim) {
    // The soft highlight and shade inside the edge, kept within the body.
    painter->save();
    // The shifted strokes below would spill over the edge; save and restore keep the clip away
    // from the border drawn last.
    painter->setClipPath(shape);
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    painter->setPen(QPen(at(Qt::white, 0.4), 1.4));
    // Radius 11.3 is the 13 of the outline less the inset of 1 and half the 1.4 pen; the shade
    // below gets 10.9 from its 2.2 pen in the same way.
    painter->drawPath(continuousRoundedRect(inner.translated(0, -1).adjusted(0.7, 0.7, -0.7, -0.7), 11.3));
    painter->setPen(QPen(at(Qt::black, 0.26), 2.2));
    painter->drawPath(continuousRoundedRect(inner.translated(0, 2).adjusted(1.1, 1.1, -1.1, -1.1), 10.9));
    painter->restore();
  }
  painter->setPen(QPen(look.border, 1));
  const double outline = kind_ == QLatin1String("greenAction") ? 13 : look.radius;
  // Half a unit inwards keeps the one-unit stroke within the body, and the radius shrinks by the
  // same half so the corners stay parallel.
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), outline - 0.5));
}

}  // namespace vorlane
