#pragma once

// The fine grain every workbench glass surface lays over its fill: 900 small
// dots from fixed modular sequences (the same on every draw; they only
// stretch with the size), composited with the overlay blend.

#include "appearance/app_skin.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace vorlane {

struct FrostGrainDot {
  QRectF ellipse;  // the dot is the ellipse inscribed in this rectangle
  QColor color;

  friend bool operator==(const FrostGrainDot&, const FrostGrainDot&) = default;
};

inline constexpr int kFrostGrainDotCount = 900;

// Dot i at ((29 + 397 i) mod 997 · W/997, (71 + 613 i) mod 991 · H/991),
// 1.1 or 0.58 wide (i a multiple of 9 or not), 0.92 or 0.52 high (multiple of
// 7), white at 0.11 for every third dot, else the skin's dark grain colour.
std::array<FrostGrainDot, kFrostGrainDotCount> frostGrainDots(QSizeF size, AppSkin skin);

// Draws the grain of `skin` over `rect` of `painter` at `opacity`, blended with
// overlay onto what is already there and clipped to `rect` in place of the
// painter's own clip: one path per colour, each filled once, so where dots of
// one colour meet their union is blended once. Into a premultiplied image the
// coverage of the paths is worked out once per size, scale and fraction of a
// device pixel and blended straight into its pixels, in the painter's own
// steps. Nothing for an empty rectangle.
void drawFrostGrain(QPainter& painter, const QRectF& rect, AppSkin skin, double opacity);

// The same grain filled as two paths through the painter, for any painter:
// what drawFrostGrain gives pixel for pixel.
void drawFrostGrainPaths(QPainter& painter, const QRectF& rect, AppSkin skin, double opacity);

}  // namespace vorlane
