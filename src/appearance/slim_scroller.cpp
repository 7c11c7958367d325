/*
 * Computes a scroll knob's capsule and colour in two free functions and paints them from an item
 * that keeps neither: a skin change only schedules a repaint, which asks for both again.
 */
#include "appearance/slim_scroller.h"

#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vorlane {

std::optional<SlimScroller::Capsule> SlimScroller::knobCapsule(QRectF knob) {
  const QRectF inset = knob.adjusted(knobInset, knobInset, -knobInset, -knobInset);
  // Written as a negated test so that a NaN size is refused too. A knob 8 by 40 becomes 5 by 37
  // with radius 2.5; one 3 wide leaves no width and gives nothing.
  if (!(inset.width() > 0) || !(inset.height() > 0)) return std::nullopt;
  return Capsule{inset, std::min(inset.width(), inset.height()) / 2};
}

QColor SlimScroller::knobColor() {
  if (AppSkin::current() == AppSkin::forest) return QColor::fromRgbF(0.56f, 0.8f, 0.69f, 0.46f);
  return QColor::fromRgbF(0.36f, 0.42f, 0.52f, 0.44f);
}

SlimScrollerKnob::SlimScrollerKnob(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Redraw with the new colour; the knob itself stays as it is.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void SlimScrollerKnob::paint(QPainter* painter) {
  const std::optional<SlimScroller::Capsule> capsule = SlimScroller::knobCapsule(QRectF(0, 0, width(), height()));
  if (!capsule) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(SlimScroller::knobColor());
  painter->drawRoundedRect(capsule->rect, capsule->radius, capsule->radius);
}

}  // namespace vorlane
