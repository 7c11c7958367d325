/*
 * Paints the button bodies from look values that depend on the kind, the skin and a State. Setters
 * either switch at once, cancelling a running transition, or ease (press and hover); both routes
 * end in changed(), which schedules a repaint and notifies bindings. Painting runs from paint()
 * through the transition to paintKept(), which can reuse a picture, and on to paintLook(), which
 * hands the primary kind to paintPrimary(). Label colour, scale and offset are mixed by the same
 * transition, so bound values move together with the picture.
 */
#include "appearance/action_button_surface.h"

#include "appearance/button_styles.h"
#include "appearance/continuous_corners.h"
#include "appearance/frosted_material.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

namespace {

// A common shape for the looks of the three kinds, so labelColor(), buttonScale() and offsetY()
// need not know the kind. bodyOf() fills it by position: a field added or moved here must be
// matched there, and trailing fields left out keep these defaults.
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

using State = ActionButtonSurface::State;

PrimaryButtonLook primaryLook(const State& s) {
  return primaryButtonLook(AppSkin::current(), {!s.enabled, s.strongLabel, s.quietUntilPressed}, s.pressed,
                           s.hovering);
}

// A kind that is neither "primary" nor "secondary" gets the green action look, so an unknown
// string still yields a complete body.
Body bodyOf(const QString& kind, const State& s) {
  const AppSkin skin = AppSkin::current();
  const bool prominent = s.prominent, translucent = s.translucent, pressed = s.pressed, hovering = s.hovering;
  if (kind == QLatin1String("primary")) {
    const PrimaryButtonLook look = primaryLook(s);
    // Body holds one fill, so the middle gradient stop stands for the whole gradient, its alpha
    // scaled by the opacity: 0.8 at 0.5 gives 0.4. paintPrimary() draws the real three stops.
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
  // Skin and enabled state change outside this class's setters, so their signals take the setters'
  // place.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { changedAtOnce(); });
  connect(this, &QQuickItem::enabledChanged, this, [this] { changedAtOnce(); });
  FrostedMaterial::follow(*this);
  connect(&transition_, &LookTransition::stepped, this, &ActionButtonSurface::lookChanged);
}

// Start values and the shown state must be taken before change() runs, because the getters read
// the live state. Called during another ease, the getters give mixed values, so a release halfway
// through a press continues from the scale on show.
void ActionButtonSurface::ease(int durationMs, const std::function<void()>& change) {
  fromLabel_ = labelColor();
  fromScale_ = buttonScale();
  fromOffsetY_ = offsetY();
  const State shown = state();
  // The old state is captured by value, so this callback paints the old look even after change()
  // has overwritten the members.
  transition_.begin(durationMs, [this, shown](QPainter& painter) { paintLook(painter, shown); });
  change();
  changed();
}

void ActionButtonSurface::changedAtOnce() {
  transition_.cancel();
  changed();
}

void ActionButtonSurface::changed() {
  update();
  Q_EMIT lookChanged();
}

void ActionButtonSurface::setKind(const QString& kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  changedAtOnce();
}
void ActionButtonSurface::setProminent(bool on) {
  if (prominent_ == on) return;
  prominent_ = on;
  changedAtOnce();
}
void ActionButtonSurface::setTranslucent(bool on) {
  if (translucent_ == on) return;
  translucent_ = on;
  changedAtOnce();
}
void ActionButtonSurface::setPressed(bool on) {
  // Writing the same value again must not restart an ease in progress.
  if (pressed_ == on) return;
  const int duration = kind_ == QLatin1String("greenAction") ? kGreenActionPressAnimationMs : kButtonPressAnimationMs;
  ease(duration, [this, on] { pressed_ = on; });
}
void ActionButtonSurface::setStrongLabel(bool on) {
  if (strongLabel_ == on) return;
  strongLabel_ = on;
  changedAtOnce();
}
void ActionButtonSurface::setQuietUntilPressed(bool on) {
  if (quietUntilPressed_ == on) return;
  quietUntilPressed_ = on;
  changedAtOnce();
}
void ActionButtonSurface::setHovering(bool on) {
  if (hovering_ == on) return;
  ease(kButtonHoverAnimationMs, [this, on] { hovering_ = on; });
}

ActionButtonSurface::State ActionButtonSurface::state() const {
  // Filled in the order of State's fields; all are bool, so a swapped pair would still compile.
  return {prominent_, translucent_, pressed_, hovering_, isEnabled(), strongLabel_, quietUntilPressed_};
}

QColor ActionButtonSurface::labelColor() const { return transition_.mix(fromLabel_, bodyOf(kind_, state()).label); }
double ActionButtonSurface::buttonScale() const { return transition_.mix(fromScale_, bodyOf(kind_, state()).scale); }
double ActionButtonSurface::offsetY() const { return transition_.mix(fromOffsetY_, bodyOf(kind_, state()).offsetY); }

void ActionButtonSurface::paint(QPainter* painter) {
  const State target = state();
  transition_.paint(*painter, [this, target](QPainter& p) { paintKept(p, target); });
}

void ActionButtonSurface::paintKept(QPainter& painter, const State& s) {
  // Kept pictures stand for painting onto the cleared (transparent) item.
  if (fillColor().alpha() != 0) return paintLook(painter, s);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // Whatever the look depends on must enter the key, or an outdated picture would be drawn; the
  // size is passed separately. An enabled green button under the pointer starts with
  // "greenAction0001100".
  QByteArray key = kind_.toUtf8();
  const bool fields[] = {s.prominent, s.translucent, s.pressed, s.hovering, s.enabled, s.strongLabel, s.quietUntilPressed};
  for (bool field : fields) key.append(field ? '1' : '0');
  key.append(AppSkin::current().rawValue().toUtf8());
  key.append(reinterpret_cast<const char*>(&ratio), sizeof ratio);
  // The secondary look has no frosted layer, so its pictures need not depend on the material.
  if (kind_ != QLatin1String("secondary")) key.append(FrostedMaterial::identity(*this));
  pictures_.draw(painter, size(), key, [this, &s](QPainter& p) { paintLook(p, s); });
}

void ActionButtonSurface::paintLook(QPainter& p, const State& s) {
  QPainter* painter = &p;
  // The item is 24 larger than the body on each side to give the shadows room: a 148 × 92 item has
  // a 100 × 44 body, and one of 48 or less in either direction draws nothing.
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  if (kind_ == QLatin1String("primary")) return paintPrimary(p, body, s);
  const Body look = bodyOf(kind_, s);
  const QPainterPath bodyShape = continuousRoundedRect(body, look.radius);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < look.shadows.size(); ++i)
    if (look.shadows[i].color.isValid() && look.shadows[i].color.alpha() > 0)
      shadows_[i].draw(*painter, size(), bodyShape, look.shadows[i], ratio);

  // The layers above the fill keep the action button's 13-point outline.
  const QPainterPath shape = continuousRoundedRect(body, 13);
  painter->setPen(Qt::NoPen);
  // The material goes beneath the fill, so a translucent fill tints it.
  if (look.frosted) FrostedMaterial::paint(*painter, *this, shape, look.frostedOpacity);
  painter->setBrush(look.fill);
  painter->drawPath(bodyShape);
  if (look.gloss) {
    QLinearGradient gloss(body.topLeft(), body.bottomLeft());
    gloss.setColorAt(0, at(Qt::white, 0.16));
    gloss.setColorAt(0.5, QColor(0, 0, 0, 0));
    gloss.setColorAt(1, at(Qt::black, 0.1));
    painter->setBrush(gloss);
    painter->drawPath(shape);
  }
  // The fill or gloss brush is still set; without this the strokes below would fill their paths
  // again.
  painter->setBrush(Qt::NoBrush);
  if (look.rim) {
    // The soft highlight and shade inside the edge, kept within the body.
    painter->save();
    painter->setClipPath(shape);
    // Each line is inset by half its pen width, and its radius shrinks by the total inset: 13 - 1
    // - 0.7 = 11.3 and 13 - 1 - 1.1 = 10.9. The shifts up and down make them uneven, and the clip
    // cuts what leaves the body.
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    painter->setPen(QPen(at(Qt::white, 0.4), 1.4));
    painter->drawPath(continuousRoundedRect(inner.translated(0, -1).adjusted(0.7, 0.7, -0.7, -0.7), 11.3));
    painter->setPen(QPen(at(Qt::black, 0.26), 2.2));
    painter->drawPath(continuousRoundedRect(inner.translated(0, 2).adjusted(1.1, 1.1, -1.1, -1.1), 10.9));
    painter->restore();
  }
  painter->setPen(QPen(look.border, 1));
  const double outline = kind_ == QLatin1String("greenAction") ? 13 : look.radius;
  // Insetting by half the pen width keeps the 1-wide border inside the body; the radius drops by
  // the same 0.5 to stay parallel to the edge.
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), outline - 0.5));
}

