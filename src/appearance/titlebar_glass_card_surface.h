#pragma once

// The glass behind the titlebar's cards (toasts): material, tint, glass
// gradient, a glow from each of two opposite corners and a hairline border,
// drawn from glassCardSurfaceLook(). Decorative: it takes no input.

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;
class QRectF;

namespace vorlane {

// The surface's layers over `rect` (in `item`'s coordinates, the item whose
// place in the window the frosted material shows), for painters that frame
// it their own way (clipped, outlined, shadowed).
void paintTitlebarGlassCard(QPainter& painter, const QRectF& rect, const QQuickItem& item);

class TitlebarGlassCardSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit TitlebarGlassCardSurface(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace vorlane
