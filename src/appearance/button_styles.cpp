/*
 * Works out the complete look of each button style and card from the skin, the style's fields and
 * the pointer flags. The functions are independent, keep no state and return every value the
 * drawing side needs, with colours taken from the skin palette or written here as literals. Where
 * states compete, the first matching branch wins: disabled, then pressed, then hover, then rest.
 * Forest and business are named explicitly, and any other skin takes the final branch.
 */
#include "appearance/button_styles.h"

#include "appearance/skin_palette.h"

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

QColor white(double opacity) { return at(Qt::white, opacity); }

std::array<QColor, 3> primaryGradient(AppSkin skin) {
  if (skin == AppSkin::forest) return {Color::forestPink(), Color::forestPinkDeep(), Color::forestPink()};
  if (skin == AppSkin::business) return {rgb(0.3, 0.34, 0.41), rgb(0.54, 0.58, 0.66), rgb(0.38, 0.42, 0.5)};
  return {rgb(1.0, 0.62, 0.76), rgb(0.86, 0.38, 0.58), rgb(0.96, 0.5, 0.68)};
}

}  // namespace

// `frosted` switches only the material; the glass colour is the same either way. Surface opacity
// goes into the glass alone, so hairline and shadow keep their strength when the glass fades.
CardLook cardLook(AppSkin skin, double surfaceOpacity, bool frosted) {
  CardLook look;
  look.materialOpacity = frosted ? 0.72 : 0;
  look.glass = at(skinGlassFill(skin, 0.78, 0.96), surfaceOpacity);
  look.hairline = at(skinHairline(skin), 0.72);
  look.shadow = {at(skinShadow(skin), 0.62), 14, QPointF(0, 8)};
  return look;
}

PrimaryButtonLook primaryButtonLook(AppSkin skin, const PrimaryButtonFields& fields, bool pressed,
                                    bool hovering) {
  const bool forest = skin == AppSkin::forest;
  const bool disabled = fields.disabled;
  // Disabled is folded into `p` once, so later tests of `p` need no check of their own. `hv` stays
  // raw, and each use of it that must ignore a disabled button has to test `disabled` itself.
  const bool p = pressed && !disabled;
  const bool hv = hovering;
  PrimaryButtonLook look;

  // Only a strong label reacts to the pointer, with 0.94 at rest, 0.96 on hover and 1.0 when
  // pressed; a plain one stays at 0.94.
  if (disabled)
    look.labelOpacity = 0.52;
  else if (fields.strongLabel && p)
    look.labelOpacity = 1.0;
  else if (fields.strongLabel && hv)
    look.labelOpacity = 0.96;
  else
    look.labelOpacity = 0.94;
  const QColor ink = forest              ? white(0.96)
                     : fields.strongLabel ? rgb(0.07, 0.08, 0.14)
                                          : rgb(0.16, 0.17, 0.22);
  look.label = at(ink, look.labelOpacity);

  // A quiet button gains colour in steps, 0.28, 0.44 and 0.72. Otherwise pressing has no effect
  // here: hover alone chooses between 0.58 and 0.78.
  if (disabled)
    look.gradientOpacity = 0.2;
  else if (fields.quietUntilPressed)
    look.gradientOpacity = p ? 0.72 : hv ? 0.44 : 0.28;
  else
    look.gradientOpacity = hv ? 0.78 : 0.58;

  look.materialOpacity = forest ? 0.82 : 0.72;
  look.body = forest ? at(Color::forestDeep4(), 0.86) : white(0.54);
  look.gradient = primaryGradient(skin);
  look.outerStroke = white(disabled ? 0.42 : 0.72);
  look.innerStroke = at(forest ? Color::forestMint() : rgb(0.52, 0.63, 0.78), disabled ? 0.12 : 0.2);
  look.topHighlight = white(disabled ? 0.3 : 0.66);
  look.bottomShade = at(rgb(0.16, 0.18, 0.27), disabled ? 0.08 : 0.18);

  // The first opacity belongs to the tinted shadow, the second to the dark one. Both have fixed
  // disabled values, so hovering over a disabled button changes the shadows' spread but not their
  // strength.
  double firstOpacity = 0;
  double secondOpacity = 0;
  if (disabled) {
    firstOpacity = 0.06;
    secondOpacity = 0.05;
  } else if (fields.quietUntilPressed) {
    firstOpacity = p ? 0.16 : hv ? 0.12 : 0.08;
    secondOpacity = p ? 0.12 : hv ? 0.09 : 0.07;
  } else {
    firstOpacity = hv ? 0.22 : 0.15;
    secondOpacity = hv ? 0.18 : 0.13;
  }
  // Radii and offsets follow the pointer even on a disabled button.
  look.shadows[0] = {at(forest ? Color::forestPinkDeep() : rgb(0.34, 0.45, 0.66), firstOpacity),
                     p ? 5.0 : hv ? 17.0 : 12.0, QPointF(0, p ? 2.0 : hv ? 9.0 : 7.0)};
  look.shadows[1] = {at(rgb(0.1, 0.16, 0.18), secondOpacity), p ? 5.0 : hv ? 19.0 : 15.0,
                     QPointF(0, p ? 3.0 : hv ? 13.0 : 10.0)};

  // The hover growth tests `disabled` because `hv` does not; the press part is already covered by
  // `p`.
  look.scale = p ? 0.975 : (hv && !disabled) ? 1.008 : 1.0;
  look.offsetY = p ? 1.5 : 0;
  return look;
}

