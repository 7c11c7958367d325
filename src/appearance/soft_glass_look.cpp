/*
 * Builds the soft glass backgrounds as values: small helpers each make one kind of layer, and the
 * surface functions stack them with a clip radius and, for some, an outline and shadows. Nothing
 * is drawn here. The order within a stack matters, because a later layer covers the earlier ones:
 * the base fill comes first, then tints and glows, then grain and rims where a surface has them.
 * Sizes are in points, except a glow's frame and shift, which are fractions of the surface.
 */
#include "appearance/soft_glass_look.h"

#include "appearance/skin_palette.h"

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

QColor white(double opacity) { return rgb(1, 1, 1, opacity); }
QColor clear() { return QColor(Qt::transparent); }

GlassLayer fill(double radius, std::vector<QColor> colors, GlassGradient gradient = GlassGradient::none) {
  GlassLayer layer;
  layer.kind = GlassLayer::Kind::fill;
  layer.cornerRadius = radius;
  layer.colors = std::move(colors);
  layer.gradient = gradient;
  return layer;
}

// The radius of 0 is not what makes the area square: the painter tests `wholeArea` and then
// ignores the radius. The corners are rounded later by the clip of the whole surface.
GlassLayer wholeArea(std::vector<QColor> colors, GlassGradient gradient) {
  GlassLayer layer = fill(0, std::move(colors), gradient);
  layer.wholeArea = true;
  return layer;
}

GlassLayer stroke(double radius, double width, std::vector<QColor> colors,
                  GlassGradient gradient = GlassGradient::none) {
  GlassLayer layer;
  layer.kind = GlassLayer::Kind::stroke;
  layer.cornerRadius = radius;
  layer.lineWidth = width;
  layer.colors = std::move(colors);
  layer.gradient = gradient;
  return layer;
}

// The ellipse grows with the surface, while `blur` stays the same number of points at every size.
// A shift of (0, 0) centres it.
GlassLayer glow(QColor color, QSizeF frame, double blur, QPointF shift) {
  GlassLayer layer;
  layer.kind = GlassLayer::Kind::glow;
  layer.colors = {color};
  layer.frame = frame;
  layer.blur = blur;
  layer.shift = shift;
  return layer;
}

// The opacity goes into the layer's own field, since a grain layer carries no colours that could
// hold it.
GlassLayer grain(AppSkin skin, double opacity) {
  GlassLayer layer;
  layer.kind = GlassLayer::Kind::grain;
  layer.grainSkin = skin;
  layer.opacity = opacity;
  return layer;
}

// Takes the layer by value and returns the changed copy. All four settings are overwritten, so
// leaving out `opacity` puts it back to 1, and wrapping a layer twice keeps just the outer call's
// values.
GlassLayer with(GlassLayer layer, double inset, double blur = 0, QPointF offset = {}, double opacity = 1) {
  layer.inset = inset;
  layer.blur = blur;
  layer.offset = offset;
  layer.opacity = opacity;
  return layer;
}

SoftGlassSurfaceLook forestWorkspace(bool reduceTransparency) {
  SoftGlassSurfaceLook look;
  // The second fill has faded out by the centre, so it tints the upper half and leaves the lower
  // half to the base and the grain.
  look.layers = {
      fill(16, {at(Color::forestDeep2(), reduceTransparency ? 1.0 : 0.86)}),
      fill(16, {at(Color::forestDeep4(), 0.5), at(Color::forestDeep2(), 0)}, GlassGradient::topToCentre),
      grain(AppSkin::forest, 0.2),
      stroke(16, 1, {at(Color::forestMint(), 0.28), at(Color::forestMint(), 0.08)}, GlassGradient::topToBottom),
  };
  look.clipRadius = 16;
  // This shadow needs 3 * 22 + 10 = 76 points of margin around the surface, as
  // softGlassShadowMargin works it out.
  look.shadows = {{rgb(0, 0, 0, 0.3), 22, QPointF(0, 10)}};
  return look;
}

