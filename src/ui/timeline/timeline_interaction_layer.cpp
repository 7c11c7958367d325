#include "ui/timeline/timeline_interaction_layer.h"

#include "app/appearance/continuous_corners.h"
#include "core/scheduler.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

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

void TimelineInteractionLayer::wheelEvent(QWheelEvent* event) {
  if (!event->modifiers().testFlag(Qt::ControlModifier)) {
    event->ignore();
    return;
  }
  if (event->angleDelta().y() != 0) Q_EMIT zoomWheel(event->angleDelta().y());
}

void TimelineInteractionLayer::paint(QPainter* painter) {
  ++paintCount_;
  painter->save();
  painter->translate(-contentX_, 0);
  paintFeedback(*painter, canvas_->feedback(viewport()), TimelineCanvasView::Palette::forSkin(canvas_->skin()));
  painter->restore();
  Q_EMIT painted();
}

void TimelineInteractionLayer::paintFeedback(QPainter& painter, const TimelineCanvasView::Feedback& feedback,
                                             const TimelineCanvasView::Palette& palette) {
  if (feedback.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const QRectF& lane : feedback.targetLanes) {
    QPen pen(alpha(palette.playhead, 0.85), 1.5);
    pen.setDashPattern({5 / 1.5, 3 / 1.5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(lane, 5));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.55f));
  for (const QRectF& veil : feedback.veils) painter.drawPath(continuousRoundedRect(veil, 4));
  for (const TimelineCanvasView::Ghost& ghost : feedback.ghosts) {
    const QRectF& r = ghost.rect;
    const QPainterPath outline = continuousRoundedRect(r, 4);
    painter.save();
    if (ghost.overlay) {
      painter.fillPath(outline, TimelineCanvasView::overlayBlockColor);
      painter.setPen(QPen(Qt::white, 1.5));
      painter.drawPath(continuousRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 4));
    } else {
      if (palette.shadow) {
        // A soft drop shadow under the ghost, as a few widening fills.
        QColor shadow = *palette.shadow;
        shadow.setAlphaF(std::min(1.0f, shadow.alphaF() * 1.4f));
        for (int i = 3; i >= 1; --i) {
          QColor layer = shadow;
          layer.setAlphaF(shadow.alphaF() / 3);
          painter.fillPath(continuousRoundedRect(r.translated(0, 2).adjusted(-i, -i + 1, i, i), 4 + i), layer);
        }
      }
      painter.fillPath(outline, palette.under);
      painter.fillPath(outline, palette.active);
      if (palette.gloss > 0) {
        painter.save();
        painter.setClipPath(outline);
        QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + r.height() / 2));
        gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(palette.gloss)));
        gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2), gloss);
        painter.restore();
      }
      painter.setPen(QPen(palette.activeStroke, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4));
    }
    if (!ghost.label.isEmpty()) {
      painter.save();
      painter.setClipRect(r.adjusted(5, 0, -5, 0));
      const QFont font = labelFont(ghost.overlay ? 13 : 14);
      painter.setFont(font);
      painter.setPen(ghost.overlay ? TimelineCanvasView::overlayTextColor : palette.activeText);
      painter.drawText(QPointF(r.left() + 6, r.top() + 5 + QFontMetricsF(font).ascent()), ghost.label);
      painter.restore();
    }
    if (ghost.block.styled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(TimelineCanvasView::styledDotColor);
      painter.drawEllipse(QRectF(r.right() - 9, r.top() + 2, 6, 6));
    }
    painter.restore();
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
