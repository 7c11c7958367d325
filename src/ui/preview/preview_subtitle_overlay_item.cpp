/*
 * Paints the canvas's layers from back to front: still frame or gradient, overlay lines, then the
 * subtitle block. It holds no layout of its own: each paint reads the canvas afresh, and the
 * canvas's overlayChanged signal schedules the next one. Line pictures come from a shared cache.
 */
#include "ui/preview/preview_subtitle_overlay_item.h"

#include "appearance/continuous_corners.h"
#include "ui/preview/preview_canvas_view.h"
#include "ui/preview/subtitle_font_preview_item.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

PreviewSubtitleOverlayItem::PreviewSubtitleOverlayItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // With no accepted buttons, mouse presses pass to the items beneath.
  setAcceptedMouseButtons(Qt::NoButton);
}

void PreviewSubtitleOverlayItem::setCanvas(PreviewCanvasView* canvas) {
  if (canvas == canvas_) return;
  // On the first call the connection is still empty, and disconnecting it does nothing.
  disconnect(changed_);
  canvas_ = canvas;
  if (canvas) changed_ = connect(canvas, &PreviewCanvasView::overlayChanged, this, [this] { update(); });
  Q_EMIT canvasChanged();
  update();
}

void PreviewSubtitleOverlayItem::paintLine(QPainter& painter, const PreviewTextLine& line, double pixelRatio) {
  // Only what falls on the canvas is drawn, however long the line.
  const SubtitleLineCache::Seen& seen = SubtitleLineCache::shared().picture(
      line.line, line.frameWidth, pixelRatio, boundingRect().translated(-line.textOrigin));
  // The visible area was passed relative to the text origin, so the picture's own origin is added
  // back here to place it on the canvas.
  if (!seen.image.isNull()) painter.drawImage(line.textOrigin + seen.origin, seen.image);
}

void PreviewSubtitleOverlayItem::paint(QPainter* painter) {
  if (!canvas_) return;
  const QRectF bounds = boundingRect();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // With a live player this layer stays transparent so that the video remains visible.
  if (!canvas_->hasLivePlayer()) {
    const QImage frame = canvas_->session() ? canvas_->session()->previewFrame() : QImage();
    if (!frame.isNull()) {
      // Fill: the frame covers the canvas at its own aspect ratio, cut at the edges.
      const QSizeF scaled = QSizeF(frame.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
      // A 1920 × 1080 frame on a 400 × 400 canvas scales to about 711 × 400 and starts near x =
      // -156, so both sides are cut equally by the clip.
      const QRectF target(bounds.center().x() - scaled.width() / 2, bounds.center().y() - scaled.height() / 2,
                          scaled.width(), scaled.height());
      painter->save();
      painter->setClipRect(bounds);
      painter->drawImage(target, frame);
      painter->restore();
    } else {
      QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
      gradient.setColorAt(0, QColor::fromRgbF(0.22f, 0.22f, 0.22f));
      gradient.setColorAt(1, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
      painter->fillRect(bounds, gradient);
    }
  }
  // Line pictures are made at the screen's pixel density; 1.0 stands in while the item is in no
  // window.
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  for (const PreviewOverlayLine& line : canvas_->overlayLines()) paintLine(*painter, line.text, ratio);
  const PreviewSubtitleBlock& block = canvas_->block();
  // Tested after the overlay lines, which are drawn even when the block is hidden.
  if (!block.visible) return;
  if (block.box) {
    // Without this the box would be outlined by the current pen.
    painter->setPen(Qt::NoPen);
    painter->setBrush(block.box->color);
    painter->drawPath(continuousRoundedRect(block.box->rect, block.box->cornerRadius));
  }
  paintLine(*painter, block.chinese, ratio);
  if (block.second) paintLine(*painter, *block.second, ratio);
}

}  // namespace vorlane