SecondaryButtonLook secondaryButtonLook(AppSkin skin, bool prominent, bool pressed, bool hovering) {
  const bool business = skin == AppSkin::business;
  const bool forest = skin == AppSkin::forest;
  const bool p = pressed;
  const bool hv = hovering;
  SecondaryButtonLook look;
  look.radius = business ? 15 : 11;
  look.label = (p || prominent) ? QColor(Qt::white) : skinBodyInk(skin);

  // Business is white glass whether prominent or not.
  if (business) {
    // Pressing changes the fill only; the stroke keeps following hover while the button is held.
    look.fill = p ? rgb(0.72, 0.72, 0.74) : white(hv ? 0.92 : 0.68);
    look.stroke = white(hv ? 0.86 : 0.6);
  } else {
    // Pressed is tested before prominent, so a held button has the same fill and stroke in both
    // variants and differs only in shadow opacity.
    if (p)
      look.fill = skinDeepAccent(skin);
    else if (prominent)
      look.fill = hv ? skinGreenInk(skin) : skinAccent(skin);
    else
      look.fill = hv ? skinPanelFillColor(skin) : skinGlassFill(skin, 0.78, 0.96);

    if (p)
      look.stroke = skinDeepAccent(skin);
    else if (prominent)
      look.stroke = at(skinDeepAccent(skin), 0.72);
    else if (forest)
      look.stroke = at(skinTranslucentTint(skin), hv ? 1.6 : 1.0);
    else
      look.stroke = hv ? at(skinDeepAccent(skin), 0.46) : skinHairline(skin);
  }

  // Pressing pulls the shadow in, from radius 7 and 4 down to radius 2 and 1 down, as if the
  // button sank towards the surface. Hover has no part in it.
  look.shadow = {at(skinShadow(skin), prominent ? 0.72 : 0.42), p ? 2.0 : 7.0, QPointF(0, p ? 1.0 : 4.0)};
  if (business) {
    look.businessRim = true;
    look.rimHighlight = white(hv ? 0.92 : 0.68);
    look.rimShade = at(Qt::black, hv ? 0.18 : 0.1);
  }
  // Only business grows and rises on hover. A press overrides that in every skin, shrinking to
  // 0.975 and moving 2 down.
  look.scale = p ? 0.975 : (hv && business) ? 1.012 : 1.0;
  look.offsetY = p ? 2.0 : (hv && business) ? -1.5 : 0.0;
  return look;
}

