#include "ui/timeline/timeline_interaction_layer.h"

#include "appearance/continuous_corners.h"
#include "core/scheduler.h"

#include <QCursor>
#include <QGlyphRun>
#include <QHash>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLinearGradient>
#include <QRawFont>
#include <QTextLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

namespace {

QColor alpha(QColor colour, double a) {
  colour.setAlphaF(float(a));
  return colour;
}

QFont labelFont(double size) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(int(size));
  font.setWeight(QFont::Bold);
  return font;
}

constexpr double kGhostMargin = 4;

// The body of a ghost copy (fill, shadow, sheen and outline) at the origin
// plus the margin, in device pixels.
enum class GhostKind { main, overlay, veil };

QImage renderGhost(QSizeF size, GhostKind kind, const TimelineCanvasView::Palette& palette, double ratio) {
  const bool overlay = kind == GhostKind::overlay;
  QImage image(int(std::ceil((size.width() + 2 * kGhostMargin) * ratio)),
               int(std::ceil((size.height() + 2 * kGhostMargin) * ratio)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r(QPointF(kGhostMargin, kGhostMargin), size);
  painter.setPen(Qt::NoPen);
  if (kind == GhostKind::veil) {
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.55f));
    painter.drawRoundedRect(r, 4, 4);
    return image;
  }
  if (overlay) {
    painter.setBrush(TimelineCanvasView::overlayBlockColor);
    painter.drawRoundedRect(r, 4, 4);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 3.25, 3.25);
    return image;
  }
  if (palette.shadow) {
    // A soft drop shadow under the ghost: two widening fills below it.
    QColor shadow = *palette.shadow;
    shadow.setAlphaF(std::min(1.0f, shadow.alphaF() * 1.4f) / 2);
    painter.setBrush(shadow);
    painter.drawRoundedRect(r.translated(0, 2).adjusted(-1, 0, 1, 1), 5, 5);
    painter.drawRoundedRect(r.translated(0, 2).adjusted(-2.5, -1, 2.5, 2.5), 6.5, 6.5);
  }
  painter.setBrush(palette.under);
  painter.drawRoundedRect(r, 4, 4);
  painter.setBrush(palette.active);
  painter.drawRoundedRect(r, 4, 4);
  if (palette.gloss > 0) {
    // The sheen over the upper half, inside the rounded top corners.
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() / 2));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(palette.gloss)));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.setBrush(gloss);
    painter.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), 4, 4);
  }
  painter.setPen(QPen(palette.activeStroke, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
  return image;
}

struct GhostKey {
  int quarterWidth = 0;
  int quarterHeight = 0;
  GhostKind kind = GhostKind::main;
  QRgb under = 0, active = 0, stroke = 0, shadow = 0;
  double gloss = 0;
  double ratio = 1;
  friend bool operator==(const GhostKey&, const GhostKey&) = default;
  friend size_t qHash(const GhostKey& k, size_t seed) {
    return qHashMulti(seed, k.quarterWidth, k.quarterHeight, int(k.kind), k.under, k.active, k.stroke, k.shadow,
                      k.gloss, k.ratio);
  }
};

// Ghosts of one size look the same: each is drawn once, then copied.
const QImage& ghostPicture(QSizeF size, GhostKind kind, const TimelineCanvasView::Palette& palette, double ratio) {
  thread_local QHash<GhostKey, QImage> pictures;
  const GhostKey key{qRound(size.width() * 4), qRound(size.height() * 4), kind, palette.under.rgba(),
                     palette.active.rgba(), palette.activeStroke.rgba(),
                     palette.shadow ? palette.shadow->rgba() : 0u, palette.gloss, ratio};
  auto found = pictures.constFind(key);
  if (found != pictures.constEnd()) return *found;
  if (pictures.size() > 512) pictures.clear();
  return *pictures.insert(key, renderGhost(QSizeF(key.quarterWidth / 4.0, key.quarterHeight / 4.0), kind, palette,
                                           ratio));
}

// A ghost's label, laid out once. QPainter::drawText lays its text out on
// every call, and a move redraws the same labels on every frame.
struct GhostLabel {
  QList<QGlyphRun> runs;
  QSizeF size;  // the line's natural width and height
  // The glyphs a box of a given size shows (ghosts of one length share it).
  struct Shown {
    QSizeF box;
    QList<QGlyphRun> runs;
  };
  std::vector<Shown> shown;
};

// The labels of one font as the painter resolves it for its device.
struct GhostLabelFont {
  QFont font;
  int dpi = 0;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QHash<QString, GhostLabel> labels;
  QSet<QString> others;  // texts drawText draws on its own
};

// The labels of `font` on the painter's device, the fonts most recently
// asked for kept (a slot stays until four others have been asked for).
GhostLabelFont& ghostLabelFont(const QPainter& painter, const QFont& font) {
  thread_local std::vector<std::unique_ptr<GhostLabelFont>> fonts;
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
  const Qt::LayoutDirection direction = painter.layoutDirection();
  auto slot = std::find_if(fonts.begin(), fonts.end(), [&](const std::unique_ptr<GhostLabelFont>& f) {
    return f->font == font && f->dpi == dpi && f->direction == direction;
  });
  std::unique_ptr<GhostLabelFont> found;
  if (slot != fonts.end()) {
    found = std::move(*slot);
    fonts.erase(slot);
  } else {
    if (fonts.size() >= 4) fonts.erase(fonts.begin());
    found = std::make_unique<GhostLabelFont>(GhostLabelFont{font, dpi, direction, {}, {}});
  }
  fonts.push_back(std::move(found));
  return *fonts.back();
}

// Text that drawText lays out as one plain line: no tabs, breaks, mnemonics
// or right-to-left runs, which it treats on its own.
bool plainLine(const QString& text) {
  if (text.isRightToLeft()) return false;
  for (const QChar c : text) {
    if (c == u'&' || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph)
      return false;
  }
  return true;
}

GhostLabel* ghostLabel(GhostLabelFont& slot, const QString& text) {
  if (const auto found = slot.labels.find(text); found != slot.labels.end()) return &found.value();
  if (slot.others.contains(text)) return nullptr;
  if (slot.labels.size() >= 8192) slot.labels.clear();
  if (slot.others.size() >= 8192) slot.others.clear();
  if (!plainLine(text)) {
    slot.others.insert(text);
    return nullptr;
  }
  QTextLayout layout(text, slot.font);
  QTextOption option;
  option.setTextDirection(slot.direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    slot.others.insert(text);
    return nullptr;
  }
  line.setLineWidth(0x01000000);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  GhostLabel label{layout.glyphRuns(), QSizeF(line.naturalTextWidth(), line.ascent() + line.descent()), {}};
  return &slot.labels.insert(text, std::move(label)).value();
}

// The glyphs of the label that a box of `box` size, at the line's origin,
// shows: a glyph's ink lies within its bounding box, and two points more
// cover the antialiasing at any pixel ratio.
QList<QGlyphRun> shownGlyphs(const GhostLabel& label, QSizeF box) {
  const QRectF reach = QRectF(QPointF(0, 0), box).adjusted(-2, -2, 2, 2);
  QList<QGlyphRun> shown;
  for (const QGlyphRun& run : label.runs) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QRawFont font = run.rawFont();
    QList<quint32> shownGlyphs;
    QList<QPointF> shownPositions;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      if (!font.boundingRect(glyphs[i]).translated(positions[i]).intersects(reach)) continue;
      shownGlyphs.append(glyphs[i]);
      shownPositions.append(positions[i]);
    }
    if (shownGlyphs.isEmpty()) continue;
    if (shownGlyphs.size() == glyphs.size()) {
      shown.append(run);
      continue;
    }
    QGlyphRun part = run;
    part.setGlyphIndexes(shownGlyphs);
    part.setPositions(shownPositions);
    shown.append(part);
  }
  return shown;
}

