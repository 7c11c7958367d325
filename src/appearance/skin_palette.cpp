/*
 * Holds the colour values of the three skins and picks among them. Two macros generate most of it:
 * one makes the fixed forest colours, the other makes a pair of functions per palette entry, of
 * which the one without arguments passes on AppSkin::current(). An entry's value may call another
 * entry with the same `skin`, so a change to skinBodyInk also shifts skinBodyInkSoft in business
 * and mint. Such references must not form a circle, or the calls would never end.
 */
#include "appearance/skin_palette.h"

namespace vorlane {
namespace {

// Components run from 0 to 1 and the result is opaque.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

QColor white() { return QColor(Qt::white); }

}  // namespace

// The colour is taken by value, so a shared forest constant passed in stays as it was. Opacities
// compound: a colour already at 0.5 passed with 0.5 ends at 0.25.
QColor at(QColor color, double opacity) {
  color.setAlphaF(float(color.alphaF() * opacity));
  return color;
}

// The local static is built on the first call and lives until the program ends, so the returned
// reference can be kept.
#define VORLANE_FOREST_COLOR(name, r, g, b) \
  const QColor& Color::name() {             \
    static const QColor color = rgb(r, g, b); \
    return color;                           \
  }
VORLANE_FOREST_COLOR(forestDeep1, 0.027, 0.086, 0.065)
VORLANE_FOREST_COLOR(forestDeep2, 0.045, 0.128, 0.1)
VORLANE_FOREST_COLOR(forestDeep3, 0.064, 0.172, 0.135)
VORLANE_FOREST_COLOR(forestDeep4, 0.09, 0.222, 0.176)
VORLANE_FOREST_COLOR(forestDeep5, 0.122, 0.272, 0.218)
VORLANE_FOREST_COLOR(forestDeep6, 0.15, 0.318, 0.256)
VORLANE_FOREST_COLOR(forestGreen, 0.3, 0.64, 0.5)
VORLANE_FOREST_COLOR(forestMintLight, 0.6, 0.82, 0.71)
VORLANE_FOREST_COLOR(forestMint, 0.56, 0.8, 0.69)
VORLANE_FOREST_COLOR(forestMist, 0.918, 0.957, 0.937)
VORLANE_FOREST_COLOR(forestSage, 0.69, 0.8, 0.75)
VORLANE_FOREST_COLOR(forestPink, 0.945, 0.44, 0.625)
VORLANE_FOREST_COLOR(forestPinkLight, 0.975, 0.54, 0.7)
VORLANE_FOREST_COLOR(forestPinkDeep, 0.78, 0.27, 0.47)
VORLANE_FOREST_COLOR(forestBlush, 0.97, 0.7, 0.8)
#undef VORLANE_FOREST_COLOR

// Each function: forest value, then business, else mint.
#define VORLANE_SKIN_COLOR(name, forestValue, businessValue, mintValue) \
  QColor name(AppSkin skin) {                                           \
    if (skin == AppSkin::forest) return forestValue;                    \
    if (skin == AppSkin::business) return businessValue;                \
    return mintValue;                                                   \
  }                                                                     \
  QColor name() { return name(AppSkin::current()); }
VORLANE_SKIN_COLOR(skinTitleInk, rgb(0.965, 0.995, 0.98), rgb(0.12, 0.14, 0.18), rgb(0.02, 0.06, 0.04))
VORLANE_SKIN_COLOR(skinHeadingInk, Color::forestMist(), skinTitleInk(skin), skinTitleInk(skin))
VORLANE_SKIN_COLOR(skinBodyInk, Color::forestMist(), rgb(0.22, 0.25, 0.31), rgb(0.075, 0.14, 0.115))
VORLANE_SKIN_COLOR(skinBodyInkSoft, at(white(), 0.78), at(skinBodyInk(skin), 0.96), at(skinBodyInk(skin), 0.96))
VORLANE_SKIN_COLOR(skinAccent, Color::forestPink(), rgb(0.06, 0.42, 0.96), rgb(0.18, 0.55, 0.43))
VORLANE_SKIN_COLOR(skinAccentAlt, Color::forestPink(), rgb(0.12, 0.46, 0.98), rgb(0.72, 0.43, 0.84))
VORLANE_SKIN_COLOR(skinAccentSoft, Color::forestGreen(), rgb(0.1, 0.48, 1.0), rgb(0.17, 0.5, 0.35))
VORLANE_SKIN_COLOR(skinGreenInk, Color::forestGreen(), rgb(0.34, 0.68, 1.0), rgb(0.28, 0.72, 0.48))
VORLANE_SKIN_COLOR(skinLinkInk, skinGreenInk(skin), rgb(0.1, 0.48, 1.0), rgb(0.18, 0.45, 0.34))
VORLANE_SKIN_COLOR(skinPositiveInk, rgb(0.64, 0.96, 0.78), skinLinkInk(skin), rgb(0.06, 0.42, 0.28))
VORLANE_SKIN_COLOR(skinWarmInk, Color::forestBlush(), rgb(0.3, 0.33, 0.42), rgb(0.7, 0.39, 0.12))
VORLANE_SKIN_COLOR(skinGoldInk, Color::forestBlush(), rgb(0.42, 0.66, 1.0), rgb(0.77, 0.61, 0.28))
VORLANE_SKIN_COLOR(skinHairline, at(Color::forestMint(), 0.26), at(rgb(0.3, 0.3, 0.32), 0.34),
                   at(rgb(0.1, 0.38, 0.27), 0.46))
VORLANE_SKIN_COLOR(skinChipFill, Color::forestDeep3(), rgb(0.88, 0.88, 0.89), rgb(0.88, 0.88, 0.89))
VORLANE_SKIN_COLOR(skinChipInk, Color::forestMintLight(), rgb(0.18, 0.52, 0.98), rgb(0.18, 0.52, 0.98))
VORLANE_SKIN_COLOR(skinDeepAccent, rgb(0.055, 0.31, 0.22), rgb(0.04, 0.34, 0.88), rgb(0.1, 0.38, 0.27))
VORLANE_SKIN_COLOR(skinAccentStrong, Color::forestPink(), rgb(0.08, 0.43, 0.96), rgb(0.045, 0.31, 0.245))
VORLANE_SKIN_COLOR(skinOnAccentInk, Color::forestDeep1(), white(), white())
VORLANE_SKIN_COLOR(skinGlassHoverFill, Color::forestDeep6(), at(white(), 0.92), at(white(), 0.76))
VORLANE_SKIN_COLOR(skinTranslucentTint, at(Color::forestMint(), 0.24), at(rgb(0.3, 0.33, 0.4), 0.22), skinHairline(skin))
VORLANE_SKIN_COLOR(skinShadow, at(rgb(0.1, 0.13, 0.18), 0.34), at(rgb(0.1, 0.13, 0.18), 0.2),
                   at(rgb(0.1, 0.13, 0.18), 0.16))
VORLANE_SKIN_COLOR(skinPageBackground, Color::forestDeep2(), rgb(0.925, 0.925, 0.935), rgb(0.925, 0.965, 0.95))
VORLANE_SKIN_COLOR(skinPanelFill, at(Color::forestDeep4(), 0.9), at(white(), 0.52), at(white(), 0.64))
VORLANE_SKIN_COLOR(skinPanelFillColor, Color::forestDeep4(), rgb(0.965, 0.972, 0.985), rgb(0.978, 0.99, 0.985))
#undef VORLANE_SKIN_COLOR

QColor skinGlassFill(double businessOpacity, double mintOpacity) {
  // Kept as a plain hand-over, so both forms give the same fill for the skin in force.
  return skinGlassFill(AppSkin::current(), businessOpacity, mintOpacity);
}

QColor skinGlassFill(AppSkin skin, double businessOpacity, double mintOpacity) {
  // Forest leaves before either opacity is read. With opacities 0.5 and 0.7, business gives white
  // at 0.5, mint gives white at 0.7, and forest stays opaque.
  if (skin == AppSkin::forest) return Color::forestDeep5();
  if (skin == AppSkin::business) return at(white(), businessOpacity);
  return at(white(), mintOpacity);
}

QColor skinLabelInk(double mintRed, double green, double blue) {
  return skinLabelInk(AppSkin::current(), mintRed, green, blue);
}

// The three components count in mint alone; the other skins replace the caller's colour with their
// own ink, so a label tinted for mint stays in keeping with them.
QColor skinLabelInk(AppSkin skin, double mintRed, double green, double blue) {
  if (skin == AppSkin::forest) return Color::forestMist();
  if (skin == AppSkin::business) return skinTitleInk(skin);
  return rgb(mintRed, green, blue);
}

MatteBackground skinMatteBackground() {
  const AppSkin skin = AppSkin::current();
  // The values are matched to the fields by position: page, dark, business. The last two are both
  // bool, so swapping them would still compile. Mint is the case where both flags are false.
  return MatteBackground{skinPageBackground(), skin == AppSkin::forest, skin == AppSkin::business};
}

QColor skinWorkspaceWindow() {
  const AppSkin skin = AppSkin::current();
  // The same components as forestDeep2, written out again, so in forest the window matches the
  // page background; a change to one needs the other changed too. In business and mint this colour
  // is darker than the page background.
  if (skin == AppSkin::forest) return QColor::fromRgbF(0.045f, 0.128f, 0.1f);
  if (skin == AppSkin::business) return QColor::fromRgbF(0.72f, 0.75f, 0.8f);
  return QColor::fromRgbF(0.855f, 0.925f, 0.89f);
}

}  // namespace vorlane
