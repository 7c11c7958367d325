#pragma once

// A shape's blurred shadow, kept for the last few (size, colour, radius,
// pixel ratio) it was drawn with, so repaints from hover and press and a
// switch back to a skin reuse it.

#include "appearance/button_styles.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <vector>

namespace vorlane {

class CachedShadow {
 public:
  // Draws `shadow` of `shape` (which lies inside `layer`, item coordinates)
  // at its offset.
  void draw(QPainter& painter, QSizeF layer, const QPainterPath& shape, const ButtonShadow& shadow, double ratio);

 static constexpr std::size_t capacity = 4;

 private:
  struct Entry {
    QImage image;
    QSizeF layer;
    QRectF bounds;
    QColor color;
    double radius = -1;
    double ratio = 0;
  };
  std::vector<Entry> entries_;  // most recent first
};

}  // namespace vorlane
