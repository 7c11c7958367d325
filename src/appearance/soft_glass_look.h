#pragma once

// The workbench's soft glass backgrounds as plain values: each surface is a
// stack of layers (fills, gradients, blurred glows, the frost grain, strokes
// inside rounded rectangles), a clip, an outline and shadows, computed by a
// pure function of the skin and the reduce-transparency flag. One painter
// (soft_glass_surface.h) draws every stack, so the tests check the values
// and the pictures check the drawing.

#include "appearance/app_skin.h"
#include "appearance/button_styles.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace vorlane {

// The two unit points of a linear gradient across the shape's bounds.
enum class GlassGradient {
  none,                         // one colour
  topToCentre,
  topToBottom,
  leadingToTrailing,
  topLeadingToBottomTrailing,
};

struct GlassLayer {
  enum class Kind {
    fill,    // the rounded rectangle filled
    stroke,  // the rounded rectangle stroked inside with `lineWidth`
    glow,    // a blurred ellipse of `frame` (fractions of w × h), moved by `shift` (fractions)
    grain,   // the frost grain of `grainSkin`
  };
  Kind kind = Kind::fill;
  double cornerRadius = 0;  // continuous corners; 0 with `wholeArea` fills the rectangle
  bool wholeArea = false;   // a gradient over the whole rectangular area
  std::vector<QColor> colors;  // opacity included; spaced evenly along `gradient`
  GlassGradient gradient = GlassGradient::none;
  double lineWidth = 0;
  double inset = 0;     // the shape inset on every side before it is drawn
  double blur = 0;      // blur radius in points
  QPointF offset;       // points
  QSizeF frame;         // glow
  QPointF shift;        // glow
  double opacity = 1;   // of the whole layer
  AppSkin grainSkin = AppSkin::business;

  friend bool operator==(const GlassLayer&, const GlassLayer&) = default;
};

struct SoftGlassSurfaceLook {
  std::vector<GlassLayer> layers;     // back to front
  double clipRadius = 0;              // the stack is clipped to this rounded rectangle
  std::optional<GlassLayer> outline;  // drawn over the clipped stack
  std::vector<ButtonShadow> shadows;  // of the flattened whole, in order

  friend bool operator==(const SoftGlassSurfaceLook&, const SoftGlassSurfaceLook&) = default;
};

// The large surface behind the workbench's preview and panels; the forest
// variant when `skin` is forest, the glass variant otherwise. The grain
// follows `skin` too (the skin in force, which the surface observes).
SoftGlassSurfaceLook workspaceSoftGlassLook(AppSkin skin, bool reduceTransparency);

// Behind the inspector column. `skin` is the surface's field; the grain
// follows `inForce`, the skin in force.
SoftGlassSurfaceLook inspectorSoftGlassLook(AppSkin skin, bool reduceTransparency, AppSkin inForce);

// Behind the timeline panel. The outline's opacity and the grain follow
// `inForce`; everything else `skin`.
SoftGlassSurfaceLook timelineWorkbenchLook(AppSkin skin, bool reduceTransparency, AppSkin inForce);

// The find-and-replace dialog's panel (no shadow).
SoftGlassSurfaceLook findReplaceDialogSurfaceLook(AppSkin skin);

// The glossary editor sheet's background: base, tint and two glows, in the
// forest colours for forest and the business ones otherwise.
SoftGlassSurfaceLook glossaryDialogSurfaceLook(AppSkin skin);

}  // namespace vorlane
