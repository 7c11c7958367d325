#pragma once

// Draws the preview canvas's picture layers that are not the live video:
// the still frame (filling the canvas at its own aspect ratio) or, without
// one, the dark gradient; then the overlay-track lines and the subtitle
// block (its box and lines) as its canvas laid them out. It takes no input.

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class PreviewCanvasView;
struct SubtitleBlockLine;

class PreviewSubtitleOverlayItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(PreviewSubtitleOverlay)
  Q_PROPERTY(vorlane::PreviewCanvasView* canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

 public:
  explicit PreviewSubtitleOverlayItem(QQuickItem* parent = nullptr);

  PreviewCanvasView* canvas() const { return canvas_; }
  void setCanvas(PreviewCanvasView* canvas);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void canvasChanged();

 private:
  void paintLine(QPainter& painter, const SubtitleBlockLine& line, double pixelRatio);
  QPointer<PreviewCanvasView> canvas_;
  QMetaObject::Connection changed_;
};

}  // namespace vorlane
