/*
 * Turns a soft glass look into a picture and shows it in a Qt Quick item. The item gathers its
 * settings and the skin in force into a key; the shared cache finds the picture for that key or
 * renders it, drawing the layers, rounding the corners, adding the outline and last the shadows.
 * The picture is larger than the surface by a margin that makes room for the shadows, and the
 * item's own size includes that margin. Rendering and item must therefore take the margin from the
 * same look, which both do through softGlassShadowMargin.
 */
#include "appearance/soft_glass_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/frost_grain.h"
#include "appearance/image_effects.h"
#include "appearance/skin_controller.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QQuickWindow>

#include <algorithm>

#include <cmath>

namespace vorlane {
namespace {

QBrush layerBrush(const GlassLayer& layer, const QRectF& bounds) {
  if (layer.colors.empty()) return Qt::NoBrush;
  // A single colour has to leave here: the stops below divide by the number of colours less one,
  // which would be 0.
  if (layer.gradient == GlassGradient::none || layer.colors.size() == 1) return layer.colors.front();
  QPointF from, to;
  switch (layer.gradient) {
    // Past the end point a Qt gradient goes on with its last colour, so a fade to opacity 0 leaves
    // the lower half untouched.
    case GlassGradient::topToCentre:
      from = QPointF(bounds.center().x(), bounds.top());
      to = bounds.center();
      break;
    case GlassGradient::topToBottom:
      from = QPointF(bounds.center().x(), bounds.top());
      to = QPointF(bounds.center().x(), bounds.bottom());
      break;
    case GlassGradient::leadingToTrailing:
      from = QPointF(bounds.left(), bounds.center().y());
      to = QPointF(bounds.right(), bounds.center().y());
      break;
    case GlassGradient::topLeadingToBottomTrailing:
    case GlassGradient::none:
      from = bounds.topLeft();
      to = bounds.bottomRight();
      break;
  }
  QLinearGradient gradient(from, to);
  const std::size_t last = layer.colors.size() - 1;
  // Four colours land at 0, 1/3, 2/3 and 1.
  for (std::size_t i = 0; i <= last; ++i) gradient.setColorAt(double(i) / double(last), layer.colors[i]);
  return gradient;
}

// A rounded rectangle stroked inside: inset by half the width, stroked on
// its edge with butt caps and miter joins.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QBrush& brush) {
  // A pen straddles its path, so the path moves in by half the width and its radius shrinks as
  // much. A width of 8 on radius 16 follows a path of radius 12 inset by 4, and the stroke's outer
  // side lies on `rect`.
  const double half = width / 2;
  const QRectF edge = rect.adjusted(half, half, -half, -half);
  if (edge.width() < 0 || edge.height() < 0) return;
  QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(continuousRoundedRect(edge, std::max(0.0, radius - half)));
}

// strokeInside's stroke, outlined once for a stroke drawn again and again
// (a blurred rim is drawn once per side): a pen wider than a device pixel is
// outlined by the painter this same way and the outline filled, so filling
// it gives the same pixels. Thinner pens take the painter's own thin-line
// drawing, as does any rotation.
class InsideStroke {
 public:
  InsideStroke(const QRectF& rect, double radius, double width, const QBrush& brush)
      : rect_(rect), radius_(radius), width_(width), brush_(brush) {
    const double half = width / 2;
    const QRectF edge = rect.adjusted(half, half, -half, -half);
    // The outline stays empty for a rectangle smaller than the stroke, and draw() then paints
    // nothing by either route.
    if (edge.width() < 0 || edge.height() < 0) return;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    outline_ = stroker.createStroke(continuousRoundedRect(edge, std::max(0.0, radius - half)));
  }

  void draw(QPainter& painter) const {
    const QTransform device = painter.deviceTransform();
    // Absolute values keep the scale right under a mirrored painter. At a scale of 1, a width of
    // 1.6 is filled from the outline and one of 1.1 goes to strokeInside.
    const double scale = std::max(std::abs(device.m11()), std::abs(device.m22()));
    if (device.type() > QTransform::TxScale || width_ * scale <= 1.5) {
      strokeInside(painter, rect_, radius_, width_, brush_);
      return;
    }
    painter.fillPath(outline_, brush_);
  }