// One line from the box's top-left corner, as drawText draws it with
// AlignLeft | AlignTop | TextSingleLine: clipped to the box only when the
// line reaches beyond it, and then without the glyphs the clip would hide.
// `unclipped`: the painter has no clip of its own, so the box's clip can be
// set and dropped without saving the painter's whole state around it.
void drawGhostLabel(QPainter& painter, GhostLabelFont& font, const QRectF& box, const QString& text, bool unclipped) {
  GhostLabel* label = ghostLabel(font, text);
  if (label == nullptr) {
    painter.setFont(font.font);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return;
  }
  const QPointF origin = box.topLeft();
  if (box.contains(QRectF(origin, label->size))) {
    for (const QGlyphRun& run : label->runs) painter.drawGlyphRun(origin, run);
    return;
  }
  auto shown = std::find_if(label->shown.begin(), label->shown.end(),
                            [&](const GhostLabel::Shown& s) { return s.box == box.size(); });
  if (shown == label->shown.end()) {
    if (label->shown.size() >= 4) label->shown.erase(label->shown.begin());
    label->shown.push_back({box.size(), shownGlyphs(*label, box.size())});
    shown = label->shown.end() - 1;
  }
  if (shown->runs.isEmpty()) return;
  if (unclipped) {
    painter.setClipRect(box, Qt::ReplaceClip);
    for (const QGlyphRun& run : shown->runs) painter.drawGlyphRun(origin, run);
    painter.setClipping(false);
    return;
  }
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  for (const QGlyphRun& run : shown->runs) painter.drawGlyphRun(origin, run);
  painter.restore();
}