// Material, body, diagonal gradient, the two strokes, and the top highlight
// and bottom shade inside the edge, over the two shadows.
void ActionButtonSurface::paintPrimary(QPainter& p, const QRectF& body, const State& s) {
  QPainter* painter = &p;
  const PrimaryButtonLook look = primaryLook(s);
  // The radii below are 19 less the inset of their path, for example 19 - 0.75 = 18.25; change
  // them together.
  const QPainterPath shape = continuousRoundedRect(body, 19);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < look.shadows.size(); ++i)
    if (look.shadows[i].color.isValid() && look.shadows[i].color.alpha() > 0)
      shadows_[i].draw(*painter, size(), shape, look.shadows[i], ratio);
  painter->setPen(Qt::NoPen);
  FrostedMaterial::paint(*painter, *this, shape, look.materialOpacity);
  if (look.body.alpha() > 0) painter->fillPath(shape, look.body);
  if (look.gradientOpacity > 0) {
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    for (int i = 0; i < 3; ++i) {
      QColor stop = look.gradient[size_t(i)];
      stop.setAlphaF(float(stop.alphaF() * look.gradientOpacity));
      // The stops fall at 0, 0.5 and 1; integer division would put the middle one at 0.
      gradient.setColorAt(i / 2.0, stop);
    }
    painter->fillPath(shape, gradient);
  }
  painter->save();
  painter->setClipPath(shape);
  painter->setBrush(Qt::NoBrush);
  if (look.topHighlight.alpha() > 0) {
    painter->setPen(QPen(look.topHighlight, 1.5));
    painter->drawPath(continuousRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75).translated(0, -1.1), 18.25));
  }
  if (look.bottomShade.alpha() > 0) {
    painter->setPen(QPen(look.bottomShade, 2.2));
    painter->drawPath(continuousRoundedRect(body.adjusted(1.1, 1.1, -1.1, -1.1).translated(0, 2.2), 17.9));
  }
  painter->restore();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(look.outerStroke, 0.9));
  painter->drawPath(continuousRoundedRect(body.adjusted(0.45, 0.45, -0.45, -0.45), 18.55));
  // The outer stroke covers 0 to 0.9 from the edge and this one 1.0 to 1.7, so the two do not
  // overlap.
  painter->setPen(QPen(look.innerStroke, 0.7));
  painter->drawPath(continuousRoundedRect(body.adjusted(1.35, 1.35, -1.35, -1.35), 17.65));
}

}  // namespace vorlane
