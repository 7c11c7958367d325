#pragma once

// The looks of the shared button styles as plain values: each style is a pure
// function of the skin, its fields and the pointer state, so the QML side only
// draws what it is handed and the decisions are testable without a window.

#include "appearance/app_skin.h"

#include <QColor>
#include <QPointF>

#include <array>

namespace vorlane {

struct ButtonShadow {
  QColor color;  // opacity included
  double radius = 0;
  QPointF offset;

  friend bool operator==(const ButtonShadow&, const ButtonShadow&) = default;
};

// Durations of the eased changes: the pressed state is quick, hover softer.
inline constexpr int kButtonPressAnimationMs = 100;
inline constexpr int kButtonHoverAnimationMs = 160;

// The frosted container: one radius-16 rectangle as material, glass fill,
// hairline and the composite's shadow.
struct CardLook {
  double radius = 16;
  double materialOpacity = 0;
  QColor glass;     // surface opacity folded in
  QColor hairline;  // inside, width 1
  ButtonShadow shadow;
};

CardLook cardLook(AppSkin skin, double surfaceOpacity, bool frosted);

struct PrimaryButtonFields {
  bool disabled = false;
  bool strongLabel = false;
  bool quietUntilPressed = false;
};

struct PrimaryButtonLook {
  QColor label;              // colour with the label opacity folded in
  double labelOpacity = 1;   // the factor folded into `label`
  double materialOpacity = 0;
  QColor body;               // layer 2
  std::array<QColor, 3> gradient;  // top-leading to bottom-trailing
  double gradientOpacity = 0;
  QColor outerStroke;        // radius 19, width 0.9
  QColor innerStroke;        // radius 18 inset 1, width 0.7
  QColor topHighlight;       // width 1.5, blur 0.7, up 1.1
  QColor bottomShade;        // width 2.2, blur 1.8, down 2.2
  std::array<ButtonShadow, 2> shadows;
  double scale = 1;
  double offsetY = 0;
};

// A disabled style ignores `pressed` entirely.
PrimaryButtonLook primaryButtonLook(AppSkin skin, const PrimaryButtonFields& fields, bool pressed,
                                    bool hovering);

struct SecondaryButtonLook {
  QColor label;
  double radius = 11;  // 15 under business
  QColor fill;
  QColor stroke;       // inside, width 1
  ButtonShadow shadow;
  // Business only: the raised rim drawn over the whole button.
  bool businessRim = false;
  QColor rimHighlight;  // radius 15, width 1.2, blur 0.45, up 1
  QColor rimShade;      // radius 14, width 1.3, blur 1, down 2
  double scale = 1;
  double offsetY = 0;
};

SecondaryButtonLook secondaryButtonLook(AppSkin skin, bool prominent, bool pressed, bool hovering);

struct GreenActionButtonFields {
  bool prominent = false;
  bool translucent = false;
};

struct GreenActionButtonLook {
  QColor label;
  double bodyRadius = 13;  // 15 under business
  // Frosted body of a translucent prominent button outside forest: material
  // (radius 13) under the accent at its opacity.
  bool frostedBody = false;
  double frostedMaterialOpacity = 0;
  QColor body;
  bool gloss = false;      // prominent: the radius-13 white-clear-black sheen
  bool rim = false;        // prominent outside forest: highlight and shade
  QColor border;           // radius 13, width 1
  std::array<ButtonShadow, 2> shadows;
  double scale = 1;
  double offsetY = 0;
};

inline constexpr int kGreenActionPressAnimationMs = 120;

GreenActionButtonLook greenActionButtonLook(AppSkin skin, const GreenActionButtonFields& fields,
                                            bool pressed, bool hovering);

// The workbench's tab buttons: the label only dims and shrinks while held.
struct WorkbenchTabButtonLook {
  double scale = 1;
  double opacity = 1;
};

WorkbenchTabButtonLook workbenchTabButtonLook(bool pressed);

// The workbench's confirm button: a capsule, 32 high, 17 padding each side.
struct ConfirmButtonLook {
  QColor label;
  std::array<QColor, 2> body;  // top-leading to bottom-trailing
  QColor sheen;                // top edge to centre, then clear
  QColor border;               // inside, width 1
  ButtonShadow shadow;
  double scale = 1;
};

inline constexpr int kConfirmHoverAnimationMs = 140;

// What the hover tracker stores: a disabled button never hovers.
constexpr bool confirmButtonHovering(bool pointerInside, bool enabled) { return pointerInside && enabled; }

// The shadow follows `enabled` at once, whatever a stale `hovering` says.
ConfirmButtonLook confirmButtonLook(AppSkin skin, bool enabled, bool pressed, bool hovering);

// The glass card of the titlebar's toasts: material, tint, glass gradient, two
// corner glows and a hairline border.
struct GlassCardSurfaceLook {
  QColor tint;
  std::array<QColor, 3> gradient;  // top-leading to bottom-trailing; clear in forest
  QColor leadingGlow;              // top-leading corner, radius 20 to 520
  QColor trailingGlow;             // bottom-trailing corner, radius 18 to 460
  QColor border;                   // inside, width 0.8
};

GlassCardSurfaceLook glassCardSurfaceLook(AppSkin skin);

}  // namespace vorlane