// A drawing that stays the same from frame to frame while a move goes on
// (a target lane's dashed outline): drawn once into a
// picture at the fraction of a device pixel where it falls, then copied at
// whole pixels, which lands every edge where drawing it again would.
// Stroking a dashed outline costs far more than copying it.
struct StillDrawingKey {
  int kind = 0;
  QRgb colour = 0;
  double width = 0, height = 0, detail = 0;
  int fractionX = 0, fractionY = 0;  // 1/256 device pixel
  double scale = 1;  // device pixels per point of the drawing
  double ratio = 1;  // the device's pixel ratio
  friend bool operator==(const StillDrawingKey&, const StillDrawingKey&) = default;
  friend size_t qHash(const StillDrawingKey& k, size_t seed) {
    return qHashMulti(seed, k.kind, k.colour, k.width, k.height, k.detail, k.fractionX, k.fractionY, k.scale,
                      k.ratio);
  }
};

struct StillDrawing {
  QImage picture;  // device pixels
  QPoint offset;   // of the picture's corner from the drawing's whole-pixel origin
};

// Draws `draw` (which paints around the origin, within `reach` points of
// [0, size]) as if the painter's origin were at `at`. Painters that rotate
// or shear, and pictures too large to keep, draw directly.
template <class Draw>
void drawStill(QPainter& painter, StillDrawingKey key, QPointF at, QSizeF size, double reach, Draw&& draw) {
  const QTransform device = painter.deviceTransform();
  const double scale = device.m11();
  const bool plain = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale;
  const QPointF corner = device.map(at);
  const double area = (size.width() + 2 * reach) * (size.height() + 2 * reach) * scale * scale;
  if (!plain || !std::isfinite(corner.x()) || !std::isfinite(corner.y()) || !(area < 1 << 20)) {
    painter.save();
    painter.translate(at);
    draw(painter);
    painter.restore();
    return;
  }
  const double wholeX = std::floor(corner.x()), wholeY = std::floor(corner.y());
  key.fractionX = int(std::lround((corner.x() - wholeX) * 256));
  key.fractionY = int(std::lround((corner.y() - wholeY) * 256));
  key.width = size.width();
  key.height = size.height();
  key.scale = scale;
  key.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // A frame shows a few target lanes; scrolling makes new pictures of them
  // every frame, so the pictures are held to a small budget.
  thread_local QHash<StillDrawingKey, StillDrawing> drawings;
  thread_local qsizetype bytes = 0;
  constexpr qsizetype kBudget = 16 << 20;
  auto found = drawings.constFind(key);
  if (found == drawings.constEnd()) {
    const qsizetype needed = qsizetype(area) * 4;
    if (bytes + needed > kBudget) {
      drawings.clear();
      bytes = 0;
    }
    bytes += needed;
    const int margin = int(std::ceil(reach * scale));
    StillDrawing still;
    still.picture = QImage(int(std::ceil(size.width() * scale)) + 2 * margin + 1,
                           int(std::ceil(size.height() * scale)) + 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    still.offset = QPoint(-margin, -margin);
    still.picture.fill(Qt::transparent);
    {
      QPainter target(&still.picture);
      target.setRenderHints(painter.renderHints());
      target.setFont(painter.font());
      target.setPen(painter.pen());
      target.setBrush(painter.brush());
      target.setLayoutDirection(painter.layoutDirection());
      target.translate(margin + key.fractionX / 256.0, margin + key.fractionY / 256.0);
      target.scale(scale, scale);
      draw(target);
    }
    still.picture.setDevicePixelRatio(key.ratio);
    found = drawings.insert(key, std::move(still));
  }
  painter.save();
  painter.resetTransform();
  // The world transform is gone; what remains maps points to device pixels by the ratio.
  painter.drawImage(QPointF((wholeX + found->offset.x()) / key.ratio, (wholeY + found->offset.y()) / key.ratio),
                    found->picture);
  painter.restore();
}

}  // namespace

