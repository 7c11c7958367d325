/*
 * Paints the sheet's background from a cached image. A skin or size change leads to a repaint, and
 * paint() alone decides whether the image must be rendered again.
 */
#include "ui/main_window/glossary_dialog_surface.h"

#include "appearance/skin_controller.h"
#include "appearance/soft_glass_surface.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {
GlossaryDialogSurface::GlossaryDialogSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // Needed when the skin property is empty: the colours then come from the current skin, which can
  // change without setSkin() being called.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void GlossaryDialogSurface::setSkin(const QString& skin) {
  if (skin == skin_) return;
  skin_ = skin;
  Q_EMIT skinChanged();
  update();
}

void GlossaryDialogSurface::paint(QPainter* painter) {
  const QSizeF size(width(), height());
  if (size.isEmpty()) return;
  const AppSkin skin = AppSkin::fromString(skin_).value_or(AppSkin::current());
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  // The cache is keyed in device pixels: 300 × 200 at a ratio of 1.5 needs 450 × 300. It is reused
  // only if the rendered image has exactly this size.
  const QSize pixels = (size * ratio).toSize();
  if (picture_.isNull() || picture_.size() != pixels || pictureSkin_ != skin) {
    picture_ = renderSoftGlassSurface(glossaryDialogSurfaceLook(skin), size, 0, ratio);
    pictureSkin_ = skin;
  }
  // The target is in logical units, so the denser image is scaled to the item's size.
  painter->drawImage(QRectF(QPointF(0, 0), size), picture_);
}

}  // namespace vorlane
