#pragma once

// A shape's blurred shadow, kept until the shape's size, the colour, the
// radius or the pixel ratio changes, so repaints from hover and press reuse it.

#include "app/appearance/button_styles.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vorlane {

class CachedShadow {
 public:
  // Draws `shadow` of `shape` (which lies inside `layer`, item coordinates)
  // at its offset.
  void draw(QPainter& painter, QSizeF layer, const QPainterPath& shape, const ButtonShadow& shadow, double ratio);

 private:
  QImage image_;
  QSizeF layer_;
  QRectF bounds_;
  QColor color_;
  double radius_ = -1;
  double ratio_ = 0;
};

}  // namespace vorlane