 private:
  QRectF rect_;
  double radius_;
  double width_;
  QBrush brush_;
  QPainterPath outline_;
};

void drawLayer(QPainter& painter, const GlassLayer& layer, QSizeF size, double ratio) {
  const QRectF whole(QPointF(0, 0), size);
  // Leaves before the painter is saved, because the grain takes its opacity as an argument and
  // needs neither bounds nor blur.
  if (layer.kind == GlassLayer::Kind::grain) {
    drawFrostGrain(painter, whole, layer.grainSkin, layer.opacity);
    return;
  }
  painter.save();
  // Multiplied rather than set, so an opacity already on the painter still counts.
  painter.setOpacity(painter.opacity() * layer.opacity);
  std::function<void(QPainter&)> draw;
  QRectF bounds;
  if (layer.kind == GlassLayer::Kind::glow) {
    // On a 400 by 200 surface, a frame of (0.78, 0.70) and a shift of (0.34, -0.22) give an
    // ellipse of 312 by 140 centred on (336, 56). It reaches past the top and right edges, where
    // the surface's clip cuts it.
    const QSizeF frame(layer.frame.width() * size.width(), layer.frame.height() * size.height());
    const QPointF centre(size.width() / 2 + layer.shift.x() * size.width(),
                         size.height() / 2 + layer.shift.y() * size.height());
    bounds = QRectF(centre - QPointF(frame.width() / 2, frame.height() / 2), frame);
    // Runs after this block has ended, so it may refer to `layer` and `bounds`, which last as long
    // as the function, but not to `frame` or `centre`.
    draw = [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(layer.colors.empty() ? QColor(Qt::transparent) : layer.colors.front());
      p.drawEllipse(bounds);
    };
  } else {
    // The offset moves the shape after the inset has shrunk it, so it can reach over the surface's
    // edge on one side.
    const QRectF rect = whole.adjusted(layer.inset, layer.inset, -layer.inset, -layer.inset).translated(layer.offset);
    bounds = rect;
    const QBrush brush = layerBrush(layer, rect);
    if (layer.kind == GlassLayer::Kind::fill) {
      // The drawing runs after this block: what it owns goes with it by value.
      draw = [&layer, rect, brush](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        if (layer.wholeArea)
          p.drawRect(rect);
        else
          p.drawPath(continuousRoundedRect(rect, layer.cornerRadius));
      };
    } else {
      draw = [&layer, rect, brush](QPainter& p) {
        strokeInside(p, rect, layer.cornerRadius, layer.lineWidth, brush);
      };
    }
  }
  // Blurred strokes do not use `draw`: their outline is built once here and filled on each call.
  if (layer.blur > 0 && layer.kind == GlassLayer::Kind::stroke) {
    const InsideStroke stroke(bounds, layer.cornerRadius, layer.lineWidth, layerBrush(layer, bounds));
    drawBlurredBand(painter, bounds, layer.lineWidth + 1, ratio, layer.blur, [&](QPainter& p) { stroke.draw(p); });
  } else if (layer.blur > 0)
    drawBlurred(painter, bounds, ratio, layer.blur, draw);
  else
    draw(painter);
  painter.restore();
}

// The shadows beneath everything in `image`, each the shadow of what lies
// above it (the content and the shadows before it), as chained shadows are.
// Shadows this soft carry no detail, so the chain is worked out on a copy
// small enough that the narrowest blur is a few pixels wide and only the
// finished shadows are scaled back up.
void addShadows(QImage& image, const std::vector<ButtonShadow>& shadows, double ratio) {
  double narrowest = 0;
  for (const ButtonShadow& shadow : shadows)
    if (shadow.color.alpha() > 0 && shadow.radius > 0)
      narrowest = narrowest > 0 ? std::min(narrowest, shadow.radius) : shadow.radius;
  // Without a visible shadow that has a blur radius there is no scale to work out, and the image
  // stays as it is.
  if (narrowest <= 0) return;
  // With a narrowest radius of 8 at ratio 2, the scale is 1.5 / 16 = 0.09375: an image 1000 pixels
  // wide is worked on at 94, and that blur is 1.5 small pixels. The scale never exceeds 1.
  const double scale = std::min(1.0, 1.5 / (narrowest * ratio));  // small pixels per image pixel
  const QSize small(std::max(1, int(std::ceil(image.width() * scale))),
                    std::max(1, int(std::ceil(image.height() * scale))));
  QImage above(small, QImage::Format_ARGB32_Premultiplied);
  above.fill(Qt::transparent);
  {
    QPainter p(&above);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(image.width() * scale, image.height() * scale)), image,
                QRectF(image.rect()));
  }
  // Shadows are also collected apart from `above`, because `above` holds a coarse copy of the
  // content that must not show through the translucent surface.
  QImage beneath(small, QImage::Format_ARGB32_Premultiplied);  // the shadows so far, the last at the bottom
  beneath.fill(Qt::transparent);
  for (const ButtonShadow& shadow : shadows) {
    if (shadow.color.alpha() == 0) continue;
    QImage cast = above;
    cast.detach();
    {
      QPainter p(&cast);
      // SourceIn puts the shadow's colour wherever `above` has something, weighted by its alpha,
      // which leaves a one-coloured silhouette to blur.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(cast.rect(), shadow.color);
    }
    gaussianBlur(cast, shadow.radius * ratio * scale);
    const QPointF offset = shadow.offset * ratio * scale;
    QImage under(small, QImage::Format_ARGB32_Premultiplied);
    under.fill(Qt::transparent);
    {
      QPainter p(&under);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(offset, cast);
      p.drawImage(QPointF(0, 0), above);
    }
    // From here on the next shadow is cast by the content with this shadow under it.
    above = std::move(under);
    QImage shadowsSoFar(small, QImage::Format_ARGB32_Premultiplied);
    shadowsSoFar.fill(Qt::transparent);
    {
      QPainter p(&shadowsSoFar);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(offset, cast);
      p.drawImage(QPointF(0, 0), beneath);
    }
    beneath = std::move(shadowsSoFar);
  }
  QPainter p(&image);
  p.resetTransform();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // DestinationOver paints behind what is already there, so the full-resolution content stays on
  // top and sharp.
  p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
  // The target is computed back from the small size, not taken from the image's width, since the
  // small size was rounded up: 94 / 0.09375 is about 1002.7 pixels, and squeezing that into 1000
  // would shift the shadows. Dividing by the device pixel ratio turns pixels into the painter's
  // points.
  p.drawImage(QRectF(QPointF(0, 0), QSizeF(small.width() / scale, small.height() / scale) / image.devicePixelRatio()),
              beneath, QRectF(beneath.rect()));
}

}  // namespace

