/*
 * Paints the rounded plate in two passes, fill then outline, and repaints whenever the skin
 * changes because its colours are read afresh on each paint.
 */
#include "ui/update/release_notes_box_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QPainter>

namespace vorlane {

ReleaseNotesBoxSurface::ReleaseNotesBoxSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void ReleaseNotesBoxSurface::paint(QPainter* painter) {
  const QRectF box(0, 0, width(), height());
  if (box.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(at(skinGlassFill(AppSkin::current(), 0.78, 0.96), 0.88));
  painter->drawPath(continuousRoundedRect(box, 12));
  painter->setBrush(Qt::NoBrush);
  painter->setPen(QPen(at(skinHairline(), 0.58), 1));
  // A 1-wide pen straddles its path, so the half-unit inset keeps the stroke inside the box; the
  // radius shrinks equally, 12 to 11.5.
  painter->drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
}

}  // namespace vorlane