TimelineInteractionLayer::TimelineInteractionLayer(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
  setAcceptHoverEvents(true);
  setAntialiasing(true);
  canvas_ = std::make_unique<TimelineCanvasView>(Scheduler::main());
  install();
}

TimelineInteractionLayer::~TimelineInteractionLayer() = default;

void TimelineInteractionLayer::setScheduler(Scheduler& scheduler) {
  auto replacement = std::make_unique<TimelineCanvasView>(scheduler);
  TimelineCanvasView::LayerModel model;
  model.blocks = canvas_->blocks();
  model.selected = canvas_->selected();
  model.activeTrack = canvas_->activeTrack();
  model.trackCount = canvas_->geometry().trackCount;
  model.duration = canvas_->geometry().duration;
  model.width = canvas_->geometry().width;
  model.bilingual = canvas_->geometry().bilingual;
  model.skin = canvas_->skin();
  model.onEdit = canvas_->onEdit;
  canvas_ = std::move(replacement);
  install();
  canvas_->update(std::move(model));
}

void TimelineInteractionLayer::install() {
  canvas_->onRedraw = [this](bool) { QQuickPaintedItem::update(); };
  canvas_->onAutoscroll = [this](QPointF p) {
    const QPointF step = TimelineCanvasView::autoscrollStep(viewport(), p);
    if (!step.isNull()) Q_EMIT autoscrollRequested(step.x(), step.y());
  };
}

void TimelineInteractionLayer::setContentX(double x) {
  if (contentX_ == x) return;
  contentX_ = x;
  Q_EMIT contentXChanged();
  if (canvas_->drag() || !canvas_->pending().isEmpty()) QQuickPaintedItem::update();
}

void TimelineInteractionLayer::mousePressEvent(QMouseEvent* event) {
  const QPointF p = content(event->position());
  if (event->button() == Qt::RightButton) {
    if (canvas_->rightMouseDown(p))
      Q_EMIT contextMenuShown(event->position().x(), event->position().y());
    else
      event->ignore();
    return;
  }
  canvas_->mouseDown(p, TimelineCanvasView::Modifiers::fromQt(event->modifiers()));
}

void TimelineInteractionLayer::mouseMoveEvent(QMouseEvent* event) {
  canvas_->mouseDragged(content(event->position()), TimelineCanvasView::Modifiers::fromQt(event->modifiers()));
}

void TimelineInteractionLayer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  canvas_->mouseUp(content(event->position()), TimelineCanvasView::Modifiers::fromQt(event->modifiers()));
}

void TimelineInteractionLayer::hoverMoveEvent(QHoverEvent* event) {
  setCursor(QCursor(canvas_->cursorShape(content(event->position()))));
  Q_EMIT pointerMoved(event->position().x(), event->position().y());
}

void TimelineInteractionLayer::hoverEnterEvent(QHoverEvent* event) {
  setHovered(true);
  hoverMoveEvent(event);
}

void TimelineInteractionLayer::hoverLeaveEvent(QHoverEvent*) { setHovered(false); }

void TimelineInteractionLayer::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  Q_EMIT hoveredChanged();
}

QPointF TimelineInteractionLayer::wheelScroll(QPoint angleDelta, QPoint pixelDelta) {
  if (!pixelDelta.isNull()) return -QPointF(pixelDelta);
  constexpr double kPointsPerLine = 20;
  const double perNotch = QGuiApplication::styleHints()->wheelScrollLines() * kPointsPerLine;
  return -QPointF(angleDelta) / 120.0 * perNotch;
}