double softGlassShadowMargin(const SoftGlassSurfaceLook& look) {
  double margin = 0;
  for (const ButtonShadow& shadow : look.shadows) {
    if (shadow.color.alpha() == 0) continue;
    // Three blur radii cover nearly all of a Gaussian's spread, and the larger offset is added on
    // every side, so one margin serves all four.
    const double reach = 3 * shadow.radius + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
    margin = std::max(margin, std::ceil(reach));
  }
  return margin;
}

// `margin` should be softGlassShadowMargin of the same look, or shadows are cut at the picture's
// edge. An empty size gives back the transparent picture.
QImage renderSoftGlassSurface(const SoftGlassSurfaceLook& look, QSizeF size, double margin, double ratio) {
  const QSizeF outer(size.width() + 2 * margin, size.height() + 2 * margin);
  QImage picture = transparentLayer(outer, ratio);
  picture.setDevicePixelRatio(ratio);
  if (size.width() <= 0 || size.height() <= 0) return picture;
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(margin, margin);
    const QRectF surface(QPointF(0, 0), size);
    // Keeps glows and shifted rims off the margin. The clearing below covers just the surface's
    // rectangle, so anything drawn beyond it would stay and cast a shadow.
    painter.setClipRect(surface);
    for (const GlassLayer& layer : look.layers) drawLayer(painter, layer, size, ratio);
    if (look.clipRadius > 0) {
      // An antialiased clip: clear what lies outside the rounded shape.
      QPainterPath outside;
      outside.addRect(surface);
      outside = outside.subtracted(continuousRoundedRect(surface, look.clipRadius));
      painter.setCompositionMode(QPainter::CompositionMode_Clear);
      painter.fillPath(outside, Qt::black);
      // Normal drawing has to be restored before the outline, which would otherwise erase instead
      // of paint. It comes after the clearing so that the clip does not touch it.
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (look.outline) drawLayer(painter, *look.outline, size, ratio);
  }
  // Runs once the block above has ended its painter, as addShadows opens another on the same
  // image, and needs the finished shape to cast from.
  addShadows(picture, look.shadows, ratio);
  return picture;
}