// Business and the other glass skins share one geometry: the skin chooses colours, shadow colours
// and the outline's opacity, and `reduceTransparency` changes the base and the sheen. A new
// radius, width or inset here therefore shows in both variants.
SoftGlassSurfaceLook glassWorkspace(AppSkin skin, bool reduceTransparency) {
  const bool business = skin == AppSkin::business;
  const QColor base = business ? rgb(0.94, 0.94, 0.945) : rgb(0.93, 0.94, 0.96);
  std::vector<QColor> sheen;
  // Colours are spaced evenly, so the reduced sheen has its two at 0 and 1 and the others have
  // three at 0, 0.5 and 1. The reduced one is fainter and lies on a base of opacity 0.94 instead
  // of 0.17.
  if (reduceTransparency)
    sheen = {white(0.04), rgb(0.6, 0.6, 0.61, 0.1)};
  else if (business)
    sheen = {white(0.22), rgb(0.78, 0.78, 0.79, 0.24), rgb(0.56, 0.56, 0.57, 0.15)};
  else
    sheen = {white(0.22), rgb(0.74, 0.78, 0.88, 0.24), rgb(0.58, 0.64, 0.76, 0.15)};
  const QColor glow1 = business ? rgb(0.68, 0.73, 0.82) : rgb(0.68, 0.73, 0.84);
  const QColor glow2 = business ? rgb(0.5, 0.5, 0.51) : rgb(0.48, 0.54, 0.66);
  const std::vector<QColor> softRim =
      business ? std::vector{rgb(0.3, 0.35, 0.44, 0.22), rgb(0.74, 0.74, 0.75, 0.3), white(0.22),
                             rgb(0.46, 0.52, 0.62, 0.16)}
               : std::vector{rgb(0.38, 0.44, 0.54, 0.22), rgb(0.62, 0.67, 0.76, 0.3), white(0.22),
                             rgb(0.7, 0.76, 0.42, 0.16)};
  const std::vector<QColor> sharpRim =
      business ? std::vector{rgb(0.48, 0.48, 0.49, 0.22), rgb(0.72, 0.72, 0.74, 0.54), white(0.66),
                             rgb(0.7, 0.7, 0.71, 0.28)}
               : std::vector{rgb(0.44, 0.5, 0.6, 0.22), rgb(0.78, 0.82, 0.9, 0.48), white(0.66),
                             rgb(0.83, 0.88, 0.58, 0.28)};
  const QColor innerLine = business ? rgb(0.72, 0.72, 0.74) : rgb(0.78, 0.82, 0.9);
  const QColor secondInnerLine = business ? rgb(0.7, 0.7, 0.71) : rgb(0.66, 0.71, 0.82);

  SoftGlassSurfaceLook look;
  // The rims run from a wide blurred one to thin sharp ones further in, at insets 0, 0, 3 and 6.
  // Blur that spreads past the surface's edge is cut off by the clip, so only its inward part
  // remains.
  look.layers = {
      fill(16, {at(base, reduceTransparency ? 0.94 : 0.17)}),
      fill(16, sheen, GlassGradient::topLeadingToBottomTrailing),
      glow(at(glow1, 0.14), QSizeF(0.78, 0.70), 58, QPointF(0.34, -0.22)),
      glow(at(glow2, 0.16), QSizeF(0.52, 0.76), 64, QPointF(-0.38, 0.18)),
      grain(skin, 0.38),
      with(stroke(16, 8, softRim, GlassGradient::leadingToTrailing), 0, 5, {}, 0.72),
      with(stroke(16, 2.2, sharpRim, GlassGradient::leadingToTrailing), 0, 0.7),
      with(stroke(16, 1.1, {white(0.76), at(innerLine, 0.64), white(0.24)}, GlassGradient::topLeadingToBottomTrailing),
           3),
      with(stroke(14, 0.9, {white(0.4), at(secondInnerLine, 0.18)}, GlassGradient::topToBottom), 6),
  };
  look.clipRadius = 16;
  look.outline = stroke(16, 1.2, {rgb(0.42, 0.48, 0.58, business ? 0.34 : 0.22)});
  // Each shadow is cast by the surface together with the shadows before it, so changing their
  // order changes the picture. The last one decides the margin: 3 * 28 + 10 = 94 points.
  if (business)
    look.shadows = {{rgb(0.3, 0.35, 0.44, 0.16), 18, QPointF(-7, 7)},
                    {white(0.22), 8, QPointF(4, -3)},
                    {rgb(0.46, 0.46, 0.47, 0.08), 28, QPointF(-10, 5)}};
  else
    look.shadows = {{rgb(0.4, 0.46, 0.58, 0.16), 18, QPointF(-7, 7)},
                    {white(0.22), 8, QPointF(4, -3)},
                    {rgb(0.47, 0.56, 0.18, 0.08), 28, QPointF(-10, 5)}};
  return look;
}

}  // namespace

