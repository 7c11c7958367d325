/*
 * Two inputs decide whether the ring shows: whether Tab or a pointer press came last, noted by an
 * event filter on the window, and which item has active focus. Both lead to follow(), which also
 * runs every frame and on geometry changes of the target or its ancestors, and which either hides
 * the ring or sets its position, size, shape and clip. paint() then draws from the stored shape
 * and clip alone. On a focus change the target is stored first, then watched, then scrolled into
 * view, and only then followed.
 */
#include "appearance/keyboard_focus_ring.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Above everything in the window, the popups' overlay included.
constexpr double kAboveEverything = 1e7;
// What a focused item keeps around it when it is scrolled into view.
constexpr double kRevealMargin = 8;

// Moves one axis of a Flickable so that [low, high] (in the Flickable's own
// coordinates) lies inside [0, extent]; the start wins when it cannot all show.
void revealAlong(QQuickItem& flickable, const char* position, const char* origin, const char* contentExtent,
                 double extent, double low, double high) {
  // With extent 100, current 0 and an item at 110 to 130, wanted becomes 130 - 92 = 38, leaving 8
  // below the item. An item at 10 to 200 first gives 108, which would push its start out of view,
  // so the next test resets wanted to 0 + 10 - 8 = 2.
  const double current = flickable.property(position).toDouble();
  double wanted = current;
  if (high > extent - kRevealMargin) wanted += high - (extent - kRevealMargin);
  if (low - (wanted - current) < kRevealMargin) wanted = current + low - kRevealMargin;
  const double first = flickable.property(origin).toDouble();
  // The max keeps last from falling below first when the content is shorter than the view;
  // std::clamp is undefined for reversed bounds.
  const double last = first + std::max(0.0, flickable.property(contentExtent).toDouble() - extent);
  wanted = std::clamp(wanted, first, last);
  if (std::abs(wanted - current) > 0.5) flickable.setProperty(position, wanted);
}

}  // namespace

KeyboardFocusRing& KeyboardFocusRing::of(QQuickWindow& window) {
  QQuickItem* content = window.contentItem();
  // The constructor passes the content item as parent, so a ring made earlier is found here as its
  // direct child, and that parent also deletes it.
  if (auto* ring = content->findChild<KeyboardFocusRing*>(QString(), Qt::FindDirectChildrenOnly)) return *ring;
  return *new KeyboardFocusRing(window);
}

void KeyboardFocusRing::followFocusWindows(QGuiApplication& application) {
  const auto attach = [](QWindow* window) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) of(*quick);
  };
  QObject::connect(&application, &QGuiApplication::focusWindowChanged, &application, attach);
  // The signal reports later changes only, so the window already in focus is handled by hand; with
  // none, the cast yields null and nothing happens.
  attach(QGuiApplication::focusWindow());
}

QColor KeyboardFocusRing::ringColor() { return skinAccentAlt(); }

KeyboardFocusRing::Shape KeyboardFocusRing::shapeAround(const QRectF& box) {
  Shape shape;
  shape.rect = box.adjusted(-kOutset, -kOutset, kOutset, kOutset);
  const double shortSide = std::min(shape.rect.width(), shape.rect.height());
  // A 40 by 38 box grows to 46 by 44 and gets radius 22; a 100 by 30 box gets 8 + 3 = 11, and a
  // 100 by 10 box 5 + 3 = 8.
  const bool round = std::abs(box.width() - box.height()) <= 4;
  shape.radius = round ? shortSide / 2 : std::min(8.0, box.height() / 2) + kOutset;
  return shape;
}

bool KeyboardFocusRing::moveFocusOnTab(QQuickItem& from, int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool backwards = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  QQuickItem* next = from.nextItemInFocusChain(!backwards);
  // With no other item in the chain the focus stays put, yet the key still counts as handled and
  // so isn't taken as text.
  if (next != nullptr && next != &from) next->forceActiveFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

KeyboardFocusRing::KeyboardFocusRing(QQuickWindow& window) : QQuickPaintedItem(window.contentItem()), window_(&window) {
  setZ(kAboveEverything);
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::NoButton);
  setVisible(false);
  window.installEventFilter(this);
  connect(&window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusRing::focusMoved);
  // Every frame: the item may have moved, been scrolled or resized.
  connect(&window, &QQuickWindow::afterAnimating, this, &KeyboardFocusRing::follow);
  // The colour is read while painting, so a new skin needs a repaint and no stored state.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter runs before the window delivers the key, so the flag is already set when this
        // Tab causes focusMoved().
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) keyboardNavigation_ = true;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyboardNavigation_ = false;
        // A press may leave the focus where it is, in which case focusMoved() won't run to hide
        // the ring.
        follow();
        break;
      default:
        break;
    }
  }
  return QQuickPaintedItem::eventFilter(watched, event);
}

