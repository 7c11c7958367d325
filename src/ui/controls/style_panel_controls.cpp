/*
 * Works out values and looks for small controls without keeping state: results follow from the
 * arguments and, when a skin name is not recognised, from the current skin. The slider functions
 * for ticks and knob build on fraction, which maps a value to a position between 0 and 1, while
 * dragValue goes the other way, from pointer to value. The look functions turn skin and
 * interaction flags into colours, shadow and scale, and the bridge repackages two of them as maps
 * for QML.
 */
#include "ui/controls/style_panel_controls.h"

#include "appearance/skin_palette.h"

#include <cmath>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double a) { return rgb(1, 1, 1, a); }

AppSkin skinNamed(const QString& raw) { return AppSkin::fromString(raw).value_or(AppSkin::current()); }

QVariantMap shadowMap(const ButtonShadow& shadow) {
  return {{QStringLiteral("color"), shadow.color},
          {QStringLiteral("radius"), shadow.radius},
          {QStringLiteral("offsetX"), shadow.offset.x()},
          {QStringLiteral("offsetY"), shadow.offset.y()}};
}

}  // namespace

double SegmentedLevelSlider::fraction(double value, double lower, double upper) {
  // Written as a negated test so that a NaN range ends here too, along with empty and reversed
  // ones, before the division. Otherwise 75 between 50 and 150 gives 0.25.
  if (!(upper - lower > 0)) return 0;
  return std::clamp((value - lower) / (upper - lower), 0.0, 1.0);
}

int SegmentedLevelSlider::lastLitTick(double value, double lower, double upper, int segmentCount) {
  // With 9 segments a fraction of 0.25 gives tick 2, counted from 0. A count of zero or less is
  // treated as one segment, which gives tick 0.
  return int(std::round(fraction(value, lower, upper) * (std::max(segmentCount, 1) - 1)));
}

double SegmentedLevelSlider::dragValue(double x, double width, double lower, double upper, double step) {
  const double ratio = std::clamp(width > 1 ? x / width : x, 0.0, 1.0);
  const double raw = lower + (upper - lower) * ratio;
  // The grid counts from zero, not from lower: with bounds 5 to 22 and step 4, the middle is 13.5
  // and snaps to 12. A step of zero or less turns snapping off.
  const double snapped = step > 0 ? std::round(raw / step) * step : raw;
  // Snapping can leave the range, so the clamp comes last: in the same example the left end snaps
  // to 4 and returns 5, the right end snaps to 24 and returns 22. The inner max keeps the clamp's
  // bounds in order when upper is below lower.
  return std::clamp(snapped, lower, std::max(lower, upper));
}

double SegmentedLevelSlider::knobX(double value, double lower, double upper, double width) {
  // The knob travels between the two insets: at width 200 the travel is 178, so a fraction of 0.25
  // puts the centre at 55.5.
  return inset + fraction(value, lower, upper) * std::max(width - 2 * inset, 1.0);
}

QString SegmentedLevelSlider::accessibilityValue(double value) {
  return QString::number(static_cast<long long>(std::trunc(value)));
}

StylePanelMode StyleModeSwitch::afterSwipe(StylePanelMode current, double translation) {
  // The dead zone includes both limits: a translation of exactly 12 or -12 keeps the current mode.
  if (translation < -12) return StylePanelMode::custom;
  if (translation > 12) return StylePanelMode::templates;
  return current;
}

PreviewFrameArrowButtonLook previewFrameArrowButtonLook(bool pressed) {
  return pressed ? PreviewFrameArrowButtonLook{0.55, 0.92} : PreviewFrameArrowButtonLook{1, 1};
}