SoftGlassSurfaceLook softGlassLook(SoftGlassSurfaceKind kind, AppSkin skin, bool reduceTransparency, AppSkin inForce) {
  switch (kind) {
    case SoftGlassSurfaceKind::workspace:
      return workspaceSoftGlassLook(skin, reduceTransparency);
    case SoftGlassSurfaceKind::inspector:
      return inspectorSoftGlassLook(skin, reduceTransparency, inForce);
    case SoftGlassSurfaceKind::timeline:
      return timelineWorkbenchLook(skin, reduceTransparency, inForce);
    case SoftGlassSurfaceKind::findReplaceDialog:
      return findReplaceDialogSurfaceLook(skin);
  }
  // A kind outside the enumeration gives an empty look: no layers and a margin of 0.
  return {};
}

SoftGlassSurfaceCache& SoftGlassSurfaceCache::shared() {
  static SoftGlassSurfaceCache cache;
  return cache;
}

// Size and pixel ratio play no part in the result, so callers may leave them at any value.
double SoftGlassSurfaceCache::margin(const Key& key) {
  return softGlassShadowMargin(softGlassLook(key.kind, key.skin, key.reduceTransparency, key.inForce));
}

// The reference points into the cache, so use it before the next call, which may drop that entry.
// Entries leave in the order they were added; finding one again does not keep it longer.
const QImage& SoftGlassSurfaceCache::picture(const Key& key) {
  for (const auto& entry : entries_)
    if (entry.first == key) return entry.second;
  const SoftGlassSurfaceLook look = softGlassLook(key.kind, key.skin, key.reduceTransparency, key.inForce);
  QImage image = renderSoftGlassSurface(look, key.size, softGlassShadowMargin(look), key.devicePixelRatio);
  ++renderCount_;
  if (entries_.size() >= capacity) entries_.pop_front();
  entries_.emplace_back(key, std::move(image));
  return entries_.back().second;
}

SoftGlassSurfaceItem::SoftGlassSurfaceItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // Needed even when the item has a skin of its own, because the grain and the timeline's outline
  // can follow the skin in force.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    Q_EMIT lookChanged();
    update();
  });
}

void SoftGlassSurfaceItem::setKind(Kind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  // The margin depends on the kind as well: going from a glass workspace to the inspector takes it
  // from 94 to 0.
  Q_EMIT lookChanged();
  update();
}

void SoftGlassSurfaceItem::setSkin(const QString& skin) {
  if (skin == skin_) return;
  skin_ = skin;
  Q_EMIT lookChanged();
  update();
}

void SoftGlassSurfaceItem::setReduceTransparency(bool reduce) {
  if (reduce == reduceTransparency_) return;
  reduceTransparency_ = reduce;
  Q_EMIT lookChanged();
  update();
}

SoftGlassSurfaceCache::Key SoftGlassSurfaceItem::key(QSizeF surface, double ratio) const {
  const AppSkin inForce = AppSkin::current();
  SoftGlassSurfaceCache::Key key;
  key.kind = SoftGlassSurfaceKind(kind_);
  key.size = surface;
  // A name that fromString does not recognise falls back to the skin in force.
  key.skin = AppSkin::fromString(skin_).value_or(inForce);
  key.reduceTransparency = reduceTransparency_;
  key.inForce = inForce;
  key.devicePixelRatio = ratio;
  return key;
}

double SoftGlassSurfaceItem::shadowMargin() const { return SoftGlassSurfaceCache::margin(key({}, 1)); }

void SoftGlassSurfaceItem::paint(QPainter* painter) {
  const double margin = shadowMargin();
  // In a glass workspace with its margin of 94, an item of 588 by 488 leaves a surface of 400 by
  // 300. An item no larger than its margins draws nothing.
  const QSizeF surface(width() - 2 * margin, height() - 2 * margin);
  if (surface.width() <= 0 || surface.height() <= 0) return;
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QImage& picture = SoftGlassSurfaceCache::shared().picture(key(surface, ratio));
  // The picture includes the margin, so it is drawn over the item's full size and one point of it
  // covers one point of the item.
  painter->drawImage(QRectF(0, 0, width(), height()), picture);
}

}  // namespace vorlane
