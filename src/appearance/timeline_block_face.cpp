/*
 * Draws a subtitle block as a stack of translucent layers and keeps the finished pictures in a
 * least-recently-used cache. A cache lookup that misses renders the block once into a transparent
 * picture with a margin round it; a hit only copies that picture. Rendering derives colours and
 * shadow from the face, then runs one layer routine twice when there is a shadow: first into an
 * offscreen image that becomes the shadow, then onto the target.
 */
#include "appearance/timeline_block_face.h"

#include "appearance/continuous_corners.h"
#include "appearance/image_effects.h"
#include "appearance/skin_palette.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

QColor white(double opacity) { return rgb(1, 1, 1, opacity); }

size_t hashColor(const QColor& color) { return qHashMulti(0, int(color.spec()), color.rgba64().operator quint64()); }

}  // namespace

// Covers the same fields as the defaulted equality, so a change in `help` alone also makes a new
// key. A field added to the struct joins the equality by itself but has to be added here by hand.
size_t qHash(const TimelineBlockFace& face, size_t seed) {
  return qHashMulti(seed, face.label, face.width, face.active, hashColor(face.fill), hashColor(face.stroke),
                    face.overlapping, int(face.skin.value()), face.help);
}

TimelineBlockFaceLook timelineBlockFaceLook(const TimelineBlockFace& face) {
  TimelineBlockFaceLook look;
  look.weight = face.active ? QFont::Bold : QFont::Medium;
  switch (face.skin) {
    case AppSkin::business:
      look.ink = at(skinTitleInk(), face.active ? 0.98 : 0.88);
      look.base = white(0.55);
      look.sheen = white(0.32);
      look.shadow.color = rgb(0.32, 0.32, 0.33, face.active ? 0.2 : 0.12);
      break;
    case AppSkin::forest:
      look.ink = face.active ? white(0.98) : rgb(0.016, 0.09, 0.065, 0.94);
      look.base = Color::forestDeep3();
      look.sheen = white(0.18);
      look.shadow.color = rgb(0, 0, 0, face.active ? 0.5 : 0.38);
      break;
    case AppSkin::mint:
      look.ink = white(face.active ? 0.98 : 0.92);
      look.base = white(0.35);
      // With zero alpha here, drawing skips the whole offscreen shadow pass, not just its last
      // step.
      look.sheen = QColor(Qt::transparent);
      look.shadow.color = QColor(Qt::transparent);
      break;
  }
  look.ring = face.overlapping ? at(skinWarmInk(), 0.95) : QColor(Qt::transparent);
  look.shadow.radius = face.active ? 5 : 3;
  look.shadow.offset = QPointF(0, face.active ? 2 : 1);
  return look;
}

QFont timelineBlockFaceFont(bool active) {
  QFont font = QGuiApplication::font();
  // A pixel size keeps the label at 14 painter units whatever the font DPI is.
  font.setPixelSize(14);
  font.setWeight(active ? QFont::Bold : QFont::Medium);
  return font;
}

QString timelineBlockFaceText(const TimelineBlockFace& face) {
  // A width of 100 leaves 88 for the text; a width of 12 or less leaves nothing and the label is
  // dropped.
  const double room = face.width - 2 * TimelineBlockFace::labelPadding;
  if (room <= 0) return {};
  return QFontMetricsF(timelineBlockFaceFont(face.active)).elidedText(face.label, Qt::ElideRight, room);
}