GreenActionButtonLook greenActionButtonLook(AppSkin skin, const GreenActionButtonFields& fields,
                                            bool pressed, bool hovering) {
  const bool business = skin == AppSkin::business;
  const bool forest = skin == AppSkin::forest;
  const bool p = pressed;
  const bool hv = hovering;
  const bool prominent = fields.prominent;
  // `translucent` counts only together with `prominent`. In forest that pair keeps the solid
  // accent body, yet it still gets the lighter shadows chosen further down.
  const bool frosted = prominent && fields.translucent && !forest;
  GreenActionButtonLook look;

  QColor accent;
  if (forest)
    accent = p ? Color::forestPinkDeep() : hv ? Color::forestPinkLight() : Color::forestPink();
  else if (business)
    accent = p ? rgb(0.72, 0.72, 0.74) : hv ? rgb(0.98, 0.98, 0.985) : rgb(0.88, 0.88, 0.89);
  else
    accent = p ? rgb(0.025, 0.235, 0.17) : hv ? rgb(0.065, 0.385, 0.275) : rgb(0.04, 0.315, 0.225);
  // Used only by the frosted body, where the accent thickens from 0.22 at rest to 0.3 on hover and
  // 0.38 when pressed.
  const double accentOpacity = p ? 0.38 : hv ? 0.3 : 0.22;

  // Business and forest are settled before `translucent` is read, so that field changes the label
  // only in the remaining skin.
  if (!prominent)
    look.label = skinTitleInk(skin);
  else if (business)
    look.label = at(skinTitleInk(skin), 0.88);
  else if (forest)
    look.label = Qt::white;
  else
    look.label = fields.translucent ? at(skinTitleInk(skin), 0.9) : QColor(Qt::white);

  look.bodyRadius = business ? 15 : 13;
  look.frostedBody = frosted;
  look.frostedMaterialOpacity = frosted ? 0.76 : 0;
  if (frosted)
    look.body = at(accent, accentOpacity);
  else if (prominent)
    look.body = accent;
  else
    look.body = p ? skinChipFill(skin) : hv ? skinPanelFillColor(skin) : skinGlassFill(skin, 0.78, 0.96);
  look.gloss = prominent;
  look.rim = prominent && !forest;

  // A solid prominent button keeps one border in all pointer states; the frosted and the plain
  // ones strengthen or change theirs on hover.
  if (frosted)
    look.border = at(skinDeepAccent(skin), hv ? 0.54 : 0.4);
  else if (prominent)
    look.border = business ? at(rgb(0.62, 0.66, 0.72), 0.55) : white(0.3);
  else if (forest)
    look.border = at(skinTranslucentTint(skin), hv ? 1.6 : 1.0);
  else
    look.border = hv ? at(skinDeepAccent(skin), 0.48) : skinHairline(skin);

  const bool translucentProminent = prominent && fields.translucent;
  look.shadows[0] = {at(skinShadow(skin), translucentProminent ? 0.4 : prominent ? 0.72 : 0.38),
                     p ? 3.0 : hv ? 12.0 : 8.0, QPointF(0, p ? 2.0 : hv ? 7.0 : 5.0)};
  // A plain button has this shadow at opacity 0, so it shows nothing although its radius and
  // offset are filled in. Hover does not affect it.
  look.shadows[1] = {at(Qt::black, translucentProminent ? 0.07 : prominent ? 0.16 : 0.0), p ? 3.0 : 14.0,
                     QPointF(0, p ? 2.0 : 10.0)};
  look.scale = p ? 0.98 : (hv && business) ? 1.014 : 1.0;
  look.offsetY = p ? 1.0 : (hv && business) ? -1.5 : 0.0;
  return look;
}

