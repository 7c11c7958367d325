#pragma once

// The frosted material under the interface's glass: what lies behind a
// surface, blurred, seen through the surface's shape. Behind every glass
// surface of a window lies its matte backdrop, so the material is the
// backdrop's blurred copy at the surface's place in the window, at the
// layer's opacity. A surface with no backdrop behind it (a component shown
// on its own) shows the page colour instead.

#include <QByteArray>
#include <QObject>
#include <QPainter>
#include <QPainterPath>

class QQuickItem;

namespace vorlane {

class MatteGradientBackgroundItem;

namespace FrostedMaterial {

// How far the material smears what is behind it, in points.
inline constexpr double blurRadius = 18;

// Fills `shape` (in `item`'s coordinates) with the material at `opacity`.
void paint(QPainter& painter, const QQuickItem& item, const QPainterPath& shape, double opacity);

// What the material shows in `item` besides its shape, its opacity and the
// skin: the blurred backdrop behind it and where that lies, as part of the
// key of a picture that shows the material.
QByteArray identity(const QQuickItem& item);

// The backdrop that `item` stands on: the last made of the visible backdrops
// in its window that cover its centre; none when there is none.
MatteGradientBackgroundItem* backdropBehind(const QQuickItem& item);

// Emits `changed` whenever a backdrop's picture changes (size, skin flags),
// so the surfaces showing it through their material repaint.
class Signals : public QObject {
  Q_OBJECT

 public:
  static Signals& shared();

 Q_SIGNALS:
  void changed();
};

// Repaints `item` whenever a backdrop's picture changes.
void follow(QQuickItem& item);

}  // namespace FrostedMaterial

}  // namespace vorlane