SoftGlassSurfaceLook workspaceSoftGlassLook(AppSkin skin, bool reduceTransparency) {
  return skin == AppSkin::forest ? forestWorkspace(reduceTransparency) : glassWorkspace(skin, reduceTransparency);
}

// No outline or shadow is set, so the margin is 0 and the surface fills its whole item.
// `reduceTransparency` acts on the base fill of the glass branch, 0.9 instead of 0.72.
SoftGlassSurfaceLook inspectorSoftGlassLook(AppSkin skin, bool reduceTransparency, AppSkin inForce) {
  const bool forest = skin == AppSkin::forest;
  SoftGlassSurfaceLook look;
  if (forest) {
    look.layers = {
        fill(18, {at(Color::forestDeep3(), 0.98)}),
        wholeArea({at(Color::forestDeep4(), 0.8), at(Color::forestDeep3(), 0)}, GlassGradient::topToBottom),
    };
  } else {
    look.layers = {
        fill(18, {rgb(0.94, 0.94, 0.945, reduceTransparency ? 0.9 : 0.72)}),
        wholeArea({white(0.24), rgb(0.8, 0.8, 0.81, 0.16), white(0.08)}, GlassGradient::topLeadingToBottomTrailing),
        glow(rgb(0.68, 0.68, 0.69, 0.1), QSizeF(0.95, 0.54), 74, QPointF(-0.24, -0.18)),
        glow(rgb(0.46, 0.46, 0.47, 0.12), QSizeF(0.98, 0.72), 92, QPointF(0.30, 0.30)),
        glow(rgb(0.82, 0.82, 0.83, 0.1), QSizeF(0.74, 0.40), 82, QPointF(0.33, -0.26)),
        glow(white(0.28), QSizeF(0.72, 0.26), 58, QPointF(-0.18, -0.36)),
    };
  }
  // Pushed between the two branches so that the grain lies over either set of tints and beneath
  // the rims that follow.
  look.layers.push_back(grain(inForce, forest ? 0.24 : 1.0));
  if (forest) {
    look.layers.push_back(stroke(18, 1.0, {at(Color::forestMint(), 0.3), at(Color::forestMint(), 0.1)},
                                 GlassGradient::topLeadingToBottomTrailing));
    look.layers.push_back(with(stroke(16, 1.0, {white(0.04)}), 3));
  } else {
    look.layers.push_back(stroke(18, 1.6, {white(0.88), rgb(0.82, 0.82, 0.83, 0.58), rgb(0.56, 0.56, 0.57, 0.42)},
                                 GlassGradient::topLeadingToBottomTrailing));
    look.layers.push_back(with(stroke(16, 1.2, {white(0.34)}), 3));
  }
  look.clipRadius = 18;
  return look;
}

