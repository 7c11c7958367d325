#pragma once

// The thin, trackless scroll bar of the interface's lists: 8 points wide, no
// slot, a capsule knob inset 1.5 points in the skin's knob colour, read at
// every paint so a skin change shows at the next redraw.

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

namespace SlimScroller {

constexpr double width = 8;
constexpr double knobInset = 1.5;

struct Capsule {
  QRectF rect;
  double radius = 0;
};
// The capsule drawn for a knob rectangle; nothing when the inset leaves no
// positive width or height.
std::optional<Capsule> knobCapsule(QRectF knob);
QColor knobColor();

}  // namespace SlimScroller

// The knob as a Qt Quick item; SlimScroller.qml uses it as its content.
class SlimScrollerKnob : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit SlimScrollerKnob(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace vorlane
