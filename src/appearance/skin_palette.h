#pragma once

// The colours every view takes. Each palette function reads the skin in force
// (AppSkin::current) on every call and decides in one order: forest, then
// business, else mint. Colours are sRGB; "at" multiplies the opacity.

#include "appearance/app_skin.h"

#include <QColor>

namespace vorlane {

// The fixed colours of the forest skin, made once and shared.
struct Color {
  static const QColor& forestDeep1();
  static const QColor& forestDeep2();
  static const QColor& forestDeep3();
  static const QColor& forestDeep4();
  static const QColor& forestDeep5();
  static const QColor& forestDeep6();
  static const QColor& forestGreen();
  static const QColor& forestMintLight();
  static const QColor& forestMint();
  static const QColor& forestMist();
  static const QColor& forestSage();
  static const QColor& forestPink();
  static const QColor& forestPinkLight();
  static const QColor& forestPinkDeep();
  static const QColor& forestBlush();
};

// `color` with its opacity multiplied by `opacity`.
QColor at(QColor color, double opacity);

QColor skinTitleInk();
QColor skinHeadingInk();
QColor skinBodyInk();
QColor skinBodyInkSoft();
QColor skinAccent();
QColor skinAccentAlt();
QColor skinAccentSoft();
QColor skinGreenInk();
QColor skinLinkInk();
QColor skinPositiveInk();
QColor skinWarmInk();
QColor skinGoldInk();
QColor skinHairline();
// The file slots' and tabs' chip colours and the deep accent (all opaque).
QColor skinChipFill();
QColor skinChipInk();
QColor skinDeepAccent();
// The strong accent of primary actions (opaque).
QColor skinAccentStrong();
// The ink of a text on an accent fill: white, but on the forest skin's pink,
// where white does not read (below 3:1), its deepest green.
QColor skinOnAccentInk();
// Behind the workspace window's content, where no surface covers it.
QColor skinWorkspaceWindow();
// The glass fill of a hovered glass control.
QColor skinGlassHoverFill();
QColor skinTranslucentTint();
QColor skinShadow();
QColor skinPageBackground();
QColor skinPanelFill();
QColor skinPanelFillColor();
// The same colours for a given skin (what the style looks are computed from).
QColor skinTitleInk(AppSkin skin);
QColor skinHeadingInk(AppSkin skin);
QColor skinBodyInk(AppSkin skin);
QColor skinBodyInkSoft(AppSkin skin);
QColor skinAccent(AppSkin skin);
QColor skinAccentAlt(AppSkin skin);
QColor skinAccentSoft(AppSkin skin);
QColor skinGreenInk(AppSkin skin);
QColor skinLinkInk(AppSkin skin);
QColor skinPositiveInk(AppSkin skin);
QColor skinWarmInk(AppSkin skin);
QColor skinGoldInk(AppSkin skin);
QColor skinHairline(AppSkin skin);
QColor skinChipFill(AppSkin skin);
QColor skinChipInk(AppSkin skin);
QColor skinDeepAccent(AppSkin skin);
QColor skinAccentStrong(AppSkin skin);
QColor skinOnAccentInk(AppSkin skin);
QColor skinGlassHoverFill(AppSkin skin);
QColor skinTranslucentTint(AppSkin skin);
QColor skinShadow(AppSkin skin);
QColor skinPageBackground(AppSkin skin);
QColor skinPanelFill(AppSkin skin);
QColor skinPanelFillColor(AppSkin skin);
// White at `businessOpacity` (business) or `mintOpacity` (mint); the opaque
// forestDeep5 in forest, whatever the opacities.
QColor skinGlassFill(double businessOpacity, double mintOpacity);
// The same for a given skin (what a binding that names its skin calls).
QColor skinGlassFill(AppSkin skin, double businessOpacity, double mintOpacity);

// A label's ink: the given sRGB colour (opaque) in mint, the title ink in
// business, forestMist in forest.
QColor skinLabelInk(double mintRed, double green, double blue);
QColor skinLabelInk(AppSkin skin, double mintRed, double green, double blue);

// The standard full-window backdrop of sheets and secondary windows, back to
// front: the page colour, then the matte gradient drawn with the two flags.
struct MatteBackground {
  QColor page;
  bool dark = false;      // forest
  bool business = false;  // business
};
MatteBackground skinMatteBackground();

}  // namespace vorlane