SoftGlassSurfaceLook timelineWorkbenchLook(AppSkin skin, bool reduceTransparency, AppSkin inForce) {
  SoftGlassSurfaceLook look;
  if (skin == AppSkin::forest)
    look.layers.push_back(fill(16, {at(Color::forestDeep3(), reduceTransparency ? 1.0 : 0.99)}));
  else if (skin == AppSkin::business)
    look.layers.push_back(fill(16, {rgb(0.78, 0.78, 0.79, reduceTransparency ? 0.94 : 0.86)}));
  else
    look.layers.push_back(fill(16, {rgb(0.82, 0.72, 0.76, reduceTransparency ? 0.92 : 0.72)}));
  if (skin == AppSkin::forest)
    look.layers.push_back(
        wholeArea({at(Color::forestDeep4(), 0.7), at(Color::forestDeep3(), 0)}, GlassGradient::topToBottom));
  look.layers.push_back(grain(inForce, 0.22));
  look.layers.push_back(stroke(16, 1, {skin == AppSkin::forest ? at(Color::forestMint(), 0.16) : white(0.34)}));
  // A light rim moved up and left and a dark one moved down and right make the edge look raised.
  // Inset by 1 and moved by -1.2, the light rim begins 0.2 points outside the left and top edges,
  // where the clip cuts it.
  if (skin == AppSkin::business) {
    look.layers.push_back(with(stroke(16, 1.6, {white(0.92)}), 1, 0.8, QPointF(-1.2, -1.2)));
    look.layers.push_back(with(stroke(15, 2.2, {rgb(0.43, 0.43, 0.45, 0.34)}), 1, 1.8, QPointF(1.4, 2.4)));
    look.layers.push_back(with(stroke(13, 0.8, {white(0.34)}), 4));
  }
  look.clipRadius = 16;
  // The opacity follows `inForce` but the outline's colour follows `skin`, so the two can come
  // from different skins when the surface has a skin of its own.
  const double outlineOpacity = inForce == AppSkin::business ? 0.34 : 0.22;
  look.outline = stroke(16, 1.2, {skin == AppSkin::forest ? rgb(0, 0, 0, outlineOpacity)
                                                          : rgb(0.42, 0.48, 0.58, outlineOpacity)});
  const bool business = skin == AppSkin::business;
  // Other skins keep both entries in a transparent colour, which the margin and the shadow drawing
  // skip, so their margin is 0. Business needs 3 * 20 + 12 = 72 points, more than the first
  // shadow's 3 * 17 + 9 = 60.
  look.shadows = {{business ? white(0.88) : clear(), 17, QPointF(-9, -9)},
                  {business ? rgb(0.38, 0.38, 0.4, 0.32) : clear(), 20, QPointF(10, 12)}};
  return look;
}

SoftGlassSurfaceLook findReplaceDialogSurfaceLook(AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  SoftGlassSurfaceLook look;
  look.layers = {
      fill(22, {forest ? rgb(0.055, 0.18, 0.135) : rgb(0.9, 0.92, 0.95)}),
      glow(white(forest ? 0.08 : 0.16), QSizeF(0.88, 0.58), 70, QPointF(0.26, -0.34)),
      glow(rgb(0.58, 0.62, 0.68, forest ? 0.16 : 0.12), QSizeF(0.92, 0.70), 82, QPointF(-0.32, 0.34)),
      grain(skin, 0.34),
      stroke(22, 1.4, {white(0.72), rgb(0.62, 0.66, 0.72, 0.34), rgb(0.54, 0.58, 0.64, 0.28)},
             GlassGradient::topLeadingToBottomTrailing),
  };
  look.clipRadius = 22;
  return look;
}

// Base and tint share the radius of 22 so that their edges coincide. The glows sit where the
// find-and-replace dialog has its own, one up and to the right, one down and to the left.
SoftGlassSurfaceLook glossaryDialogSurfaceLook(AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  SoftGlassSurfaceLook look;
  look.layers = {
      fill(22, {forest ? Color::forestDeep3() : rgb(0.89, 0.90, 0.92)}),
      fill(22, {forest ? at(Color::forestDeep4(), 0.4) : white(0.26)}),
      glow(forest ? at(Color::forestGreen(), 0.14) : white(0.12), QSizeF(0.88, 0.58), 70, QPointF(0.26, -0.34)),
      glow(forest ? at(Color::forestGreen(), 0.1) : rgb(0.62, 0.62, 0.62, 0.12), QSizeF(0.92, 0.7), 82,
           QPointF(-0.32, 0.34)),
  };
  look.clipRadius = 22;
  return look;
}

}  // namespace vorlane