void KeyboardFocusRing::focusMoved() {
  target_ = window_ ? window_->activeFocusItem() : nullptr;
  watchTarget();
  if (keyboardNavigation_ && target_) revealTarget();
  follow();
}

void KeyboardFocusRing::watchTarget() {
  // Dropping the old connections first keeps former ancestors from driving the ring. Reparenting
  // calls this again through a queued connection, so the list is rebuilt after that signal has
  // returned.
  for (const QMetaObject::Connection& connection : std::as_const(watching_)) disconnect(connection);
  watching_.clear();
  for (QQuickItem* up = target_; up != nullptr && up != parentItem(); up = up->parentItem()) {
    watching_ << connect(up, &QQuickItem::xChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::yChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::widthChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::heightChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::visibleChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::scaleChanged, this, &KeyboardFocusRing::follow)
              << connect(up, &QQuickItem::clipChanged, this, &KeyboardFocusRing::follow);
    // Moved elsewhere in the scene: the items around it are others now.
    watching_ << connect(up, &QQuickItem::parentChanged, this, &KeyboardFocusRing::watchTarget, Qt::QueuedConnection);
  }
}

void KeyboardFocusRing::revealTarget() {
  QQuickItem* target = target_;
  // Inner views scroll before outer ones, and the box is mapped afresh for each, so an outer view
  // sees where the inner scroll left the item.
  for (QQuickItem* up = target->parentItem(); up != nullptr; up = up->parentItem()) {
    if (!up->inherits("QQuickFlickable")) continue;
    const QRectF box = target->mapRectToItem(up, QRectF(0, 0, target->width(), target->height()));
    revealAlong(*up, "contentY", "originY", "contentHeight", up->height(), box.top(), box.bottom());
    revealAlong(*up, "contentX", "originX", "contentWidth", up->width(), box.left(), box.right());
  }
}

std::optional<QRectF> KeyboardFocusRing::visiblePart(const QRectF& box) const {
  // Needs a live window_ and target_, which follow() checks first. The result isn't cut to the
  // box, because the ring reaches beyond it: an item at 190 to 230 in a view clipping at 100 to
  // 200 keeps its ring down to 200.
  QRectF allowed(QPointF(0, 0), window_->size());
  for (const QQuickItem* up = target_->parentItem(); up != nullptr; up = up->parentItem())
    if (up->clip()) allowed &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
  if (!allowed.intersects(box)) return std::nullopt;
  return allowed;
}

void KeyboardFocusRing::follow() {
  QQuickItem* target = target_;
  // Only controls the keyboard reaches: focus left on a panel or a view
  // (once the control in it went away) is not a place to show.
  const bool wanted = keyboardNavigation_ && window_ && target != nullptr && target->activeFocusOnTab() &&
                      target->isVisible() && target->width() > 0 && target->height() > 0;
  const QRectF box = wanted ? target->mapRectToScene(QRectF(0, 0, target->width(), target->height())) : QRectF();
  const std::optional<QRectF> allowed = wanted ? visiblePart(box) : std::nullopt;
  if (!allowed) {
    setVisible(false);
    return;
  }
  const Shape shape = shapeAround(box);
  // The stroke is centred on the outline, so half of kWidth falls outside it and the item must be
  // larger than the shape. A box at (100, 50) gives a shape at (97, 47) and a frame at (94.5,
  // 44.5).
  const QRectF frame = shape.rect.adjusted(-kWidth, -kWidth, kWidth, kWidth);
  const QRectF clip = allowed->translated(-frame.topLeft());
  if (position() != frame.topLeft()) setPosition(frame.topLeft());
  if (size() != frame.size()) setSize(frame.size());
  // Since this runs every frame, the comparison spares a target at rest from being repainted.
  if (shape != shape_ || clip != clip_) {
    shape_ = shape;
    clip_ = clip;
    update();
  }
  setVisible(true);
}

void KeyboardFocusRing::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipRect(clip_);
  const QRectF ring(QPointF(kWidth, kWidth), shape_.rect.size());
  // A light line inside the accent keeps the ring plain on an accent-coloured control.
  painter->strokePath(continuousRoundedRect(ring.adjusted(1, 1, -1, -1), std::max(shape_.radius - 1, 0.0)),
                      QPen(QColor(255, 255, 255, 200), 1.5));
  // Drawn last, the accent covers 1.25 points inside the outline; the light line spans 0.25 to
  // 1.75, so half a point of it stays visible.
  painter->strokePath(continuousRoundedRect(ring, shape_.radius), QPen(ringColor(), kWidth));
}

}  // namespace vorlane