PersonalStyleButtonLook personalStyleButtonLook(AppSkin skin, bool enabled, bool pressed, bool hovering) {
  const bool forest = skin == AppSkin::forest;
  // Masking both flags first lets the choices below ignore enabled, apart from the opacity. Where
  // both remain set, the press wins over the hover.
  pressed = pressed && enabled;
  hovering = hovering && enabled;
  PersonalStyleButtonLook look;
  look.label = pressed ? white(0.96) : forest ? rgb(0.045, 0.15, 0.105) : rgb(0.2, 0.23, 0.29);
  if (forest)
    look.fill = pressed ? rgb(0.035, 0.2, 0.14) : hovering ? rgb(0.5, 0.69, 0.56) : rgb(0.7, 0.82, 0.72);
  else
    look.fill = pressed ? rgb(0.3, 0.35, 0.43) : hovering ? rgb(0.78, 0.81, 0.87) : rgb(0.68, 0.72, 0.8);
  look.shadow = {forest ? rgb(0.02, 0.11, 0.08, 0.22) : rgb(0.25, 0.29, 0.36, 0.22), pressed ? 2.0 : 6.0,
                 QPointF(0, pressed ? 1 : 3)};
  look.scale = pressed ? 0.98 : 1;
  look.offsetY = pressed ? 1 : 0;
  look.opacity = enabled ? 1 : 0.46;
  return look;
}

ReviewChipButtonLook reviewChipButtonLook(AppSkin skin, bool selected, bool pressed, bool hovering) {
  const bool forest = skin == AppSkin::forest;
  // A press takes the active colours even on an unselected chip, so hovering changes only a chip
  // that is neither selected nor pressed.
  const bool active = selected || pressed;
  ReviewChipButtonLook look;
  if (active) {
    // Dark on the forest skin's pink, white on a slate deep enough for it.
    look.label = forest ? skinOnAccentInk(skin) : white(0.96);
    look.fill = forest ? (pressed ? Color::forestPinkDeep() : Color::forestPink())
                       : (pressed ? rgb(0.25, 0.3, 0.38) : rgb(0.34, 0.39, 0.48));
    look.border = forest ? at(Color::forestPinkLight(), 0.86) : rgb(0.34, 0.39, 0.48, 0.86);
  } else {
    look.label = forest ? at(Color::forestMist(), 0.78) : at(skinTitleInk(skin), 0.82);
    look.fill = white(hovering ? 0.98 : 0.9);
    look.border = forest ? at(Color::forestPink(), 0.3) : rgb(0.45, 0.5, 0.59, 0.3);
  }
  const QColor shadow = forest ? Color::forestPink() : rgb(0.34, 0.39, 0.48);
  look.shadow = {at(shadow, active ? 0.28 : 0.1), pressed ? 3.0 : 7.0, QPointF(0, pressed ? 2 : 4)};
  look.scale = pressed ? 0.97 : 1;
  look.offsetY = pressed ? 1 : 0;
  return look;
}

QString StyleControlsBridge::modeAfterSwipe(const QString& current, double translation) {
  // Any string other than "custom" counts as templates, so the result is one of the two known
  // names even for unexpected input.
  const StylePanelMode mode = current == QStringLiteral("custom") ? StylePanelMode::custom : StylePanelMode::templates;
  return StyleModeSwitch::afterSwipe(mode, translation) == StylePanelMode::custom ? QStringLiteral("custom")
                                                                                   : QStringLiteral("templates");
}

QVariantMap StyleControlsBridge::personalStyleButton(const QString& skin, bool enabled, bool pressed, bool hovering) {
  const PersonalStyleButtonLook look = personalStyleButtonLook(skinNamed(skin), enabled, pressed, hovering);
  return {{QStringLiteral("label"), look.label},     {QStringLiteral("fill"), look.fill},
          {QStringLiteral("shadow"), shadowMap(look.shadow)}, {QStringLiteral("scale"), look.scale},
          {QStringLiteral("offsetY"), look.offsetY}, {QStringLiteral("opacity"), look.opacity}};
}

QVariantMap StyleControlsBridge::reviewChipButton(const QString& skin, bool selected, bool pressed, bool hovering) {
  const ReviewChipButtonLook look = reviewChipButtonLook(skinNamed(skin), selected, pressed, hovering);
  return {{QStringLiteral("label"), look.label},     {QStringLiteral("fill"), look.fill},
          {QStringLiteral("border"), look.border},   {QStringLiteral("shadow"), shadowMap(look.shadow)},
          {QStringLiteral("scale"), look.scale},     {QStringLiteral("offsetY"), look.offsetY}};
}

}  // namespace vorlane