void drawTimelineBlockFace(QPainter& painter, QPointF origin, const TimelineBlockFace& face, double ratio) {
  if (face.width <= 0) return;
  const TimelineBlockFaceLook look = timelineBlockFaceLook(face);
  const QRectF tile(origin, QSizeF(face.width, TimelineBlockFace::height));
  const QPainterPath shape = continuousRoundedRect(tile, TimelineBlockFace::cornerRadius);
  const QString text = timelineBlockFaceText(face);
  const QFont font = timelineBlockFaceFont(face.active);
  const QRectF labelRect = tile.adjusted(TimelineBlockFace::labelPadding, 0, -TimelineBlockFace::labelPadding, 0);

  // Each layer covers the ones before it, so the order matters: base, fill, sheen, outline, ring,
  // label.
  auto drawFace = [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.base);
    p.drawPath(shape);
    p.setBrush(face.fill);
    p.drawPath(shape);
    // The gradient ends at the vertical centre; its default pad spread repeats the clear last
    // stop, so the lower half gets no sheen.
    QLinearGradient sheen(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    QColor clear = look.sheen;
    clear.setAlpha(0);
    sheen.setColorAt(0, look.sheen);
    sheen.setColorAt(1, clear);
    p.setBrush(sheen);
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(face.stroke, 1));
    // Half a unit of inset keeps the 1-wide outline wholly inside the tile, and the radius shrinks
    // with it from 4 to 3.5. The ring below runs on the edge itself, so half of its 1.5 falls
    // outside.
    p.drawPath(continuousRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), TimelineBlockFace::cornerRadius - 0.5));
    if (look.ring.alpha() > 0) {
      p.setPen(QPen(look.ring, 1.5));
      p.drawPath(shape);
    }
    if (!text.isEmpty()) {
      p.save();
      p.setClipRect(tile);  // a plain, hard clip
      p.setFont(font);
      p.setPen(look.ink);
      p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      p.restore();
    }
  };

  if (look.shadow.color.alpha() > 0) {
    // The shadow of the whole face: its own pixels, tinted and blurred.
    const double m = TimelineBlockFaceCache::margin;
    // The margin leaves room for the blur to spread: a 100 by 27 tile gets a layer of 136 by 63
    // points.
    QImage cast = transparentLayer(tile.size() + QSizeF(2 * m, 2 * m), ratio);
    cast.setDevicePixelRatio(ratio);
    {
      // The inner scope ends this painter before the blur works on the image's pixels.
      QPainter p(&cast);
      p.translate(QPointF(m, m) - origin);
      drawFace(p);
      p.resetTransform();
      // SourceIn replaces the colour of what was drawn but scales the shadow colour by its alpha,
      // so the face turns into a one-colour silhouette: a shadow alpha of 0.5 over a half-opaque
      // pixel gives 0.25.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(cast.rect(), look.shadow.color);
    }
    // The blur is given raw pixels, hence the ratio of 1 and the scaled radius: 5 points at ratio
    // 2 are 10 pixels. The ratio is then put back so that the image draws at its size in points.
    cast.setDevicePixelRatio(1);
    gaussianBlur(cast, look.shadow.radius * ratio);
    cast.setDevicePixelRatio(ratio);
    painter.drawImage(origin - QPointF(m, m) + look.shadow.offset, cast);
  }
  painter.save();
  drawFace(painter);
  painter.restore();
}

void TimelineBlockFaceCache::paint(QPainter& painter, QPointF origin, const TimelineBlockFace& face, double ratio) {
  if (face.width <= 0) return;
  // The skin in force is keyed beside the face's own skin because the title ink and the warm ring
  // follow it.
  const Key key{face, AppSkin::current(), ratio};
  auto found = index_.find(key);
  if (found != index_.end()) {
    // Moves the entry to the back, the most recently used end. Splicing keeps list iterators
    // valid, so the one held in the index needs no update.
    entries_.splice(entries_.end(), entries_, found.value());
  } else {
    QImage picture = transparentLayer(QSizeF(face.width + 2 * margin, TimelineBlockFace::height + 2 * margin), ratio);
    picture.setDevicePixelRatio(ratio);
    {
      QPainter p(&picture);
      drawTimelineBlockFace(p, QPointF(margin, margin), face, ratio);
    }
    ++renderCount_;
    // The index entry goes first because its key is read from the list node about to be destroyed.
    // With a capacity of 0 the empty check lets the first picture in, so the cache then holds one.
    if (entries_.size() >= capacity_ && !entries_.empty()) {
      index_.remove(entries_.front().first);
      entries_.pop_front();
    }
    entries_.emplace_back(key, std::move(picture));
    found = index_.insert(key, std::prev(entries_.end()));
  }
  painter.drawImage(origin - QPointF(margin, margin), found.value()->second);
}

}  // namespace vorlane
