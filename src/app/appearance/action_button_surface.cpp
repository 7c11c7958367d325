#include "app/appearance/action_button_surface.h"

#include "app/appearance/button_styles.h"
#include "app/appearance/continuous_corners.h"
#include "app/appearance/skin_controller.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

namespace {

struct Body {
  QColor label, fill, border;
  double radius = 13;
  std::array<ButtonShadow, 2> shadows;
  double scale = 1, offsetY = 0;
};

Body bodyOf(const QString& kind, bool prominent, bool translucent, bool pressed, bool hovering, bool enabled) {
  const AppSkin skin = AppSkin::current();
  if (kind == QLatin1String("primary")) {
    const PrimaryButtonLook look = primaryButtonLook(skin, {!enabled, false, false}, pressed, hovering);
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
  return {look.label, look.body, look.border, look.bodyRadius, look.shadows, look.scale, look.offsetY};
}

}  // namespace

ActionButtonSurface::ActionButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { changed(); });
  connect(this, &QQuickItem::enabledChanged, this, [this] { changed(); });
}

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
  const QRectF body = QRectF(0, 0, width(), height()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
  if (body.isEmpty()) return;
  const Body look = bodyOf(kind_, prominent_, translucent_, pressed_, hovering_, isEnabled());
  const QPainterPath shape = continuousRoundedRect(body, look.radius);
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  painter->setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < look.shadows.size(); ++i)
    if (look.shadows[i].color.isValid()) shadows_[i].draw(*painter, size(), shape, look.shadows[i], ratio);
  painter->fillPath(shape, look.fill);
  painter->setPen(QPen(look.border, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(continuousRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), look.radius - 0.5));
}

}  // namespace vorlane
