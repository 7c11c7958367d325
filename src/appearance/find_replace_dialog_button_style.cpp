/*
 * Chooses the colours, scale and opacity of the find and replace dialog's buttons and paints their
 * bodies. The style's look() is a function of skin, kind, enabled and pressed alone, put together
 * from the three helpers for label, background and outline. The surface holds the last three as
 * properties and asks for the look again whenever it is read or painted, so it has no cached
 * colours to refresh. Every change, the skin's included, emits lookChanged for bindings and
 * schedules a repaint.
 */
#include "appearance/find_replace_dialog_button_style.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

QColor white(double opacity) { return rgb(1, 1, 1, opacity); }

using Kind = FindReplaceDialogButtonStyle::Kind;

// Disabled is decided first. In the forest skin all disabled kinds share one colour, while
// elsewhere cancel keeps the skin's title ink because its body is pale glass and white would not
// stand out.
QColor labelColor(AppSkin skin, Kind kind, bool enabled) {
  const bool forest = skin == AppSkin::forest;
  if (!enabled) {
    if (forest) return at(Color::forestMist(), 0.62);
    return kind == Kind::cancel ? at(skinTitleInk(skin), 0.55) : white(0.8);
  }
  if (kind != Kind::cancel) return white(0.96);
  return forest ? white(0.82) : skinTitleInk(skin);
}

// Returns the gradient's top-left and bottom-right colours. It doesn't take the enabled state;
// look() dims a disabled button through its opacity instead.
std::array<QColor, 2> background(AppSkin skin, Kind kind, bool pressed) {
  const bool forest = skin == AppSkin::forest;
  const QColor glass = skinGlassFill(skin, 0.72, 0.56);
  switch (kind) {
    case Kind::primary:
      if (pressed) {
        const QColor flat = forest ? Color::forestPinkDeep()
                            : skin == AppSkin::business ? rgb(0.03, 0.3, 0.78)
                                                        : rgb(0.03, 0.235, 0.185);
        // Two equal stops give a flat body, so a pressed primary button loses its gradient without
        // paint() needing another path.
        return {flat, flat};
      }
      return {skinAccentStrong(skin), forest ? Color::forestPinkLight()
                                      : skin == AppSkin::business ? rgb(0.22, 0.56, 1.0)
                                                                  : rgb(0.065, 0.38, 0.29)};
    case Kind::secondary: {
      if (forest) return {at(glass, pressed ? 0.8 : 1.0), at(glass, pressed ? 0.8 : 1.0)};
      const double q = pressed ? 0.86 : 1.0;
      return {rgb(0.3, 0.5, 0.84, q), rgb(0.24, 0.43, 0.76, q)};
    }
    case Kind::cancel:
      if (forest) return {at(glass, pressed ? 0.8 : 1.0), at(glass, pressed ? 0.8 : 1.0)};
      return pressed ? std::array{white(0.3), white(0.22)} : std::array{white(0.48), white(0.36)};
  }
  // Reached only by a value outside the three kinds; both colours are then invalid.
  return {};
}

// The enabled state matters only to the forest skin's secondary button, whose outline drops from
// 0.7 to 0.36; the others rely on the overall opacity.
QColor outline(AppSkin skin, Kind kind, bool enabled) {
  const bool forest = skin == AppSkin::forest;
  switch (kind) {
    case Kind::primary:
      return forest ? at(Color::forestBlush(), 0.4) : rgb(0, 0, 0, 0.3);
    case Kind::secondary:
      return forest ? at(Color::forestPink(), enabled ? 0.7 : 0.36) : white(0.3);
    case Kind::cancel:
      return forest ? skinTranslucentTint(skin) : white(0.52);
  }
  return {};
}

}  // namespace

// An enabled, pressed primary button in the forest skin gets a 0.96 white label, two equal deep
// pink stops, scale 0.98 and opacity 0.88. When disabled, the opacity depends on the skin alone,
// 0.62 for forest and 0.78 otherwise, whatever `pressed` says.
FindReplaceDialogButtonStyle::Look FindReplaceDialogButtonStyle::look(AppSkin skin, Kind kind, bool enabled,
                                                                      bool pressed) {
  Look look;
  look.label = labelColor(skin, kind, enabled);
  look.gradient = background(skin, kind, pressed);
  look.outline = outline(skin, kind, enabled);
  look.scale = pressed ? 0.98 : 1.0;
  if (enabled)
    look.opacity = pressed ? 0.88 : 1.0;
  else
    look.opacity = skin == AppSkin::forest ? 0.62 : 0.78;
  return look;
}

FindReplaceDialogButtonSurface::FindReplaceDialogButtonSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
  // The look depends on the skin but no property here changes with it, so bindings have to be told
  // as well as the painting.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    Q_EMIT lookChanged();
    update();
  });
}

void FindReplaceDialogButtonSurface::setKind(Kind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  Q_EMIT lookChanged();
  update();
}

void FindReplaceDialogButtonSurface::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  Q_EMIT lookChanged();
  update();
}

void FindReplaceDialogButtonSurface::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Q_EMIT lookChanged();
  update();
}

FindReplaceDialogButtonStyle::Look FindReplaceDialogButtonSurface::look() const {
  // The cast goes by underlying value, so the surface's kinds have to be numbered like the
  // style's.
  return FindReplaceDialogButtonStyle::look(AppSkin::current(), FindReplaceDialogButtonStyle::Kind(kind_), active_,
                                            pressed_);
}

// Uses only the gradient and outline of the look. The label colour, scale and opacity are not
// applied here, so whoever shows the button has to take them from the look. Unlike the surfaces
// with shadows, the body fills the whole item with no margin.
void FindReplaceDialogButtonSurface::paint(QPainter* painter) {
  const QRectF rect(0, 0, width(), height());
  if (rect.isEmpty()) return;
  const FindReplaceDialogButtonStyle::Look look = this->look();
  painter->setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(rect.topLeft(), rect.bottomRight());
  fill.setColorAt(0, look.gradient[0]);
  fill.setColorAt(1, look.gradient[1]);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  painter->drawPath(continuousRoundedRect(rect, FindReplaceDialogButtonStyle::cornerRadius));
  painter->setBrush(Qt::NoBrush);
  // Half the pen's width would fall outside the item and be cut off without the 0.5 inset.
  painter->setPen(QPen(look.outline, 1));
  painter->drawPath(
      continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), FindReplaceDialogButtonStyle::cornerRadius - 0.5));
}

}  // namespace vorlane