void TimelineInteractionLayer::wheelEvent(QWheelEvent* event) {
  const QPointF by = wheelScroll(event->angleDelta(), event->pixelDelta());
  if (by.isNull()) {
    event->ignore();
    return;
  }
  Q_EMIT wheelScrollRequested(by.x(), by.y());
}

void TimelineInteractionLayer::paint(QPainter* painter) {
  ++paintCount_;
  painter->save();
  painter->translate(-contentX_, 0);
  paintFeedback(*painter, canvas_->feedback(viewport()), TimelineCanvasView::Palette::forSkin(canvas_->skin()),
                viewport());
  painter->restore();
  Q_EMIT painted();
}

void TimelineInteractionLayer::paintFeedback(QPainter& painter, const TimelineCanvasView::Feedback& feedback,
                                             const TimelineCanvasView::Palette& palette, const QRectF& dirty) {
  if (feedback.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const QRectF& lane : feedback.targetLanes) {
    // A lane spans the whole content: outline only the part near the dirty
    // area, its dashes kept in step with the lane's own start.
    const double left = std::max(lane.left(), dirty.left() - 12);
    const double right = std::min(lane.right(), dirty.right() + 12);
    if (right <= left) continue;
    QPen pen(alpha(palette.playhead, 0.85), 1.5);
    pen.setDashPattern({5 / 1.5, 3 / 1.5});
    pen.setDashOffset(std::fmod(left - lane.left(), 8.0) / 1.5);
    const QRectF part(left, lane.top(), right - left, lane.height());
    const bool whole = part == lane;
    const double radius = left > lane.left() && right < lane.right() ? 0 : 5;
    StillDrawingKey key;
    key.kind = whole ? 1 : radius > 0 ? 2 : 3;
    key.colour = pen.color().rgba();
    key.detail = pen.dashOffset();
    // The pen reaches half its width beyond the outline, antialiasing a pixel more.
    drawStill(painter, key, part.topLeft(), part.size(), 1.5 / 2 + 2, [&](QPainter& p) {
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const QRectF shape(QPointF(0, 0), part.size());
      if (whole)
        p.drawPath(continuousRoundedRect(shape, 5));
      else
        p.drawRoundedRect(shape, radius, 5);
    });
  }
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  auto blit = [&](const QRectF& r, GhostKind kind) {
    const QImage& picture = ghostPicture(r.size(), kind, palette, ratio);
    painter.drawImage(QPointF(r.left() - kGhostMargin, r.top() - kGhostMargin), picture);
  };
  for (const QRectF& veil : feedback.veils) blit(veil, GhostKind::veil);
  GhostLabelFont& overlayFont = ghostLabelFont(painter, labelFont(13));
  GhostLabelFont& mainFont = ghostLabelFont(painter, labelFont(14));
  const bool unclipped = !painter.hasClipping();
  for (const TimelineCanvasView::Ghost& ghost : feedback.ghosts) {
    const QRectF& r = ghost.rect;
    blit(r, ghost.overlay ? GhostKind::overlay : GhostKind::main);
    if (!ghost.label.isEmpty()) {
      painter.setPen(ghost.overlay ? TimelineCanvasView::overlayTextColor : palette.activeText);
      // One line from (x + 6, y + 5), cut 5 pt before the right edge.
      drawGhostLabel(painter, ghost.overlay ? overlayFont : mainFont,
                     QRectF(r.left() + 6, r.top() + 5, std::max(r.width() - 11, 0.0), r.height() - 5), ghost.label,
                     unclipped);
    }
    if (ghost.block.styled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(TimelineCanvasView::styledDotColor);
      painter.drawEllipse(QRectF(r.right() - 9, r.top() + 2, 6, 6));
    }
  }
  if (feedback.marquee) {
    const QPainterPath marquee = continuousRoundedRect(*feedback.marquee, 4);
    painter.fillPath(marquee, alpha(palette.playhead, 0.18));
    painter.setPen(QPen(alpha(palette.playhead, 0.92), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(marquee);
  }
  painter.restore();
}

}  // namespace vorlane