WorkbenchTabButtonLook workbenchTabButtonLook(bool pressed) {
  return pressed ? WorkbenchTabButtonLook{0.985, 0.82} : WorkbenchTabButtonLook{};
}

ConfirmButtonLook confirmButtonLook(AppSkin skin, bool enabled, bool pressed, bool hovering) {
  const bool forest = skin == AppSkin::forest;
  const bool business = skin == AppSkin::business;
  ConfirmButtonLook look;
  // Tested before the skin, so a disabled button takes its label, body and border from here and
  // never from the enabled branches.
  if (!enabled) {
    look.label = at(skinHeadingInk(skin), 0.52);
    if (forest || business) {
      // One glass colour at both ends makes the gradient flat.
      const QColor glass = skinGlassFill(skin, 0.72, 0.56);
      look.body = {glass, glass};
    } else {
      look.body = {at(rgb(0.95, 0.78, 0.85), 0.52), at(rgb(0.88, 0.7, 0.8), 0.42)};
    }
    look.border = skinTranslucentTint(skin);
  } else if (forest) {
    look.label = skinOnAccentInk(skin);
    look.body = {Color::forestPink(), Color::forestPinkDeep()};
    look.border = at(Color::forestBlush(), 0.42);
  } else if (business) {
    look.label = skinTitleInk(skin);
    look.body = {white(0.82), at(rgb(0.66, 0.7, 0.78), 0.76)};
    look.border = at(rgb(0.35, 0.39, 0.47), 0.42);
  } else {
    look.label = rgb(0.12, 0.13, 0.13);
    look.body = {rgb(1.0, 0.66, 0.82), rgb(0.86, 0.38, 0.62)};
    look.border = at(rgb(0.62, 0.22, 0.4), 0.42);
  }
  look.sheen = white(enabled ? 0.28 : 0.16);
  const QColor shadow = forest ? Color::forestPink() : business ? rgb(0.34, 0.39, 0.48) : rgb(1.0, 0.48, 0.2);
  // Hover counts only while enabled. Lit gives opacity 0.3 at radius 10, enabled at rest 0.1 at
  // radius 4, and disabled opacity 0, also at radius 4.
  const bool lit = enabled && hovering;
  look.shadow = {at(shadow, !enabled ? 0.0 : lit ? 0.3 : 0.1), lit ? 10.0 : 4.0, QPointF(0, 2)};
  look.scale = (pressed && enabled) ? 0.98 : 1.0;
  return look;
}

GlassCardSurfaceLook glassCardSurfaceLook(AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  GlassCardSurfaceLook look;
  if (forest) {
    look.tint = at(Color::forestDeep2(), 0.88);
    // The gradient always has three stops, so forest fills them with clear colours and lets its
    // dense 0.88 tint carry the card. The other skins do the reverse, with a thin 0.24 tint under
    // a visible gradient.
    look.gradient = {QColor(Qt::transparent), QColor(Qt::transparent), QColor(Qt::transparent)};
  } else if (skin == AppSkin::business) {
    look.tint = white(0.24);
    look.gradient = {white(0.72), at(rgb(0.86, 0.88, 0.91), 0.52), at(rgb(0.7, 0.74, 0.8), 0.44)};
  } else {
    look.tint = white(0.24);
    look.gradient = {at(rgb(0.9, 0.92, 0.96), 0.62), at(rgb(0.73, 0.78, 0.88), 0.46),
                     at(rgb(0.58, 0.65, 0.78), 0.34)};
  }
  // The corner glows are stronger in forest, 0.18 and 0.14 against 0.04 and 0.05, while its border
  // is fainter.
  look.leadingGlow = at(skinAccentAlt(skin), forest ? 0.18 : 0.04);
  look.trailingGlow = at(skinAccent(skin), forest ? 0.14 : 0.05);
  look.border = white(forest ? 0.14 : 0.42);
  return look;
}

}  // namespace vorlane
